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
  void Begin();
  void Put(RestoreObj* rob);  // takes ownership; discarded when not holding
  void Accept(const MCHAR* name);
  void Cancel();
  int Holding() const;
  int Restoring() const;
  int Redoing() const;
  void Suspend();
  void Resume();
  int IsSuspended() const;

  // Host operations (the Edit menu and the host's own bookkeeping).
  bool Undo();  // false when there is nothing to undo
  bool Redo();
  void ClearBuffer();  // drops every undo and redo entry
  int NumUndoEntries() const;
  int NumRedoEntries() const;
  WStr UndoEntryName(int i) const;  // 0 = newest
  void SetMaxEntries(int n);
  void Reset();  // closes any open hold and clears the buffer

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

HOST_API extern Hold theHold;
