// Keeps a reference target in memory while code that called out to the
// host still works on it. A handler of a host notification may drop every
// other reference to the target (deleting the node of the helper that owns
// a record drops the helper's), and the host frees an unreferenced target
// at once: a member function of the target that broadcast would go on in
// freed memory. The hold's own reference goes with the hold; the target is
// freed then when nothing else references it.
#pragma once

#include "ReferenceMaker.h"
#include "ReferenceTarget.h"

class KeepAlive : public ReferenceMaker {
 public:
  // A hold of nothing yet, for a walk that moves it from target to target.
  KeepAlive() = default;
  explicit KeepAlive(ReferenceTarget* target);
  ~KeepAlive() override;
  KeepAlive(const KeepAlive&) = delete;
  KeepAlive& operator=(const KeepAlive&) = delete;

  // Holds target instead of what the hold held: the one let go is treated
  // as the destructor treats it. A walk over many targets moves one hold
  // along instead of making and dropping a hold for each.
  void MoveTo(ReferenceTarget* target);

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? target_ : nullptr; }
  void SetReference(int i, RefTargetHandle target) override {
    if (i == 0) target_ = target;
  }

 private:
  ReferenceTarget* target_ = nullptr;
};
