// The Morpher modifier: 100 channels, each with a morph target (a node the
// modifier references), further progressive targets, one weight per
// progressive target, a tension, an active switch and a name. Assigning a
// target or adding a progressive target changes the modifier's structure
// (REFMSG_SUBANIM_STRUCTURE_CHANGED); the other edits are changes
// (REFMSG_CHANGE). Every edit is undoable while theHold is holding; the
// channels are saved and cloned with the modifier.
//
// References: 0 to 100 the channels' animation slots (this stand-in
// animates no channel: they stay empty), 101 + i the target of channel i.
// Scripts and the plug-in reach the channels through MaxMorphModifier.
#pragma once

#include <array>
#include <vector>

#include "INode.h"
#include "Modifier.h"

constexpr Class_ID MORPHER_CLASS_ID(0x17BB6854, 0xA5CBA2A3);
constexpr int MORPHER_NUM_CHANNELS = 100;
constexpr int MORPHER_TARGET_REF_BASE = 101;

struct MorphChannelState {
  bool active = true;
  WStr name;
  float tension = 0.5f;
  // Progressive targets beyond the channel's target.
  int extraTargets = 0;
  // One per progressive target (the target and the extra ones).
  std::vector<float> weights;
};

class HOST_API MorpherModifier : public Modifier {
 public:
  Class_ID ClassID() override { return MORPHER_CLASS_ID; }
  void GetClassName(WStr& s, bool) const override { s = L"Morpher"; }
  int NumRefs() override { return MORPHER_TARGET_REF_BASE + MORPHER_NUM_CHANNELS; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  // A channel chunk that does not fit its channel is a load error.
  IOResult Load(ILoad* iload) override;

  // Channel i (null outside 0..99).
  const MorphChannelState* Channel(int i) const;
  INode* Target(int i) const;
  int NumProgressive(int i) const;
  // The edits; FALSE (nothing changes) for a channel outside 0..99, a
  // weight index outside the channel's progressive targets.
  BOOL SetTarget(int i, INode* node);
  BOOL AddProgressiveTarget(int i);
  BOOL SetActive(int i, bool on);
  BOOL SetChannelName(int i, const WStr& name);
  BOOL SetTension(int i, float tension);
  BOOL SetWeight(int i, int j, float weight);

 private:
  // Replaces channel i's state (with an undo record), then tells the
  // dependents msg.
  BOOL Edit(int i, const MorphChannelState& next, RefMessage msg);
  void Resize(MorphChannelState& c, int i) const;
  std::array<MorphChannelState, MORPHER_NUM_CHANNELS> channels_;
  std::array<INode*, MORPHER_NUM_CHANNELS> targets_{};
};

namespace host {
void RegisterMorpherClass();
}  // namespace host
