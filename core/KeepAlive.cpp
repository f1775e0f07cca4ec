#include "core/KeepAlive.h"

#include "Hold.h"

namespace {

// The hold is the plug-in's bookkeeping, not a change of the scene: it
// leaves no undo record.
class UndoOff {
 public:
  UndoOff() { theHold.Suspend(); }
  ~UndoOff() { theHold.Resume(); }
  UndoOff(const UndoOff&) = delete;
  UndoOff& operator=(const UndoOff&) = delete;
};

}  // namespace

KeepAlive::KeepAlive(ReferenceTarget* target) {
  const UndoOff quiet;
  ReplaceReference(0, target);
}

// A target that others still reference stays as they hold it (a table
// that holds it weakly keeps it); one that nothing else references any more
// (its owner went while the hold lasted) is deleted, as the host deletes an
// unreferenced target. A failure of that clean-up must not leave the
// destructor.
KeepAlive::~KeepAlive() {
  const UndoOff quiet;
  try {
    if (!target_) return;
    // The hold is one of the target's dependents while it holds the
    // target: any other one holds it too.
    const bool heldElsewhere = target_->NumDependents() > 1;
    DeleteReference(0, heldElsewhere ? FALSE : TRUE);
  } catch (...) {
  }
}
