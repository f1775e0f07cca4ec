// The undo record of a list controller record's item tables: the tables as
// they were when it was made, and as they were when it was undone. It
// restores only the tables; the host's own undo records restore the
// record's references and flags. The host finds an inserted controller's
// slot by its number in the tables as they stand, so a record of the tables
// never spans a change of a slot (the record's owner puts one before the
// slot changes and begins another after it).
#pragma once

#include "Hold.h"
#include "refanim/ListCtrlEntries.h"

class RefAnimListCtrl;

class ListCtrlRestore : public RestoreObj {
 public:
  explicit ListCtrlRestore(RefAnimListCtrl* record);
  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override;

 private:
  // The host keeps a record dropped while holding alive for as long as
  // this undo record can run, so the pointer stays valid.
  RefAnimListCtrl* record_;
  ListCtrlTables undo_;
  ListCtrlTables redo_;
};
