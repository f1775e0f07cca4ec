// The last undo record of the user's change that first makes a node's
// material the user's, put after the node record's own record of its
// material slot. The host's redo of the node's slot puts what the change
// left only while the slot still holds the material from before the change;
// the record's slot record compares with what the record's slot held then,
// which is nothing (the record references no material the user has not
// changed). After a change made outside the undo history since (a
// post-save callback's), the two differ: the record's slot would take the
// change's material back where the node keeps the callback's, or keep the
// callback's where the node takes the change's. This record's redo runs
// after both and gives the record's slot what the node's slot shows, so a
// reload keeps what the scene shows. Its undo does nothing: the records
// before it take the change back (see NodeSlotOverrideRestore). It names
// the node record by handle.
#pragma once

#include "Hold.h"
#include "core/OwnerByHandle.h"

class RefNode;

class NodeMaterialRedoRestore final : public RestoreObj {
 public:
  explicit NodeMaterialRedoRestore(RefNode* record) : record_(record) {}

  void Restore(int /*isUndo*/) override {}
  void Redo() override;
  int Size() override { return static_cast<int>(sizeof(NodeMaterialRedoRestore)); }

 private:
  OwnerByHandle<RefNode> record_;
};
