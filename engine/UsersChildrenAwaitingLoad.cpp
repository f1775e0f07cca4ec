#include "engine/UsersChildrenAwaitingLoad.h"

#include <algorithm>
#include <vector>

#include "DependentIterator.h"
#include "Hold.h"
#include "INode.h"
#include "core/DependencySearch.h"
#include "engine/VantorelHelper.h"
#include "model/RefNode.h"

namespace {

struct AwaitingChild {
  AnimHandle child;
  // A node of another reference: its record, which names the fresh node
  // once that reference reloads (0 for a node of the user's).
  AnimHandle record;
  AnimHandle helper;
  Matrix3 world;
  // Where the unlink left it: a node standing elsewhere now was moved or
  // linked by the user meanwhile, and stays as it is.
  Matrix3 left;
};

// Only the nodes the unloads free from below referenced nodes (the user's
// own and other references'): a short list, which keeps a node as long as
// it waits at the root for the load of its reference.
std::vector<AwaitingChild> awaiting;

// No load of the helper is to come: it was deleted, or its node was (under
// an undo hold the host keeps both for the undo, out of the scene).
bool HelperGone(AnimHandle handle) {
  auto* helper = dynamic_cast<ReferenceTarget*>(Animatable::GetAnimByHandle(handle));
  if (!helper) return true;
  INode* node = FindDependentNode(helper);
  return node && !node->IsInScene();
}

// Whether a record of the helper still links the child back at its load:
// a node of another reference by its own record's parent; a node of the
// user's by its parent's record, which holds its children as references
// (so it is among the child's dependents).
bool LinkedBackByHelper(INode* child, AnimHandle helper) {
  auto* owner = dynamic_cast<VantorelHelper*>(Animatable::GetAnimByHandle(helper));
  if (!owner) return false;
  if (RefNode* own = GetRefNodeFromAnim(child)) {
    auto* parent = dynamic_cast<RefNode*>(own->GetParent());
    return parent && parent->GetOwner() == owner;
  }
  DependentIterator it(child);
  for (ReferenceMaker* maker = it.Next(); maker; maker = it.Next()) {
    auto* record = dynamic_cast<RefNode*>(maker);
    if (record && record->GetOwner() == owner && record->ListsChild(child)) return true;
  }
  return false;
}

}  // namespace

void NoteUsersChildAwaitingLoad(INode* child, AnimHandle helper, const Matrix3& world) {
  if (!child) return;
  RefNode* own = GetRefNodeFromAnim(child);
  awaiting.push_back({Animatable::GetHandleByAnim(child), own ? Animatable::GetHandleByAnim(own) : AnimHandle{}, helper,
                      world, child->GetNodeTM(0)});
}

void SettleUsersChildrenAwaitingLoad() {
  if (awaiting.empty()) return;
  // Taken first: moving a node is announced, and a user's callback may
  // start another operation that notes nodes of its own.
  std::vector<AwaitingChild> noted;
  noted.swap(awaiting);
  std::vector<AwaitingChild> still;
  for (AwaitingChild& entry : noted) {
    auto* child = dynamic_cast<INode*>(Animatable::GetAnimByHandle(entry.child));
    if (!child && entry.record) {
      // Its own reference reloaded it (a fresh node waits in its place)
      // or unloaded it (the node its load makes is to wait so).
      auto* record = dynamic_cast<RefNode*>(Animatable::GetAnimByHandle(entry.record));
      if (!record) continue;
      child = record->GetNode();
      if (!child) {
        still.push_back(entry);
        continue;
      }
      entry.child = Animatable::GetHandleByAnim(child);
    }
    if (!child) continue;
    INode* parent = child->GetParentNode();
    if (!parent || !parent->IsRootNode() || !child->GetNodeTM(0).Equals(entry.left)) continue;
    // A record that links it back at the reference's next load: it waits
    // for that load (a later operation of the user's).
    if (!HelperGone(entry.helper) && LinkedBackByHelper(child, entry.helper)) {
      still.push_back(entry);
      continue;
    }
    // Part of the operation, which ends at a point no undo goes back past:
    // an undo that took the move back alone would leave the node moved by
    // its old parent's offset, with nothing left to link it back.
    const host::HoldSuspendScope unrecorded;
    try {
      child->SetNodeTM(0, entry.world);
    } catch (...) {
    }
  }
  // Behind what the moves' callbacks noted meanwhile.
  awaiting.insert(awaiting.end(), still.begin(), still.end());
}

void ForgetUsersChildAwaitingLoad(INode* child) {
  if (awaiting.empty()) return;
  const AnimHandle handle = Animatable::GetHandleByAnim(child);
  awaiting.erase(std::remove_if(awaiting.begin(), awaiting.end(),
                                [handle](const AwaitingChild& entry) { return entry.child == handle; }),
                 awaiting.end());
}

void ForgetUsersChildrenAwaitingLoad() { awaiting.clear(); }
