// The Boolean compound object (superclass 0x10): its reference 0 and
// sub-anim 0 is its parameter block, whose reference-target table
// "operands" holds the operand objects; operand i is sub-anim 1 + 2i. An
// operand is another object as it stands, a derived object (with its
// modifiers) included. The operands' names and states (BooleanOperands)
// are published through the interface (0x0404345e, 0x43c0523d).
#pragma once

#include "BooleanCompound.h"

constexpr Class_ID BOOLEAN_OBJECT_CLASS_ID(0x7bc209af, 0x01bbac5f);
constexpr Interface_ID BOOLEAN_OBJECT_INTERFACE_ID(0x0404345e, 0x43c0523d);

// The parameter of the block that holds the operand objects.
constexpr ParamID BOOLEAN_OBJECT_OPERANDS_PARAM = 0;

class HOST_API BooleanObject : public BooleanCompound<BooleanObject, GeomObject> {
 public:
  // A new object makes its block; one the loader makes (loading) gets the
  // block from the file.
  explicit BooleanObject(bool loading = false);
  Class_ID ClassID() override { return BOOLEAN_OBJECT_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Boolean"; }
  void InitNodeName(WStr& s) override { s = L"Boolean"; }
};

namespace host {
// Registers the class with the class directory (done once when the host
// loads).
HOST_API void RegisterBooleanObjectClass();
}  // namespace host
