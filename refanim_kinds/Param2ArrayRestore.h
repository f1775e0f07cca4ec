// Undo of a record appended to one of a parameter-block-2 record's tables.
// It keeps the table as it was before the append and, once undone, as it
// was before the undo; its redo has the appended record take the value the
// host's redo gave the parameter. A record it undid that is in no live table when the
// undo history lets the restore go is freed here.
#pragma once

#include "Hold.h"
#include "core/OwnerByHandle.h"
#include "refanim_kinds/RefAnimPblock2.h"

class Param2ArrayRestore : public RestoreObj {
 public:
  // Made before added is appended to the table (tabs: the TabParam table).
  Param2ArrayRestore(RefAnimPblock2* record, bool tabs, Pblock2Param* added);
  ~Param2ArrayRestore() override;

  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return 56; }

 private:
  // Null once the record is gone for good.
  RefAnimPblock2* Live() { return record_.Get(); }

  OwnerByHandle<RefAnimPblock2> record_;
  bool tabs_;
  RefAnimPblock2::ParamTable undo_;
  RefAnimPblock2::ParamTable redo_;
  Pblock2Param* added_;
  int undone_ = 0;
};
