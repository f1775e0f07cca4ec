#include "engine/EngineNotifications.h"

#include "NotifyCodes.h"
#include "Tab.h"
#include "core/OperationState.h"
#include "engine/LoadingStack.h"
#include "engine/MergeReferenceFile.h"
#include "engine/OperationBracket.h"
#include "engine/ReferenceLayers.h"
#include "engine/VantorelHelper.h"
#include "model/RefNode.h"
#include "model/VantorelRefMessages.h"

namespace {

bool registered = false;

struct Entry {
  int code;
  NOTIFYPROC proc;
};

// Registration order is the order the host calls handlers of one code in.
const Entry kTable[] = {
    {NOTIFY_FILE_PRE_SAVE, &PreSave},
    {NOTIFY_FILE_POST_SAVE, &PostSave},
    {NOTIFY_FILE_PRE_OPEN, &OnScenePreOpenResetNew},
    {NOTIFY_SYSTEM_PRE_RESET, &OnScenePreOpenResetNew},
    {NOTIFY_SYSTEM_PRE_NEW, &OnScenePreOpenResetNew},
    {NOTIFY_NODE_LINKED, &OnNodeLinked},
    {NOTIFY_NODE_LAYER_CHANGED, &RelayNotify150ToTarget},
    {NOTIFY_NODE_DISPLAY_PROPERTIES_CHANGED, &RelayNotify199ToNodes},
    {NOTIFY_NODE_RENDER_PROPERTIES_CHANGED, &RelayNotify197ToNodes},
    {NOTIFY_NODE_USER_PROPERTIES_CHANGED, &RelayNotify132ToNodes},
    {NOTIFY_NODE_BONE_PROPERTIES_CHANGED, &RelayNotify130ToNodes},
    {NOTIFY_NODE_UNFREEZE, &OnNodeUnfreeze},
    {NOTIFY_SCENE_PRE_DELETED_NODE, &OnHelperNodePreDelete},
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

void OnScenePreOpenResetNew(void* /*param*/, NotifyInfo* /*info*/) {
  UnregisterEngineNotifications();
  ClearLoadingStack();
  // A bracket a failure left open ends with the scene.
  AbandonOperation();
  SetOperationPhase(VT_PHASE_NONE);
}

void OnPostOpenReload(void* /*param*/, NotifyInfo* /*info*/) {
  UnRegisterNotification(&OnPostOpenReload, nullptr, NOTIFY_FILE_POST_OPEN);
  UnRegisterNotification(&OnPostOpenReload, nullptr, VT_HOST_NOTIFY_MERGE_DONE);
  // The reload decision for each helper comes with the reload engine; the
  // helpers leave the waiting list either way.
  GetPendingHelpers().ZeroCount();
}

// Handlers whose engine parts are not built yet: registered, no effect.
void PreSave(void*, NotifyInfo*) {
  // Entries that lost their layer leave the tables before the host writes
  // the helpers' layer slots, so the saved names stay in step with them.
  PruneAllRefLayers();
}
void PostSave(void*, NotifyInfo*) {}
// A node got a new parent: its record notes the parent; a referenced
// parent's record notes the user's child. In every phase.
void OnNodeLinked(void*, NotifyInfo* info) {
  auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
  if (!node) return;
  node->NotifyDependents(FOREVER, 0, REFMSG_VT_NODE_LINKED);
  INode* parent = node->GetParentNode();
  if (parent && !parent->IsRootNode())
    parent->NotifyDependents(FOREVER, reinterpret_cast<PartID>(node), REFMSG_VT_CHILD_LINKED);
}
void RelayNotify150ToTarget(void*, NotifyInfo*) {}
void RelayNotify199ToNodes(void*, NotifyInfo*) {}
void RelayNotify197ToNodes(void*, NotifyInfo*) {}
void RelayNotify132ToNodes(void*, NotifyInfo*) {}
void RelayNotify130ToNodes(void*, NotifyInfo*) {}
void OnNodeUnfreeze(void*, NotifyInfo*) {}
void OnHelperNodePreDelete(void*, NotifyInfo*) {}
void OnModifierChangeBegin(void*, NotifyInfo*) {}
void OnModifierChangeEnd(void*, NotifyInfo*) {}
void OnPreRender(void*, NotifyInfo*) {}
void OnPostRender(void*, NotifyInfo*) {}
void OnNotify267Refresh(void*, NotifyInfo*) {}
void RelayNotify213ToTarget(void*, NotifyInfo*) {}

// The user renamed a node: a referenced node keeps the name as its
// override; a reference helper renames its layers. The plug-in's own
// renames (an operation code is set) count as neither.
void OnNodeNameSet(void* /*param*/, NotifyInfo* info) {
  if (GetOperationPhase() != VT_PHASE_NONE || !info) return;
  const auto* change = static_cast<const NodeNameChange*>(info->callParam);
  if (!change || !change->node) return;
  const WStr newName(change->newName ? change->newName : L"");
  if (RefNode* record = GetRefNodeFromAnim(change->node)) {
    record->RecordRename(newName);
    return;
  }
  Object* object = change->node->GetObjectRef();
  if (auto* helper = dynamic_cast<VantorelHelper*>(object))
    ApplyHelperRename(helper, newName, WStr(change->oldName ? change->oldName : L""));
}
