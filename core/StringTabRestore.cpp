/*
 * Keeps deep copies of the table: undo_ is taken when the record is made, and redo_ is taken again
 * at each real undo. Each restore deletes the live table's strings before appending new copies, so
 * no string is ever shared between tables.
 */
#include "core/StringTabRestore.h"

StringTabRestore::StringTabRestore(Animatable* owner, StringTab* live) : live_(owner, live) {
  AppendStringCopies(*live, undo_);
}

StringTabRestore::~StringTabRestore() {
  ClearStringTab(undo_);
  ClearStringTab(redo_);
}

void StringTabRestore::Restore(int isUndo) {
  StringTab* live = live_.Get();
  if (!live) return;
  // Only a real undo refreshes redo_; any other restore keeps the redo copy it already has.
  if (isUndo) {
    ClearStringTab(redo_);
    AppendStringCopies(*live, redo_);
  }
  ClearStringTab(*live);
  AppendStringCopies(undo_, *live);
}

void StringTabRestore::Redo() {
  StringTab* live = live_.Get();
  if (!live) return;
  ClearStringTab(*live);
  AppendStringCopies(redo_, *live);
}
