// A copy of a table of helpers for walks whose steps reload references: a
// reload may destroy helpers (a reference that the file of another holds is
// merged for good), so the walk goes over the copy and skips each helper
// that is no longer alive when its turn comes.
#pragma once

#include "Tab.h"

class VantorelHelper;

// TRUE while helper is in the table of all live helpers.
bool IsLiveHelper(VantorelHelper* helper);

// Calls work(helper) for each helper of a copy of the table that is still
// alive when its turn comes.
template <typename Work>
void ForEachLiveHelper(Tab<VantorelHelper*> snapshot, Work work) {
  for (int i = 0; i < snapshot.Count(); ++i) {
    VantorelHelper* helper = snapshot[i];
    if (IsLiveHelper(helper)) work(helper);
  }
}
