// The undo record of a node record's layer override bit, put when the
// user's move of a referenced node to another layer first makes its layer
// the user's. The host's undo of the move puts the node's layer slot back
// only while the slot still holds the layer the move left there: a move
// made since outside the undo history (a post-save callback's, a script's
// without a hold) stays in the scene. The record's undo follows that: it
// takes the bit back only when the node is still on the layer the move
// left, so that the host's undo that runs after it (its record came first)
// puts the file's layer back; otherwise the node stays on a layer that is
// not the file's, and the bit stays, so a reload keeps what the scene
// shows. The record names the node record and the layer by handle.
#pragma once

#include "Animatable.h"
#include "Hold.h"
#include "core/OwnerByHandle.h"

class ILayer;
class RefNode;

class LayerOverrideRestore final : public RestoreObj {
 public:
  // left: the layer the user's move put the node on.
  LayerOverrideRestore(RefNode* record, ILayer* left);

  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return static_cast<int>(sizeof(LayerOverrideRestore)); }

 private:
  OwnerByHandle<RefNode> record_;
  AnimHandle left_;
  bool redoOn_ = true;
};
