// Tables of scene nodes gathered from the scene graph. The tables belong to
// the caller; searches compare by linear scan and suit the small tables of
// one reference in scenes of ordinary size.
#pragma once

#include "INode.h"
#include "INodeTab.h"

// The class of the reference helper object.
constexpr Class_ID VANTOREL_HELPER_CLASS_ID(0x8663dfa5, 0x3f273879);

// Depth first: each child in child order, then its descendants; each node
// once.
INodeTab CollectDescendantNodes(INode* node);
// The scene's nodes whose object is a reference helper, in the order of
// CollectDescendantNodes from the scene's root.
INodeTab CollectHelperNodes();
// The node whose object reference is object (the first found among the
// object's dependents), or null.
INode* NodeOfObject(Object* object);
// Removes the entries that are no longer below the scene's root; the
// others keep their order.
void RemoveDeletedNodes(INodeTab& nodes);
