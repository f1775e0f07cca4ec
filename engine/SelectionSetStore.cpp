/*
 * Keeps one lazily made node list per named selection set: a reset sizes the store to the set
 * count, adds append within that range, and the restore merges each list into its set and clears
 * the store, so adds before the next reset are refused.
 */
#include "engine/SelectionSetStore.h"

#include <memory>
#include <vector>

#include "NamedSelSets.h"

namespace {

std::vector<std::unique_ptr<INodeTab>>& Store() {
  static std::vector<std::unique_ptr<INodeTab>> store;
  return store;
}

}  // namespace

void ResetSelectionSetStore() {
  Store().clear();
  INamedSelectionSetManager* sets = INamedSelectionSetManager::GetInstance();
  // Without a manager the size is 0, so every add fails.
  Store().resize(sets ? static_cast<size_t>(sets->GetNumNamedSelSets()) : 0);
}

BOOL AddNodeToSelectionSetStore(INode* node, int index) {
  if (index < 0 || static_cast<size_t>(index) >= Store().size()) return FALSE;
  auto& list = Store()[static_cast<size_t>(index)];
  if (!list) list = std::make_unique<INodeTab>();
  list->Append(node);
  return TRUE;
}

void RestoreSelectionSetMembers() {
  INamedSelectionSetManager* sets = INamedSelectionSetManager::GetInstance();
  for (size_t k = 0; sets && k < Store().size(); ++k) {
    // Sets removed since the reset are passed over; their lists go with the clear.
    if (!Store()[k] || static_cast<int>(k) >= sets->GetNumNamedSelSets()) continue;
    INodeTab members;
    sets->GetNamedSelSetList(members, static_cast<int>(k));
    for (INode* node : *Store()[k]) members.Append(node);
    // The set leaves out repeats and null entries itself.
    sets->ReplaceNamedSelSet(members, static_cast<int>(k));
  }
  Store().clear();
}

int GetSelectionSetStoreSize() { return static_cast<int>(Store().size()); }
