// Links the host's undo or redo makes after a user's callback of the same
// undo linked the node.
//
// The records take no message for their nodes while an undo or redo itself
// changes the scene: the undo's own records put back what the records
// held. A user's callback that the undo runs changes the scene as the user
// does, and the records take its links as the user's. The undo's own
// relink of a node the callback linked before it in the same undo (an
// undo goes over its entry backwards, a redo forwards) moves the node
// whatever the callback did, but the records' own undo record leaves a
// parent slot that changed since it was made as it is: the records would
// keep the callback's parent while the scene shows the undo's. Every node
// the undo or redo itself links is noted; once the host has announced the
// end of the undo or redo, each is compared with what the records hold,
// and a link they do not know of is taken as the user's link outside any
// undo is.
#pragma once

class INode;

// Notes a node that the undo or redo itself linked.
void NoteLinkDuringUndo(INode* node);
// Forgets the noted nodes (a new scene).
void ForgetLinksDuringUndo();
// Takes in the links the records missed, once the undo or redo has ended.
void FollowLinksMadeDuringUndo();
