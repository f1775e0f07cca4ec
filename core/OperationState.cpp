#include "core/OperationState.h"

#include "Hold.h"
#include "MaxScript.h"

namespace {

int operationSerial = 10;
AnimHandle workedReference = 0;
// The runs of the user's callbacks under way when the phase was set.
int phaseCallbackRuns = 0;
// The phase's own work scopes open (PhaseOwnWorkScope).
int phaseOwnWorkDepth = 0;
BOOL renderMode = FALSE;
BOOL ignoringAnimChanges = FALSE;
BOOL removingHelpers = FALSE;
BOOL fileOpening = FALSE;
BOOL saveRefsAsMerged = FALSE;
Tab<AnimHandle> postDuplicateList;

}  // namespace

void SetOperationPhase(int code) {
  operation_state_detail::phase = code;
  phaseCallbackRuns = host::RunningUserCallbacks();
}

AnimHandle GetWorkedReference() { return workedReference; }

WorkedReferenceScope::WorkedReferenceScope(AnimHandle reference) : saved_(workedReference) {
  workedReference = reference;
}
WorkedReferenceScope::~WorkedReferenceScope() { workedReference = saved_; }

BOOL IsOperationWorkingOn(AnimHandle reference) {
  switch (operation_state_detail::phase) {
    case VT_PHASE_NONE:
      return FALSE;
    case VT_PHASE_LOAD:
    case VT_PHASE_UNLOAD:
    case VT_PHASE_DISMISS:
    case VT_PHASE_MERGE:
      // Without a noted reference the phase was set by code that names
      // none: every reference counts as worked on, as before the note.
      return workedReference == 0 || reference == 0 || reference == workedReference ? TRUE : FALSE;
    default:
      // A callback run that the phase's own work started: the user's code.
      return IsUsersCallbackOfPhase() ? FALSE : TRUE;
  }
}

BOOL IsUsersCallbackOfPhase() { return host::RunningUserCallbacks() > phaseCallbackRuns ? TRUE : FALSE; }

PhaseOwnWorkScope::PhaseOwnWorkScope() : saved_(phaseCallbackRuns) {
  phaseCallbackRuns = host::RunningUserCallbacks();
  ++phaseOwnWorkDepth;
}
PhaseOwnWorkScope::~PhaseOwnWorkScope() {
  phaseCallbackRuns = saved_;
  --phaseOwnWorkDepth;
}

BOOL IsPhaseOwnWorkFromUsersCallback() { return phaseOwnWorkDepth > 0 && !IsUsersCallbackOfPhase() ? TRUE : FALSE; }

int GetOperationSerial() { return operationSerial; }
void AdvanceOperationSerial() { ++operationSerial; }

BOOL IsRenderMode() { return renderMode; }
void SetRenderMode(BOOL on) { renderMode = on; }
BOOL IsIgnoringAnimChanges() { return ignoringAnimChanges; }
void SetIgnoringAnimChanges(BOOL on) { ignoringAnimChanges = on; }
BOOL IsRemovingHelpers() { return removingHelpers; }
void SetRemovingHelpers(BOOL on) { removingHelpers = on; }
BOOL IsFileOpening() { return fileOpening; }
void SetFileOpeningFlag(BOOL on) { fileOpening = on; }
BOOL GetSaveRefsAsMergedFlag() { return saveRefsAsMerged; }
void SetSaveRefsAsMergedFlag(BOOL on) { saveRefsAsMerged = on; }

Tab<AnimHandle>& GetPostDuplicateList() { return postDuplicateList; }
void ListForPostDuplicate(Animatable* record) {
  if (record) postDuplicateList.Append(Animatable::GetHandleByAnim(record));
}

BOOL IsUndoOrRedoUnderWay() {
  if (theHold.Restoring()) return TRUE;
  return theHold.Redoing() ? TRUE : FALSE;
}

BOOL IsUndoOrRedoing() {
  if (!IsUndoOrRedoUnderWay()) return FALSE;
  // Only a callback the undo or redo runs: an undo that a user's callback
  // starts restores the scene itself all the same.
  return host::RunningUserCallbacksOfReplay() > 0 ? FALSE : TRUE;
}
