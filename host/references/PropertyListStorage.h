// Storage of animatables' property lists. Nearly every list holds one to a
// few entries, and one is made (or grown) for every animatable that gets a
// property, then freed with it: lists of up to kPropertySlotEntries entries
// take fixed slots recycled through a free list instead of the general heap.
#pragma once

#include <cstddef>
#include <new>

#include "HostTypes.h"

namespace host {

constexpr std::size_t kPropertySlotEntries = 4;
constexpr std::size_t kPropertySlotBytes = kPropertySlotEntries * sizeof(void*);

// A slot of kPropertySlotBytes, aligned for pointers.
HOST_API void* TakePropertySlot();
HOST_API void GivePropertySlot(void* p);

template <typename T>
class PropertyListAllocator {
 public:
  using value_type = T;
  PropertyListAllocator() = default;
  template <typename U>
  PropertyListAllocator(const PropertyListAllocator<U>&) {}

  T* allocate(std::size_t n) {
    if (n * sizeof(T) <= kPropertySlotBytes && alignof(T) <= alignof(void*)) return static_cast<T*>(TakePropertySlot());
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (n * sizeof(T) <= kPropertySlotBytes && alignof(T) <= alignof(void*)) {
      GivePropertySlot(p);
      return;
    }
    ::operator delete(p);
  }

  template <typename U>
  bool operator==(const PropertyListAllocator<U>&) const { return true; }
  template <typename U>
  bool operator!=(const PropertyListAllocator<U>&) const { return false; }
};

}  // namespace host
