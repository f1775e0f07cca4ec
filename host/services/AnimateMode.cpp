/*
 * Keeps the host-wide animate switch in a function-local flag, which a registered test-reset hook
 * turns back off.
 */
#include "AnimateMode.h"

#include "HostReset.h"

namespace {

bool& AnimateState() {
  static bool on = false;
  static const bool hooked = (host::AddResetHook([] { on = false; }), true);
  (void)hooked;
  return on;
}

}  // namespace

BOOL Animating() { return AnimateState() ? TRUE : FALSE; }
void AnimateOn() { AnimateState() = true; }
void AnimateOff() { AnimateState() = false; }
