// The wire that leaves a Particle Flow test: a helper object that the test
// holds and that lives in a node of its own (made with the test), so that
// the wire can be found as a scene node.
#pragma once

#include "Object.h"

constexpr Class_ID PF_LINK_CLASS_ID(0x3c1e4b5c, 0x5a0f2c11);

class HOST_API PFLinkObject : public HelperObject {
 public:
  Class_ID ClassID() override { return PF_LINK_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"PF Link"; }
  void InitNodeName(WStr& s) override { s = L"Link"; }
  ObjectState Eval(TimeValue t) override { return ObjectState(this); }
  BOOL CanCopyAnim() override { return FALSE; }
  RefTargetHandle Clone(RemapDir& remap) override;
};
