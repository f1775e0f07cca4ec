// A biped part's pose at time 0, relative to what it hangs on, through the
// biped master interface of the node's transform controller: its position
// in the parent node's space and its rotation relative to the part's
// figure rotation. Used by the biped records to keep and restore poses.
#pragma once

#include "Geometry.h"

class INode;
class IBipMaster;

// The biped master interface of node's transform controller, or null.
IBipMaster* GetNodeBipMaster(INode* node);
// Zero without the interface.
Point3 GetBipedPartPosition(INode* node);
// Identity without the interface.
Quat GetBipedPartRotation(INode* node);
// Nothing without the interface or while the mixer mode is on.
void SetBipedPartPosition(INode* node, const Point3& position);
void SetBipedPartRotation(INode* node, const Quat& rotation);
