// Records that took a user's callback's change while the host undid or
// redid an edit, and follow their animatable again once it has ended.
//
// A record takes no message while an undo or redo itself changes the
// scene: the undo's own records put back what they held. A user's callback
// that the undo runs changes the scene as the user does, and the record
// takes the change as the user's. The undo's own restores that run after
// the callback (an undo goes over its entry backwards, a redo forwards) put
// back what they held whatever the callback did, and a record's restore of
// its whole table of edits drops the callback's entry beside the one the
// undo takes back. Every record that took such a change is noted; once the
// host has announced the end of the undo or redo, each one's
// FollowEditsAfterUndo compares it with the scene, and what the scene then
// shows is the user's.
#pragma once

class RefAnim;

// Notes a record that took a user's callback's change during an undo or redo.
void NoteRecordEditDuringUndo(RefAnim* record);
// Forgets the noted records (a new scene).
void ForgetRecordEditsDuringUndo();
// Lets each noted record follow its animatable once the undo or redo has
// ended.
void FollowRecordEditsMadeDuringUndo();
