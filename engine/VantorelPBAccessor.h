// The accessor of the helper's parameter block: turns a user's change of a
// reference's settings into the engine operation it means (load, unload,
// reload, name prefix), and keeps the two reload-type parameters in step.
#pragma once

#include "ParamBlock2.h"

class VantorelPBAccessor : public PBAccessor {
 public:
  void Set(PB2Value& v, ReferenceMaker* owner, ParamID id, int tabIndex, TimeValue t) override;
};

// The one accessor every marked parameter of the block shares.
VantorelPBAccessor* GetVantorelPBAccessor();
