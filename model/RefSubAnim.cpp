#include "model/RefSubAnim.h"

RefSubAnim::~RefSubAnim() {
  for (RefSubAnim* child : Children) delete child;
  for (WStr* name : Names) delete name;
  Children.ZeroCount();
  Names.ZeroCount();
}

void FreeRefSubAnim(RefSubAnim* node) { delete node; }
