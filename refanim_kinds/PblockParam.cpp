/*
 * Reads and writes one value of an older parameter block at time 0, choosing the slots by the
 * parameter's type: floats, ints and bools use value[0], colours and points use all three. Capture
 * and Apply both do nothing for an index outside the block.
 */
#include "refanim_kinds/PblockParam.h"

#include <cmath>

namespace {

// False when the parameter has no controller or its controller has no sub-anims; only then may
// Apply write a float or int.
bool ControllerDrives(IParamBlock* block, int index) {
  Control* c = block->GetController(index);
  return c && c->NumSubs() > 0;
}

}  // namespace

void PblockParam::Capture(IParamBlock* block) {
  if (index < 0 || index >= block->NumParams()) return;
  switch (block->GetParameterType(index)) {
    case TYPE_FLOAT:
      value[0] = block->GetFloat(index, 0);
      // The unused slots are zeroed so a saved scalar entry carries no leftover colour or point
      // parts.
      value[1] = value[2] = 0;
      break;
    case TYPE_INT:
    case TYPE_BOOL:
      value[0] = static_cast<float>(block->GetInt(index, 0));
      value[1] = value[2] = 0;
      break;
    case TYPE_RGBA: {
      Color c = block->GetColor(index, 0);
      value[0] = c.r;
      value[1] = c.g;
      value[2] = c.b;
      break;
    }
    case TYPE_POINT3: {
      Point3 p = block->GetPoint3(index, 0);
      value[0] = p.x;
      value[1] = p.y;
      value[2] = p.z;
      break;
    }
    default:
      break;
  }
}

void PblockParam::Apply(IParamBlock* block) {
  if (index < 0 || index >= block->NumParams()) return;
  switch (block->GetParameterType(index)) {
    case TYPE_FLOAT:
      // An equal value returns before the controller is asked. Colours and points below never
      // check for a controller.
      if (block->GetFloat(index, 0) == value[0] || ControllerDrives(block, index)) return;
      block->SetValue(index, 0, value[0]);
      break;
    case TYPE_INT:
    case TYPE_BOOL: {
      // A stored value outside int's range (only a damaged file holds one)
      // is not written.
      float truncated = std::trunc(value[0]);
      // NaN fails both comparisons and returns. With 2147483648.0f (2^31) the upper bound fails;
      // -2147483648.0f passes and becomes INT_MIN. A stored -3.9 truncates to -3.
      if (!(truncated >= -2147483648.0f && truncated < 2147483648.0f)) return;
      int v = static_cast<int>(truncated);
      if (block->GetInt(index, 0) == v || ControllerDrives(block, index)) return;
      block->SetValue(index, 0, v);
      break;
    }
    case TYPE_RGBA: {
      Color c = block->GetColor(index, 0);
      // Only r, g and b are compared and written; value has no slot for alpha.
      if (c.r == value[0] && c.g == value[1] && c.b == value[2]) return;
      block->SetValue(index, 0, Color{value[0], value[1], value[2]});
      break;
    }
    case TYPE_POINT3: {
      Point3 p = block->GetPoint3(index, 0);
      if (p.x == value[0] && p.y == value[1] && p.z == value[2]) return;
      block->SetValue(index, 0, Point3(value[0], value[1], value[2]));
      break;
    }
    default:
      break;
  }
}
