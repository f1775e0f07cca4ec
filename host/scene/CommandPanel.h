// The command panel's modify mode, as far as objects see it: the user picks
// a node while the panel shows the modify task, and the panel shows the
// parameters of the node's object (the base object; modifiers are not
// shown). Showing an object calls its BeginEditParams with the object the
// panel showed before; leaving it calls its EndEditParams with the object
// that follows (null when the panel shows nothing after). The core
// interface's edited object follows. The panel leaves an object whose node
// is deleted, and shows nothing once the scene is cleared (reset, new,
// open) or after the host's test reset.
#pragma once

#include "INode.h"
#include "Object.h"

constexpr ULONG BEGIN_EDIT_CREATE = 1 << 0;
constexpr ULONG BEGIN_EDIT_MOTION = 1 << 1;
constexpr ULONG BEGIN_EDIT_HIERARCHY = 1 << 2;
constexpr ULONG END_EDIT_REMOVEUI = 1 << 0;

namespace host {

// The user picks node in the modify panel (the task mode becomes modify).
HOST_API void EditInModifyPanel(INode* node);
// The panel stops showing its object (the user picks nothing or changes
// the task).
HOST_API void EndCommandPanelEdit();
// The object the panel shows now, or null.
HOST_API BaseObject* CommandPanelObject();

}  // namespace host
