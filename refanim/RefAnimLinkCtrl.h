// The record of a link constraint. It watches the constraint's link
// parameters (its first parameter block): a change of them outside an
// operation, or another block put in during one, marks the record
// Modified. On reload a Modified record keeps the user's link controller,
// gives it the new file's inner transform controller and puts it in place
// of the merged one.
#pragma once

#include "refanim/RefAnim.h"

constexpr Class_ID REFANIM_LINKCTRL_CLASS_ID(0x3000D, 0);

class RefAnimLinkCtrl : public RefAnim {
 public:
  Class_ID ClassID() override { return REFANIM_LINKCTRL_CLASS_ID; }
  // 0 the anim, 1 the link parameters.
  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  // Reference 1 becomes the anim's first parameter block, then the base.
  void SetAnim(ReferenceTarget* anim) override;
  void Override(Animatable* root) override;
  WStr GetTypeName() override;

  ReferenceTarget* GetLinkParams() { return params_; }

 private:
  ReferenceTarget* params_ = nullptr;
};

void* CreateRefAnimLinkCtrlObject(BOOL loading);
