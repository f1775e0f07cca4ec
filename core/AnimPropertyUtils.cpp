#include "core/AnimPropertyUtils.h"

int AddAnimProperty(Animatable* anim, AnimProperty* prop) { return anim->aprops.Add(prop); }

AnimProperty* GetAnimProperty(Animatable* anim, DWORD id) {
  // The first entry with the id, read in place: records and marks are
  // looked up on every animatable a pass over the records touches.
  for (AnimProperty* prop : anim->aprops)
    if (prop && prop->ID() == id) return prop;
  return nullptr;
}

BOOL RemoveAnimProperty(Animatable* anim, AnimProperty* prop) { return anim->aprops.Remove(prop); }
