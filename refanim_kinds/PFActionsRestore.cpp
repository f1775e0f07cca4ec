/*
 * Applies the tables copied at construction on undo, first copying the current tables on a real
 * undo so a redo can put them back.
 */
#include "refanim_kinds/PFActionsRestore.h"

#include "refanim_kinds/RefAnimPFSource.h"

namespace {

constexpr int kBaseSize = 280;
constexpr int kEntrySize = 16;

}  // namespace

PFActionsRestore::PFActionsRestore(RefAnimPFSource* record)
    : record_(record), undo_(record->Tables().Copy()) {}

void PFActionsRestore::Restore(int isUndo) {
  RefAnimPFSource* record = record_.Get();
  if (!record) return;
  if (isUndo) {
    redo_ = record->Tables().Copy();
    haveRedo_ = true;
  }
  record->ApplyPFActionTables(undo_);
}

void PFActionsRestore::Redo() {
  RefAnimPFSource* record = record_.Get();
  // Redo does nothing until an undo has filled redo_.
  if (record && haveRedo_) record->ApplyPFActionTables(redo_);
}

// Size grows by 16 per table entry, with monitored entries counted twice.
int PFActionsRestore::Size() { return kBaseSize + kEntrySize * (undo_.Entries() + redo_.Entries()); }
