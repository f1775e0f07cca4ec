// Node records that took a user's node among their children outside the
// undo history: a link made with undo off, or one a user's callback made
// while the host undid or redid an edit (the records take it once the undo
// or redo is over, with nothing recording it).
//
// The host's undo records know nothing of such a link: a later undo or
// redo that moves the node back where an edit of the history had it (to
// the scene's root, below another node of the user's) or takes it out and
// brings it back (a deletion redone and undone again) says nothing to the
// record, whose own undo records hold no such child either. The record
// would keep listing the node below its own, and the next reload or save
// would link it back there. So each such record is noted, for the life of
// the scene (the history can move the node any number of steps later),
// and at the end of each undo or redo a noted record lets go of a listed
// child the scene does not show below its node; one the history takes out
// is let go of too, as a load lets go of it (a later undo that brings it
// back puts it where the history had it, not below the node). Most records
// never take a child so: the list is empty, and an undo costs nothing
// more.
#pragma once

class RefNode;

// Notes a record that has just taken a child with no undo record of it.
void NoteChildTakenOutsideUndo(RefNode* record);
// Forgets the noted records (a new scene).
void ForgetChildrenTakenOutsideUndo();
// Each noted record still alive lets go of the children the scene does not
// show below its node (see RefNode::LetGoOfChildrenShownElsewhere).
void FollowChildrenTakenOutsideUndo();
