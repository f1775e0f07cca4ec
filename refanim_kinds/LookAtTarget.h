// The target node of a recorded camera or light: the node its owner's node
// aims at through a look-at transform controller. Camera and light records
// keep the target's name, so that a target the user creates joins the
// reference and one the user deletes again leaves the helper's list of
// nodes to delete.
#pragma once

#include <memory>

#include "WStr.h"

class INode;
class Animatable;
class RefAnim;

// The node the record's owner node aims at, when that node has obj as its
// base object and a look-at transform controller with a target; else null.
INode* FindLookAtTarget(RefAnim* record, Animatable* obj);

// The name of the target of obj: its RefNode's name for a referenced node,
// else the node's own; empty without a target.
void RefreshTargetName(RefAnim* record, Animatable* obj, std::unique_ptr<WStr>& name);

// The user's change of a camera or light: a new target is adopted into
// the reference, a removed one is forgotten. Answers false when a kept
// name makes the rest of the change handling stop.
bool TrackLookAtTarget(RefAnim* record, Animatable* obj, std::unique_ptr<WStr>& name);
