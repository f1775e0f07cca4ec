/*
 * Undoes and redoes a Multi/Sub-Object record's change tables from two snapshots, reaching the
 * record by handle so a deleted record makes both calls no-ops.
 */
#include "refanim_kinds/MultiSubChangesRestore.h"

#include <utility>

#include "refanim_kinds/RefAnimMultiSubMtl.h"

MultiSubChangesRestore::MultiSubChangesRestore(RefAnimMultiSubMtl* record, MultiSubChanges before,
                                               MultiSubChanges after)
    : record_(record), before_(std::move(before)), after_(std::move(after)) {}

MultiSubChangesRestore::MultiSubChangesRestore(RefAnimMultiSubMtl* record, MultiSubChanges before,
                                               MultiSubChanges after, int index, Animatable* left)
    : MultiSubChangesRestore(record, std::move(before), std::move(after)) {
  addedIndex_ = index;
  // The left sub-material is kept as a handle, 0 for none, for the later comparison in
  // ShowsOtherSubMtl.
  left_ = left ? Animatable::GetHandleByAnim(left) : 0;
}

void MultiSubChangesRestore::Restore(int isUndo) {
  RefAnimMultiSubMtl* record = record_.Get();
  if (!record) return;
  // Only an undo of an added entry can keep the tables: if the slot shows something other than
  // left_, the after state stays and the record stays changed.
  if (isUndo && addedIndex_ >= 0 && record->ShowsOtherSubMtl(addedIndex_, left_)) {
    record->KeepSlotsChanged();
    return;
  }
  record->RestoreChanges(before_);
}

void MultiSubChangesRestore::Redo() {
  if (RefAnimMultiSubMtl* record = record_.Get()) record->RestoreChanges(after_);
}
