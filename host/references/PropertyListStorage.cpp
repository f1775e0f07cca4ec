/*
 * Routes property-list slots of kPropertySlotBytes through one process-wide SlotPool, created on
 * first use and never destroyed.
 */
#include "PropertyListStorage.h"

#include "SlotPool.h"

namespace {

using PropertySlots = host::SlotPool<host::kPropertySlotBytes, alignof(void*), 1024>;

PropertySlots& Pool() {
  static auto* pool = new PropertySlots();  // outlives the animatables freed at exit
  return *pool;
}

}  // namespace

void* host::TakePropertySlot() { return Pool().Take(); }

void host::GivePropertySlot(void* p) {
  // Null is skipped, so a list that never took a slot can still be given back.
  if (p) Pool().Give(p);
}
