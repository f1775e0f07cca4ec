// Node records whose display or render properties a user's callback changed
// while the host undid or redid an edit.
//
// The records take no message for their nodes while an undo or redo itself
// changes the scene: the undo's own records put back what they held. A
// user's callback that the undo runs changes the node as the user does, and
// its record takes the change as the user's. The undo's own restores that
// run after the callback (an undo goes over its entry backwards, a redo
// forwards) put back what they held whatever the callback did: the host's
// put back the one property the entry changed, the record's its whole copy
// of the node's switches and its mark of a user's edit of their group, so
// a switch the callback set beside the entry's would not be kept. Every
// record that took such a change is noted; once the host has announced the
// end of the undo or redo, each is compared with its node again, and what
// the scene then shows is the user's.
#pragma once

class RefNode;

// Notes a record that took a user's callback's change during an undo or redo.
void NoteNodePropertyEditDuringUndo(RefNode* record);
// Forgets the noted records (a new scene).
void ForgetNodePropertyEditsDuringUndo();
// Compares each noted record with its node once the undo or redo has ended.
void FollowNodePropertyEditsMadeDuringUndo();
