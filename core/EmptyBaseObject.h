// A geometric object without data: it stands in for a referenced object
// whose content must not be written to a scene file or must not survive an
// operation, and serves as the base object under modifiers a reference
// keeps. It holds no reference and cannot be copied.
#pragma once

#include "Object.h"
#include "RemapDir.h"

constexpr Class_ID EMPTY_BASE_OBJECT_CLASS_ID(0x8663dfa5, 0x3f273888);

class EmptyBaseObject : public GeomObject {
 public:
  EmptyBaseObject() = default;
  ~EmptyBaseObject() override = default;

  Class_ID ClassID() override { return EMPTY_BASE_OBJECT_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override;
  BOOL CanCopyAnim() override { return FALSE; }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override {
    return REF_SUCCEED;
  }
  // A new empty object; nothing to copy or remap.
  RefTargetHandle Clone(RemapDir& remap) override { return new EmptyBaseObject; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  BOOL HasUVW() override { return TRUE; }
  int IsRenderable() override { return FALSE; }
  ObjectState Eval(TimeValue t) override { return ObjectState(this); }
};

// The registry's creator of the class.
void* CreateEmptyBaseObject(BOOL loading);
