#include "BooleanShape.h"

#include "PluginLoader.h"
#include "StdClassDesc.h"

namespace {

// Operand 0 follows the class's own sub-anims; the interface's function
// numbers for the solo index and an operand's off state.
constexpr int kFirstOperandSub = 3;
constexpr FunctionID kSoloFn = 15;
constexpr FunctionID kOffFn = 16;

host::StdClassDesc& Desc() {
  static host::StdClassDesc desc(SHAPE_CLASS_ID, BOOLEAN_SHAPE_CLASS_ID, L"Boolean Shape", L"Compound Shapes",
                                 [](BOOL) -> void* { return static_cast<Animatable*>(new BooleanShape); });
  return desc;
}

}  // namespace

BooleanShape::BooleanShape(bool) : BooleanCompound(kFirstOperandSub, BOOLEAN_SHAPE_INTERFACE_ID, kSoloFn, kOffFn) {}

namespace host {

void RegisterBooleanShapeClass() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterHostClass(&Desc());
}

}  // namespace host

namespace {
const bool g_registered = (host::RegisterBooleanShapeClass(), true);
}  // namespace
