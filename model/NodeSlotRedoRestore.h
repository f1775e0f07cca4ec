// The last undo record of the user's change that first makes one of a
// node's slots (its material, its layer) the user's, put after the node
// record's own record of its copy of the slot. The host's redo of the
// node's slot puts what the change left only while the slot still holds
// what was there before the change; the record's slot record compares with
// what the record's copy held then, which is nothing (the record keeps no
// copy of a slot the user has not changed). After a change made outside the
// undo history since (a post-save callback's), the two differ: the copy
// would take the change's target back where the node keeps the callback's,
// or keep the callback's where the node takes the change's. This record's
// redo runs after both and gives the copy what the node's slot shows, so
// a reload keeps what the scene shows. Its undo does nothing: the records
// before it take the change back (see NodeSlotOverrideRestore). It names
// the node record by handle and finds the copy's reference index when it
// runs.
#pragma once

#include <cstdint>

#include "Hold.h"
#include "core/OwnerByHandle.h"
#include "model/NodeSlotOverrideRestore.h"

class RefNode;

class NodeSlotRedoRestore final : public RestoreObj {
 public:
  // The record's reference index of its copy of the slot.
  using CopyIndex = int (RefNode::*)();
  // bit: the record's override bit of the slot.
  NodeSlotRedoRestore(RefNode* record, std::uint32_t bit, CopyIndex copyIndex, NodeSlotOverrideRestore::ShownOf shownOf)
      : record_(record), bit_(bit), copyIndex_(copyIndex), shownOf_(shownOf) {}

  void Restore(int /*isUndo*/) override {}
  void Redo() override;
  int Size() override { return static_cast<int>(sizeof(NodeSlotRedoRestore)); }

 private:
  OwnerByHandle<RefNode> record_;
  std::uint32_t bit_;
  CopyIndex copyIndex_;
  NodeSlotOverrideRestore::ShownOf shownOf_;
};
