/*
 * Snapshots deleted connections: undo_ is copied when the restore is made, redo_ on each real
 * undo, and each is applied through the record found by handle.
 */
#include "refanim_kinds/PFConnectionsRestore.h"

#include "refanim_kinds/RefAnimPFSource.h"

namespace {

constexpr int kBaseSize = 280;
constexpr int kEntrySize = 16;

}  // namespace

PFConnectionsRestore::PFConnectionsRestore(RefAnimPFSource* record)
    : record_(record), undo_(CopyDeletedConnections(record->DeletedConns())) {}

void PFConnectionsRestore::Restore(int isUndo) {
  RefAnimPFSource* record = record_.Get();
  if (!record) return;
  if (isUndo) redo_ = CopyDeletedConnections(record->DeletedConns());
  record->ApplyDeletedConnections(undo_);
}

void PFConnectionsRestore::Redo() {
  if (RefAnimPFSource* record = record_.Get()) record->ApplyDeletedConnections(redo_);
}

// The size grows by 16 per copied connection, e.g. 3 undo and 2 redo entries give 280 + 16 × 5 =
// 360.
int PFConnectionsRestore::Size() { return kBaseSize + kEntrySize * static_cast<int>(undo_.size() + redo_.size()); }
