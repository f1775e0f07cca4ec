#include "engine/UsersChildrenAwaitingLoad.h"

#include <vector>

#include "INode.h"
#include "core/DependencySearch.h"

namespace {

struct AwaitingChild {
  AnimHandle child;
  AnimHandle helper;
  Matrix3 world;
  // Where the unlink left it: a node standing elsewhere now was moved or
  // linked by the user meanwhile, and stays as it is.
  Matrix3 left;
};

// Only nodes of the user's below referenced nodes, noted while an
// operation runs: a short list, emptied when the operation ends.
std::vector<AwaitingChild> awaiting;

// No load of the helper is to come: it was deleted, or its node was (under
// an undo hold the host keeps both for the undo, out of the scene).
bool HelperGone(AnimHandle handle) {
  auto* helper = dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(handle));
  if (!helper) return true;
  INode* node = FindDependentNode(helper);
  return node && !node->IsInScene();
}

}  // namespace

void NoteUsersChildAwaitingLoad(INode* child, AnimHandle helper, const Matrix3& world) {
  if (!child) return;
  awaiting.push_back({Animatable::GetHandleByAnim(child), helper, world, child->GetNodeTM(0)});
}

void SettleUsersChildrenAwaitingLoad() {
  if (awaiting.empty()) return;
  // Taken first: moving a node is announced, and a user's callback may
  // start another operation that notes nodes of its own.
  std::vector<AwaitingChild> noted;
  noted.swap(awaiting);
  for (AwaitingChild& entry : noted) {
    if (!HelperGone(entry.helper)) continue;
    auto* child = dynamic_cast<INode*>(Animatable::GetAnimByHandle(entry.child));
    if (!child) continue;
    INode* parent = child->GetParentNode();
    if (!parent || !parent->IsRootNode() || !child->GetNodeTM(0).Equals(entry.left)) continue;
    try {
      child->SetNodeTM(0, entry.world);
    } catch (...) {
    }
  }
}
