/*
 * Undoes the append of an older-parameter-block entry by finding it by parameter index. Its value
 * is copied when the hold ends, or else at the first undo, and that copy is put back on redo.
 */
#include "refanim_kinds/ParamArrayRestore.h"

#include <algorithm>

namespace {

std::vector<PblockParam>::iterator EntryOf(std::vector<PblockParam>& entries, int index) {
  return std::find_if(entries.begin(), entries.end(), [index](const PblockParam& e) { return e.index == index; });
}

}  // namespace

ParamArrayRestore::ParamArrayRestore(RefAnimPblock* record, int index) : record_(record), index_(index) {}

void ParamArrayRestore::EndHold() {
  RefAnimPblock* record = Live();
  if (!record) return;
  std::vector<PblockParam>& entries = record->Entries();
  auto entry = EntryOf(entries, index_);
  if (entry == entries.end()) return;
  // The value captured here is the one redo restores; a later undo does not overwrite it.
  entry_ = *entry;
  ended_ = true;
}

void ParamArrayRestore::Restore(int isUndo) {
  RefAnimPblock* record = Live();
  if (!record) return;
  std::vector<PblockParam>& entries = record->Entries();
  auto entry = EntryOf(entries, index_);
  if (entry == entries.end()) return;
  if (isUndo) {
    if (!ended_) entry_ = *entry;
    // A cancel (isUndo false) still erases the entry but leaves cut_ unset, so a later Redo does
    // nothing.
    cut_ = true;
  }
  entries.erase(entry);
}

void ParamArrayRestore::Redo() {
  RefAnimPblock* record = Live();
  if (!record || !cut_) return;
  std::vector<PblockParam>& entries = record->Entries();
  auto entry = EntryOf(entries, index_);
  // If a callback has appended this parameter's entry again, its value is replaced rather than a
  // second entry added.
  if (entry == entries.end())
    entries.push_back(entry_);
  else
    *entry = entry_;
}
