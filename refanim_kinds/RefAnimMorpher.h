// The record of a Morpher modifier, with two grades of the user's edit.
// A structural edit (a channel got a morph target, or its number of
// progressive targets changed) makes the record Modified: it then keeps and
// re-inserts the user's whole modifier as every modifier record does. A
// detail edit of a channel (its active switch, name, tension, weights) is
// recorded per channel with change bits and the record's Toggled flag;
// after every reload the recorded details are written into the Morpher that
// came with the file, which otherwise stays in place.
//
// Only the change bits and the values they mark are saved (chunks 42 to
// 46 beside the base chunks in 41). A channel index or a weight count read
// from a file is checked against the 100 channels and the bytes the chunk
// holds; a clone carries the channel values and change bits over.
#pragma once

#include <array>
#include <vector>

#include "refanim_kinds/RefAnimMod.h"

constexpr Class_ID REFANIM_MORPHER_CLASS_ID(0x30019, 0);
constexpr int REFANIM_MORPHER_CHANNELS = 100;

// Change bits of a channel.
constexpr std::uint8_t MORPH_CHANGED_ACTIVE = 1;
constexpr std::uint8_t MORPH_CHANGED_NAME = 2;
constexpr std::uint8_t MORPH_CHANGED_TENSION = 4;
constexpr std::uint8_t MORPH_CHANGED_WEIGHTS = 8;

constexpr USHORT REFANIM_MORPHER_CHUNK_BITS = 42;
constexpr USHORT REFANIM_MORPHER_CHUNK_ACTIVE = 43;
constexpr USHORT REFANIM_MORPHER_CHUNK_NAME = 44;
constexpr USHORT REFANIM_MORPHER_CHUNK_TENSION = 45;
constexpr USHORT REFANIM_MORPHER_CHUNK_WEIGHTS = 46;

struct MorphChannelRecord {
  int hasTarget = 0;
  std::uint8_t targetCount = 0;
  std::uint8_t active = 0;
  WStr name;
  float tension = 0.0f;
  std::vector<float> weights;
  std::uint8_t changed = 0;
};

class RefAnimMorpher : public RefAnimMod {
 public:
  Class_ID ClassID() override { return REFANIM_MORPHER_CLASS_ID; }
  // Binding a modifier while not Modified reads every channel again, except
  // in an undo or redo, which gives back the modifier the channels were read of.
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  // A channel chunk of an index outside the 100 channels is skipped; a
  // weight count that is negative or beyond the chunk is a load error.
  IOResult Load(ILoad* iload) override;
  // The modifier and the wrapper alike while Modified, Replaced or LocDep.
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  WStr GetTypeName() override { return TypeNameOf(56, L"RefAnimMorpher"); }

  const MorphChannelRecord& GetChannel(int i) const { return channels_[static_cast<size_t>(i)]; }

 private:
  void CaptureChannels();
  void ReadHasTargets();
  void CheckTargets();
  void CompareChannels();
  IOResult LoadChannelChunk(ILoad* iload);
  std::array<MorphChannelRecord, REFANIM_MORPHER_CHANNELS> channels_;
};

void* CreateRefAnimMorpherObject(BOOL loading);
