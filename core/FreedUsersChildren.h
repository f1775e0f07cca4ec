// The user's own nodes that an unload freed from below a referenced node in
// that node's terms: until the load links them back, such a node stands at
// its transform relative to its parent, not where it shows in the world. A
// user's callback that links one elsewhere meanwhile gets it where it stood
// below that parent (see RefNode), or the node would carry the parent's
// offset along to its new place at each reload. Kept by handle, for the
// length of one operation; most operations free none.
#pragma once

#include "INode.h"

void NoteFreedUsersChild(INode* child);
// Answers whether the node was noted, and forgets it: it stands where it
// shows from now on.
bool TakeFreedUsersChild(INode* child);
BOOL IsFreedUsersChild(INode* child);
void ForgetFreedUsersChildren();
