// The user's edits of a node's modifier stack at any level: a modifier put
// into a chosen derived object of the node's pipeline (a nested level or
// the world-space one) at a chosen place, and a modifier taken out wherever
// it sits. Each edit is announced as the host's own stack edits are: the
// pre and post modifier notifications around it, then the node tells its
// dependents REFMSG_OBREF_CHANGE and REFMSG_CHANGE (PART_ALL), and so does
// every other node sharing the edited level (host::AnnounceStackEdit).
#pragma once

#include "DerivedObject.h"
#include "INode.h"

namespace host {

// The derived objects of the node's pipeline from the top: the world-space
// one (when there is one), then the object-space levels down to the base.
HOST_API std::vector<IDerivedObject*> NodeStackLevels(INode& node);
// The level holding mod and its index there; null when the node's stack
// does not hold it.
HOST_API IDerivedObject* FindNodeModifier(INode& node, Modifier* mod, int* index);
// Inserts mod at place (0 = top) of level, one of the node's levels, with
// a copy of mc (a default context without one).
HOST_API void InsertNodeModifier(INode& node, IDerivedObject& level, Modifier& mod, int place,
                                 ModContext* mc = nullptr);
// Deletes mod from the node's stack; FALSE when the stack does not hold it.
HOST_API BOOL DeleteNodeModifier(INode& node, Modifier* mod);

}  // namespace host
