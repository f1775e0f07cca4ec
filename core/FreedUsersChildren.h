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
// A user's callback linked the noted node below a node whose record has not
// taken it yet: where it stands now is where it stood below its parent. The
// node moves along with its new parent from here on (the records of the
// parent's parents put their user's moves back before the parent's record
// places it), so the first such link is the one kept.
void NoteFreedUsersChildLinked(INode* child);
// Answers whether the node was noted, and forgets it: it stands where it
// shows from now on. standsAt, when given, gets where the node stood below
// its parent: as noted at a callback's link, or where it shows. linked,
// when given, tells whether a user's callback linked the node since it was
// noted.
bool TakeFreedUsersChild(INode* child, Matrix3* standsAt = nullptr, bool* linked = nullptr);
BOOL IsFreedUsersChild(INode* child);
void ForgetFreedUsersChildren();
