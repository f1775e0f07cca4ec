#include "refanim_kinds/MultiSubChangesRestore.h"

#include <utility>

#include "refanim_kinds/RefAnimMultiSubMtl.h"

MultiSubChangesRestore::MultiSubChangesRestore(RefAnimMultiSubMtl* record, MultiSubChanges before,
                                               MultiSubChanges after)
    : record_(record), before_(std::move(before)), after_(std::move(after)) {}

void MultiSubChangesRestore::Restore(int) {
  if (RefAnimMultiSubMtl* record = record_.Get()) record->RestoreChanges(before_);
}

void MultiSubChangesRestore::Redo() {
  if (RefAnimMultiSubMtl* record = record_.Get()) record->RestoreChanges(after_);
}
