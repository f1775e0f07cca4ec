// Links a user's callback makes while the host runs an undo or a redo.
//
// The records take no message for their nodes while an undo or redo runs:
// the undo's own records put back what the records held. A callback that
// the undo's notifications run may link nodes meanwhile, and nothing of the
// undo takes that link back into the records: a user's node linked below a
// referenced node would be missing from that node's children, and would
// leave the scene file with it. Every node linked during an undo or redo
// is noted; once the host has announced the end of the undo or redo, each
// is compared with what the records hold, and a link they do not know of
// is taken as the user's link outside any undo is.
#pragma once

#include "Notify.h"

class INode;

// Notes a node whose link the host announced while an undo or redo runs.
void NoteLinkDuringUndo(INode* node);
// Forgets the noted nodes (a new scene).
void ForgetLinksDuringUndo();
// The handler of the host's announcement that an undo or redo has ended.
void FollowLinksMadeDuringUndo(void* param, NotifyInfo* info);
