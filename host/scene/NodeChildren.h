// The ordered children of a scene node.
//
// A parent may have a great many children (a flat scene of 100,000 nodes
// under the root), and removing them one by one must not shift or scan
// the whole list each time. Children therefore sit in slots that a
// removal leaves empty, each child knows its own slot, and a Fenwick tree
// counts the occupied slots. Removing a child, the child at an index and
// the index of a child take O(log n), and O(1) while no slot is empty.
// Empty slots are squeezed out once they outnumber the children; an
// insertion between two children with no empty slot between them opens a
// gap there large enough that a run of insertions at that place (undo of
// a mass deletion) is amortised O(log n) as well.
#pragma once

#include <vector>

class INode;

namespace host {

class NodeChildren {
 public:
  int Count() const { return live_; }
  // The child at index i (null outside 0 .. Count()-1).
  INode* At(int i) const;
  // The index of child, or -1 when it is not one of these children.
  int IndexOf(const INode* child) const;
  // Puts child at index at (at < 0 or at >= Count(): last).
  void Insert(INode* child, int at);
  // Takes child out (nothing when it is not one of these children).
  void Remove(INode* child);
  // The children in order (a copy, safe against edits while iterating).
  std::vector<INode*> All() const;

 private:
  int SlotOf(int index) const;        // slot of the index-th child
  int CountBefore(int slot) const;    // children in slots [0, slot)
  void AddCount(int slot, int delta);
  void AppendSlot(INode* child);
  void Place(INode* child, int slot);
  // Rewrites the slots without empty ones; with gapBefore >= 0, leaves gap
  // empty slots before the child of that index. Rebuilds the tree.
  void Repack(int gapBefore, int gap);
  void RebuildTree();

  std::vector<INode*> slots_;  // null: empty slot
  std::vector<int> tree_;      // Fenwick tree over slots_, 1-based (tree_[0] unused)
  int live_ = 0;
  int lastInserted_ = -1;      // slot of the last insertion between children
};

}  // namespace host
