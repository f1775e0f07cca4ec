// The host's animate mode (the Auto Key button): while it is on, changes
// to animated values are meant as keys at the current time rather than as
// edits of the value itself. A host-wide switch, off at start-up and after
// a test reset; a scene reset leaves it as it is, as the button does.
#pragma once

#include "HostTypes.h"

// Whether animate mode is on.
HOST_API BOOL Animating();
HOST_API void AnimateOn();
HOST_API void AnimateOff();
