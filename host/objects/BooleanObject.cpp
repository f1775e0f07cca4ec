#include "BooleanObject.h"

#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

host::StdClassDesc& Desc() {
  static host::StdClassDesc desc(GEOMOBJECT_CLASS_ID, BOOLEAN_OBJECT_CLASS_ID, L"Boolean", L"Compound Objects",
                                 [](BOOL) -> void* { return static_cast<Animatable*>(new BooleanObject); });
  return desc;
}

}  // namespace

BooleanObject::BooleanObject() = default;

BooleanObject::~BooleanObject() { DeleteAllRefsFromMe(); }

FPInterface* BooleanObject::GetInterface(Interface_ID id) {
  if (id == BOOLEAN_OBJECT_INTERFACE_ID) return &interface_;
  return GeomObject::GetInterface(id);
}

WStr BooleanObject::SubAnimName(int i, bool) {
  if (i >= 0 && i < 1) return i == 0 ? WStr(L"Parameters") : WStr(L"Display");
  return operands_.SubAnimName(i);
}

RefTargetHandle BooleanObject::Clone(RemapDir& remap) {
  auto* copy = new BooleanObject;
  operands_.CopyTableTo(copy->operands_);
  for (int i = 0; i < operands_.Count(); ++i) copy->ReplaceReference(i, remap.CloneRef(operands_.GetOperand(i)));
  BaseClone(this, copy, remap);
  return copy;
}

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
