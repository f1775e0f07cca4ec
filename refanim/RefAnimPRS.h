// The record of a position/rotation/scale controller. The controller has
// no values of its own besides its inheritance: a change it reports itself
// (part id 0) is the user's edit, unless it is the echo of a change of one
// of its three sub-controllers, which the record watches (weakly) for
// exactly that reason. Exchanging a sub-controller during an operation also
// marks the record. On reload a Modified record keeps the user's
// controller object, gives it the new file's three sub-controllers and
// puts it in place of the merged one; the user's own sub-controllers come
// back through their own records.
#pragma once

#include "refanim/RefAnim.h"

constexpr Class_ID REFANIM_PRS_CLASS_ID(0x30027, 0);

class RefAnimPRS : public RefAnim {
 public:
  static constexpr int kNumSubControllers = 3;

  Class_ID ClassID() override { return REFANIM_PRS_CLASS_ID; }
  // 0 the anim, 1 to 3 the position, rotation and scale controllers.
  int NumRefs() override { return 1 + kNumSubControllers; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  // The sub-controllers are never real dependencies.
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  // The base, then the anim's three sub-controllers are watched.
  void SetAnim(ReferenceTarget* anim) override;
  BOOL RepointAsNew(ReferenceTarget* anim, int kind) override;
  bool HoldsNoReference() override;
  void Override(Animatable* root) override;
  bool OverrideKeepsTable() override;
  BOOL IsGenericKind() override { return TRUE; }
  WStr GetTypeName() override;

 private:
  // NotifyRefChanged for a change or an exchanged sub-controller.
  [[gnu::noinline]] RefResult HearChange(RefTargetHandle hTarget, PartID& partID, RefMessage message);

  ReferenceTarget* subs_[kNumSubControllers] = {};
  int changedByOther_ = 0;
};

void* CreateRefAnimPRSObject(BOOL loading);
