// The record of a path, position, orientation or look-at constraint. It
// watches only the number of targets: a target added or removed by the
// user marks the record Modified, and the user's whole constraint is put
// back after a reload.
#pragma once

#include "refanim/RefAnim.h"

constexpr Class_ID REFANIM_CONSTRAINT_CLASS_ID(0x3001F, 0);

class RefAnimConstraint : public RefAnim {
 public:
  Class_ID ClassID() override { return REFANIM_CONSTRAINT_CLASS_ID; }
  // The base store; for reference 0 holding an anim of a record that is
  // not Modified, the target count is taken.
  void SetReference(int i, RefTargetHandle rtarg) override;
  // A structure message of the anim with another target count marks
  // Modified (with undo) while no operation runs and the host neither
  // undoes nor redoes.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  WStr GetTypeName() override;

  // The target count the anim's constraint interface reports; 0 for
  // another class or without the interface.
  int GetTargetCount();
  int GetRecordedCount() const { return count_; }

 private:
  int count_ = 0;
};

void* CreateRefAnimConstraintObject(BOOL loading);
