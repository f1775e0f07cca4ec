// One value of an older parameter block that the user set by hand: the
// parameter's index and its value in three floats, 16 bytes as saved.
// Floats fill the first float; ints and bools are kept converted to float
// (the stored file format: ints beyond 2^24 come back rounded to the
// nearest single-precision value) and written back truncated toward zero;
// colours and points fill all three.
#pragma once

#include "ParamBlock.h"

struct PblockParam {
  int index = 0;
  float value[3] = {0, 0, 0};

  // Reads the block's value at time 0; types it does not know leave the
  // value alone, as does an index outside the block.
  void Capture(IParamBlock* block);
  // Writes the value when the block's differs (exact comparison). A float
  // or int driven by a controller with sub-anims is left to the controller.
  void Apply(IParamBlock* block);
};

static_assert(sizeof(PblockParam) == 16, "an entry is saved as 16 bytes");
