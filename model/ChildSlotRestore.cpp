#include "model/ChildSlotRestore.h"

#include "core/OperationState.h"
#include "model/LinksNotReplayed.h"
#include "model/RefNode.h"

ChildSlotRestore::ChildSlotRestore(RefNode* record, int entry, Animatable* before, Animatable* after)
    : record_(record),
      entry_(entry),
      before_(before ? Animatable::GetHandleByAnim(before) : 0),
      after_(after ? Animatable::GetHandleByAnim(after) : 0) {}

void ChildSlotRestore::Restore(int /*isUndo*/) { Swap(after_, before_); }

void ChildSlotRestore::Redo() { Swap(before_, after_); }

void ChildSlotRestore::Swap(AnimHandle unwanted, AnimHandle wanted) {
  RefNode* record = record_.Get();
  if (!record) return;
  // Either child is looked up only now: a callback of the same undo may
  // have deleted it.
  Animatable* out = unwanted ? Animatable::GetAnimByHandle(unwanted) : nullptr;
  Animatable* in = wanted ? Animatable::GetAnimByHandle(wanted) : nullptr;
  auto* leaving = dynamic_cast<INode*>(out);
  record->ExchangeChild(leaving, dynamic_cast<INode*>(in), entry_);
  // The host's relink of the child ran before this: where it could not be
  // replayed (its parent then was deleted since), the child still stands
  // below the record's node, and the end of the undo or redo gives it back.
  if (leaving && IsUndoOrRedoing() && GetOperationPhase() == VT_PHASE_NONE) NoteLinkNotReplayed(leaving);
}
