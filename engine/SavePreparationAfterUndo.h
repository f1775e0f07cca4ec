// A user's callback may run the host's undo or redo while a save's
// preparation stands in the scene (on a link the preparation makes, or at
// the write's start). The undo or redo puts nodes where its entry holds
// them, whatever the preparation did: a node of a reference not kept in
// the file back among the nodes the host writes (a deletion or a link
// undone), a user's node below one of the nodes the save keeps out of the
// file. Once it is over, such nodes are moved as the preparation moves
// them, and the save's restore puts them where the undo or redo left them.
#pragma once

// The end of an undo or redo: nothing to do unless a save's preparation
// (outside the save-as-merged mode) stands in the scene.
void FollowSavePreparationAfterUndo();
