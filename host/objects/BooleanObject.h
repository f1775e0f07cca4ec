// The Boolean compound object (superclass 0x10): its sub-anim 0 is its
// parameters slot (empty in this host), operand i is sub-anim 1 + 2i. The
// operands are other objects (BooleanOperands); their states are published
// through the interface (0x0404345e, 0x43c0523d).
#pragma once

#include "BooleanCompound.h"

constexpr Class_ID BOOLEAN_OBJECT_CLASS_ID(0x7bc209af, 0x01bbac5f);
constexpr Interface_ID BOOLEAN_OBJECT_INTERFACE_ID(0x0404345e, 0x43c0523d);

class HOST_API BooleanObject : public BooleanCompound<BooleanObject, GeomObject> {
 public:
  BooleanObject();
  Class_ID ClassID() override { return BOOLEAN_OBJECT_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Boolean"; }
  void InitNodeName(WStr& s) override { s = L"Boolean"; }
};

namespace host {
// Registers the class with the class directory (done once when the host
// loads).
HOST_API void RegisterBooleanObjectClass();
}  // namespace host
