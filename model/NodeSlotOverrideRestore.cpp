/*
 * Undo record of one override bit whose slot shownOf reads from the node: undo clears the bit only
 * when the node is gone or the slot still holds left.
 */
#include "model/NodeSlotOverrideRestore.h"

#include "model/RefNode.h"

NodeSlotOverrideRestore::NodeSlotOverrideRestore(RefNode* record, std::uint32_t bit, ShownOf shownOf,
                                                 Animatable* left)
    : record_(record), bit_(bit), shownOf_(shownOf), left_(left ? Animatable::GetHandleByAnim(left) : 0) {}

void NodeSlotOverrideRestore::Restore(int isUndo) {
  RefNode* record = record_.Get();
  if (!record) return;
  // Read before the clear below, so that redo puts back the bit as this undo found it.
  if (isUndo) redoOn_ = record->IsOverridden(bit_) != FALSE;
  INode* node = record->GetNode();
  ReferenceTarget* shown = node ? shownOf_(node) : nullptr;
  const AnimHandle shownHandle = shown ? Animatable::GetHandleByAnim(shown) : 0;
  if (node && shownHandle != left_) return;
  record->SetOverridden(bit_, FALSE, FALSE);
}

void NodeSlotOverrideRestore::Redo() {
  if (RefNode* record = record_.Get()) record->SetOverridden(bit_, redoOn_ ? TRUE : FALSE, FALSE);
}
