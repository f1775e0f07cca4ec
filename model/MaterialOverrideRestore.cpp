/*
 * Undo clears the material override bit only when the node is gone or its material slot still
 * holds what the change left; redo sets the bit back as the undo found it.
 */
#include "model/MaterialOverrideRestore.h"

#include "model/RefNode.h"

MaterialOverrideRestore::MaterialOverrideRestore(RefNode* record, Animatable* left)
    : record_(record), left_(left ? Animatable::GetHandleByAnim(left) : 0) {}

void MaterialOverrideRestore::Restore(int isUndo) {
  RefNode* record = record_.Get();
  if (!record) return;
  if (isUndo) redoOn_ = record->IsOverridden(REFNODE_OVR_MATERIAL) != FALSE;
  INode* node = record->GetNode();
  Mtl* shown = node ? node->GetMtl() : nullptr;
  const AnimHandle shownHandle = shown ? Animatable::GetHandleByAnim(shown) : 0;
  // A slot that has taken another material since keeps the bit.
  if (node && shownHandle != left_) return;
  record->SetOverridden(REFNODE_OVR_MATERIAL, FALSE, FALSE);
}

void MaterialOverrideRestore::Redo() {
  if (RefNode* record = record_.Get()) record->SetOverridden(REFNODE_OVR_MATERIAL, redoOn_ ? TRUE : FALSE, FALSE);
}
