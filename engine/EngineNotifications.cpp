#include "engine/EngineNotifications.h"

#include <cstddef>
#include <vector>

#include "MAXException.h"
#include "NotifyCodes.h"
#include "SceneFile.h"
#include "Tab.h"
#include "core/AnnouncedNodeDeletions.h"
#include "core/LiveAnim.h"
#include "core/OperationState.h"
#include "engine/HelperRenamesDuringOperation.h"
#include "engine/HelperWatch.h"
#include "engine/LinksDuringUndo.h"
#include "engine/LoadingStack.h"
#include "engine/ManagerRefresh.h"
#include "engine/MergeReferenceFile.h"
#include "engine/OperationBracket.h"
#include "engine/ReferenceLayers.h"
#include "engine/SavePreparationAfterUsersChange.h"
#include "engine/SceneSaveState.h"
#include "engine/UsersChildrenAwaitingLoad.h"
#include "engine/VantorelHelper.h"
#include "model/ChildrenTakenOutsideUndo.h"
#include "model/NodePropertyEditsDuringUndo.h"
#include "model/RefNode.h"
#include "model/StacksAfterUndo.h"
#include "model/VantorelRefMessages.h"
#include "refanim/ListEditsDuringUndo.h"
#include "refanim/RecordEditsDuringUndo.h"

