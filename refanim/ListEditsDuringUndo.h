// List controller records that a user's callback changed while the host
// undid or redid an edit.
//
// The records take no message for their lists while an undo or redo itself
// changes the scene: the undo's own records put back what they held. A
// user's callback that the undo runs changes the list as the user does,
// and its record takes the change as the user's. The undo's own restores
// that run after the callback (an undo goes over its entry backwards, a
// redo forwards) put back what they held whatever the callback did: the
// host's give the list an older active item, the record's its older mark
// of holding the user's edits, though the tables keep an item the callback
// inserted. Every record that took a callback's change is noted; once the
// host has announced the end of the undo or redo, each is compared with its
// list again, and what the scene then shows is the user's.
#pragma once

class RefAnimListCtrl;

// Notes a record that took a user's callback's change during an undo or redo.
void NoteListEditDuringUndo(RefAnimListCtrl* record);
// Forgets the noted records (a new scene).
void ForgetListEditsDuringUndo();
// Compares each noted record with its list once the undo or redo has ended.
void FollowListEditsMadeDuringUndo();
