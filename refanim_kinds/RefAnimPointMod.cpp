/*
 * Records an edit-style modifier the way its base records an editable object, and adds reference
 * 1: a derived-object wrapper around the modifier. Collect runs the base collect, then has the
 * keeper fill reference 1. ReleaseTempState and Override both end by dropping that wrapper, so the
 * wrapper outlives neither step.
 */
#include "refanim_kinds/RefAnimPointMod.h"

#include "DerivedObject.h"
#include "RemapDir.h"

RefAnimPointMod::~RefAnimPointMod() {
  keeper_.Disarm(this);
  DeleteAllRefsFromMe();
}

RefTargetHandle RefAnimPointMod::GetReference(int i) {
  if (i == REFANIM_POINTMOD_WRAPPER_REF) return wrapper_;
  // Indices below the wrapper's go to the base record (reference 0); any index above it has no
  // reference.
  return i < REFANIM_POINTMOD_WRAPPER_REF ? RefAnimPointObj::GetReference(i) : nullptr;
}

void RefAnimPointMod::SetReference(int i, RefTargetHandle rtarg) {
  if (i == REFANIM_POINTMOD_WRAPPER_REF) {
    // Only null or a derived object is taken; any other target is ignored and wrapper_ stays as it
    // was.
    if (!rtarg || rtarg->SuperClassID() == GEN_DERIVOB_CLASS_ID) wrapper_ = rtarg;
    return;
  }
  if (i < REFANIM_POINTMOD_WRAPPER_REF) RefAnimPointObj::SetReference(i, rtarg);
}

BOOL RefAnimPointMod::IsRealDependency(ReferenceTarget* rtarg) {
  if (rtarg && rtarg == GetAnim()) return TestFlag(REFANIM_MODIFIED | REFANIM_LOCDEP);
  if (rtarg && rtarg == wrapper_) return TestFlag(REFANIM_MODIFIED);
  return RefAnimPointObj::IsRealDependency(rtarg);
}

RefTargetHandle RefAnimPointMod::Clone(RemapDir& remap) {
  auto* copy = new RefAnimPointMod;
  RefAnim::BaseClone(this, copy, remap);
  // The wrapper is cloned through the same remap as the base, so targets both share map to one
  // copy.
  if (wrapper_) copy->ReplaceReference(REFANIM_POINTMOD_WRAPPER_REF, remap.CloneRef(wrapper_));
  return copy;
}

void RefAnimPointMod::Collect(Animatable* root) {
  RefAnimPointObj::Collect(root);
  keeper_.Keep(*this, root, REFANIM_POINTMOD_WRAPPER_REF, false);
}

void RefAnimPointMod::ReleaseTempState() {
  keeper_.Disarm(this);
  ModifierKeeper::DropWrapper(*this, REFANIM_POINTMOD_WRAPPER_REF);
}

void RefAnimPointMod::Override(Animatable* root) {
  OverrideModifier(root, dynamic_cast<IDerivedObject*>(wrapper_), nullptr);
  // The wrapper is dropped once it has been written back, so the record holds no wrapper after an
  // override.
  ModifierKeeper::DropWrapper(*this, REFANIM_POINTMOD_WRAPPER_REF);
}

void* CreateRefAnimPointModObject(BOOL) { return static_cast<Animatable*>(new RefAnimPointMod); }
