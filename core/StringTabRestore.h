// Undo of a change to a table of heap strings: the table as it was when the
// record was made, and the table undo replaced (for redo). Every copy is
// deep; the record owns its copies, never the live table, which it names by
// its owner's handle (core/OwnerByHandle.h): once the owner is gone, the
// record does nothing.
#pragma once

#include "Hold.h"
#include "core/OwnerByHandle.h"
#include "core/StringTabUtils.h"

class StringTabRestore : public RestoreObj {
 public:
  // live is a field of owner.
  StringTabRestore(Animatable* owner, StringTab* live);
  ~StringTabRestore() override;
  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return 40; }

 private:
  StringTab undo_;
  StringTab redo_;
  OwnedField<StringTab> live_;
};
