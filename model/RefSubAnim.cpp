#include "model/RefSubAnim.h"

#include <new>

#include "core/BlockPool.h"

static_assert(sizeof(RefSubAnim) == offsetof(RefSubAnim, Children) + sizeof(RefSubAnimChildren),
              "the children's items start where the node ends");
static_assert(alignof(RefSubAnim) >= alignof(RefSubAnim*), "the items are aligned after the node");

namespace {

// Nodes with up to this many children take their blocks from a pool for
// their size; larger ones (rare) from the heap.
constexpr int kPooledChildren = 15;
// Blocks a slab of each pool holds.
constexpr std::size_t kBlocksPerSlab = 128;

std::size_t NodeBytes(int capacity) {
  return sizeof(RefSubAnim) + sizeof(RefSubAnim*) * static_cast<std::size_t>(capacity);
}

// Every referenced node and material records a tree of a few nodes, made
// whenever the tree is recorded again and freed with it: the blocks come
// from one pool per room for children, made when first needed (the plug-in
// runs on the host's one thread) and kept for the life of the process.
BlockPool* nodePools[kPooledChildren + 1] = {};

BlockPool* NodePool(int capacity) {
  if (capacity > kPooledChildren) return nullptr;
  BlockPool*& pool = nodePools[capacity];
  if (!pool) pool = new BlockPool(NodeBytes(capacity), alignof(RefSubAnim), kBlocksPerSlab);
  return pool;
}

}  // namespace

RefSubAnim* RefSubAnim::Make(Animatable* anim, int capacity) {
  if (capacity < 0) capacity = 0;
  BlockPool* pool = NodePool(capacity);
  void* block = pool ? pool->Take() : ::operator new(NodeBytes(capacity));
  return new (block) RefSubAnim(anim, capacity);
}

void RefSubAnim::operator delete(RefSubAnim* node, std::destroying_delete_t) {
  const int capacity = node->Children.capacity_;
  node->~RefSubAnim();
  if (BlockPool* pool = NodePool(capacity))
    pool->Give(node);
  else
    ::operator delete(node);
}

RefSubAnim::~RefSubAnim() {
  // Most children are empty places.
  for (RefSubAnim* child : Children)
    if (child) delete child;
  for (WStr* name : Names) delete name;
  Children.ZeroCount();
  Names.ZeroCount();
}

void FreeRefSubAnim(RefSubAnim* node) { delete node; }
