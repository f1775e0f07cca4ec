// A copy of a table of helpers for walks whose steps reload references: a
// reload may destroy helpers (a reference that the file of another holds is
// merged for good), so the walk goes over the copy and skips each helper
// that is no longer alive when its turn comes.
#pragma once

#include <cstddef>
#include <vector>

#include "Tab.h"
#include "engine/HelperWatch.h"

class VantorelHelper;

// TRUE while helper is in the table of all live helpers.
bool IsLiveHelper(VantorelHelper* helper);

// Calls work(helper) for each helper of the table, as it is now, that is
// still alive when its turn comes. The helpers are watched by handle: a
// helper made meanwhile at the address of a destroyed one is not taken for
// it.
template <typename Work>
void ForEachLiveHelper(const Tab<VantorelHelper*>& table, Work work) {
  std::vector<HelperWatch> watches;
  watches.reserve(static_cast<std::size_t>(table.Count()));
  for (VantorelHelper* helper : table)
    if (helper) watches.emplace_back(helper);
  for (const HelperWatch& watch : watches)
    if (VantorelHelper* helper = watch.Get()) work(helper);
}
