// The store of named selection-set memberships during one user operation:
// one optional node list per set. Records put their re-created nodes into
// it while they re-apply their overrides; when the operation ends the lists
// are written into the sets.
#pragma once

#include "INode.h"

// Drops every list and sizes the store to the scene's number of sets.
void ResetSelectionSetStore();
// Appends node to the list of set index (made when missing). FALSE for an
// index outside the store.
BOOL AddNodeToSelectionSetStore(INode* node, int index);
// Each set keeps its members and gains the stored nodes it lacks, each
// once. The store stays as it is until the next reset.
void RestoreSelectionSetMembers();
// The number of sets the store was sized for.
int GetSelectionSetStoreSize();
