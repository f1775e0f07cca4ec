// The parameter block behind an animatable. Blocks are the host's own class
// and walks over sub-anims meet one at every few levels: an exact type check
// answers those without a run-time type search; anything else is searched
// the long way, so the answer is always the same as a dynamic_cast's.
#pragma once

#include <typeinfo>

#include "Animatable.h"
#include "ParamBlock2.h"

inline IParamBlock2* AsParamBlock2(Animatable* anim) {
  if (!anim) return nullptr;
  if (typeid(*anim) == typeid(IParamBlock2)) return static_cast<IParamBlock2*>(anim);
  return dynamic_cast<IParamBlock2*>(anim);
}
