// The scene's light list: a host object that knows every light of the
// scene. It is a dependent of the scene's root node (its reference 0) and
// references each node whose object (below its modifiers) is a light, in
// the order the lights joined the scene. All its references are weak: it
// keeps nothing alive, is never written to a scene file, and a deleted
// light node drops out of it.
//
// The host keeps it up to date: it is built at start-up; a node added to
// the scene that is a light joins it; after a reset, a new scene, an open,
// a merge and a test reset the list is built again from the scene. Tools reach it as the dependent of class
// LIGHT_LIST_CLASS_ID of the core interface's root node.
#pragma once

#include "ReferenceTarget.h"

constexpr Class_ID LIGHT_LIST_CLASS_ID(0x2a930130, 0x168b3dd9);

class INode;

namespace host {

// The current light list (built when needed).
HOST_API ReferenceTarget* SceneLightList();
// Builds the list again from the scene: the current root, then every light
// node below it, depth first.
HOST_API void RebuildSceneLightList();
// The light nodes the list holds now, in order.
HOST_API std::vector<INode*> SceneLightNodes();

}  // namespace host
