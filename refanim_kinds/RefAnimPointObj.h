// The record of an editable base object (editable poly and mesh, editable
// splines, patch-style objects): a sub-object edit of the object is the
// user's change, and a Modified record keeps and puts back the user's
// whole object through the base record. For the object class whose
// topology messages only mirror other edits (class part A 0x76A11646),
// part id 1 is not counted.
#pragma once

#include "refanim/RefAnim.h"

constexpr Class_ID REFANIM_POINTOBJ_CLASS_ID(0x90010, 0);

class RefAnimPointObj : public RefAnim {
 public:
  Class_ID ClassID() override { return REFANIM_POINTOBJ_CLASS_ID; }
  // Reading reference 0 sets the special-class flag.
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  BOOL IsGenericKind() override { return TRUE; }
  WStr GetTypeName() override;

 protected:
  WStr TypeNameOf(int stringId, const MCHAR* fallback);

 private:
  int specialClass_ = 0;
};

void* CreateRefAnimPointObjObject(BOOL loading);
