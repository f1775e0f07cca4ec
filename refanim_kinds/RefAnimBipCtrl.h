// The record of one part of a referenced biped, on the part's transform
// controller. A part without keys carries a static pose the user may have
// set: the record keeps it (rotation relative to the part's figure
// rotation; for free parts also the position) and puts it back after the
// reloaded biped has loaded its animation. It also links itself to the
// biped's root record, so that an edit of the part marks the whole biped
// Modified and the root record carries the biped's animation.
#pragma once

#include "Geometry.h"
#include "refanim/RefAnim.h"

class RefAnimBip;

constexpr Class_ID REFANIM_BIPCTRL_CLASS_ID(0x30039, 0);

constexpr USHORT REFANIM_BIPCTRL_CHUNK_ROTATION = 42;
constexpr USHORT REFANIM_BIPCTRL_CHUNK_POSITION = 43;

class RefAnimBipCtrl : public RefAnim {
 public:
  RefAnimBipCtrl() = default;
  ~RefAnimBipCtrl() override = default;

  Class_ID ClassID() override { return REFANIM_BIPCTRL_CLASS_ID; }
  BOOL CanTransferReference(int) override { return FALSE; }
  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  BOOL IsRealDependency(ReferenceTarget*) override { return FALSE; }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  void SetAnim(ReferenceTarget* anim) override;
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  void PostOverride() override;
  WStr GetTypeName() override;

  RefAnimBip* GetBipedRecord() const;
  const Quat& GetRotation() const { return rotation_; }
  const Point3& GetPosition() const { return position_; }
  int IsFreePart() const { return freePart_; }

 private:
  ReferenceTarget* bipedRecord_ = nullptr;
  Quat rotation_;
  Point3 position_;
  int positionRecorded_ = 1;
  int freePart_ = 0;
};

void* CreateRefAnimBipCtrlObject(BOOL loading);
