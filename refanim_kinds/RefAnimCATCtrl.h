// The record of the transform controller of one part of a CAT rig (a hub,
// a bone, a tail segment). It keeps the part's transform as CAT reports it
// and whether the user changed it; after a reload a changed transform is
// written back into the new rig. Since a bone may be re-applied before its
// rig, it also runs the override of its rig's record (found through the
// table of live rig records), which does its work once per reload.
//
// The controller is held weakly: the record never keeps the user's part.
#pragma once

#include "Geometry.h"
#include "refanim/RefAnim.h"

constexpr Class_ID REFANIM_CATCTRL_CLASS_ID(0xB0033, 0);
constexpr USHORT CATCTRL_CHUNK_TRANSFORM = 42;

class RefAnimCATCtrl : public RefAnim {
 public:
  RefAnimCATCtrl() = default;
  ~RefAnimCATCtrl() override = default;

  Class_ID ClassID() override { return REFANIM_CATCTRL_CLASS_ID; }
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  BOOL IsRealDependency(ReferenceTarget*) override { return FALSE; }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  // A copy keeps the recorded transform and its changed mark, so that a
  // duplicated reference writes the user's pose back as the original does.
  RefTargetHandle Clone(RemapDir& remap) override;
  void SetAnim(ReferenceTarget* anim) override;
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  BOOL IsGenericKind() override { return TRUE; }
  BOOL KeepsModifiedAnim() override { return FALSE; }
  WStr GetTypeName() override;

  const Matrix3& GetRecordedTM() const { return recordedTM_; }
  int IsTMModified() const { return tmModified_; }

 private:
  static Matrix3 ReadTransform(Animatable* control);
  void RunRigOverride();

  Matrix3 recordedTM_;
  int tmModified_ = 0;
};

void* CreateRefAnimCATCtrlObject(BOOL loading);
