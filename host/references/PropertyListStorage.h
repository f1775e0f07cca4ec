// Storage of animatables' property lists. Nearly every list holds one to a
// few entries, and one is made (or grown) for every animatable that gets a
// property, then freed with it: a list block of up to kPropertySlotBytes
// takes a fixed slot recycled through a free list instead of the general
// heap.
#pragma once

#include <cstddef>

#include "HostTypes.h"

namespace host {

constexpr std::size_t kPropertySlotEntries = 4;
constexpr std::size_t kPropertySlotBytes = kPropertySlotEntries * sizeof(void*);

// A slot of kPropertySlotBytes, aligned for pointers.
HOST_API void* TakePropertySlot();
HOST_API void GivePropertySlot(void* p);

}  // namespace host
