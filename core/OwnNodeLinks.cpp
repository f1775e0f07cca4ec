#include "core/OwnNodeLinks.h"

#include <vector>

namespace {

// By handle: a node deleted meanwhile cannot be taken for another one.
std::vector<AnimHandle>& Linking() {
  static std::vector<AnimHandle> nodes;
  return nodes;
}

}  // namespace

OwnNodeLinkScope::OwnNodeLinkScope(INode* child) { Linking().push_back(Animatable::GetHandleByAnim(child)); }

OwnNodeLinkScope::~OwnNodeLinkScope() { Linking().pop_back(); }

BOOL IsOwnNodeLink(INode* node) {
  const std::vector<AnimHandle>& nodes = Linking();
  return node && !nodes.empty() && nodes.back() == Animatable::GetHandleByAnim(node) ? TRUE : FALSE;
}
