// The one guard of the reference operations. While a load, an unload, a
// reload, a dismiss, a merge for good, a duplicate, an add or a save runs
// (a save from its pre-save notification until the plug-in has put the
// scene back after it), the plug-in calls out to code it does not control:
// host notifications reach the user's script callbacks and other plug-ins'
// handlers. The same holds while the host's undo system runs an undo or a
// redo: its records (the plug-in's among them) change the scene, and the
// changes are announced. Such code may read, print and change its own
// nodes, but what would pull the running work's ground away is refused:
// - a reference operation asked for through the script interfaces (the
//   global interface's and a helper's, and the helper parameters whose set
//   starts a load, an unload or a reload) throws a script error; a refused
//   parameter set is put back to its previous value;
// - a scene reset, new scene, scene open, file merge or scene save is
//   stopped at the host's pre-notification (the host sends it before it
//   changes anything and an exception thrown by a handler reaches the
//   caller), except the plug-in's own merge of a reference's file and its
//   own save of a reference's nodes, which it announces just before it asks
//   the host (OwnMergeScope, OwnSaveScope).
// The same holds while the host deletes a referenced node, from the
// announcement of its deletion to its end: the node's record learns of the
// deletion only after the announcement's handlers, so an operation run from
// one of them would replace or remove the node under the host, and the
// user's deletion would be lost.
// The plug-in's own nested work (a master that holds a reference, loaded
// inside the outer load) calls the engine directly and is not refused.
//
// The handlers are registered when the module initializes, before any user
// script can register a callback, so they come first in each broadcast: the
// plug-in's own merge is told apart before any other handler of its first
// notification can start a merge.
#pragma once

#include <optional>

#include "MAXException.h"
#include "Notify.h"

// Held for the life of the scope; scopes nest.
class OperationGuard {
 public:
  OperationGuard();
  ~OperationGuard();
  OperationGuard(const OperationGuard&) = delete;
  OperationGuard& operator=(const OperationGuard&) = delete;
};

// TRUE while a guard is held or a save runs.
bool IsReferenceOperationRunning();

// What runs that refuses the requests above.
enum class RunningWork { kReferenceOperation, kUndoOrRedo, kSceneReplacement, kReferencedNodeDeletion };

// The error a refused request ends with; its text names what was refused
// and what runs.
class OperationRunningError : public MAXException {
 public:
  explicit OperationRunningError(const MCHAR* what, RunningWork running = RunningWork::kReferenceOperation);
};

// A save whose post-save never came (a handler ended its pre-save
// broadcast with an exception, or a test sent the notification alone) is
// taken as over, and so is a scene replacement whose end never came. For a
// fresh start between tests.
void ForgetUnfinishedSaves();

// The work that refuses such a request now, or none.
std::optional<RunningWork> WorkRefusingRequests();

// Throws OperationRunningError for what (e.g. L"Vantorel.RemoveAllVantorel")
// while a reference operation, an undo or a redo runs.
void RefuseWhileOperationRuns(const MCHAR* what);

// The next merge the host starts is the plug-in's own: announced for the
// life of the scope, taken by that merge's first notification.
class OwnMergeScope {
 public:
  OwnMergeScope();
  ~OwnMergeScope();
  OwnMergeScope(const OwnMergeScope&) = delete;
  OwnMergeScope& operator=(const OwnMergeScope&) = delete;

 private:
  int saved_;
};

// The next save the host starts is the plug-in's own (a reference's nodes
// written to its master or another file): announced for the life of the
// scope, taken by that save's pre-save notification. For the life of the
// scope the save that runs is that one (IsOwnSaveRunning): the plug-in's
// scene-save handlers leave it alone. The plug-in changes nothing of the
// scene while the host writes those nodes, so no operation phase is set
// around it: what a callback of the save changes (a rename, a move, a
// deletion of a referenced node) is the user's edit, and the records keep
// it as they keep the same edit made before or after.
class OwnSaveScope {
 public:
  OwnSaveScope();
  ~OwnSaveScope();
  OwnSaveScope(const OwnSaveScope&) = delete;
  OwnSaveScope& operator=(const OwnSaveScope&) = delete;

 private:
  bool saved_;
  bool savedRunning_;
};

// TRUE while an OwnSaveScope is held: a save the host runs now writes a
// reference's nodes (a save of the scene started meanwhile is refused).
bool IsOwnSaveRunning();

// Host notifications: pre-reset, pre-new, pre-open (of a scene), pre-merge,
// the begin of a nested merge, pre-save and post-save.
void RefuseSceneChangeDuringOperation(void* param, NotifyInfo* info);
void RegisterOperationGuardHandlers();
void UnregisterOperationGuardHandlers();
