// The undo record of a node record's override bit of one of the node's
// slots (its material, its layer), put when the user's change of that slot
// first makes it the user's. The host's undo of the change puts the slot
// back only while it still holds what the change left there: a change made
// since outside the undo history (a post-save callback's, a script's
// without a hold) stays in the scene. The record's undo follows that: it
// takes the bit back only when the node's slot still holds what the change
// left, so that the host's undo that runs after it (its record came first)
// puts the file's back; otherwise the node keeps what is not the file's,
// and the bit stays, so a reload keeps what the scene shows. The record
// names the node record and what the change left by handle.
#pragma once

#include <cstdint>

#include "Animatable.h"
#include "Hold.h"
#include "core/OwnerByHandle.h"

class INode;
class ReferenceTarget;
class RefNode;

class NodeSlotOverrideRestore final : public RestoreObj {
 public:
  // What the node's slot holds now (may be null).
  using ShownOf = ReferenceTarget* (*)(INode* node);
  // bit: the record's override bit of the slot; left: what the user's
  // change put in the slot (may be null).
  NodeSlotOverrideRestore(RefNode* record, std::uint32_t bit, ShownOf shownOf, Animatable* left);

  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return static_cast<int>(sizeof(NodeSlotOverrideRestore)); }

 private:
  OwnerByHandle<RefNode> record_;
  std::uint32_t bit_;
  ShownOf shownOf_;
  AnimHandle left_;
  bool redoOn_ = true;
};
