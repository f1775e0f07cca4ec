#include "model/RefSubAnim.h"

#include <memory>
#include <new>
#include <vector>

static_assert(sizeof(RefSubAnim) == offsetof(RefSubAnim, Children) + sizeof(RefSubAnimChildren),
              "the children's items start where the node ends");
static_assert(alignof(RefSubAnim) >= alignof(RefSubAnim*), "the items are aligned after the node");

// Every referenced node and material keeps a tree of a few nodes, each a
// block of its own: nodes with few children are carved from large blocks
// instead (no allocator header and rounding each), and a freed node's
// memory is kept for the next node of the same number of children. The
// blocks stay as long as the process; the count of nodes alive at once
// bounds them. Under the address sanitizer every node goes back to the
// allocator, so a use of a freed node is still caught.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REFSUBANIM_NODES_TO_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define REFSUBANIM_NODES_TO_ALLOCATOR 1
#endif

namespace {

std::size_t NodeBytes(int capacity) {
  return sizeof(RefSubAnim) + sizeof(RefSubAnim*) * static_cast<std::size_t>(capacity);
}

class NodeBlocks {
 public:
  void* Take(int capacity) {
#ifndef REFSUBANIM_NODES_TO_ALLOCATOR
    if (capacity <= kLargestPooled) {
      FreeNode*& spare = free_[capacity];
      if (spare) {
        FreeNode* node = spare;
        spare = node->next;
        return node;
      }
      const std::size_t bytes = NodeBytes(capacity);
      if (left_ < bytes) {
        blocks_.push_back(std::make_unique<Word[]>(kBlockBytes / sizeof(Word)));
        next_ = reinterpret_cast<unsigned char*>(blocks_.back().get());
        left_ = kBlockBytes;
      }
      void* node = next_;
      next_ += bytes;
      left_ -= bytes;
      return node;
    }
#endif
    return ::operator new(NodeBytes(capacity));
  }
  void Give(void* node, int capacity) {
#ifndef REFSUBANIM_NODES_TO_ALLOCATOR
    if (capacity <= kLargestPooled) {
      auto* spare = static_cast<FreeNode*>(node);
      spare->next = free_[capacity];
      free_[capacity] = spare;
      return;
    }
#endif
    ::operator delete(node);
  }

 private:
  struct FreeNode {
    FreeNode* next;
  };
  // The blocks' unit: node sizes are whole numbers of it.
  struct alignas(RefSubAnim) Word {
    unsigned char bytes[alignof(RefSubAnim)];
  };
  static_assert(sizeof(RefSubAnim) % sizeof(Word) == 0 && sizeof(RefSubAnim*) % sizeof(Word) == 0,
                "carved nodes stay aligned");
  static constexpr int kLargestPooled = 15;
  static constexpr std::size_t kBlockBytes = 32 * 1024;
  [[maybe_unused]] FreeNode* free_[kLargestPooled + 1] = {};
  [[maybe_unused]] std::vector<std::unique_ptr<Word[]>> blocks_;
  [[maybe_unused]] unsigned char* next_ = nullptr;
  [[maybe_unused]] std::size_t left_ = 0;
};

NodeBlocks& Blocks() {
  static auto* blocks = new NodeBlocks();
  return *blocks;
}

}  // namespace

RefSubAnim* RefSubAnim::Make(Animatable* anim, int capacity) {
  if (capacity < 0) capacity = 0;
  return new (Blocks().Take(capacity)) RefSubAnim(anim, capacity);
}

RefSubAnim::~RefSubAnim() {
  for (RefSubAnim* child : Children) FreeRefSubAnim(child);
  for (WStr* name : Names) delete name;
  Children.ZeroCount();
  Names.ZeroCount();
}

void FreeRefSubAnim(RefSubAnim* node) {
  if (!node) return;
  const int capacity = node->Children.Capacity();
  node->~RefSubAnim();
  Blocks().Give(node, capacity);
}
