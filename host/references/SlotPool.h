// Fixed-size storage recycled through a free list, for small objects the
// host makes and drops in great numbers (reference links, short property
// lists). Slots are taken from the heap a block of many at a time; a freed
// slot goes on the free list and is handed out again first. The blocks live
// as long as the process: the count of objects alive at once bounds them.
#pragma once

#include <cstddef>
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
#endif

namespace host {

template <std::size_t SlotBytes, std::size_t SlotAlign, std::size_t SlotsPerBlock>
class SlotPool {
 public:
  void* Take() {
    if (!free_) Grow();
    Slot* s = free_;
    Unpoison(s);
    free_ = s->next;
    return s;
  }

  void Give(void* p) {
    auto* s = static_cast<Slot*>(p);
    s->next = free_;
    free_ = s;
    Poison(s);
  }

 private:
  union Slot {
    Slot* next;
    alignas(SlotAlign) unsigned char storage[SlotBytes];
  };

  // A slot on the free list stays poisoned under the address sanitizer, so a
  // use after the pool got it back is still reported.
  static void Poison([[maybe_unused]] Slot* s) {
#ifdef HOST_SLOT_POOL_ASAN
    ASAN_POISON_MEMORY_REGION(s, sizeof(Slot));
#endif
  }
  static void Unpoison([[maybe_unused]] Slot* s) {
#ifdef HOST_SLOT_POOL_ASAN
    ASAN_UNPOISON_MEMORY_REGION(s, sizeof(Slot));
#endif
  }

  void Grow() {
    blocks_.push_back(std::make_unique<Slot[]>(SlotsPerBlock));
    Slot* block = blocks_.back().get();
    for (std::size_t i = SlotsPerBlock; i-- > 0;) Give(&block[i]);
  }

  std::vector<std::unique_ptr<Slot[]>> blocks_;
  Slot* free_ = nullptr;
};

}  // namespace host
