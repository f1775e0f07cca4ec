// Nodes whose link an undo or redo may not have replayed.
//
// The host's undo or redo of a link leaves the node where it is when the
// parent it would put the node below is deleted (a user's callback of the
// same undo deleted it), while the node record's own restores of its
// parent slot and of its override bit run as ever: the records would put
// the node below another parent than the scene shows at the next reload or
// open. An undo's restore of the record's parent runs before the host's
// own relink of the node (an undo goes over its entry backwards), so it
// notes the node, and the host's relink, announced as a link, takes the
// note back. The host does not announce every relink of its undo: the
// undo of a deletion puts the deleted node's children back below it
// without a word. A node below another parent than when it was noted was
// relinked so, and its note does not count. A redo's restore runs after
// the host's relink, and notes the node only when the parent it names is
// gone. Once the undo or redo has ended, the link of a node still noted
// is taken as the user's link outside any undo is. A node the host moved
// without a word was put back by the undo of a deletion, which puts the
// children back whatever was made of their links since: where a link made
// outside the history left the record's slot holding another parent, the
// record's restore did nothing, and the record follows the scene then.
#pragma once

#include <vector>

#include "Hold.h"

#include "Animatable.h"

class INode;

// Notes a node whose record's parent restore ran.
void NoteLinkNotReplayed(INode* node);
// The node was linked since it was noted (the host's relink, or a user's
// callback's link): the note goes.
void ForgetLinkNotReplayed(INode* node);
// A noted node, by handle, and whether it was moved since without a word.
struct NotedLinkNode {
  AnimHandle node;
  bool movedSilently;
};
// The noted nodes still alive; the list is emptied.
std::vector<NotedLinkNode> TakeLinksNotReplayed();

// The undo record a node's record puts after the host's own record of a
// link it takes as the user's. The host leaves a node where it is, without
// a word, where the link its undo or redo would make closes a loop (a link
// made outside the history put the parent below the node since); the
// record's own parent slot may not even change (a node taken from the
// file's parent to the scene's root). On undo it notes the node before the
// host's relink, which takes the note back; on redo, after the host's
// relink, it notes the node when that relink did not happen.
class LinkReplayRestore final : public RestoreObj {
 public:
  explicit LinkReplayRestore(INode* node);
  void Restore(int isUndo) override;
  void Redo() override;
  int Size() override { return static_cast<int>(sizeof(LinkReplayRestore)); }

 private:
  AnimHandle node_;
  AnimHandle parent_;  // the parent the link made (0: the scene's root)
};
