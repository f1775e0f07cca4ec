#include "refanim/LocDepFlag.h"

#include <memory>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VT_LOCDEP_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VT_LOCDEP_POOL_ASAN 1
#endif
#endif

#ifdef VT_LOCDEP_POOL_ASAN
#include <sanitizer/asan_interface.h>
// A mark's storage on the free list stays poisoned, so a use after the
// animatable freed it is still reported.
#define VT_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define VT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define VT_POISON(p, n) ((void)(p), (void)(n))
#define VT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

// Storage for marks, taken from the heap a block of many at a time. A freed
// mark's storage goes on the free list and is handed out again first; the
// blocks live as long as the process (the count of marks alive at once is
// bounded by the animatables a scene ever held).
class MarkPool {
 public:
  void* Take() {
    if (!free_) Grow();
    Slot* s = free_;
    VT_UNPOISON(s, sizeof(Slot));
    free_ = s->next;
    return s;
  }

  void Give(void* p) {
    auto* s = static_cast<Slot*>(p);
    s->next = free_;
    free_ = s;
    VT_POISON(s, sizeof(Slot));
  }

 private:
  union Slot {
    Slot* next;
    alignas(LocDepFlag) unsigned char storage[sizeof(LocDepFlag)];
  };
  static constexpr std::size_t kSlotsPerBlock = 1024;

  void Grow() {
    blocks_.push_back(std::make_unique<Slot[]>(kSlotsPerBlock));
    Slot* block = blocks_.back().get();
    for (std::size_t i = kSlotsPerBlock; i-- > 0;) Give(&block[i]);
  }

  std::vector<std::unique_ptr<Slot[]>> blocks_;
  Slot* free_ = nullptr;
};

MarkPool& Pool() {
  static auto* pool = new MarkPool();  // outlives the animatables freed at exit
  return *pool;
}

}  // namespace

void* LocDepFlag::operator new(std::size_t size) {
  // A derived mark of another size takes the general heap.
  if (size != sizeof(LocDepFlag)) return ::operator new(size);
  return Pool().Take();
}

void LocDepFlag::operator delete(void* p, std::size_t size) noexcept {
  if (!p) return;
  if (size != sizeof(LocDepFlag)) {
    ::operator delete(p);
    return;
  }
  Pool().Give(p);
}
