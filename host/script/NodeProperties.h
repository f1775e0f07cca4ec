// Scene nodes in scripts: `$name` lookups, how a node is shown ($Box01),
// and the node properties scripts read and write:
//   name        string
//   pos         world position (point)
//   parent      node, undefined for a top-level node; setting keeps the
//               node's world transform, undefined links it to the root
//   children    array of nodes, in child order (read only)
//   layer       the layer's name; set by name (a layer of that name is
//               created when the scene has none) or by a layer object
//   material    material or undefined
//   isHidden, isFrozen   booleans
//   wirecolor   colour
//   baseObject  the object at the bottom of the node's pipeline (read only)
//   modifiers   array of the object-space modifiers, top first (read only)
// Any other name is looked up among the base object's parameters (by
// internal name), so box.length works on the node. Parameters of other
// host objects (modifiers, materials) and the names of modifiers and
// materials are properties too.
#pragma once

#include "ScriptValue.h"

class INode;
class ILayer;

namespace host::script {

// A scene node (not a root) or null.
INode* ScriptValueNode(const ScriptValue& v);
// The layer a value names: a layer object, or a layer name (created when
// the scene has none and create is set; null otherwise). Throws a script
// error for a value of any other kind or an empty name.
ILayer* ScriptValueLayer(const ScriptValue& v, bool create);

// Throws a script error when value cannot be given to the node property
// name (nothing changes); answers false for a name that is not a node
// property. Lets a constructor refuse its arguments before it builds.
bool CheckNodeProperty(const WStr& name, const ScriptValue& value);
bool GetNodeProperty(INode* node, const WStr& name, ScriptValue& out);
bool SetNodeProperty(INode* node, const WStr& name, const ScriptValue& value);

// Installs the property provider, the `$name` resolver and the describer
// (done once, when the host library loads).
void InstallNodeScripting();

}  // namespace host::script
