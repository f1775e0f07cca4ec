/*
 * Take pops the head of a free list threaded through the unused blocks themselves, adding a slab
 * when the list is empty; Give pushes a block onto that head, so the block given last is the next
 * one taken.
 */
#include "core/BlockPool.h"

#include <algorithm>
#include <new>

namespace {

// With 8-byte pointers, 12 bytes at align 4 become 12 bytes at align 8, and round to (12 + 7) / 8
// * 8 = 16.
std::size_t Aligned(std::size_t bytes, std::size_t align) {
  align = std::max(align, alignof(void*));
  bytes = std::max(bytes, sizeof(void*));
  return (bytes + align - 1) / align * align;
}

}  // namespace

BlockPool::BlockPool(std::size_t blockBytes, std::size_t align, std::size_t blocksPerSlab)
    : blockBytes_(Aligned(blockBytes, align)),
      align_(std::max(align, alignof(void*))),
      blocksPerSlab_(std::max<std::size_t>(blocksPerSlab, 1)) {}

void* BlockPool::Take() {
#ifdef VT_BLOCK_POOL_ASAN
  return ::operator new(blockBytes_, std::align_val_t(align_));
#else
  if (!free_) AddSlab();
  FreeBlock* block = free_;
  free_ = block->next;
  return block;
#endif
}

void BlockPool::Give(void* block) {
  if (!block) return;
#ifdef VT_BLOCK_POOL_ASAN
  ::operator delete(block, std::align_val_t(align_));
#else
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = free_;
  free_ = freed;
#endif
}

void BlockPool::AddSlab() {
  auto* slab = static_cast<char*>(::operator new(blockBytes_ * blocksPerSlab_));
  // Handed out from the slab's start: the last block given back is taken first.
  for (std::size_t i = blocksPerSlab_; i-- > 0;) Give(slab + i * blockBytes_);
}
