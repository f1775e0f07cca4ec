// The record of the real-world map size switch of a shape, or of an object
// or modifier with the real-world map size interface. The user's switch
// (a change message with part id 2) marks the record Modified; on reload
// the recorded switch is written into the freshly merged animatable, which
// otherwise stays the file's.
#pragma once

#include "refanim/RefAnim.h"

constexpr Class_ID REFANIM_RWMS_CLASS_ID(0x30028, 0);

class RefAnimRWMS : public RefAnim {
 public:
  Class_ID ClassID() override { return REFANIM_RWMS_CLASS_ID; }
  // Chunk 41 (the base chunks), 42 the value, 43 is-shape.
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  // The base, then is-shape and the value of the new anim.
  void SetAnim(ReferenceTarget* anim) override;
  void Override(Animatable* root) override;
  BOOL KeepsModifiedAnim() override { return FALSE; }
  WStr GetTypeName() override;

  // Reads the anim's switch; without a way to read it the value stays.
  void ReadRWMSValue();
  int GetValue() const { return value_; }
  int GetIsShape() const { return isShape_; }

 private:
  int value_ = 0;
  int isShape_ = 0;
};

void* CreateRefAnimRWMSObject(BOOL loading);
