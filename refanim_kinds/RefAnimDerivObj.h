// The record of a derived object that does not sit directly under a node
// (a modifier stack one level down, an operand's stack): it remembers the
// names and on/off toggles of the modifiers over the whole chain of derived
// objects from the recorded one down, and becomes Modified when the user
// renames, toggles, adds or removes one of them. After a reload it puts the
// user's derived object back, but only where no live node still uses the
// file's one.
//
// The tables are re-read whenever reference 0 is set (they are not saved);
// each read starts from empty tables.
#pragma once

#include <cstdint>
#include <vector>

#include "refanim/RefAnim.h"

constexpr Class_ID REFANIM_DERIVOBJ_CLASS_ID(0xB002F, 0);

class RefAnimDerivObj : public RefAnim {
 public:
  Class_ID ClassID() override { return REFANIM_DERIVOBJ_CLASS_ID; }
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  void Override(Animatable* root) override;
  void PrintData() override;
  // Names from the referenced file are appended as data, never used as a
  // format.
  WStr GetDataString() override;
  WStr GetTypeName() override;

  int GetNumMods() const { return numMods_; }
  int GetNumNestedDerivObj() const { return numNested_; }
  const std::vector<WStr>& GetModNames() const { return names_; }
  const std::vector<std::uint8_t>& GetModToggles() const { return toggles_; }

 private:
  void CollectModifiers();
  bool TogglesDiffer();
  bool NamesDiffer();
  bool StackDiffers();
  int numMods_ = 0;
  int numNested_ = -1;
  std::vector<WStr> names_;
  std::vector<std::uint8_t> toggles_;
};

void* CreateRefAnimDerivObjObject(BOOL loading);
