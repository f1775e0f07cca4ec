/*
 * Each walker's proc appends matches to its found list and always returns true, so the host's walk
 * runs to the end; each Collect function runs a fresh walker and returns its list.
 */
#include "core/AnimEnumeration.h"

bool SuperClassAnimList::proc(Animatable* anim) {
  if (anim->SuperClassID() == superClassID) found.Append(anim);
  return true;
}

bool ClassAnimList::proc(Animatable* anim) {
  if (anim->SuperClassID() == superClassID && anim->ClassID() == classID) found.Append(anim);
  return true;
}

Tab<Animatable*> CollectAnimsBySuperClass(SClass_ID sc) {
  SuperClassAnimList walker(sc);
  Animatable::EnumerateAllAnimatables(walker);
  return walker.found;
}

Tab<Animatable*> CollectAnimsByClass(SClass_ID sc, Class_ID cid) {
  ClassAnimList walker(sc, cid);
  Animatable::EnumerateAllAnimatables(walker);
  return walker.found;
}
