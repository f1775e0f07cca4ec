#include "refanim_kinds/MultiSubChangesRestore.h"

#include <utility>

#include "refanim_kinds/RefAnimMultiSubMtl.h"

MultiSubChangesRestore::MultiSubChangesRestore(RefAnimMultiSubMtl* record, MultiSubChanges before,
                                               MultiSubChanges after)
    : record_(record), handle_(record->GetHandle()), before_(std::move(before)), after_(std::move(after)) {}

void MultiSubChangesRestore::Restore(int) {
  if (Animatable::GetAnimByHandle(handle_) == record_) record_->RestoreChanges(before_);
}

void MultiSubChangesRestore::Redo() {
  if (Animatable::GetAnimByHandle(handle_) == record_) record_->RestoreChanges(after_);
}
