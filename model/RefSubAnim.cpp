#include "model/RefSubAnim.h"

#include <new>

static_assert(sizeof(RefSubAnim) == offsetof(RefSubAnim, Children) + sizeof(RefSubAnimChildren),
              "the children's items start where the node ends");
static_assert(alignof(RefSubAnim) >= alignof(RefSubAnim*), "the items are aligned after the node");

RefSubAnim* RefSubAnim::Make(Animatable* anim, int capacity) {
  if (capacity < 0) capacity = 0;
  void* block = ::operator new(sizeof(RefSubAnim) + sizeof(RefSubAnim*) * static_cast<std::size_t>(capacity));
  return new (block) RefSubAnim(anim, capacity);
}

RefSubAnim::~RefSubAnim() {
  for (RefSubAnim* child : Children) delete child;
  for (WStr* name : Names) delete name;
  Children.ZeroCount();
  Names.ZeroCount();
}

void FreeRefSubAnim(RefSubAnim* node) { delete node; }
