#include "engine/HelperOperations.h"

#include "Interface.h"
#include "core/DependencySearch.h"
#include "engine/LoadReference.h"
#include "engine/UnloadReference.h"
#include "engine/VantorelHelper.h"

int ReloadHelper(VantorelHelper* helper) {
  UnloadReference(helper);
  return LoadReference(helper);
}

// Overrides are not dropped yet: a reset reloads.
int ResetHelper(VantorelHelper* helper) { return ReloadHelper(helper); }

// The records are not handed over yet: the helper's node goes, and its
// content (if any) stays as plain scene content.
int MergeHelper(VantorelHelper* helper) {
  INode* node = helper ? FindDependentNode(helper) : nullptr;
  if (!node) return 0;
  GetCOREInterface()->DeleteNode(node, FALSE, FALSE);
  return 1;
}
