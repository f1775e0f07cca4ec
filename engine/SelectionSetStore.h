// The engine's store of named selection-set memberships during one user
// operation: one optional node list per set. Records put their nodes back
// into it while they re-apply their overrides; at the end of the operation
// the lists are written into the sets.
#pragma once

#include "INode.h"

// Drops every list and sizes the store to the scene's number of sets.
void ResetSelectionSetStore();
// Appends node to the list of set index (made when missing). FALSE for an
// index at or beyond the store's size.
BOOL AddNodeToSelectionSetStore(INode* node, int index);
// Adds each stored node to its set (nodes already in it stay once), then
// empties the store.
void RestoreSelectionSetMembers();
// The number of sets the store was sized for.
int GetSelectionSetStoreSize();
