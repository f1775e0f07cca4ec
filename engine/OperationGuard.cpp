#include "engine/OperationGuard.h"

#include "SceneFile.h"
#include "core/AnnouncedNodeDeletions.h"
#include "core/OperationState.h"
#include "engine/EngineNotifications.h"
#include "engine/HelperRenamesDuringOperation.h"
#include "engine/UsersChildrenAwaitingLoad.h"
#include "model/RefNode.h"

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
// Saves between their pre-save and post-save notifications. The host
// sends the post-save whenever it sent the pre-save and no handler refused
// it (also when writing fails), so each save opened here is closed again.
int runningSaves = 0;
bool ownSaveAsked = false;
bool ownSaveRunning = false;
// From the announcement of a scene open, reset or new scene to its end. The
// plug-in lets go of the references at the announcement (before any user's
// handler of it runs): a save in between would write their content as plain
// nodes beside the helpers that load it again.
bool sceneReplacing = false;

const int kWatchedCodes[] = {
    NOTIFY_SYSTEM_PRE_RESET,           NOTIFY_SYSTEM_PRE_NEW, NOTIFY_FILE_PRE_OPEN, NOTIFY_FILE_PRE_MERGE,
    VT_HOST_NOTIFY_NESTED_MERGE_BEGIN, NOTIFY_FILE_PRE_SAVE,  NOTIFY_FILE_POST_SAVE, NOTIFY_FILE_POST_OPEN,
    NOTIFY_SYSTEM_POST_RESET,          NOTIFY_SYSTEM_POST_NEW};

WStr RefusalText(const MCHAR* what, RunningWork running) {
  WStr text(what);
  switch (running) {
    case RunningWork::kUndoOrRedo:
      text += L" was refused: an undo or redo is running, and the callback it was asked from must not change the "
              L"references or the scene under it.";
      break;
    case RunningWork::kSceneReplacement:
      text += L" was refused: the scene is being replaced (opened, reset or made new), and its references are "
              L"already let go.";
      break;
    case RunningWork::kReferencedNodeDeletion:
      text += L" was refused: a referenced node is being deleted, and the callback it was asked from must not change "
              L"the references under it.";
      break;
    default:
      text += L" was refused: a reference operation is running, and the callback it was asked from must not "
              L"change the references or the scene under it.";
      break;
  }
  return text;
}

}  // namespace

OperationGuard::OperationGuard() { ++operationDepth; }
OperationGuard::~OperationGuard() {
  // Settled while the guard still holds, so that a callback of the moves
  // starts no operation meanwhile.
  if (operationDepth == 1) {
    SettleUsersChildrenAwaitingLoad();
    // Not while a save's preparation is in the scene: its post-save
    // handler's guard ends after it is put back.
    if (runningSaves == 0) ApplyHelperRenamesAfterOperation();
  }
  --operationDepth;
}

bool IsReferenceOperationRunning() { return operationDepth > 0 || runningSaves > 0; }

OperationRunningError::OperationRunningError(const MCHAR* what, RunningWork running)
    : MAXException(RefusalText(what, running), 0) {}

void ForgetUnfinishedSaves() {
  runningSaves = 0;
  sceneReplacing = false;
}

std::optional<RunningWork> WorkRefusingRequests() {
  if (IsReferenceOperationRunning()) return RunningWork::kReferenceOperation;
  // A user's callback inside the undo or redo is refused too.
  if (IsUndoOrRedoUnderWay()) return RunningWork::kUndoOrRedo;
  for (const NodeDeletionUnderWay& deletion : NodeDeletionsUnderWay())
    if (GetRefNodeFromAnim(Animatable::GetAnimByHandle(deletion.handle))) return RunningWork::kReferencedNodeDeletion;
  return std::nullopt;
}

void RefuseWhileOperationRuns(const MCHAR* what) {
  if (const std::optional<RunningWork> running = WorkRefusingRequests()) throw OperationRunningError(what, *running);
}

OwnMergeScope::OwnMergeScope() : saved_(ownMerge) { ownMerge = kOwnMergeAsked; }
OwnMergeScope::~OwnMergeScope() { ownMerge = saved_; }

OwnSaveScope::OwnSaveScope() : saved_(ownSaveAsked), savedRunning_(ownSaveRunning) {
  ownSaveAsked = true;
  ownSaveRunning = true;
}
OwnSaveScope::~OwnSaveScope() {
  ownSaveAsked = saved_;
  ownSaveRunning = savedRunning_;
}

bool IsOwnSaveRunning() { return ownSaveRunning; }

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
      if (fileType && *fileType == FILE_TYPE_SCENE) {
        RefuseWhileOperationRuns(L"Opening a scene");
        sceneReplacing = true;
      }
      return;
    }
    case NOTIFY_SYSTEM_PRE_RESET:
      RefuseWhileOperationRuns(L"Resetting the scene");
      sceneReplacing = true;
      return;
    case NOTIFY_SYSTEM_PRE_NEW:
      RefuseWhileOperationRuns(L"A new scene");
      sceneReplacing = true;
      return;
    case NOTIFY_FILE_POST_OPEN:
    case NOTIFY_SYSTEM_POST_RESET:
    case NOTIFY_SYSTEM_POST_NEW:
      sceneReplacing = false;
      return;
    case NOTIFY_FILE_PRE_SAVE:
      // A save writes the references' content as the plug-in prepares it
      // for the file: started while an operation has that content half
      // loaded, or inside another save whose preparation is still in the
      // scene, it would write the content twice or not at all, and its own
      // preparation would rebuild records the running work holds.
      if (ownSaveAsked) {
        ownSaveAsked = false;
      } else {
        RefuseWhileOperationRuns(L"Saving the scene");
        if (sceneReplacing) throw OperationRunningError(L"Saving the scene", RunningWork::kSceneReplacement);
      }
      ++runningSaves;
      return;
    case NOTIFY_FILE_POST_SAVE:
      // The plug-in's own post-save handler, which puts the scene back,
      // comes next and holds a guard of its own.
      if (runningSaves > 0) --runningSaves;
      return;
    default:
      return;
  }
}

void RegisterOperationGuardHandlers() {
  for (int code : kWatchedCodes) RegisterNotification(&RefuseSceneChangeDuringOperation, nullptr, code);
}

void UnregisterOperationGuardHandlers() {
  for (int code : kWatchedCodes) UnRegisterNotification(&RefuseSceneChangeDuringOperation, nullptr, code);
}
