// The undo record of a node record's material override bit, put when the
// user's change of a referenced node's material first makes it the user's.
// The host's undo of that change puts the node's material slot back only
// while the slot still holds the material the change left there: a change
// made since outside the undo history (a post-save callback's) stays in
// the scene. The record's undo follows that: it takes the bit back only
// when the node's slot still holds what the change left, so that the
// host's undo that runs after it (its record came first) puts the file's
// material back; otherwise the node keeps a material that is not the
// file's, and the bit stays, so a reload keeps what the scene shows.
// The record names the node record and the materials by handle.
#pragma once

#include "Animatable.h"
#include "Hold.h"
#include "core/OwnerByHandle.h"

class RefNode;

class MaterialOverrideRestore final : public RestoreObj {
 public:
  // left: the material the user's change gave the node (may be null).
  MaterialOverrideRestore(RefNode* record, Animatable* left);

  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return static_cast<int>(sizeof(MaterialOverrideRestore)); }

 private:
  OwnerByHandle<RefNode> record_;
  AnimHandle left_;
  bool redoOn_ = true;
};