namespace {

bool registered = false;

// The host announces the end of an undo or a redo: the records a user's
// callback changed meanwhile, or whose undo the host's own records could
// not follow, are compared with the scene again, in this order (links
// first: the others read no parent or child slot, so the order is that of
// the follow-ups' kinds, not a dependency).
void FollowEditsAfterUndo(void* /*param*/, NotifyInfo* /*info*/) {
  FollowLinksMadeDuringUndo();
  FollowChildrenTakenOutsideUndo();
  FollowListEditsMadeDuringUndo();
  FollowStacksBroughtBack();
  FollowNodePropertyEditsMadeDuringUndo();
  FollowRecordEditsMadeDuringUndo();
  // Last: the records above compare the scene as the undo left it.
  FollowSavePreparationAfterUsersChange();
}

// A new scene: nothing noted in the old one is followed.
void ForgetEditsDuringUndo() {
  ForgetLinksDuringUndo();
  ForgetChildrenTakenOutsideUndo();
  ForgetListEditsDuringUndo();
  ForgetStacksBroughtBack();
  ForgetNodePropertyEditsDuringUndo();
  ForgetRecordEditsDuringUndo();
}

struct Entry {
  int code;
  NOTIFYPROC proc;
};

// Registration order is the order the host calls handlers of one code in.
// The post-save handler is not here: it lives with the plug-in
// (RegisterPostSaveHandler).
const Entry kTable[] = {
    // The save is prepared once every pre-save handler has run, those of
    // the user's scripts included, whenever they were added: what they
    // change is the user's and goes into the file (PreSave.h).
    {NOTIFY_FILE_SAVE_WRITING, &PreSave},
    {NOTIFY_FILE_PRE_OPEN, &OnScenePreOpenResetNew},
    {NOTIFY_SYSTEM_PRE_RESET, &OnScenePreOpenResetNew},
    {NOTIFY_SYSTEM_PRE_NEW, &OnScenePreOpenResetNew},
    {NOTIFY_NODE_LINKED, &OnNodeLinked},
    {NOTIFY_SCENE_UNDO, &FollowEditsAfterUndo},
    {NOTIFY_SCENE_REDO, &FollowEditsAfterUndo},
    {NOTIFY_NODE_LAYER_CHANGED, &RelayNotify150ToTarget},
    {NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED, &RelayNotify199ToNodes},
    {NOTIFY_NODE_RENDER_PROPERTIES_CHANGED, &RelayNotify197ToNodes},
    {NOTIFY_NODE_USER_PROPERTIES_CHANGED, &RelayNotify132ToNodes},
    {NOTIFY_NODE_BONE_PROPERTIES_CHANGED, &RelayNotify130ToNodes},
    {NOTIFY_NODE_UNFREEZE, &OnNodeUnfreeze},
    {NOTIFY_SCENE_PRE_DELETED_NODE, &OnNodeDeletionAnnounced},
    {NOTIFY_SCENE_PRE_DELETED_NODE, &OnHelperNodePreDelete},
    {NOTIFY_SCENE_POST_DELETED_NODE, &OnNodeDeletionFinished},
    {NOTIFY_NODE_NAME_SET, &OnNodeNameSet},
    {VT_HOST_NOTIFY_NESTED_MERGE_BEGIN, &EnterNestedMerge},
    {VT_HOST_NOTIFY_NESTED_MERGE_END, &LeaveNestedMerge},
    {NOTIFY_PRE_MODIFIER_ADDED, &OnModifierChangeBegin},
    {NOTIFY_PRE_MODIFIER_DELETED, &OnModifierChangeBegin},
    {NOTIFY_POST_MODIFIER_ADDED, &OnModifierChangeEnd},
    {NOTIFY_POST_MODIFIER_DELETED, &OnModifierChangeEnd},
    {NOTIFY_PRE_RENDER, &OnPreRender},
    {NOTIFY_POST_RENDER, &OnPostRender},
    {VT_HOST_NOTIFY_MERGE_DONE, &OnNotify267Refresh},
    {NOTIFY_SUBANIM_STRUCTURE_CHANGED, &RelayNotify213ToTarget},
    {NOTIFY_SUBANIM_STRUCTURE_CHANGING, &RelayNotify213ToTarget},
    {NOTIFY_NAMED_SEL_SET_CREATED, &OnSelectionSetsChanged},
    {NOTIFY_NAMED_SEL_SET_DELETED, &OnSelectionSetsChanged},
    {NOTIFY_NAMED_SEL_SET_CHANGED, &OnSelectionSetsChanged},
    {NOTIFY_FILE_POST_OPEN, &OnPostOpenSnapshotSelectionSets},
};

// A reference message from node to its dependents, not propagated.
void NotifyNodeDependents(INode* node, RefMessage message, PartID partID) {
  node->NotifyDependents(FOREVER, partID, message, NOTIFY_ALL, FALSE);
}

void RelayToNodes(NotifyInfo* info, RefMessage message) {
  const auto* nodes = info ? static_cast<const INodeTab*>(info->callParam) : nullptr;
  if (!nodes) return;
  // The host announces a single node's edit with a list of one: nothing
  // calls out before that node is asked about, so nothing is copied.
  if (nodes->Count() == 1) {
    INode* node = (*nodes)[0];
    if (IsAnimAlive(node)) NotifyNodeDependents(node, message, 0);
    return;
  }
  // A handler may change the list's nodes: the walk goes over a copy.
  // One node's relay may delete others (a record's work calls out).
  INodeTab copy = *nodes;
  std::vector<AnimHandle> handles;
  handles.reserve(static_cast<std::size_t>(copy.Count()));
  for (INode* node : copy) handles.push_back(IsAnimAlive(node) ? Animatable::GetHandleByAnim(node) : 0);
  for (int i = 0; i < copy.Count(); ++i) {
    INode* node = copy[i];
    if (node && Animatable::GetAnimByHandle(handles[static_cast<std::size_t>(i)]) == node)
      NotifyNodeDependents(node, message, 0);
  }
}

// Whether a record of helper still holds a node.
bool HoldsSceneNodes(VantorelHelper* helper) {
  bool holds = false;
  ForEachRecord(helper->RefNodes(), [&](RefNode* record) { holds = holds || record->GetNode() != nullptr; });
  return holds;
}

VantorelHelper* HelperOfNode(INode* node) {
  Object* object = node->GetObjectRef();
  if (!object || object->ClassID() != VANTORELHELPER_CLASS_ID) return nullptr;
  return dynamic_cast<VantorelHelper*>(object);
}

}  // namespace

BOOL AreEngineNotificationsRegistered() { return registered ? TRUE : FALSE; }

void RegisterEngineNotifications() {
  registered = true;
  for (const Entry& e : kTable) RegisterNotification(e.proc, nullptr, e.code);
}

void UnregisterEngineNotifications() {
  for (const Entry& e : kTable) UnRegisterNotification(e.proc, nullptr, e.code);
  registered = false;
}

