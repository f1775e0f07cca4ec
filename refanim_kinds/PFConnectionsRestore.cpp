#include "refanim_kinds/PFConnectionsRestore.h"

#include "refanim_kinds/RefAnimPFSource.h"

namespace {

constexpr int kBaseSize = 280;
constexpr int kEntrySize = 16;

}  // namespace

PFConnectionsRestore::PFConnectionsRestore(RefAnimPFSource* record)
    : record_(record), handle_(record->GetHandle()), undo_(CopyDeletedConnections(record->DeletedConns())) {}

bool PFConnectionsRestore::Alive() const { return Animatable::GetAnimByHandle(handle_) == record_; }

void PFConnectionsRestore::Restore(int isUndo) {
  if (!Alive()) return;
  if (isUndo) redo_ = CopyDeletedConnections(record_->DeletedConns());
  record_->ApplyDeletedConnections(undo_);
}

void PFConnectionsRestore::Redo() {
  if (Alive()) record_->ApplyDeletedConnections(redo_);
}

int PFConnectionsRestore::Size() { return kBaseSize + kEntrySize * static_cast<int>(undo_.size() + redo_.size()); }
