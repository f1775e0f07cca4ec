// Nodes whose link an undo or redo could not replay.
//
// The host's undo or redo of a link leaves the node where it is when the
// parent it would put the node below is deleted (a user's callback of the
// same undo deleted it). The node record's own restore of its recorded
// parent finds that parent's record gone too, and leaves its slot as it
// is, while the restore of its override bit runs as ever: the records
// would put the node below another parent than the scene shows at the
// next reload or open. Such a node is noted, and once the undo or redo has
// ended its link as the scene shows it is taken as the user's link outside
// any undo is.
#pragma once

#include <vector>

#include "Animatable.h"

class INode;

// Notes a node whose record's parent restore found its parent gone.
void NoteLinkNotReplayed(INode* node);
// The noted nodes, by handle; the list is emptied.
std::vector<AnimHandle> TakeLinksNotReplayed();
