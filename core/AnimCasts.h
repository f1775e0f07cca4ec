// The reference target or maker behind an animatable, without a run-time
// type search in the common case: every reference target says so through
// IsRefTarget (and a target is a maker). Only what does not say so is
// searched the long way, so the answer is the same as a dynamic_cast's.
#pragma once

#include "Animatable.h"
#include "ReferenceTarget.h"

inline ReferenceTarget* AsRefTarget(Animatable* anim) {
  if (!anim) return nullptr;
  if (anim->IsRefTarget()) return static_cast<ReferenceTarget*>(anim);
  return dynamic_cast<ReferenceTarget*>(anim);
}

inline ReferenceMaker* AsRefMaker(Animatable* anim) {
  if (!anim) return nullptr;
  if (anim->IsRefTarget()) return static_cast<ReferenceTarget*>(anim);
  return dynamic_cast<ReferenceMaker*>(anim);
}
