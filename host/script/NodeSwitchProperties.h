// Node display, render and bone switches and render values as script
// properties, by their usual script names (renderable, castShadows,
// boxMode, xray, showLinks, displayByLayer, boneEnable, gbufferChannel,
// visibility, ...). Each property is read and written through the node's
// own setters, so an edit from a script is the same as one from the UI.
#pragma once

#include "INode.h"
#include "ScriptValue.h"

namespace host::script {

// FALSE when name is no switch property; otherwise checks that value has
// the property's type (a script error when not).
bool CheckNodeSwitchProperty(const WStr& name, const ScriptValue& value);
bool GetNodeSwitchProperty(INode* node, const WStr& name, ScriptValue& out);
bool SetNodeSwitchProperty(INode* node, const WStr& name, const ScriptValue& value);

}  // namespace host::script
