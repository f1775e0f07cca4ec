#include "PropertyListStorage.h"

#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define HOST_SLOT_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HOST_SLOT_POOL_ASAN 1
#endif
#endif

#ifdef HOST_SLOT_POOL_ASAN
#include <sanitizer/asan_interface.h>
// A slot on the free list stays poisoned, so a use after the list freed it
// is still reported.
#define HOST_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define HOST_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define HOST_POISON(p, n) ((void)(p), (void)(n))
#define HOST_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Slots taken from the heap a block of many at a time; a freed slot goes on
// the free list and is handed out again first. The blocks live as long as
// the process.
class SlotPool {
 public:
  void* Take() {
    if (!free_) Grow();
    Slot* s = free_;
    HOST_UNPOISON(s, sizeof(Slot));
    free_ = s->next;
    return s;
  }

  void Give(void* p) {
    auto* s = static_cast<Slot*>(p);
    s->next = free_;
    free_ = s;
    HOST_POISON(s, sizeof(Slot));
  }

 private:
  union Slot {
    Slot* next;
    void* entries[host::kPropertySlotEntries];
  };
  static_assert(sizeof(Slot) == host::kPropertySlotBytes);
  static constexpr std::size_t kSlotsPerBlock = 1024;

  void Grow() {
    blocks_.push_back(std::make_unique<Slot[]>(kSlotsPerBlock));
    Slot* block = blocks_.back().get();
    for (std::size_t i = kSlotsPerBlock; i-- > 0;) Give(&block[i]);
  }

  std::vector<std::unique_ptr<Slot[]>> blocks_;
  Slot* free_ = nullptr;
};

SlotPool& Pool() {
  static auto* pool = new SlotPool();  // outlives the animatables freed at exit
  return *pool;
}

}  // namespace

void* host::TakePropertySlot() { return Pool().Take(); }

void host::GivePropertySlot(void* p) {
  if (p) Pool().Give(p);
}
