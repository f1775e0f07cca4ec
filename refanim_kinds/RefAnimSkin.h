// The record of a Skin modifier that came with the referenced file. Skin
// edits (weights painted, bones added) do not arrive as ordinary change
// messages the record could trust, so the record compares: when the user
// opens the modifier in the modify panel (the modifier sends
// REFMSG_BEGIN_EDIT while it is the panel's object) it takes a snapshot of
// the bones and of each point's weights on the owner's node, once in its
// life, and each collect compares the modifier with it. A difference makes
// the record Modified; from then on it keeps the user's Skin modifier with
// its weights as every modifier record does.
//
// Nothing of the snapshot is saved or cloned: a record loaded with a scene
// takes a new one at the next editing.
#pragma once

#include <vector>

#include "refanim_kinds/RefAnimMod.h"

class INode;
constexpr Class_ID REFANIM_SKIN_CLASS_ID(0x30018, 0);

// One bone assignment of a point.
struct VertexWeight {
  int bone;
  float weight;
};

class RefAnimSkin : public RefAnimMod {
 public:
  Class_ID ClassID() override { return REFANIM_SKIN_CLASS_ID; }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  void Collect(Animatable* root) override;
  WStr GetTypeName() override { return TypeNameOf(55, L"RefAnimSkin"); }

  bool IsWatching() const { return watching_ != 0; }
  bool IsCapturePending() const { return capturePending_ != 0; }

 private:
  void CaptureSkinData();
  // Whether the modifier differs from the snapshot; false when it cannot be
  // read for the owner's node.
  bool DiffersFromSnapshot();

  std::vector<INode*> bones_;
  std::vector<std::vector<VertexWeight>> weights_;
  int capturePending_ = 1;
  int editing_ = 0;
  int watching_ = 0;
};

void* CreateRefAnimSkinObject(BOOL loading);
