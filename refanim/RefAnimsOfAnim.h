// The records whose anim is a given animatable, met as its dependents are:
// one walk for every question that looks for them.
#pragma once

#include "DependentIterator.h"
#include "core/AnimCasts.h"
#include "core/ClassRegistry.h"
#include "refanim/RefAnim.h"

// The first record whose anim is anim and that match accepts, in the host's
// dependent order, or null. The walk calls nothing that could run a user's
// code; match must not either.
template <class Match>
RefAnim* FirstRefAnimOfAnim(Animatable* anim, Match match) {
  ReferenceTarget* target = AsRefTarget(anim);
  if (!target) return nullptr;
  DependentIterator it(target);
  while (ReferenceMaker* maker = it.Next()) {
    // Only records answer the records' superclass.
    if (maker->SuperClassID() != REFANIM_SUPERCLASS_ID) continue;
    auto* record = static_cast<RefAnim*>(maker);
    if (record->GetAnim() == target && match(record)) return record;
  }
  return nullptr;
}
