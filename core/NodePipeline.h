// A node's object pipeline: the node's object reference is either its base
// object or a chain of derived objects (superclass 2), each holding
// modifiers and pointing down to the next.
#pragma once

#include "DerivedObject.h"
#include "INode.h"

// The object at the bottom of the node's pipeline; null when the node has
// no object or a derived object of the chain references nothing.
Object* GetNodeBaseObject(INode* node);
// Makes obj the bottom of the node's pipeline: the innermost derived object
// references it, or, without derived objects, the node does.
void SetNodeBaseObject(INode* node, Object* obj);
// Turns index, a modifier index counted from the bottom of the whole nested
// stack that starts at derived, into the derived object that holds that
// modifier (in derived) and the modifier's index within it counted from its
// top (in index). Without a match derived becomes null and index holds what
// was left over.
void FindModifierDerivedObject(IDerivedObject*& derived, int& index);
