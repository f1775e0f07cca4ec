// Throwing away chosen kinds of the user's overrides, for chosen kinds of
// referenced nodes, on given nodes (or the selection) or on whole
// references, then reloading the references concerned so the scene shows
// the referenced file's own state for what was reset.
#pragma once

#include "BitArray.h"
#include "INodeTab.h"
#include "Tab.h"

class VantorelHelper;

// Reset flags besides the RefNode ones (model/RefNode.h).
constexpr int REFNODE_RESET_THROUGH_HELPER = 0x1;
constexpr int REFNODE_RESET_CATEGORY_FIRST = 0x8;
constexpr int REFNODE_RESET_ALL_CATEGORIES = 0x7F8;
constexpr int REFNODE_RESET_PARAMETER_FIRST = 0x800;
constexpr int REFNODE_RESET_ALL_PARAMETERS = 0xFF800;
constexpr int REFNODE_RESET_DELETED_NAMES = 0x80000;
constexpr int kResetCategoryBits = 8;
constexpr int kResetParameterBits = 9;

// The flags of the two bit arrays; a missing array means every bit, bits
// beyond an array's size count as clear.
int BuildResetFlags(const BitArray* category, const BitArray* parameters);

// selection: 1 the helpers selected in the manager, 2 the selected nodes,
// anything else nothing (unless a list is given). references (positions in
// the scene's helper nodes) wins over nodes; null means not given, an
// empty list resets nothing.
void AdvancedReset(int selection, const BitArray* category, const BitArray* parameters, const Tab<int>* references,
                   const INodeTab* nodes);

// One helper's records and tables; answers TRUE.
BOOL ResetHelperOverrides(VantorelHelper* helper, int flags);
// TRUE when helper was appended, FALSE when the list had it.
BOOL AppendIfAbsent(Tab<VantorelHelper*>& list, VantorelHelper* helper);
