#include "core/StringTabRestore.h"

StringTabRestore::StringTabRestore(StringTab* live) : live_(live) { AppendStringCopies(*live, undo_); }

StringTabRestore::~StringTabRestore() {
  ClearStringTab(undo_);
  ClearStringTab(redo_);
}

void StringTabRestore::Restore(int isUndo) {
  if (isUndo) {
    ClearStringTab(redo_);
    AppendStringCopies(*live_, redo_);
  }
  ClearStringTab(*live_);
  AppendStringCopies(undo_, *live_);
}

void StringTabRestore::Redo() {
  ClearStringTab(*live_);
  AppendStringCopies(redo_, *live_);
}
