#include "refanim_kinds/PFActionsRestore.h"

#include "refanim_kinds/RefAnimPFSource.h"

namespace {

constexpr int kBaseSize = 280;
constexpr int kEntrySize = 16;

}  // namespace

PFActionsRestore::PFActionsRestore(RefAnimPFSource* record)
    : record_(record), handle_(record->GetHandle()), undo_(record->Tables().Copy()) {}

bool PFActionsRestore::Alive() const { return Animatable::GetAnimByHandle(handle_) == record_; }

void PFActionsRestore::Restore(int isUndo) {
  if (!Alive()) return;
  if (isUndo) {
    redo_ = record_->Tables().Copy();
    haveRedo_ = true;
  }
  record_->ApplyPFActionTables(undo_);
}

void PFActionsRestore::Redo() {
  if (Alive() && haveRedo_) record_->ApplyPFActionTables(redo_);
}

int PFActionsRestore::Size() { return kBaseSize + kEntrySize * (undo_.Entries() + redo_.Entries()); }
