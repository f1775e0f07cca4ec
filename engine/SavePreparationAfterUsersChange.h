// A user's callback may change the scene while a save's preparation stands
// in it (on a link the preparation makes, or at the write's start), and
// its changes are the user's: a link, or the host's undo or redo, which
// puts nodes where its entry holds them. Either may put a node of a
// reference not kept in the file among the nodes the host writes (a
// deletion or a link undone, a link below a user's node), or a user's node
// below one of the nodes the save keeps out of the file. Once the change
// is made, such nodes are moved as the preparation moves them, and the
// save's restore puts them where the change left them.
#pragma once

// After a user's link or the end of an undo or redo: nothing to do unless
// a save's preparation (outside the save-as-merged mode) stands in the
// scene.
void FollowSavePreparationAfterUsersChange();

class INode;

// A node about to be deleted while the preparation stands: a child the
// save linked off it for the write (in its terms, out of the way of the
// file) and that still stands there goes back below it first, so that the
// deletion moves it as it moves a child, where it stands in the scene,
// instead of leaving it moved by the node's offset.
void PutBackSaveMovedChildrenOfDeletedNode(INode* node);
