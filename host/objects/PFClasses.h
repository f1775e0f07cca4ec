// Registration of the Particle Flow classes and the making of a test node
// (a test comes with the node of its link).
#pragma once

#include "HostTypes.h"

class INode;
class ClassDesc2;

namespace host {

HOST_API void RegisterParticleFlowClasses();
// The event's descriptor, which makes its parameter block.
ClassDesc2* PFEventClassDesc();
// A new test in a node of the given name (or a default one), with its link
// object in a node named after the test with "_Link".
HOST_API INode* PFMakeTestNode(const MCHAR* name);

}  // namespace host
