#include "engine/SavePreparationAfterUsersChange.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "Hold.h"
#include "Interface.h"
#include "core/LiveAnim.h"
#include "core/NodeCollections.h"
#include "core/OperationState.h"
#include "engine/HelperWatch.h"
#include "engine/SceneSaveState.h"
#include "engine/VantorelHelper.h"
#include "model/RefNode.h"
#include "refanim/LocDepPass.h"

namespace {

// A node the save keeps out of the file: one of a reference not kept in
// it. A node whose object is shared with something outside its reference
// is lightened or given a shell by the preparation instead, and is left
// as the preparation planned it.
bool LeavesTheFile(INode* node) {
  RefNode* record = GetRefNodeFromAnim(node);
  return record && !record->IsPersistRef() && !record->IsObjectShared();
}

// A node the file holds: the user's own, or one of a reference kept in it.
bool StaysInTheFile(INode* node) {
  RefNode* record = GetRefNodeFromAnim(node);
  return !record || record->IsPersistRef();
}

bool IsBelow(INode* node, INode* top) {
  for (INode* parent = node->GetParentNode(); parent; parent = parent->GetParentNode())
    if (parent == top) return true;
  return false;
}

// The nodes below top, by handle: the walks' links are broadcast, and a
// user's callback may delete nodes of the walk.
std::vector<AnimHandle> DescendantHandles(INode* top) {
  std::vector<AnimHandle> handles;
  for (INode* node : CollectDescendantNodes(top)) handles.push_back(Animatable::GetHandleByAnim(node));
  return handles;
}

INode* LiveNode(AnimHandle handle) { return dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle)); }

// Links the node below holding for the write; the restore links it back to
// where it stands now. An entry the preparation made for the node names
// the place the change moved it from: it takes the new one (one that
// names the same place is kept as it is, a listed child's mark with it).
void Relink(SceneSaveState& s, INode* node, INode* holding) {
  INode* parent = node->GetParentNode();
  const AnimHandle handle = Animatable::GetHandleByAnim(node);
  bool noted = false;
  for (NodeToRelink& entry : s.relinks) {
    if (entry.childHandle != handle) continue;
    if (entry.parent != parent || entry.holdingNode != holding) entry = NodeToRelink(node, parent, holding);
    noted = true;
  }
  if (!noted) s.relinks.emplace_back(node, parent, holding);
  holding->AttachChild(node, FALSE);
}

// One pass of each direction; answers whether a node moved. A node moved
// to a tree's root stays there; what hangs below it may belong to the
// other tree, which the next pass sees. Each node moves once at most (a
// user's callback on the link may link it back: that is the user's).
bool MoveMisplacedNodes(SceneSaveState& s, INode* mainRoot, std::unordered_set<AnimHandle>& moved) {
  bool any = false;
  auto move = [&](INode* node, INode* to) {
    if (!moved.insert(Animatable::GetHandleByAnim(node)).second) return;
    Relink(s, node, to);
    any = true;
  };
  // Each link is broadcast: a user's callback may delete nodes of the
  // walks or the temporary entry itself.
  for (AnimHandle handle : DescendantHandles(mainRoot)) {
    INode* holding = s.LiveHoldingRoot();
    if (!holding) return false;
    INode* node = LiveNode(handle);
    if (node && node->GetParentNode() && !IsBelow(node, holding) && LeavesTheFile(node)) move(node, holding);
  }
  INode* holding = s.LiveHoldingRoot();
  if (!holding) return false;
  for (AnimHandle handle : DescendantHandles(holding)) {
    holding = s.LiveHoldingRoot();
    if (!holding) return false;
    INode* node = LiveNode(handle);
    if (node && node != s.LiveHolderNode() && IsBelow(node, holding) && StaysInTheFile(node)) move(node, mainRoot);
  }
  return any;
}

