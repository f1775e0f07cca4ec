// The undo record of a Multi/Sub-Object material record's change tables:
// an undo puts the tables back as they were before the user's edit, a redo
// as they were after it. Sub-materials are the record's references; the
// reference system's own records bring those back, so only the entries
// (and their slot numbers) are restored here.
#pragma once

#include "Animatable.h"
#include "Hold.h"
#include "core/OwnerByHandle.h"
#include "refanim_kinds/MultiSubChanges.h"

class RefAnimMultiSubMtl;

class MultiSubChangesRestore : public RestoreObj {
 public:
  MultiSubChangesRestore(RefAnimMultiSubMtl* record, MultiSubChanges before, MultiSubChanges after);
  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return static_cast<int>(sizeof(*this)); }

 private:
  OwnerByHandle<RefAnimMultiSubMtl> record_;
  MultiSubChanges before_;
  MultiSubChanges after_;
};
