#include "refanim_kinds/Param2ArrayRestore.h"

#include <algorithm>

Param2ArrayRestore::Param2ArrayRestore(RefAnimPblock2* record, bool tabs, Pblock2Param* added)
    : record_(record), tabs_(tabs), undo_(*record->LiveTable(tabs)), added_(added) {}

Param2ArrayRestore::~Param2ArrayRestore() {
  if (undone_ && std::find(redo_.begin(), redo_.end(), added_) != redo_.end()) delete added_;
}

void Param2ArrayRestore::Restore(int isUndo) {
  RefAnimPblock2* record = Live();
  if (!record) return;
  // Also on a cancel (isUndo FALSE): the table as it stands is what lets
  // the destructor free the record the cancel took out.
  (void)isUndo;
  redo_ = *record->LiveTable(tabs_);
  undone_ = 1;
  record->RestoreTable(record->LiveTable(tabs_), undo_);
}

void Param2ArrayRestore::Redo() {
  RefAnimPblock2* record = Live();
  if (!record) return;
  undone_ = 0;
  record->RestoreTable(record->LiveTable(tabs_), redo_);
  // The host's redo puts the parameter back as the edit left it, whatever
  // was made of it outside the history before the undo; the record out of
  // the table missed that, so it takes the value the scene shows again.
  if (std::find(redo_.begin(), redo_.end(), added_) != redo_.end()) record->CaptureAgain(added_);
}
