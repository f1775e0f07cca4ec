// The undo record of a Multi/Sub-Object material record's change tables:
// an undo puts the tables back as they were before the user's edit, a redo
// as they were after it. Sub-materials are the record's references; the
// reference system's own records bring those back, so only the entries
// (and their slot numbers) are restored here.
// The record of a new sub-material entry follows the host's undo of the
// slot: the host puts the block's slot back only while it still holds the
// material the change left there, so a change made since outside the undo
// history (a post-save callback's) stays in the scene. The undo then keeps
// the entry (and the record modified), so a reload keeps what the scene
// shows; the host's record came first and runs after this one.
#pragma once

#include "Animatable.h"
#include "Hold.h"
#include "core/OwnerByHandle.h"
#include "refanim_kinds/MultiSubChanges.h"

class RefAnimMultiSubMtl;

class MultiSubChangesRestore : public RestoreObj {
 public:
  MultiSubChangesRestore(RefAnimMultiSubMtl* record, MultiSubChanges before, MultiSubChanges after);
  // The change added the entry of slot index with the sub-material left
  // (may be null).
  MultiSubChangesRestore(RefAnimMultiSubMtl* record, MultiSubChanges before, MultiSubChanges after, int index,
                         Animatable* left);
  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return static_cast<int>(sizeof(*this)); }

 private:
  OwnerByHandle<RefAnimMultiSubMtl> record_;
  MultiSubChanges before_;
  MultiSubChanges after_;
  // The slot of the entry the change added, -1 for none, and the handle of
  // the sub-material it left there.
  int addedIndex_ = -1;
  AnimHandle left_ = 0;
};
