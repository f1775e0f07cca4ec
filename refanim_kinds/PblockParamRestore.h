// Undo of a new value captured by an entry of an older-parameter-block
// record: the entry's value before and as the edit's hold left it. The
// host's redo gives the parameter the value the edit left, whatever was
// made of it outside the history before the undo, and so does this
// record's.
#pragma once

#include "Hold.h"
#include "core/OwnerByHandle.h"
#include "refanim_kinds/RefAnimPblock.h"

class PblockParamRestore : public RestoreObj {
 public:
  // Made before entry position captures its new value.
  PblockParamRestore(RefAnimPblock* record, int position);

  void EndHold() override;
  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return 32; }

 private:
  // The entry, or null when the record is gone for good or the table no
  // longer reaches it.
  PblockParam* Entry();

  OwnerByHandle<RefAnimPblock> record_;
  int position_;
  float undo_[3];
  float redo_[3];
};
