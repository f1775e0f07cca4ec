/*
 * Keeps one pending wait registered for node renames, node deletions and scene ends. Each handler
 * gets its watch back through the notification's param. Every path that ends the wait goes through
 * the record's DropRenameWatch. The destructor unregisters the same handlers the constructor
 * registered.
 */
#include "refanim_kinds/CATRenameWatch.h"

#include "INode.h"
#include "NotifyCodes.h"
#include "refanim_kinds/RefAnimCAT.h"

namespace {
// Reset, new scene and file open all end the wait the same way.
constexpr int kEndCodes[] = {NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_PRE_NEW, NOTIFY_FILE_PRE_OPEN};
}  // namespace

CATRenameWatch::CATRenameWatch(RefAnimCAT* record, INode* node) : record_(record), node_(node) {
  RegisterNotification(OnRename, this, NOTIFY_NODE_NAME_SET);
  RegisterNotification(OnNodeDeleted, this, NOTIFY_SCENE_PRE_DELETED_NODE);
  for (int code : kEndCodes) RegisterNotification(OnSceneGone, this, code);
}

CATRenameWatch::~CATRenameWatch() {
  UnRegisterNotification(OnRename, this, NOTIFY_NODE_NAME_SET);
  UnRegisterNotification(OnNodeDeleted, this, NOTIFY_SCENE_PRE_DELETED_NODE);
  for (int code : kEndCodes) UnRegisterNotification(OnSceneGone, this, code);
}

void CATRenameWatch::OnRename(void* param, NotifyInfo* info) {
  auto* watch = static_cast<CATRenameWatch*>(param);
  auto* change = info ? static_cast<NodeNameChange*>(info->callParam) : nullptr;
  // A rename of another node, or a notification without data, leaves the wait in place.
  if (!change || change->node != watch->node_) return;
  RefAnimCAT* record = watch->record_;
  INode* node = watch->node_;
  // The name is copied before the watch goes, and a null new name becomes empty.
  WStr name(change->newName ? change->newName : L"");
  // The wait ends first: the watch is freed here and not touched again.
  record->DropRenameWatch(watch);
  record->AdoptNode(node, &name);
}

void CATRenameWatch::OnNodeDeleted(void* param, NotifyInfo* info) {
  auto* watch = static_cast<CATRenameWatch*>(param);
  // Only the deletion of the watched node ends the wait.
  if (info && info->callParam == watch->node_) watch->record_->DropRenameWatch(watch);
}

void CATRenameWatch::OnSceneGone(void* param, NotifyInfo*) {
  auto* watch = static_cast<CATRenameWatch*>(param);
  watch->record_->DropRenameWatch(watch);
}
