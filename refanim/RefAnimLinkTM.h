// The record of a link transform controller directly below a node. It
// never marks a change and re-binds to the controller found after a
// reload; when the reference is unloaded it takes the referenced
// controller off the node, leaving an identity placeholder in its place.
#pragma once

#include "refanim/RefAnim.h"

constexpr Class_ID REFANIM_LINKTM_CLASS_ID(0x3003B, 0);

class RefAnimLinkTM : public RefAnim {
 public:
  Class_ID ClassID() override { return REFANIM_LINKTM_CLASS_ID; }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override {
    return REF_STOP;
  }
  RefTargetHandle Clone(RemapDir& remap) override;
  // The base collect; during an unload, a node root whose transform
  // controller is the recorded one gets an EmptyController instead.
  void Collect(Animatable* root) override;
  WStr GetTypeName() override;
};

void* CreateRefAnimLinkTMObject(BOOL loading);
