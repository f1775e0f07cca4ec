// The links the plug-in makes itself. While an operation works on one
// reference, a user's callback may link a node of another reference, and
// that link is the user's as it would be outside the operation; the
// operation's own links of such nodes are not: the user's children of the
// worked reference's nodes that its unload frees and its load links back,
// and the parents its records put back. The plug-in names the node it is
// about to link for the duration of the call, so the records can tell the
// two apart.
#pragma once

#include "INode.h"

// Names the node for the life of the scope; nests.
class OwnNodeLinkScope {
 public:
  explicit OwnNodeLinkScope(INode* child);
  ~OwnNodeLinkScope();
  OwnNodeLinkScope(const OwnNodeLinkScope&) = delete;
  OwnNodeLinkScope& operator=(const OwnNodeLinkScope&) = delete;
};

// TRUE when the node is the one the plug-in is linking in the innermost
// scope: a link the plug-in makes, not the user's. A link of that node by
// a user's callback that the plug-in's link runs (its announcement) is
// the user's: FALSE while such a callback runs.
BOOL IsOwnNodeLink(INode* node);
