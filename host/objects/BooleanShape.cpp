#include "BooleanShape.h"

#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

host::StdClassDesc& Desc() {
  static host::StdClassDesc desc(SHAPE_CLASS_ID, BOOLEAN_SHAPE_CLASS_ID, L"Boolean Shape", L"Compound Shapes",
                                 [](BOOL) -> void* { return static_cast<Animatable*>(new BooleanShape); });
  return desc;
}

}  // namespace

BooleanShape::BooleanShape() = default;

BooleanShape::~BooleanShape() { DeleteAllRefsFromMe(); }

FPInterface* BooleanShape::GetInterface(Interface_ID id) {
  if (id == BOOLEAN_SHAPE_INTERFACE_ID) return &interface_;
  return ShapeObject::GetInterface(id);
}

WStr BooleanShape::SubAnimName(int i, bool) {
  if (i >= 0 && i < 3) return i == 0 ? WStr(L"Parameters") : WStr(L"Display");
  return operands_.SubAnimName(i);
}

RefTargetHandle BooleanShape::Clone(RemapDir& remap) {
  auto* copy = new BooleanShape;
  operands_.CopyTableTo(copy->operands_);
  for (int i = 0; i < operands_.Count(); ++i) copy->ReplaceReference(i, remap.CloneRef(operands_.GetOperand(i)));
  BaseClone(this, copy, remap);
  return copy;
}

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
