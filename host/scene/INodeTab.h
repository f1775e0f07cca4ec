// A table of scene nodes: the call parameter of the node-list notifications,
// the argument of bulk node operations and the result of node searches.
#pragma once

#include "Tab.h"

class INode;

class INodeTab : public Tab<INode*> {
 public:
  // Index of the first entry that is node, or -1.
  int IndexOf(const INode* node) const {
    int i = 0;
    for (INode* n : *this) {
      if (n == node) return i;
      ++i;
    }
    return -1;
  }
  bool Contains(const INode* node) const { return IndexOf(node) >= 0; }
  // Appends node unless allowDups is false and the table has it already;
  // answers the node's index.
  int AppendNode(INode* node, bool allowDups = false) {
    if (!allowDups) {
      int at = IndexOf(node);
      if (at >= 0) return at;
    }
    return Append(node);
  }
  void DisposeTemporary() {}
};
