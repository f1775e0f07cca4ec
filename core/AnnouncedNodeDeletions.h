// The node deletions the host has announced and not yet finished. Before it
// tells a node's dependents that the node is being deleted, the host
// announces the deletion to everyone; the dependents' message is passed on
// by whatever depends on them, so an object that uses the node (a Morpher's
// target, a Skin's bone, a Forest's area) hands it on to its own node, whose
// dependents hear it as if their node were going. The node a message of
// deletion is about is the one whose deletion was announced last and is
// still under way: handlers of an announcement may delete other nodes, whose
// deletions begin and end inside it.
//
// A handler of an announcement that throws makes the host abandon that
// deletion: it never finishes. Its entry must not stay on top, or the
// deletion it was announced inside would not be taken for its node's. The
// plug-in drops what it sees abandoned: the deletion its own handler
// refuses, and every one announced inside a call of its own that asks the
// host to delete nodes and ends with an exception.
//
// While a deletion is under way the host moves the node's children to the
// node's parent. When the plug-in took the deletion for the user's (a
// referenced node deleted by a callback while an operation works on another
// reference, for one), those moves are the user's too, though an operation
// runs: the records must hear them as they would outside it.
#pragma once

#include <cstddef>
#include <vector>

#include "INode.h"

// The host announced the node's deletion.
void NoteNodeDeletionAnnounced(INode* node);
// The host finished the node's deletion.
void NoteNodeDeletionFinished(INode* node);
// The node's deletion was announced and will not go on (a handler of the
// announcement is about to throw).
void NoteNodeDeletionAbandoned(INode* node);
// TRUE when the node's deletion is the innermost one under way.
BOOL IsNodeDeletionUnderWay(INode* node);
// The innermost deletion under way, the node's, is the user's.
void NoteNodeDeletionIsUsers(INode* node);
// TRUE when the node, just linked, now lies below the parent of the node
// whose deletion is the innermost one under way and was noted as the
// user's: the host's move of a child of that node, or a link a handler of
// that deletion made, either of them the user's.
BOOL IsLinkOfUsersNodeDeletion(INode* node);

// One deletion under way: the node, by handle, and whether it is the user's.
struct NodeDeletionUnderWay {
  AnimHandle handle = 0;
  bool users = false;
};
// The deletions under way, outermost first.
const std::vector<NodeDeletionUnderWay>& NodeDeletionsUnderWay();
// The deletions under way are abandoned with the scene.
void ForgetNodeDeletions();

// Held around a call that asks the host to delete nodes: when the call
// ends with an exception, the deletions announced inside it that did not
// finish are dropped.
class NodeDeletionCallScope {
 public:
  NodeDeletionCallScope();
  ~NodeDeletionCallScope();
  NodeDeletionCallScope(const NodeDeletionCallScope&) = delete;
  NodeDeletionCallScope& operator=(const NodeDeletionCallScope&) = delete;

 private:
  std::size_t depth_;
  int exceptions_;
};
