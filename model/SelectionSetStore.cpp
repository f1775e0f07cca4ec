/*
 * Keeps one optional node list per named selection set, indexed as the manager numbers its sets. A
 * reset sizes the store, adds fill lists, and a restore merges each list into its set.
 */
#include "model/SelectionSetStore.h"

#include <algorithm>
#include <memory>
#include <unordered_set>
#include <vector>

#include "NamedSelSets.h"

namespace {

std::vector<std::unique_ptr<INodeTab>>& Store() {
  static std::vector<std::unique_ptr<INodeTab>> store;
  return store;
}

INamedSelectionSetManager* SelectionSets() {
  return static_cast<INamedSelectionSetManager*>(GetCOREInterface(NAMEDSELSETMANAGER_INTERFACE));
}

}  // namespace

void ResetSelectionSetStore() {
  Store().clear();
  INamedSelectionSetManager* sets = SelectionSets();
  Store().resize(sets ? static_cast<size_t>(sets->GetNumNamedSelSets()) : 0);
}

BOOL AddNodeToSelectionSetStore(INode* node, int index) {
  if (index < 0 || static_cast<size_t>(index) >= Store().size()) return FALSE;
  auto& list = Store()[static_cast<size_t>(index)];
  // Lists are made on first add, so a set that got no node stays null and the restore skips it.
  if (!list) list = std::make_unique<INodeTab>();
  list->Append(node);
  return TRUE;
}

int GetSelectionSetStoreSize() { return static_cast<int>(Store().size()); }

void RestoreSelectionSetMembers() {
  INamedSelectionSetManager* sets = SelectionSets();
  if (!sets) return;
  // The set count may differ from the store's size since the reset; only indices valid in both are
  // touched.
  const int n = std::min(sets->GetNumNamedSelSets(), static_cast<int>(Store().size()));
  for (int i = 0; i < n; ++i) {
    const INodeTab* stored = Store()[static_cast<size_t>(i)].get();
    if (!stored) continue;
    INodeTab members;
    std::unordered_set<INode*> listed;
    const int count = sets->GetNamedSelSetItemCount(i);
    // The set's own members come first, then stored nodes, with nulls and repeats dropped: set
    // {A,B} with stored {B,C,C} becomes {A,B,C}.
    for (int j = 0; j < count; ++j) {
      INode* node = sets->GetNamedSelSetItem(i, j);
      if (node && listed.insert(node).second) members.Append(node);
    }
    for (INode* node : *stored)
      if (node && listed.insert(node).second) members.Append(node);
    sets->ReplaceNamedSelSet(members, i);
  }
}
