// Blocks of one size, handed out from larger slabs and kept on a free list
// when given back. The records of every referenced node are made and freed
// by the ten thousand (a scene opened, closed, reloaded); taking their
// blocks from a pool spares the allocator's work for each one and its
// header, and freeing them never makes the allocator merge and sort its
// free blocks. A block given back waits for the next one taken; the slabs
// stay with the pool for the life of the process. The plug-in runs on the
// host's one thread, and so does the pool. Under AddressSanitizer every
// block is an allocation of its own, so that a block used after it was
// given back is caught as any freed memory is.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define VT_BLOCK_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VT_BLOCK_POOL_ASAN 1
#endif
#endif

class BlockPool {
 public:
  // blockBytes is rounded up to a multiple of align (a power of two, at
  // most that of any object) and holds a pointer at least; a slab holds
  // blocksPerSlab blocks (at least one).
  BlockPool(std::size_t blockBytes, std::size_t align, std::size_t blocksPerSlab);
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // A block of BlockBytes() bytes, aligned as asked.
  void* Take();
  // Gives back a block this pool handed out.
  void Give(void* block);
  std::size_t BlockBytes() const { return blockBytes_; }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  void AddSlab();

  std::size_t blockBytes_;
  std::size_t align_;
  std::size_t blocksPerSlab_;
  FreeBlock* free_ = nullptr;
};
