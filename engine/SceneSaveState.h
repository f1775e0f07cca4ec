// What the pre-save handler changed in the scene so that the host writes
// only what belongs in the file, kept until the post-save handler has put
// it back: the nodes it re-linked, the parts it took off lightened nodes,
// the shell nodes that hold the dependents of nodes that left the file,
// the temporary hidden XRef scene entry whose tree the host does not write,
// the holder node that keeps the taken parts alive meanwhile, and the
// empty entries of lights' exclusion lists that the file does not hold.
//
// The tables are held by value and live from one pre-save to its post-save.
// An entry stays until it has been put back: one that could not be put back
// is tried again before the next save changes anything.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "Control.h"
#include "INode.h"
#include "INodeTab.h"
#include "Mtl.h"
#include "Object.h"
#include "core/KeepAlive.h"
#include "core/NodeListScans.h"

class RefHolder;

// For the save, child hangs under holdingNode; afterwards under parent.
// An entry a failed post-save leaves can outlive its nodes (the user may
// delete them before the next save): the handles tell whether they still
// exist.
struct NodeToRelink {
  NodeToRelink(INode* child, INode* parent, INode* holdingNode, bool listedChild = false)
      : child(child), parent(parent), holdingNode(holdingNode),
        childHandle(Animatable::GetHandleByAnim(child)), parentHandle(Animatable::GetHandleByAnim(parent)),
        listedChild(listedChild) {}
  bool NodesExist() const {
    return Animatable::GetAnimByHandle(childHandle) == child &&
           (!parent || Animatable::GetAnimByHandle(parentHandle) == parent);
  }
  INode* child = nullptr;
  INode* parent = nullptr;
  INode* holdingNode = nullptr;
  AnimHandle childHandle = 0;
  AnimHandle parentHandle = 0;
  // A user's child that parent's record lists, linked out of the way of
  // the file. An undo or redo a user's callback runs during the save may
  // take it from the record (the link undone): then it is no child of
  // parent any more, and the restore leaves it where the scene shows it.
  bool listedChild = false;
};

// Whether node, whose handle is handle, still exists. Code the save calls
// out to (a user's handler of a node notification) may delete referenced
// nodes, or the helper that then deletes them, between the pre-save and the
// post-save.
inline bool NodeStillExists(INode* node, AnimHandle handle) {
  return node && Animatable::GetAnimByHandle(handle) == node;
}

// What a lightened node held before it was lightened.
struct NodeWithData {
  INode* node = nullptr;
  AnimHandle nodeHandle = 0;
  Control* transform = nullptr;  // none when the node had none
  Object* object = nullptr;      // the object with its world-space modifiers
  Mtl* material = nullptr;
  // The stand-in object the node got (0: its object stayed).
  AnimHandle standInObject = 0;
};

// What a user's handler of the write's start did to a lightened node, which
// the restore carries over to the node's own parts: the world transform a
// move left it at, and the modifiers added over the stand-in object,
// bottom first, held while they are on no stack.
struct WriteHandlerEdit {
  AnimHandle node = 0;
  bool moved = false;
  Matrix3 world;
  std::vector<std::unique_ptr<KeepAlive>> modifiers;
};

// A shell node that holds node's dependents while node is out of the file.
struct NodeWithAuxNode {
  explicit NodeWithAuxNode(INode* node) : node(node), nodeHandle(Animatable::GetHandleByAnim(node)) {}
  INode* node = nullptr;
  AnimHandle nodeHandle = 0;
  INode* auxNode = nullptr;
  AnimHandle auxHandle = 0;
};

struct SceneSaveState {
  std::vector<NodeToRelink> relinks;
  std::vector<NodeWithData> lightened;
  std::vector<NodeWithAuxNode> auxNodes;
  // Noted by the restore, made once the scene is back.
  std::vector<WriteHandlerEdit> handlerEdits;
  // The tree root of the temporary XRef entry; the entry is found again by
  // this identity, never by its name.
  INode* holdingRoot = nullptr;
  // The node "VTHN" and its RefHolder.
  INode* holderNode = nullptr;
  RefHolder* holder = nullptr;
  // A user's callback may delete the entry (and the holder node with it)
  // or the holder node between the pre-save and the post-save: both are
  // used only while their handles still find them.
  AnimHandle holdingRootHandle = 0;
  AnimHandle holderNodeHandle = 0;
  BOOL saveAsMerged = FALSE;
  // The node selection kept while the Animation Workbench's track set is
  // emptied for the save, by animatable handle: a merged save reloads
  // references in between, and a node deleted meanwhile must not be
  // selected again (its handle then finds nothing).
  std::vector<AnimHandle> workbenchSelection;
  // The empty entries (of nodes deleted since) the light scan took out of
  // the exclusion lists: the file holds none, but the scene gets them back
  // so that undoing such a deletion finds the node's place in each list.
  std::vector<TakenOutExclEntry> takenOutExclEntries;
  // The preparation has planned its moves: from then until the write, a
  // user's link, undo or redo is followed (SavePreparationAfterUsersChange.h).
  bool planned = false;
  // Set at the end of the pre-save; the save time is measured from it.
  std::chrono::steady_clock::time_point saveStart{};
  // The pre-save handled the save (it is not in the engine's table while
  // a scene has had no helper): the post-save ends only a save it saw begin.
  bool preSaveSeen = false;

  bool HasLeftovers() const { return !relinks.empty() || !lightened.empty() || !auxNodes.empty(); }
  INode* LiveHoldingRoot() const { return NodeStillExists(holdingRoot, holdingRootHandle) ? holdingRoot : nullptr; }
  INode* LiveHolderNode() const { return NodeStillExists(holderNode, holderNodeHandle) ? holderNode : nullptr; }
};

SceneSaveState& GetSceneSaveState();

// Decided at each pre-save: references are saved as plain merged content.
BOOL IsSaveAsMergedMode();

// Puts back what the tables hold, in their order, entry by entry: a failed
// entry stays in its table and the others go on; the first failure is
// thrown once every entry was tried. Reference messages and the quiet mode
// are back as they were however it ends.
void RestoreSceneSaveTables(int& step);
// Makes the edits the restore noted (handlerEdits) on the nodes' own parts,
// as the user makes them: a node or modifier deleted meanwhile is skipped.
// The scene is marked as needing a save: the file just written does not
// hold them. Calls out (the host announces a modifier added).
void ApplyWriteHandlerEdits();
// Puts the taken-out exclusion entries back and forgets them.
void PutBackTakenOutExclEntries(SceneSaveState& s);
// Deletes the holder node and then the temporary XRef entry, found by its
// tree root. An entry whose tree still holds nodes (a re-link that failed)
// stays, so no node is deleted with it; it goes at the next release.
void ReleaseTemporarySaveEntry();
// The scene goes (pre-open, reset, new): what the tables point at goes
// with it.
void ForgetSceneSaveState();
