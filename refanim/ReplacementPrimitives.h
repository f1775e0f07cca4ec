// The process-wide replacing-anim flag: 1 only while a record moves the
// references of its animatable to a freshly merged one. While it is set, a
// record that keeps its modified animatable refuses to let the host move
// its own reference, so the user's animatable stays recorded.
#pragma once

#include "DependentIterator.h"
#include "Tab.h"

#include "ReferenceTarget.h"

class ReferenceMaker;

void SetReplacingAnim(int on);
int IsReplacingAnim();

// Sets the flag for the life of the scope and clears it however the scope
// ends, an exception included.
class ReplacingAnimScope {
 public:
  ReplacingAnimScope() { SetReplacingAnim(1); }
  ~ReplacingAnimScope() { SetReplacingAnim(0); }
  ReplacingAnimScope(const ReplacingAnimScope&) = delete;
  ReplacingAnimScope& operator=(const ReplacingAnimScope&) = delete;
};

// Keeps a target from being deleted while its references move. Release
// unlocks and lets the host delete it when nothing references it; on an
// exception the lock is only cleared (nothing is deleted while unwinding).
class TargetLock {
 public:
  explicit TargetLock(ReferenceTarget* target) : target_(target), wasLocked_(target->TestAFlag(A_LOCK_TARGET)) {
    target_->SetAFlag(A_LOCK_TARGET);
  }
  ~TargetLock() { Unlock(); }
  TargetLock(const TargetLock&) = delete;
  TargetLock& operator=(const TargetLock&) = delete;

  void Release() {
    ReferenceTarget* target = target_;
    bool wasLocked = wasLocked_;
    Unlock();
    if (!wasLocked) target->MaybeAutoDelete();
  }

 private:
  void Unlock() {
    if (!target_) return;
    if (!wasLocked_) target_->ClearAFlag(A_LOCK_TARGET);
    target_ = nullptr;
  }
  ReferenceTarget* target_;
  bool wasLocked_;
};

// Takes a stable list of an animatable's dependents before references move.
class TransRefEnumProc : public DependentEnumProc {
 public:
  int proc(ReferenceMaker* rmaker) override;
  Tab<ReferenceMaker*> makers;
};
