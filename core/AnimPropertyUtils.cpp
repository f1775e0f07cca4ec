#include "core/AnimPropertyUtils.h"

int AddAnimProperty(Animatable* anim, AnimProperty* prop) { return anim->aprops.Add(prop); }

AnimProperty* GetAnimProperty(Animatable* anim, DWORD id) {
  int at = anim->aprops.FindProperty(id, 0);
  return at < 0 ? nullptr : anim->aprops[at];
}

BOOL RemoveAnimProperty(Animatable* anim, AnimProperty* prop) { return anim->aprops.Remove(prop); }
