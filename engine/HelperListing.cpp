// What the helper shows of its bookkeeping: the listener listing, the node
// table of its records and whether they hold content in the scene.
#include "MaxScript.h"
#include "engine/VantorelHelper.h"
#include "model/RefMaterial.h"
#include "model/RefNode.h"

// Prints the four table counts, then the names to delete and the renamed layers, each list showing
// None when empty, then every record's own listing for mode.
void VantorelHelper::PrintData(int mode) {
  WStr counts;
  counts.printf(L"\nNum RefNodes: %d\nNum RefMaterials:%d\nNum RefLayers:%d\nNum NodesToDelete:%d\n\n",
                refNodes_.Count(), refMaterials_.Count(), refLayers_.Count(), nodesToDelete_.Count());
  ListenerPrint(counts);

  ListenerPrint(WStr(L"\nNodesToDelete:\n"));
  if (nodesToDelete_.Count() == 0) ListenerPrint(WStr(L"None\n"));
  // A null name still prints a line, empty but for its comma.
  for (WStr* name : nodesToDelete_) ListenerPrint((name ? *name : WStr()) + WStr(L",\n"));

  ListenerPrint(WStr(L"\nRenamedLayers:\n"));
  if (renamedLayers_.Count() == 0) ListenerPrint(WStr(L"None\n"));
  for (RenamedLayer* renamed : renamedLayers_) {
    // Null notes are skipped silently, unlike the null records below, which print NULL.
    if (!renamed) continue;
    WStr line = renamed->oldName + WStr(L" -> ") + renamed->newName;
    if (renamed->full != 0) line += WStr(L" (Full)");
    ListenerPrint(line + WStr(L"\n"));
  }
  ListenerPrint(WStr(L"\n"));

  for (RefNode* record : refNodes_) {
    if (record)
      record->PrintData(mode);
    else
      ListenerPrint(WStr(L"\nRefNode: NULL\n\n"));
  }
  for (RefMaterial* record : refMaterials_) {
    if (record)
      record->PrintData(mode);
    else
      ListenerPrint(WStr(L"\nRefMaterial: NULL\n\n"));
  }
  for (RefLayer* entry : refLayers_) {
    // An entry whose layer is gone prints NULL, like a null entry.
    const WStr name = entry && entry->layer ? WStr(entry->layer->GetName()) : WStr(L"NULL");
    ListenerPrint(WStr(L"\nRefLayer: ") + name + WStr(L"\n\n"));
  }
}

// Returns a new table the caller deletes; records that are null or lack a node add nothing, so the
// table may be empty.
INodeTab* VantorelHelper::GetNodes() {
  auto* nodes = new INodeTab;
  for (RefNode* record : refNodes_) {
    INode* node = record ? record->GetNode() : nullptr;
    if (node) nodes->Append(1, &node);
  }
  return nodes;
}

bool VantorelHelper::HasContentInScene() {
  // A loaded helper counts by itself; otherwise a record counts only when it is loaded and still
  // has its node.
  if (IsLoaded()) return true;
  for (RefNode* record : refNodes_)
    if (record && record->IsLoaded() && record->GetNode()) return true;
  return false;
}
