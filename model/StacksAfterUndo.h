// Node records' modifier lists made to follow the stack an undo or redo of
// the host left.
//
// A record's undo record brings its lists back before the host's own
// records of the same entry have run (an undo goes over its entry
// backwards), so it foresees the stack the host will leave: the modifiers
// added since outside the undo history stay where they stand. The host
// takes them out with their derived object, though, where the undone edit
// made that derived object (the node's first modifier): its undo puts the
// node back on the object it stood on, and its redo puts the derived object
// back with what it holds, the edit's modifiers at their old places among
// them. The lists would keep what the scene no longer shows, and the next
// reload would bring it back. So each record an undo or redo brought back
// is noted, and once the host has announced the end of the undo or redo,
// a record whose lists name a modifier of the user's that the node's stack
// no longer holds lets it go, one whose lists hold a level's modifiers in
// another order than the stack takes the stack's order, and one whose
// stack shows a modifier more often than its lists name it (a modifier
// taken out and put back outside the undo history is a new application of
// it, which the host's undo and redo pass by) gets an entry of the user's
// for it. Lists that differ from the stack otherwise are left as they are.
#pragma once

class RefNode;

// Notes a record whose lists the undo or redo under way brought back.
void NoteStackBroughtBack(RefNode* record);
// Forgets the noted records (a new scene).
void ForgetStacksBroughtBack();
// Makes each noted record's lists follow its node's stack.
void FollowStacksBroughtBack();
