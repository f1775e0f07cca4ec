/*
 * On redo, sets the node record's copy of an overridden slot to what the node's slot now shows.
 */
#include "model/NodeSlotRedoRestore.h"

#include "model/RefNode.h"

void NodeSlotRedoRestore::Redo() {
  RefNode* record = record_.Get();
  // A record that is gone, or whose bit is clear, has no copy to set.
  if (!record || !record->IsOverridden(bit_)) return;
  INode* node = record->GetNode();
  if (!node) return;
  ReferenceTarget* shown = shownOf_(node);
  const int copy = (record->*copyIndex_)();
  if (record->GetReference(copy) != shown) record->ReplaceReference(copy, shown);
}
