#include "core/DeletionLock.h"

#include "Hold.h"

void DeletionLock::DeleteUnreferenced() noexcept {
  // The lock is the plug-in's bookkeeping, not a change of the scene, and a
  // failure of that clean-up must not leave the destructor.
  theHold.Suspend();
  try {
    target_->MaybeAutoDelete();
  } catch (...) {
  }
  theHold.Resume();
}