void OnScenePreOpenResetNew(void* /*param*/, NotifyInfo* info) {
  if (info && info->intcode == NOTIFY_FILE_PRE_OPEN) {
    // Material libraries and other files open without replacing the scene.
    const auto* fileType = static_cast<const int*>(info->callParam);
    if (!fileType || *fileType != FILE_TYPE_SCENE) return;
  }
  UnregisterEngineNotifications();
  // A bracket a failure left open ends with the scene, and so does what a
  // failed post-save could not put back.
  SetOperationPhase(VT_PHASE_NONE);
  AbandonOperation();
  ForgetUsersChildrenAwaitingLoad();
  ForgetSceneSaveState();
  ClearLoadingStack();
  ForgetNodeDeletions();
  ForgetEditsDuringUndo();
  // The merges under way are abandoned with the scene, and the ends of
  // the host's nested ones are no longer heard: a depth left raised would
  // make the next load's node-added handler ignore the nodes it adds.
  SetNestedMergeDepth(0);
}

void OnNodeLinked(void* /*param*/, NotifyInfo* info) {
  auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
  if (!IsAnimAlive(node)) return;
  // The records hear none of the undo's or redo's own links; one that
  // moves a node a user's callback linked before it in the same undo is
  // looked at once the undo has ended.
  if (GetOperationPhase() == VT_PHASE_NONE) {
    if (IsUndoOrRedoing()) NoteLinkDuringUndo(node);
    // A node waiting at the root for its reference's load that is linked
    // outside the operations is placed by the user (or the history) from
    // now on, even where a later unload frees it to the same place.
    ForgetUsersChildAwaitingLoad(node);
  }
  TellRecordsOfLink(node);
  // A user's link while a save's preparation stands (or one its deletion
  // or its undo or redo makes); the records have taken it first.
  if (IsUsersCallbackOfPhase()) FollowSavePreparationAfterUsersChange();
}

void TellRecordsOfLink(INode* node) {
  NotifyNodeDependents(node, REFMSG_VT_NODE_LINKED, 0);
  if (!IsAnimAlive(node)) return;
  INode* parent = node->GetParentNode();
  if (parent && !parent->IsRootNode())
    NotifyNodeDependents(parent, REFMSG_VT_CHILD_LINKED, reinterpret_cast<PartID>(node));
}

void RelayNotify150ToTarget(void* /*param*/, NotifyInfo* info) {
  const auto* change = info ? static_cast<const NodeLayerChange*>(info->callParam) : nullptr;
  if (!change || !IsAnimAlive(change->node)) return;
  NotifyNodeDependents(change->node, REFMSG_VT_LAYER_CHANGED,
                       static_cast<PartID>(static_cast<short>(change->newLayerIndex)));
}

void RelayNotify199ToNodes(void* /*param*/, NotifyInfo* info) { RelayToNodes(info, REFMSG_VT_DISPLAY_PROPS_CHANGED); }
void RelayNotify197ToNodes(void* /*param*/, NotifyInfo* info) { RelayToNodes(info, REFMSG_VT_RENDER_PROPS_CHANGED); }
void RelayNotify132ToNodes(void* /*param*/, NotifyInfo* info) { RelayToNodes(info, REFMSG_VT_USER_PROPS_CHANGED); }
void RelayNotify130ToNodes(void* /*param*/, NotifyInfo* info) { RelayToNodes(info, REFMSG_VT_BONE_PROPS_CHANGED); }

void OnNodeUnfreeze(void* /*param*/, NotifyInfo* info) {
  auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
  if (IsAnimAlive(node) && HelperOfNode(node)) node->Freeze(TRUE);
}

void OnNodeDeletionAnnounced(void* /*param*/, NotifyInfo* info) {
  auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
  // First: the deletion's notes see the children the save had moved off.
  PutBackSaveMovedChildrenOfDeletedNode(node);
  NoteNodeDeletionAnnounced(node);
}

void OnNodeDeletionFinished(void* /*param*/, NotifyInfo* info) {
  NoteNodeDeletionFinished(info ? static_cast<INode*>(info->callParam) : nullptr);
}

