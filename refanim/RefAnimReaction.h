// The record of a reaction controller. It watches the reaction's driver
// (weakly): a change of the driver makes the reaction controller send one
// or several echoes of it, which are not the user's edits. The first
// change of the reaction controller that is no such echo marks Modified.
// Its users are moved one reference at a time when the reaction is
// replaced.
#pragma once

#include "refanim/RefAnim.h"

constexpr Class_ID REFANIM_REACTION_CLASS_ID(0x30024, 0);

class RefAnimReaction : public RefAnim {
 public:
  Class_ID ClassID() override { return REFANIM_REACTION_CLASS_ID; }
  // 0 the anim, 1 the driver.
  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  // Reference 0 also reads the anim's echo settings.
  void SetReference(int i, RefTargetHandle rtarg) override;
  // The driver is never a real dependency.
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  // Reference 1 becomes the driver of the anim's driver link, then the base.
  void SetAnim(ReferenceTarget* anim) override;
  void OverrideLocDep(ReferenceTarget* newAnim) override;
  void ReplaceAnim(ReferenceTarget* oldAnim, ReferenceTarget* newAnim) override;
  void TransferAnim(ReferenceTarget* oldAnim, ReferenceTarget* newAnim) override { ReplaceAnim(oldAnim, newAnim); }
  WStr GetTypeName() override;

  int GetMultiEcho() const { return multiEcho_; }
  int GetEchoBudget() const { return echoBudget_; }
  int GetEchoCounter() const { return echoCounter_; }

 private:
  ReferenceTarget* driver_ = nullptr;
  int multiEcho_ = 1;
  int echoCounter_ = 0;
  int echoBudget_ = 0;
};

void* CreateRefAnimReactionObject(BOOL loading);
