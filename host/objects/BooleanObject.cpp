#include "BooleanObject.h"

#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "StdClassDesc.h"

namespace {

// Operand 0 follows the class's own sub-anims; the interface's function
// numbers for the solo index and an operand's off state.
constexpr int kFirstOperandSub = 1;
constexpr int kParamsRef = 0;
constexpr FunctionID kSoloFn = 11;
constexpr FunctionID kOffFn = 12;

host::StdClassDesc& Desc() {
  static host::StdClassDesc desc(
      GEOMOBJECT_CLASS_ID, BOOLEAN_OBJECT_CLASS_ID, L"Boolean", L"Compound Objects",
      [](BOOL loading) -> void* { return static_cast<Animatable*>(new BooleanObject(loading != FALSE)); });
  return desc;
}

ParamBlockDesc2& Params() {
  // clang-format off
  static ParamBlockDesc2 params(0, L"BooleanParams", 0, &Desc(), P_AUTO_CONSTRUCT, kParamsRef,
      BOOLEAN_OBJECT_OPERANDS_PARAM, L"operands", TYPE_REFTARG_TAB, 0, 0, 0, p_end,
      p_end);
  // clang-format on
  return params;
}

}  // namespace

BooleanObject::BooleanObject(bool loading)
    : BooleanCompound(kFirstOperandSub, BOOLEAN_OBJECT_INTERFACE_ID, kSoloFn, kOffFn) {
  Operands().KeepObjectsInBlock(BOOLEAN_OBJECT_OPERANDS_PARAM);
  if (!loading) {
    Params();
    Desc().MakeAutoParamBlocks(this);
  }
}

namespace host {

void RegisterBooleanObjectClass() {
  static bool done = false;
  if (done) return;
  done = true;
  // The description after its class: it is destroyed first.
  Desc();
  Params();
  RegisterHostClass(&Desc());
}

}  // namespace host

namespace {
const bool g_registered = (host::RegisterBooleanObjectClass(), true);
}  // namespace
