// Deleting a set of nodes that belong to the plug-in (a reference's nodes,
// what a load merged) without taking any other node with them.
#pragma once

#include "INodeTab.h"

// Deletes the nodes as the host's DeleteNodes does, except that a node
// outside the set paired with one of them (a camera's or light's target,
// or the node aiming at it) is unpaired first and stays in the scene: the
// host deletes a node's target or look-at partner with it. The unpairing
// goes on the undo stack when the hold is on, as the deletion does.
// Answers the number of nodes deleted.
unsigned int DeleteOwnNodes(INodeTab& nodes, bool keepChildTM, bool redraw);
