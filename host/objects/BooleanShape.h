// The Boolean shape (superclass 0x40): its sub-anims 0 to 2 are its
// parameter and display slots (empty in this host), operand i is sub-anim
// 3 + 2i. The operands are other objects (BooleanOperands); their states
// are published through the interface (0x6c414844, 0x46866190).
#pragma once

#include "BooleanCompound.h"

constexpr Class_ID BOOLEAN_SHAPE_CLASS_ID(0x6b963d5f, 0x6e243528);
constexpr Interface_ID BOOLEAN_SHAPE_INTERFACE_ID(0x6c414844, 0x46866190);

class HOST_API BooleanShape : public BooleanCompound<BooleanShape, ShapeObject> {
 public:
  // The shape holds its operands itself: loading or not, it starts empty.
  explicit BooleanShape(bool loading = false);
  Class_ID ClassID() override { return BOOLEAN_SHAPE_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Boolean Shape"; }
  void InitNodeName(WStr& s) override { s = L"Boolean"; }
};

namespace host {
// Registers the class with the class directory (done once when the host
// loads).
HOST_API void RegisterBooleanShapeClass();
}  // namespace host
