// The Morpher library's view of a Morpher modifier: MaxMorphModifier wraps
// the modifier, GetMorphChannel hands out a channel by value, and the
// channel reads and writes through to the modifier. On anything but a
// Morpher the wrapper answers empty channels that change nothing.
#pragma once

#include "MorpherModifier.h"

class HOST_API MaxMorphChannel {
 public:
  MaxMorphChannel(MorpherModifier* mod, int index) : mod_(mod), index_(index) {}
  bool IsActive() const;
  void SetActive(bool on);
  WStr GetName(bool localized = true) const;
  void SetName(const WStr& name, bool localized = true);
  INode* GetMorphTarget() const;
  int NumProgressiveMorphTargets() const;
  float GetProgressiveMorphWeight(int j) const;
  void SetProgressiveMorphWeight(int j, float weight);
  float GetProgressiveMorphTension() const;
  void SetProgressiveMorphTension(float tension);

 private:
  MorpherModifier* mod_;
  int index_;
};

class HOST_API MaxMorphModifier {
 public:
  explicit MaxMorphModifier(Modifier* mod) : mod_(dynamic_cast<MorpherModifier*>(mod)) {}
  bool IsValid() const { return mod_ != nullptr; }
  int NumMorphChannels() const { return mod_ ? MORPHER_NUM_CHANNELS : 0; }
  MaxMorphChannel GetMorphChannel(int index) const { return MaxMorphChannel(mod_, index); }

 private:
  MorpherModifier* mod_;
};
