#include "engine/LinksDuringUndo.h"

#include <vector>

#include "INode.h"
#include "SuperClassIds.h"
#include "core/LiveAnim.h"
#include "core/NotedDuringUndo.h"
#include "core/OperationState.h"
#include "engine/EngineNotifications.h"
#include "model/LinksNotReplayed.h"
#include "model/RefNode.h"

namespace {

NotedDuringUndo<INode>& NotedLinks() {
  static NotedDuringUndo<INode> noted;
  return noted;
}

// The parent the record's override puts the node below (null: the scene's
// root); false when the record cannot say (its parent's record holds no
// node, and waits for its reference's load).
bool OverriddenParent(const RefNode* record, INode*& parent, bool& parentDeleted) {
  ReferenceTarget* recorded = record->GetParent();
  parent = nullptr;
  parentDeleted = false;
  if (!recorded) return true;
  if (recorded->SuperClassID() == BASENODE_CLASS_ID) {
    parent = static_cast<INode*>(recorded);
    return true;
  }
  auto* parentRecord = dynamic_cast<RefNode*>(recorded);
  parent = parentRecord ? parentRecord->GetNode() : nullptr;
  if (parent) return true;
  // A loaded record without its node is that of a node the user deleted:
  // no load brings it back.
  parentDeleted = parentRecord && parentRecord->IsLoaded();
  return parentDeleted;
}

bool ListsChild(const RefNode* record, INode* child) {
  for (INode* listed : record->GetChildren())
    if (listed == child) return true;
  return false;
}

// Whether the records miss the node's link. A referenced node whose parent
// the user never changed is left alone: its record does not keep the
// file's parent, and the undo's own relinks put it back there. A node of
// the user's own below a referenced node must be among that node's
// children.
bool RecordsMissLink(INode* node, INode* parent) {
  INode* shownParent = parent->IsRootNode() ? nullptr : parent;
  if (RefNode* record = GetRefNodeFromAnim(node)) {
    if (!record->IsLoaded() || !record->IsOverridden(REFNODE_OVR_PARENT)) return false;
    INode* wanted = nullptr;
    bool wantedDeleted = false;
    if (!OverriddenParent(record, wanted, wantedDeleted)) return false;
    // A record naming a deleted node as the parent misses wherever the
    // scene shows the node (the redo of that node's deletion moved it off
    // the node, which no record of the records' own took).
    return wantedDeleted || wanted != shownParent;
  }
  RefNode* parentRecord = shownParent ? GetRefNodeFromAnim(shownParent) : nullptr;
  return parentRecord && parentRecord->IsLoaded() && !ListsChild(parentRecord, node);
}

}  // namespace

void NoteLinkDuringUndo(INode* node) {
  if (!IsAnimAlive(node)) return;
  NotedLinks().Note(node);
  ForgetLinkNotReplayed(node);
}

void ForgetLinksDuringUndo() {
  NotedLinks().Forget();
  TakeLinksNotReplayed();
}

void FollowLinksMadeDuringUndo() {
  if (GetOperationPhase() != VT_PHASE_NONE) return;
  // An earlier node's link may run a user's code that deletes a later one.
  NotedLinks().FollowEach([](INode* node) {
    INode* parent = node->GetParentNode();
    if (parent && RecordsMissLink(node, parent)) TellRecordsOfLink(node);
  });
  // A link the undo or redo could not replay leaves the node where it is.
  // A node of the user's own still below a referenced node whose record
  // let it go is given back to that record. A node the host's own relink
  // moved (the undo of its parent's deletion) is told only where the
  // records name another parent than the scene shows.
  for (const NotedLinkNode& noted : TakeLinksNotReplayed()) {
    auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(noted.node));
    if (!node) continue;
    RefNode* record = GetRefNodeFromAnim(node);
    INode* parent = node->GetParentNode();
    const bool tell = record && !noted.movedSilently ? record->IsLoaded() : parent && RecordsMissLink(node, parent);
    if (tell) TellRecordsOfLink(node);
  }
}
