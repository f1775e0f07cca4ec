// Process-wide state that tells the plug-in's own work from the user's edits:
// the code of the running operation, the operation serial, five flags and the
// post-duplicate list. One instance per process, main thread only, never
// saved with a scene and never recorded for undo.
#pragma once

#include "Animatable.h"
#include "HostTypes.h"
#include "Tab.h"

// Operation phase codes.
constexpr int VT_PHASE_NONE = 0;
constexpr int VT_PHASE_LOAD = 1;
constexpr int VT_PHASE_UNLOAD = 2;
constexpr int VT_PHASE_DISMISS = 3;
constexpr int VT_PHASE_MERGE = 4;
constexpr int VT_PHASE_PRESAVE = 5;
constexpr int VT_PHASE_POSTSAVE = 6;
constexpr int VT_PHASE_SAVING = 7;
constexpr int VT_PHASE_DUPLICATE = 8;
constexpr int VT_PHASE_RECOLLECT = 9;
constexpr int VT_PHASE_PREPROCESS = 10;
constexpr int VT_PHASE_POSTPROCESS = 11;
constexpr int VT_PHASE_SAVEAS = 12;
constexpr int VT_PHASE_ADVANCED_RESET = 13;
constexpr int VT_PHASE_RENAME = 14;

namespace operation_state_detail {
// The code of the running operation. The records' answers to the host read
// it for every slot of a save and every step of a walk, so the reads stay
// inline; only SetOperationPhase writes it.
inline int phase = VT_PHASE_NONE;
}  // namespace operation_state_detail

inline int GetOperationPhase() { return operation_state_detail::phase; }
// Stores the code as given; the range is not checked. Also notes how many
// runs of the user's callbacks are under way as the phase is set, so that
// a callback the phase's own work runs can be told apart from one that set
// the phase off.
void SetOperationPhase(int code);
// TRUE exactly in unload, pre-save, saving and duplicate: the phases in
// which a reference's content that is not persisted counts as a weak
// dependency, so the host leaves it out.
inline BOOL InUnloadSaveOrDuplicate() {
  switch (operation_state_detail::phase) {
    case VT_PHASE_UNLOAD:
    case VT_PHASE_PRESAVE:
    case VT_PHASE_SAVING:
    case VT_PHASE_DUPLICATE:
      return TRUE;
    default:
      return FALSE;
  }
}

// Sets a phase for the life of the scope and hands the previous code back
// when the scope ends, so a nested operation leaves the outer code in place.
// Failure paths that must leave VT_PHASE_NONE set it after the scope.
class OperationPhaseScope {
 public:
  explicit OperationPhaseScope(int code) : saved_(GetOperationPhase()) { SetOperationPhase(code); }
  ~OperationPhaseScope() { SetOperationPhase(saved_); }
  OperationPhaseScope(const OperationPhaseScope&) = delete;
  OperationPhaseScope& operator=(const OperationPhaseScope&) = delete;
  int SavedPhase() const { return saved_; }

 private:
  int saved_;
};

// A load, an unload, a dismiss and a merge for good work on one
// reference: its
// helper's handle is noted for their life, so that the records of every
// other reference can tell the user's edits (a callback's among them) from
// the operation's own work. 0 when no such operation runs.
AnimHandle GetWorkedReference();

// Notes the reference for the life of the scope and hands the previous one
// back when it ends (a load nested in another reference's operation).
class WorkedReferenceScope {
 public:
  explicit WorkedReferenceScope(AnimHandle reference);
  ~WorkedReferenceScope();
  WorkedReferenceScope(const WorkedReferenceScope&) = delete;
  WorkedReferenceScope& operator=(const WorkedReferenceScope&) = delete;

 private:
  AnimHandle saved_;
};

// TRUE when a change of an item of the reference whose helper has that
// handle (0: a record without a reference) may be the plug-in's own work:
// in every operation phase, except that in a load, unload, dismiss or merge
// of another reference the change is the user's, and so is one a user's
// callback makes while a phase that works on every reference it reaches (a
// save's preparation and restore, a duplicate, a name prefix switch, the
// write of a reference's file, an advanced reset) runs it: those phases
// change nothing from inside a user's callback themselves. A few reads and
// compares; in those phases one call to the host.
BOOL IsOperationWorkingOn(AnimHandle reference);

// TRUE while a user's callback runs that the running phase's own work
// started (an announcement of what the phase does), not one that set the
// phase off.
BOOL IsUsersCallbackOfPhase();

// The running phase's own work done from inside a user's callback (a save
// preparation's follow-up of a link, undo or redo that the callback made): for the life of the scope the callbacks
// under way count as the phase's, so its changes are not taken for the user's; a user's callback that this work runs is
// the user's again. Nests.
class PhaseOwnWorkScope {
 public:
  PhaseOwnWorkScope();
  ~PhaseOwnWorkScope();
  PhaseOwnWorkScope(const PhaseOwnWorkScope&) = delete;
  PhaseOwnWorkScope& operator=(const PhaseOwnWorkScope&) = delete;

 private:
  int saved_;
};

// Whether the running phase's own work, done from inside a user's
// callback (a PhaseOwnWorkScope is open), makes the change under way, not
// a user's callback that work ran.
BOOL IsPhaseOwnWorkFromUsersCallback();

// The serial starts at 10 and grows by one per bracketed user operation.
int GetOperationSerial();
void AdvanceOperationSerial();

BOOL IsRenderMode();
void SetRenderMode(BOOL on);
BOOL IsIgnoringAnimChanges();
void SetIgnoringAnimChanges(BOOL on);
BOOL IsRemovingHelpers();
void SetRemovingHelpers(BOOL on);
// TRUE between the host's file pre-open and post-open notifications.
BOOL IsFileOpening();
// Written only by the file-open callbacks of the start-up chain.
void SetFileOpeningFlag(BOOL on);
// The save-references-as-merged option; kept while the host runs, not in
// the INI file.
BOOL GetSaveRefsAsMergedFlag();
void SetSaveRefsAsMergedFlag(BOOL on);

// Records that asked for a pass after the host has cloned the nodes of a
// duplicate, by handle: the clone runs user code (its notifications) that
// may delete a listed record with its node or helper, so the walk looks
// each one up again. The list never owns its entries; callers append and
// empty it.
Tab<AnimHandle>& GetPostDuplicateList();
void ListForPostDuplicate(Animatable* record);

// TRUE while the host's undo system runs an undo or a redo, whoever's code
// runs from inside it.
BOOL IsUndoOrRedoUnderWay();
// TRUE while an undo or a redo changes the scene itself: the records take
// none of its changes, the undo's own records put back what they held.
// A user's callback that the undo or redo runs meanwhile (an announcement
// of what it puts back) changes the scene as the user does with undo off:
// FALSE while one runs, so the records take its changes as the user's.
// The plug-in's own handlers outside such a callback see TRUE, and so do
// they for an undo or redo that a user's callback starts: its restores are
// the undo's own.
BOOL IsUndoOrRedoing();
