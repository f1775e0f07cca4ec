// The record of an Euler XYZ rotation controller. It watches only the
// controller's axis order: a new order changes what the three angle tracks
// mean, so it marks the record Modified and the user's whole controller is
// put back after a reload. Values of the tracks belong to the tracks' own
// records.
#pragma once

#include <cstdint>

#include "refanim/RefAnim.h"

constexpr Class_ID REFANIM_EULER_CLASS_ID(0x30026, 0);

class RefAnimEuler : public RefAnim {
 public:
  Class_ID ClassID() override { return REFANIM_EULER_CLASS_ID; }
  // The base store; for reference 0 holding an anim, the order is taken.
  void SetReference(int i, RefTargetHandle rtarg) override;
  // A structure message with another order marks Modified (with undo)
  // while no operation runs and the host neither undoes nor redoes.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  BOOL RepointAsNew(ReferenceTarget* anim, int kind) override;
  bool OverrideKeepsTable() override;
  BOOL IsGenericKind() override { return TRUE; }
  WStr GetTypeName() override;

  // The recorded anim's axis order; 0 without the Euler interface.
  int GetAxisOrder();
  int GetRecordedOrder() const { return order_; }

 private:
  std::uint8_t order_ = 0;
};

void* CreateRefAnimEulerObject(BOOL loading);
