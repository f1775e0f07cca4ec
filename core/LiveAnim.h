// Whether an animatable a host notification names is still alive. Handlers
// of one notification run one after the other, and one called earlier (a
// user's script) may have deleted the node the notification is about: the
// host keeps its memory until the broadcast is over, but it is gone.
#pragma once

#include "Animatable.h"

inline bool IsAnimAlive(Animatable* anim) {
  return anim && Animatable::GetAnimByHandle(Animatable::GetHandleByAnim(anim)) == anim;
}
