// Keeps a target in memory while code that called out to the host still
// works on it, as KeepAlive does, with the host's target lock
// (A_LOCK_TARGET) instead of a reference. A lock is a flag on the target
// where a hold is a change of the dependency graph (a link made and one
// let go): a walk over every record of a table, on each save and reload,
// takes one for each record.
//
// The lock's end treats the target as the end of a hold does: one that no
// maker references any more (its owner went while the lock lasted) is
// deleted, leaving no undo record; one still referenced stays as it is. A
// target deleted meanwhile is not touched again (it is looked up by handle
// first). A target that was locked already stays locked, left to whoever
// locked it.
#pragma once

#include "Animatable.h"
#include "ReferenceTarget.h"

class DeletionLock {
 public:
  // Inline, as the end's usual case: a walk takes one for each record.
  explicit DeletionLock(ReferenceTarget* target)
      : target_(target),
        handle_(Animatable::GetHandleByAnim(target)),
        wasLocked_(target && target->TestAFlag(A_LOCK_TARGET)) {
    if (target_ && !wasLocked_) target_->SetAFlag(A_LOCK_TARGET);
  }
  ~DeletionLock() {
    if (!target_ || wasLocked_ || Animatable::GetAnimByHandle(handle_) != target_) return;
    target_->ClearAFlag(A_LOCK_TARGET);
    // Dependents that hold it only weakly keep it, as they keep a target a
    // hold lets go of.
    if (target_->NumDependents() == 0) DeleteUnreferenced();
  }
  DeletionLock(const DeletionLock&) = delete;
  DeletionLock& operator=(const DeletionLock&) = delete;

 private:
  // Deletes the target, which no maker references any more, unless the host
  // keeps it otherwise (held by the scene, locked).
  void DeleteUnreferenced() noexcept;

  ReferenceTarget* target_;
  AnimHandle handle_;
  bool wasLocked_;
};
