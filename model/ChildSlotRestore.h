// The undo record of one change of a node record's children list: the
// entry that held one child (or none) now holds another (or none), as when
// the user deletes a node linked under a referenced node, or links one
// under it.
// The host's own record of the change names the reference slot by number,
// and a child's slot number follows the number of the record's entries
// before it (its tracked animatables): a change of those since (a new
// controller, made with undo off or undone first) gives the number to
// another slot, and the host's undo then leaves the list as it is. This
// record works on the list whatever the slot numbers are now: undo makes
// the list hold the child it held before in place of the one the change
// left (redo the other way), each where the list holds it now. It runs
// after the host's record on undo and before it on redo (it is put first),
// so it finds the list as the host's record left it and leaves nothing for
// that record to do twice. It names the node record and both children by
// handle and does nothing with one that is gone.
#pragma once

#include "Animatable.h"
#include "Hold.h"
#include "core/OwnerByHandle.h"

class RefNode;

class ChildSlotRestore final : public RestoreObj {
 public:
  // entry: the list entry that changed; before, after: its child before
  // and after the change (either may be null).
  ChildSlotRestore(RefNode* record, int entry, Animatable* before, Animatable* after);

  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return static_cast<int>(sizeof(ChildSlotRestore)); }

 private:
  // Makes the record's list hold wanted instead of unwanted.
  void Swap(AnimHandle unwanted, AnimHandle wanted);

  OwnerByHandle<RefNode> record_;
  int entry_;
  AnimHandle before_;
  AnimHandle after_;
};
