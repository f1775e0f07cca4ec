// Undo of an entry appended to an older-parameter-block record: the entry
// count before; once undone, the entries cut off, kept for redo.
#pragma once

#include <vector>

#include "Hold.h"
#include "core/OwnerByHandle.h"
#include "refanim_kinds/RefAnimPblock.h"

class ParamArrayRestore : public RestoreObj {
 public:
  // Made before the entry is appended.
  explicit ParamArrayRestore(RefAnimPblock* record);

  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return 16; }

 private:
  RefAnimPblock* Live() { return record_.Get(); }

  OwnerByHandle<RefAnimPblock> record_;
  int count_;
  std::vector<PblockParam> cut_;
};
