/*
 * Keeps a helper's pointer, animatable and handle from construction, and defines the error thrown
 * once the watched helper is gone.
 */
#include "engine/HelperWatch.h"

#include "engine/VantorelHelper.h"

HelperWatch::HelperWatch(VantorelHelper* helper)
    : helper_(helper), anim_(helper), handle_(Animatable::GetHandleByAnim(helper)) {}

void HelperWatch::ThrowGone() { throw HelperGoneError(); }

HelperGoneError::HelperGoneError()
    : MAXException(L"The reference was removed while the operation ran; the operation stopped.", 0) {}
