#include "model/NodeSlotRestore.h"

#include "core/OperationState.h"
#include "model/LinksNotReplayed.h"
#include "model/RefNode.h"

NodeSlotRestore::NodeSlotRestore(RefNode* record, NodeSlotKind kind, int place, Animatable* before, Animatable* after,
                                 bool relinked)
    : record_(record),
      before_(before ? Animatable::GetHandleByAnim(before) : 0),
      after_(after ? Animatable::GetHandleByAnim(after) : 0),
      place_(place),
      kind_(kind),
      relinked_(relinked) {}

void NodeSlotRestore::Restore(int isUndo) { Apply(after_, before_, isUndo != 0); }

void NodeSlotRestore::Redo() { Apply(before_, after_, false); }

void NodeSlotRestore::Apply(AnimHandle from, AnimHandle to, bool undo) {
  RefNode* record = record_.Get();
  if (!record) return;
  const int slot = record->SlotIndex(kind_, place_);
  if (slot < 0) return;
  // The host's relink of the node comes next, and takes the note back
  // unless the parent it would put the node below is gone (the file's
  // parent too, which the record names by no slot once its override bit
  // goes back). Only where the relink is heard as the undo's own: a hold
  // cancelled, or an undo within an operation, notes nothing; nor does the
  // undo of a change no relink of the host's goes with.
  if (undo && kind_ == NodeSlotKind::kParent && relinked_ && IsUndoOrRedoing() && GetOperationPhase() == VT_PHASE_NONE)
    NoteLinkNotReplayed(record->GetNode());
  // Either target is looked up only now: a callback of the same undo may
  // have deleted it.
  Animatable* wanted = to ? Animatable::GetAnimByHandle(to) : nullptr;
  if (to && !wanted) {
    // A parent gone: the host's own replay of the link, which ran before
    // a redo's, left the node where it is, which the records take once the
    // redo is over.
    if (!undo && kind_ == NodeSlotKind::kParent) NoteLinkNotReplayed(record->GetNode());
    return;
  }
  ReferenceTarget* held = record->GetReference(slot);
  const AnimHandle heldHandle = held ? Animatable::GetHandleByAnim(held) : 0;
  if (heldHandle != from) return;
  record->ReplaceReference(slot, dynamic_cast<ReferenceTarget*>(wanted), FALSE);
}
