// Builds a small CAT rig in the scene, as CAT's rig presets do: a CAT
// parent node (a dummy with the CAT parent controller), a pelvis hub with
// two legs, a spine leading to a ribcage hub with two arms, and a tail.
// Every hub and bone is a node with a CAT part controller below the CAT
// parent node; node names start with the rig's name ("BobPelvis",
// "BobLLeg1", ...). Limbs are named LLeg, RLeg, LArm, RArm; the spine
// Spine and the tail Tail. The rig starts without animation layers.
#pragma once

#include "WStr.h"

class INode;

namespace host {
// The CAT parent node of the new rig.
HOST_API INode* BuildCATRig(const WStr& name);
}  // namespace host
