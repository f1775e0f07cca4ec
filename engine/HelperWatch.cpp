#include "engine/HelperWatch.h"

#include "engine/VantorelHelper.h"

HelperWatch::HelperWatch(VantorelHelper* helper)
    : helper_(helper), handle_(Animatable::GetHandleByAnim(helper)) {}

VantorelHelper* HelperWatch::Get() const {
  if (!helper_ || Animatable::GetAnimByHandle(handle_) != helper_) return nullptr;
  return helper_;
}

void HelperWatch::Check() const {
  if (Gone()) throw HelperGoneError();
}

HelperGoneError::HelperGoneError()
    : MAXException(L"The reference was removed while the operation ran; the operation stopped.", 0) {}
