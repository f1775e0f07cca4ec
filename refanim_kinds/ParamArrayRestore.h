// Undo of an entry appended to an older-parameter-block record: undo takes
// the entry of its parameter out; redo puts it back as the edit's hold left
// it, as the host's redo gives the parameter the value the edit left,
// whatever was made of it outside the history before the undo. The entry is found by its
// parameter, not by its place: a user's callback that the undo or redo runs
// before this record may have appended entries of other parameters, which
// stay, or the entry of this one, which the redo gives its value again, as
// the host's redo gives the block its value after the callback's.
#pragma once

#include <vector>

#include "Hold.h"
#include "core/OwnerByHandle.h"
#include "refanim_kinds/RefAnimPblock.h"

class ParamArrayRestore : public RestoreObj {
 public:
  // Made before the entry of parameter index is appended.
  ParamArrayRestore(RefAnimPblock* record, int index);

  void EndHold() override;
  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return 16; }

 private:
  RefAnimPblock* Live() { return record_.Get(); }

  OwnerByHandle<RefAnimPblock> record_;
  int index_;
  bool cut_ = false;
  bool ended_ = false;
  PblockParam entry_;
};
