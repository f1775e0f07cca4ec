/*
 * Keeps the three floats of one entry of an older-parameter-block record from before an edit
 * (taken at construction) and after it (taken at EndHold). Restore and Redo copy them back,
 * finding the entry anew each time through the record's handle and the saved position.
 */
#include "refanim_kinds/PblockParamRestore.h"

#include <algorithm>

PblockParamRestore::PblockParamRestore(RefAnimPblock* record, int position)
    : record_(record), position_(position), undo_{0, 0, 0}, redo_{0, 0, 0} {
  if (PblockParam* entry = Entry()) std::copy(entry->value, entry->value + 3, undo_);
}

PblockParam* PblockParamRestore::Entry() {
  RefAnimPblock* record = record_.Get();
  if (!record) return nullptr;
  std::vector<PblockParam>& entries = record->Entries();
  // The position is checked against the table's current size, so an entry removed after the hold
  // makes Restore and Redo do nothing.
  return position_ >= 0 && position_ < static_cast<int>(entries.size()) ? &entries[static_cast<size_t>(position_)]
                                                                        : nullptr;
}

void PblockParamRestore::EndHold() {
  if (PblockParam* entry = Entry()) std::copy(entry->value, entry->value + 3, redo_);
}

void PblockParamRestore::Restore(int) {
  if (PblockParam* entry = Entry()) std::copy(undo_, undo_ + 3, entry->value);
}

void PblockParamRestore::Redo() {
  if (PblockParam* entry = Entry()) std::copy(redo_, redo_ + 3, entry->value);
}
