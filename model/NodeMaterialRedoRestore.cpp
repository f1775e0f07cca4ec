/*
 * Redo gives the record's material slot whatever the node shows, only while the material bit is
 * set, and leaves a slot that already matches untouched.
 */
#include "model/NodeMaterialRedoRestore.h"

#include "model/RefNode.h"

void NodeMaterialRedoRestore::Redo() {
  RefNode* record = record_.Get();
  if (!record || !record->IsOverridden(REFNODE_OVR_MATERIAL)) return;
  INode* node = record->GetNode();
  if (!node) return;
  Mtl* shown = node->GetMtl();
  if (shown != record->GetRecordedMaterial()) record->ReplaceReference(record->MaterialRefIndex(), shown);
}
