#include "model/NodeSlotRestore.h"

#include "model/LinksNotReplayed.h"
#include "model/RefNode.h"

NodeSlotRestore::NodeSlotRestore(RefNode* record, NodeSlotKind kind, int place, Animatable* before,
                                 Animatable* after)
    : record_(record),
      before_(before ? Animatable::GetHandleByAnim(before) : 0),
      after_(after ? Animatable::GetHandleByAnim(after) : 0),
      place_(place),
      kind_(kind) {}

void NodeSlotRestore::Restore(int /*isUndo*/) { Apply(after_, before_); }

void NodeSlotRestore::Redo() { Apply(before_, after_); }

void NodeSlotRestore::Apply(AnimHandle from, AnimHandle to) {
  RefNode* record = record_.Get();
  if (!record) return;
  const int slot = record->SlotIndex(kind_, place_);
  if (slot < 0) return;
  // Either target is looked up only now: a callback of the same undo may
  // have deleted it.
  Animatable* wanted = to ? Animatable::GetAnimByHandle(to) : nullptr;
  if (to && !wanted) {
    // A parent gone: the host's own replay of the link leaves the node
    // where it is, which the records take once the undo is over.
    if (kind_ == NodeSlotKind::kParent) NoteLinkNotReplayed(record->GetNode());
    return;
  }
  ReferenceTarget* held = record->GetReference(slot);
  const AnimHandle heldHandle = held ? Animatable::GetHandleByAnim(held) : 0;
  if (heldHandle != from) return;
  record->ReplaceReference(slot, dynamic_cast<ReferenceTarget*>(wanted), FALSE);
}