// A record whose node an undo brought back after the preparation
// remembered the overrides for the file (a deletion undone) stands loaded
// again: written so, the opened file would take the node it does not hold
// for there. Remembered again, as the preparation remembers the others;
// the post-save puts it back as loaded. Remembering calls out (it may make
// placeholders): the helpers are watched.
void RememberRecordsBroughtBack() {
  std::vector<HelperWatch> watches;
  for (VantorelHelper* helper : GetAllHelpers()) watches.emplace_back(helper);
  const OperationPhaseScope phase(VT_PHASE_PRESAVE);
  const LocDepPass pass;
  for (const HelperWatch& watch : watches) {
    VantorelHelper* helper = watch.Get();
    if (!helper || helper->IsPersistRef()) continue;
    try {
      ForEachRecordWatched(watch, helper->RefNodes(), [](RefNode* record) {
        if (record->IsLoaded()) record->RememberOverrides();
      });
    } catch (const HelperGoneError&) {
    }
  }
}

// A user's deletion of a node the save keeps out of the file moves the
// node's children to the top of the temporary entry, where no entry of the
// preparation names them: the restore would leave them there, out of the
// scene. They go to the scene's root, as the deletion moves them there.
void NoteChildrenLeftAtTheEntrysTop(SceneSaveState& s, INode* holding, INode* mainRoot) {
  std::unordered_set<AnimHandle> noted;
  for (const NodeToRelink& entry : s.relinks)
    if (entry.holdingNode == holding) noted.insert(entry.childHandle);
  INode* holder = s.LiveHolderNode();
  for (int i = 0; i < holding->NumberOfChildren(); ++i) {
    INode* child = holding->GetChildNode(i);
    if (child && child != holder && !noted.count(Animatable::GetHandleByAnim(child)))
      s.relinks.emplace_back(child, mainRoot, holding);
  }
}

}  // namespace

void PutBackSaveMovedChildrenOfDeletedNode(INode* node) {
  SceneSaveState& s = GetSceneSaveState();
  // A node the save took into its entry at the top has no parent in the
  // scene for the deletion to move its children to: left as it was.
  if (!s.planned || !IsAnimAlive(node) || !node->GetParentNode() || node->GetParentNode() == s.LiveHoldingRoot())
    return;
  std::vector<AnimHandle> handles;
  for (const NodeToRelink& entry : s.relinks)
    if (entry.parent == node && entry.holdingNode && entry.NodesExist() &&
        entry.child->GetParentNode() == entry.holdingNode)
      handles.push_back(entry.childHandle);
  if (handles.empty()) return;
  const AnimHandle nodeHandle = Animatable::GetHandleByAnim(node);
  // Put back, not the user's edit: no undo step of its own (the
  // deletion's record takes the child as the node's), no follow-up.
  const PhaseOwnWorkScope own;
  const host::HoldSuspendScope unrecorded;
  // Each link is broadcast: a user's callback may delete the node or a
  // child, or link a child elsewhere.
  for (AnimHandle handle : handles) {
    if (Animatable::GetAnimByHandle(nodeHandle) != node || !node->GetParentNode()) return;
    INode* child = LiveNode(handle);
    if (!child || !child->GetParentNode() || IsBelow(node, child)) continue;
    const bool standsWhereTheSavePutIt = std::any_of(s.relinks.begin(), s.relinks.end(), [&](const NodeToRelink& e) {
      return e.childHandle == handle && e.parent == node && e.holdingNode == child->GetParentNode();
    });
    if (standsWhereTheSavePutIt) node->AttachChild(child, FALSE);
  }
}

void FollowSavePreparationAfterUsersChange() {
  const int phase = GetOperationPhase();
  if (phase != VT_PHASE_PRESAVE && phase != VT_PHASE_SAVING) return;
  SceneSaveState& s = GetSceneSaveState();
  // Before the preparation has planned its moves, it plans them from what
  // the change left.
  if (!s.planned || s.saveAsMerged || !s.LiveHoldingRoot()) return;
  // The moves are the save's own, not the user's edits: no record of the
  // user's undo takes them (its redo would make them again after the
  // save's restore has taken them back).
  const PhaseOwnWorkScope own;
  const host::HoldSuspendScope unrecorded;
  INode* mainRoot = GetCOREInterface()->GetRootNode();
  RememberRecordsBroughtBack();
  std::unordered_set<AnimHandle> moved;
  while (MoveMisplacedNodes(s, mainRoot, moved)) {
  }
  if (INode* holding = s.LiveHoldingRoot()) NoteChildrenLeftAtTheEntrysTop(s, holding, mainRoot);
}
