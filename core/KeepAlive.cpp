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

// Whether the host may delete the held target once the hold lets go of it:
// the hold is one of the target's dependents while it holds the target, so
// any other one holds it too (a table that holds it weakly keeps it).
BOOL DeleteWhenLetGo(ReferenceTarget* held) { return held && held->NumDependents() > 1 ? FALSE : TRUE; }

}  // namespace

KeepAlive::KeepAlive(ReferenceTarget* target) {
  const UndoOff quiet;
  ReplaceReference(0, target);
}

void KeepAlive::MoveTo(ReferenceTarget* target) {
  if (target == target_) return;
  const UndoOff quiet;
  // One replacement: the new target is held before the old one is let go.
  ReplaceReference(0, target, DeleteWhenLetGo(target_));
}

// A target that others still reference stays as they hold it; one that
// nothing else references any more (its owner went while the hold lasted)
// is deleted, as the host deletes an unreferenced target. A failure of that
// clean-up must not leave the destructor.
KeepAlive::~KeepAlive() {
  if (!target_) return;
  const UndoOff quiet;
  try {
    DeleteReference(0, DeleteWhenLetGo(target_));
  } catch (...) {
  }
}
