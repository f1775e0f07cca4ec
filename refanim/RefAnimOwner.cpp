#include "refanim/RefAnimOwner.h"

#include "core/AnimPropertyUtils.h"

RefAnimOwner* GetRefAnimOwnerFromAnim(Animatable* anim) {
  if (!anim) return nullptr;
  // Only an owner answers the marker's id.
  return static_cast<RefAnimOwner*>(GetAnimProperty(anim, APROP_REFBASE));
}
