// The Morpher modifier: 100 channels, each with a value (the percentage of
// the morph, animatable), a morph target (a node the modifier references),
// further progressive targets, one weight per progressive target, a
// tension, an active switch and a name. Assigning a target or adding a
// progressive target changes the modifier's structure
// (REFMSG_SUBANIM_STRUCTURE_CHANGED); the other edits are changes
// (REFMSG_CHANGE). Every edit is undoable while theHold is holding; the
// channels are saved and cloned with the modifier.
//
// A channel's value lives in a parameter block of the older form (version
// 1) with one animatable float parameter, which holds a float controller
// from the moment the channel is made, as a real channel is always ready
// to be keyed; the value is read and set through that block.
//
// References: i (0 to 99) the block of channel i, 100 empty (the stand-in
// has no global parameters), 101 + i the target of channel i. Sub-anims:
// the 100 channel blocks, named "Channel N" (N from 1): the name stays when
// a channel is renamed, so a value's place under the Morpher does not move
// with the channel's name.
// Scripts and the plug-in reach the channels through MaxMorphModifier.
#pragma once

#include <array>
#include <vector>

#include "INode.h"
#include "Modifier.h"

class IParamBlock;

constexpr Class_ID MORPHER_CLASS_ID(0x17BB6854, 0xA5CBA2A3);
constexpr int MORPHER_NUM_CHANNELS = 100;
constexpr int MORPHER_TARGET_REF_BASE = 101;
// The parameter of a channel's block that holds its value.
constexpr int MORPHER_CHANNEL_VALUE_PARAM = 0;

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
  // A Morpher being loaded gets its channel blocks from the file.
  explicit MorpherModifier(bool loading = false);
  ~MorpherModifier() override;
  Class_ID ClassID() override { return MORPHER_CLASS_ID; }
  void GetClassName(WStr& s, bool) const override { s = L"Morpher"; }
  int NumRefs() override { return MORPHER_TARGET_REF_BASE + MORPHER_NUM_CHANNELS; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return MORPHER_NUM_CHANNELS; }
  Animatable* SubAnim(int i) override;
  WStr SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum >= 0 && subNum < MORPHER_NUM_CHANNELS ? subNum : -1; }
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  // A channel chunk that does not fit its channel is a load error.
  IOResult Load(ILoad* iload) override;

  // Channel i (null outside 0..99).
  const MorphChannelState* Channel(int i) const;
  INode* Target(int i) const;
  int NumProgressive(int i) const;
  // The block that holds channel i's value (null outside 0..99, or when a
  // file brought none).
  IParamBlock* ChannelBlock(int i) const;
  // Channel i's value at time t (0 without a block).
  float GetValue(int i, TimeValue t = 0) const;
  // FALSE (nothing changes) outside 0..99 or without a block.
  BOOL SetValue(int i, float value, TimeValue t = 0);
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
  std::array<IParamBlock*, MORPHER_NUM_CHANNELS> blocks_{};
};

namespace host {
void RegisterMorpherClass();
}  // namespace host