void OnHelperNodePreDelete(void* /*param*/, NotifyInfo* info) {
  auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
  VantorelHelper* helper = node ? HelperOfNode(node) : nullptr;
  if (!helper) return;
  const HelperWatch watch(helper);
  // A dismiss that could not finish (the host kept a node its unload was
  // to delete) has reported why and left the records holding their nodes.
  // The helper node's deletion stops here: without the helper the nodes
  // the host kept would stay in the scene as plain nodes, their records
  // and the user's overrides gone. A later deletion finishes the work.
  if (!helper->Dismiss() && watch.Get() && HoldsSceneNodes(helper)) {
    // The host abandons the deletion it announced.
    NoteNodeDeletionAbandoned(node);
    throw MAXException(L"The reference is kept: the host would not delete all of its nodes", 0);
  }
  if (!IsRemovingHelpers()) RegisterNotification(&OnPostDeleteRefresh, nullptr, NOTIFY_SCENE_POST_DELETED_NODE);
}

void OnPostDeleteRefresh(void* param, NotifyInfo* /*info*/) {
  UnRegisterNotification(&OnPostDeleteRefresh, param, NOTIFY_SCENE_POST_DELETED_NODE);
  RequestManagerRefreshAndClearUndo();
}

void OnModifierChangeBegin(void* /*param*/, NotifyInfo* /*info*/) { SetIgnoringAnimChanges(TRUE); }
void OnModifierChangeEnd(void* /*param*/, NotifyInfo* /*info*/) { SetIgnoringAnimChanges(FALSE); }

void OnNotify267Refresh(void* /*param*/, NotifyInfo* /*info*/) {
  if (GetOperationPhase() == VT_PHASE_NONE) RequestManagerRefresh();
}

void RelayNotify213ToTarget(void* /*param*/, NotifyInfo* info) {
  if (GetOperationPhase() != VT_PHASE_NONE || IsFileOpening() || !info) return;
  const auto* change = static_cast<const SubAnimStructureChange*>(info->callParam);
  auto* target = change ? dynamic_cast<ReferenceTarget*>(change->anim) : nullptr;
  if (!target) return;
  target->NotifyDependents(FOREVER, static_cast<PartID>(info->intcode), REFMSG_VT_SUBANIM_STRUCTURE_CHANGED, NOTIFY_ALL,
                           TRUE);
}

// Group membership changed: each node concerned tells its record.
void NodeCallback::GroupChanged(NodeKeyTab& nodes) {
  for (int i = 0; i < nodes.Count(); ++i) {
    Animatable* anim = Animatable::GetAnimByHandle(nodes[i]);
    if (!anim || anim->SuperClassID() != BASENODE_CLASS_ID) continue;
    if (auto* node = dynamic_cast<INode*>(anim)) NotifyNodeDependents(node, REFMSG_VT_GROUP_CHANGED, 0);
  }
}

// The user renamed a node: a referenced node keeps the name as its
// override; a reference helper renames its layers. The plug-in's own
// renames (an operation code is set) count as neither; a load or unload
// renames the nodes of its own reference only, so a rename of another
// reference's node meanwhile is the user's, as is a rename a user's
// callback makes while an operation on every reference runs it. A user's
// callback that renames a helper node during an operation has its rename
// applied once the operation is over (HelperRenamesDuringOperation.h).
void OnNodeNameSet(void* /*param*/, NotifyInfo* info) {
  if (!info) return;
  const int phase = GetOperationPhase();
  if (phase != VT_PHASE_NONE && GetWorkedReference() == 0 && IsOperationWorkingOn(0)) return;
  const auto* change = static_cast<const NodeNameChange*>(info->callParam);
  if (!change || !IsAnimAlive(change->node)) return;
  // The name is copied only where it is kept: a load's own renames of its
  // records' nodes are not.
  auto newName = [change] { return WStr(change->newName ? change->newName : L""); };
  if (RefNode* record = GetRefNodeFromAnim(change->node)) {
    if (!record->IsOperationWorkingOnOwner()) record->RecordRename(newName());
    return;
  }
  auto* helper = dynamic_cast<VantorelHelper*>(change->node->GetObjectRef());
  if (!helper) return;
  const WStr oldName(change->oldName ? change->oldName : L"");
  if (phase == VT_PHASE_NONE) {
    ApplyHelperRename(helper, newName(), oldName);
  } else {
    // Only a user's callback renames a helper node while an operation runs
    // (the operations rename their records' nodes, never a helper's); a
    // failed operation's cancelled hold that puts such a rename back finds
    // it noted already. The running work goes on with the prefix its nodes
    // and layers carry; the user's rename follows once it is over.
    NoteHelperRenameDuringOperation(helper, oldName);
  }
}
