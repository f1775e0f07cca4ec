// The one guard of the reference operations. While a load, an unload, a
// reload, a dismiss, a merge for good, a duplicate, an add or a save's
// handlers run, the plug-in calls out to code it does not control: host
// notifications reach the user's script callbacks and other plug-ins'
// handlers. Such code may read, print and change its own nodes, but what
// would pull the running operation's ground away is refused while the guard
// is held:
// - a reference operation asked for through the script interfaces (the
//   global interface's and a helper's, and the helper parameters whose set
//   starts a load, an unload or a reload) throws a script error;
// - a scene reset, new scene, scene open or file merge is stopped at the
//   host's pre-notification (the host sends it before it changes anything
//   and an exception thrown by a handler reaches the caller), except the
//   plug-in's own merge of a reference's file, which it announces just
//   before it asks the host (OwnMergeScope).
// The plug-in's own nested work (a master that holds a reference, loaded
// inside the outer load) calls the engine directly and is not refused.
//
// The handlers are registered when the module initializes, before any user
// script can register a callback, so they come first in each broadcast: the
// plug-in's own merge is told apart before any other handler of its first
// notification can start a merge.
#pragma once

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

bool IsReferenceOperationRunning();

// The error a refused request ends with; its text names what was refused.
class OperationRunningError : public MAXException {
 public:
  explicit OperationRunningError(const MCHAR* what);
};

// Throws OperationRunningError for what (e.g. L"Vantorel.RemoveAllVantorel")
// while a reference operation runs.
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

// Host notifications: pre-reset, pre-new, pre-open (of a scene), pre-merge
// and the begin of a nested merge.
void RefuseSceneChangeDuringOperation(void* param, NotifyInfo* info);
void RegisterOperationGuardHandlers();
void UnregisterOperationGuardHandlers();
