// The undo record of a list controller record's item tables: the tables as
// they were when it was made, and as the change it covers left them. The
// host's redo gives the list back as the change left it, whatever was made
// of it outside the history before the undo, and so does this record's. It
// restores only the tables; the host's own undo records restore the
// record's references and flags. The host finds an inserted controller's
// slot by its number in the tables as they stand, so a record of the tables
// never spans a change of a slot (the record's owner puts one before the
// slot changes and begins another after it). It names the record by handle
// and does nothing once the record is gone.
#pragma once

#include "Hold.h"
#include "core/OwnerByHandle.h"
#include "refanim/ListCtrlEntries.h"

class RefAnimListCtrl;

class ListCtrlRestore : public RestoreObj {
 public:
  explicit ListCtrlRestore(RefAnimListCtrl* record);
  // Notes the tables as they stand as those the change left.
  void TakeChangedTables();
  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override;

 private:
  // A record dropped while holding is kept by the host for as long as this
  // undo record can run; one deleted by a user's callback during an undo or
  // redo is not.
  OwnerByHandle<RefAnimListCtrl> record_;
  ListCtrlTables undo_;
  ListCtrlTables redo_;
};
