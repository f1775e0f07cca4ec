#include "BooleanObject.h"

#include "PluginLoader.h"
#include "StdClassDesc.h"

namespace {

// Operand 0 follows the class's own sub-anims; the interface's function
// numbers for the solo index and an operand's off state.
constexpr int kFirstOperandSub = 1;
constexpr FunctionID kSoloFn = 11;
constexpr FunctionID kOffFn = 12;

host::StdClassDesc& Desc() {
  static host::StdClassDesc desc(GEOMOBJECT_CLASS_ID, BOOLEAN_OBJECT_CLASS_ID, L"Boolean", L"Compound Objects",
                                 [](BOOL) -> void* { return static_cast<Animatable*>(new BooleanObject); });
  return desc;
}

}  // namespace

BooleanObject::BooleanObject() : BooleanCompound(kFirstOperandSub, BOOLEAN_OBJECT_INTERFACE_ID, kSoloFn, kOffFn) {}

namespace host {

void RegisterBooleanObjectClass() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterHostClass(&Desc());
}

}  // namespace host

namespace {
const bool g_registered = (host::RegisterBooleanObjectClass(), true);
}  // namespace
