/*
 * Copies the record's tables when made and again in TakeChangedTables; Restore puts the first copy
 * back, Redo the second, unless the handle no longer finds the record.
 */
#include "refanim/ListCtrlRestore.h"

#include "refanim/RefAnimListCtrl.h"

ListCtrlRestore::ListCtrlRestore(RefAnimListCtrl* record) : record_(record), undo_(record->Tables()) {}

void ListCtrlRestore::TakeChangedTables() {
  if (RefAnimListCtrl* record = record_.Get()) redo_ = record->Tables();
}

void ListCtrlRestore::Restore(int) {
  if (RefAnimListCtrl* record = record_.Get()) record->PutTables(undo_);
}

void ListCtrlRestore::Redo() {
  if (RefAnimListCtrl* record = record_.Get()) record->PutTables(redo_);
}

// Counts only the undo copy's vector elements, not string buffers or the redo copy.
int ListCtrlRestore::Size() {
  return static_cast<int>(undo_.renamed.size() * sizeof(RenamedCtrl) + undo_.deleted.size() * sizeof(DeletedCtrl) +
                          undo_.added.size() * sizeof(AddedCtrl) + undo_.monitored.size() * sizeof(MonitoredCtrl));
}
