// An action of a particle system (an operator such as Birth or Speed): a
// helper in a node of its own that an event's or a source's list holds.
// The action itself keeps no state a list needs; whether it is on is the
// list's. Actions cannot be copied on their own (a list is copied with its
// particle system).
#pragma once

#include "Object.h"

constexpr Class_ID PF_OPERATOR_CLASS_ID(0x3c1e4b5a, 0x5a0f2c11);

class HOST_API PFActionObject : public HelperObject {
 public:
  Class_ID ClassID() override { return PF_OPERATOR_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"PF Operator"; }
  void InitNodeName(WStr& s) override { s = L"Operator"; }
  ObjectState Eval(TimeValue t) override { return ObjectState(this); }
  BOOL CanCopyAnim() override { return FALSE; }
  RefTargetHandle Clone(RemapDir& remap) override;
};
