// The record of an animatable that is recorded only to be found again:
// after a reload it re-binds to whatever stands at its path, and it never
// marks a change, so the user's animatable never replaces the merged one.
// Its own kind is 0x3000C while its Class_ID is (0xC, 0).
#pragma once

#include "refanim/RefAnim.h"

constexpr Class_ID REFANIM_LOCDEP_CLASS_ID(0xC, 0);

class RefAnimLocDep : public RefAnim {
 public:
  RefAnimLocDep() = default;
  ~RefAnimLocDep() override = default;

  Class_ID ClassID() override { return REFANIM_LOCDEP_CLASS_ID; }
  // Marks nothing.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override {
    return REF_STOP;
  }
  RefTargetHandle Clone(RemapDir& remap) override;
  void Override(Animatable* root) override;
  BOOL IsGenericKind() override { return GetKind() == 0x3000C ? TRUE : FALSE; }
  int GetKind() override { return 0x3000C; }
  WStr GetTypeName() override;
};

// The registry's creator of the class.
void* CreateRefAnimLocDepObject(BOOL loading);
