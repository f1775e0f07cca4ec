// The node deletions the host has announced and not yet finished. Before it
// tells a node's dependents that the node is being deleted, the host
// announces the deletion to everyone; the dependents' message is passed on
// by whatever depends on them, so an object that uses the node (a Morpher's
// target, a Skin's bone, a Forest's area) hands it on to its own node, whose
// dependents hear it as if their node were going. The node a message of
// deletion is about is the one whose deletion was announced last and is
// still under way: handlers of an announcement may delete other nodes, whose
// deletions begin and end inside it.
#pragma once

#include "INode.h"

// The host announced the node's deletion.
void NoteNodeDeletionAnnounced(INode* node);
// The host finished the node's deletion.
void NoteNodeDeletionFinished(INode* node);
// TRUE when the node's deletion is the innermost one under way.
BOOL IsNodeDeletionUnderWay(INode* node);
// The deletions under way are abandoned with the scene.
void ForgetNodeDeletions();
