#include "engine/OperationGuard.h"

#include "SceneFile.h"
#include "engine/EngineNotifications.h"

namespace {

// Where the plug-in's own merge stands between the moment the plug-in asks
// the host and the merge's pre-merge notification.
enum OwnMerge : int {
  kNoOwnMerge = 0,
  // Asked for; no notification of it seen yet.
  kOwnMergeAsked = 1,
  // Its nested-merge begin seen; its pre-merge comes next.
  kOwnMergeNested = 2,
};

int operationDepth = 0;
int ownMerge = kNoOwnMerge;

const int kRefusedCodes[] = {NOTIFY_SYSTEM_PRE_RESET, NOTIFY_SYSTEM_PRE_NEW, NOTIFY_FILE_PRE_OPEN,
                             NOTIFY_FILE_PRE_MERGE, VT_HOST_NOTIFY_NESTED_MERGE_BEGIN};

WStr RefusalText(const MCHAR* what) {
  WStr text(what);
  text += L" was refused: a reference operation is running, and the callback it was asked from must not change "
          L"the references or the scene under it.";
  return text;
}

}  // namespace

OperationGuard::OperationGuard() { ++operationDepth; }
OperationGuard::~OperationGuard() { --operationDepth; }

bool IsReferenceOperationRunning() { return operationDepth > 0; }

OperationRunningError::OperationRunningError(const MCHAR* what) : MAXException(RefusalText(what), 0) {}

void RefuseWhileOperationRuns(const MCHAR* what) {
  if (IsReferenceOperationRunning()) throw OperationRunningError(what);
}

OwnMergeScope::OwnMergeScope() : saved_(ownMerge) { ownMerge = kOwnMergeAsked; }
OwnMergeScope::~OwnMergeScope() { ownMerge = saved_; }

void RefuseSceneChangeDuringOperation(void* /*param*/, NotifyInfo* info) {
  if (!info) return;
  switch (info->intcode) {
    case VT_HOST_NOTIFY_NESTED_MERGE_BEGIN:
      // The first nested begin after the plug-in asked is its own merge's;
      // any later one is a merge started from a handler.
      if (ownMerge == kOwnMergeAsked) {
        ownMerge = kOwnMergeNested;
        return;
      }
      RefuseWhileOperationRuns(L"Merging a file");
      return;
    case NOTIFY_FILE_PRE_MERGE:
      if (ownMerge != kNoOwnMerge) {
        ownMerge = kNoOwnMerge;
        return;
      }
      RefuseWhileOperationRuns(L"Merging a file");
      return;
    case NOTIFY_FILE_PRE_OPEN: {
      // Material libraries and other files open without replacing the scene.
      const auto* fileType = static_cast<const int*>(info->callParam);
      if (fileType && *fileType == FILE_TYPE_SCENE) RefuseWhileOperationRuns(L"Opening a scene");
      return;
    }
    case NOTIFY_SYSTEM_PRE_RESET:
      RefuseWhileOperationRuns(L"Resetting the scene");
      return;
    case NOTIFY_SYSTEM_PRE_NEW:
      RefuseWhileOperationRuns(L"A new scene");
      return;
    default:
      return;
  }
}

void RegisterOperationGuardHandlers() {
  for (int code : kRefusedCodes) RegisterNotification(&RefuseSceneChangeDuringOperation, nullptr, code);
}

void UnregisterOperationGuardHandlers() {
  for (int code : kRefusedCodes) UnRegisterNotification(&RefuseSceneChangeDuringOperation, nullptr, code);
}
