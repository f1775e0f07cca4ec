#include "core/OwnNodeLinks.h"

#include <vector>

#include "MaxScript.h"

namespace {

// The node, by handle (a node deleted meanwhile cannot be taken for another
// one), and the runs of the user's callbacks under way as the link began.
struct OwnLink {
  AnimHandle node;
  int callbackRuns;
};

std::vector<OwnLink>& Linking() {
  static std::vector<OwnLink> links;
  return links;
}

}  // namespace

OwnNodeLinkScope::OwnNodeLinkScope(INode* child) {
  Linking().push_back({Animatable::GetHandleByAnim(child), host::RunningUserCallbacks()});
}

OwnNodeLinkScope::~OwnNodeLinkScope() { Linking().pop_back(); }

BOOL IsOwnNodeLink(INode* node) {
  const std::vector<OwnLink>& links = Linking();
  if (!node || links.empty() || links.back().node != Animatable::GetHandleByAnim(node)) return FALSE;
  // A user's callback that the link's announcement runs may link the same
  // node again: that link is the user's.
  return host::RunningUserCallbacks() > links.back().callbackRuns ? FALSE : TRUE;
}
