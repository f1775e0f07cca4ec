// The host's undo system. Edits put restore records while a hold is open;
// Accept turns them into one undo entry. Undo restores an entry's records in
// reverse order, redo replays them in order.
#pragma once

#include <memory>
#include <vector>

#include "WStr.h"

class RestoreObj {
 public:
  virtual ~RestoreObj() = default;
  virtual void Restore(int isUndo) = 0;
  virtual void Redo() = 0;
  virtual int Size() { return 1; }
  virtual void EndHold() {}
  virtual MSTR Description() { return MSTR(L"---"); }
};

class HOST_API Hold {
 public:
  Hold();
  ~Hold();
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

  // SDK surface.
  // Begin/Accept pairs nest: an inner pair folds its records into the outer
  // hold; only the outermost Accept makes an undo entry.
  void Begin();
  // Takes ownership. A record put while not holding (no hold open,
  // suspended, or during an undo/redo/cancel) is deleted at once.
  void Put(RestoreObj* rob);
  // Outermost: calls EndHold on each record (put order) and makes one undo
  // entry named name, ending the redo history. No records: no entry.
  void Accept(const MCHAR* name);
  // Restores the records of the innermost open hold with isUndo FALSE, in
  // reverse put order, then deletes them.
  void Cancel();
  int Holding() const;    // a hold is open, not suspended, no restore running
  int Restoring() const;  // during undo and cancel
  int Redoing() const;    // during redo
  void Suspend();         // counted: as many Resume calls end it
  void Resume();
  int IsSuspended() const;

  // Host operations (the Edit menu and the host's own bookkeeping).
  // Restore(TRUE) on the newest entry's records in reverse put order; the
  // entry moves to the redo stack. False when there is nothing to undo or a
  // hold or restore is in progress.
  bool Undo();
  // Redo() on the records of the entry undone last, in put order.
  bool Redo();
  // Drops (deletes) every undo and redo entry and the records open holds
  // have collected so far: no undo goes back past a clear. The records of
  // open holds are first told their hold has ended (EndHold, put order,
  // with the hold suspended). Open holds stay open and collect what comes
  // after.
  void ClearBuffer();
  int NumUndoEntries() const;
  int NumRedoEntries() const;
  WStr UndoEntryName(int i) const;  // 0 = newest; "" out of range
  WStr RedoEntryName(int i) const;  // 0 = next to redo
  // At most n undo entries (n >= 1, default 100); the oldest are dropped.
  void SetMaxEntries(int n);
  int GetMaxEntries() const;
  int HoldDepth() const;  // nesting depth of Begin
  // Discards any open hold without restoring it, ends suspension, clears the
  // buffer and restores the default entry limit.
  void Reset();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

HOST_API extern Hold theHold;

namespace host {

// Suspends theHold for the life of a scope, however the scope ends: for
// host edits that must stay out of the undo buffer.
class HoldSuspendScope {
 public:
  HoldSuspendScope() { theHold.Suspend(); }
  ~HoldSuspendScope() { theHold.Resume(); }
  HoldSuspendScope(const HoldSuspendScope&) = delete;
  HoldSuspendScope& operator=(const HoldSuspendScope&) = delete;
};

}  // namespace host

// The host's system settings query. SYSSET_CLEAR_UNDO clears the undo
// buffer (theHold.ClearBuffer) and answers TRUE; an unknown id answers 0.
constexpr int SYSSET_CLEAR_UNDO = 2;
HOST_API int GetSystemSetting(int id);
