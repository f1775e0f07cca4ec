/*
 * Undo clears the layer override bit only when the node is gone or still on the layer the move
 * left; redo sets the bit back as the undo found it.
 */
#include "model/LayerOverrideRestore.h"

#include "model/RefNode.h"

LayerOverrideRestore::LayerOverrideRestore(RefNode* record, ILayer* left)
    : record_(record), left_(left ? Animatable::GetHandleByAnim(left) : 0) {}

void LayerOverrideRestore::Restore(int isUndo) {
  RefNode* record = record_.Get();
  if (!record) return;
  if (isUndo) redoOn_ = record->IsOverridden(REFNODE_OVR_LAYER) != FALSE;
  INode* node = record->GetNode();
  ILayer* shown = node ? node->GetLayer() : nullptr;
  const AnimHandle shownHandle = shown ? Animatable::GetHandleByAnim(shown) : 0;
  // A node put on another layer since keeps the bit; with no node, the bit is cleared.
  if (node && shownHandle != left_) return;
  record->SetOverridden(REFNODE_OVR_LAYER, FALSE, FALSE);
}

void LayerOverrideRestore::Redo() {
  if (RefNode* record = record_.Get()) record->SetOverridden(REFNODE_OVR_LAYER, redoOn_ ? TRUE : FALSE, FALSE);
}
