// One entry of a CAT rig's limb walk as the rig record remembers it. The
// controller is a reference of the rig record (null for an entry that is
// not a limb).
#pragma once

class ReferenceTarget;

struct CATLimb {
  ReferenceTarget* control = nullptr;
  int hasIKTarget = 0;
  int hasUpNode = 0;
};
