// The Boolean shape (superclass 0x40): its sub-anims 0 to 2 are its
// parameter and display slots (empty in this host), operand i is sub-anim
// 3 + 2i. The operands are other objects (BooleanOperands); their states
// are published through the interface (0x6c414844, 0x46866190).
#pragma once

#include "BooleanOperands.h"

constexpr Class_ID BOOLEAN_SHAPE_CLASS_ID(0x6b963d5f, 0x6e243528);
constexpr Interface_ID BOOLEAN_SHAPE_INTERFACE_ID(0x6c414844, 0x46866190);

class HOST_API BooleanShape : public ShapeObject {
 public:
  BooleanShape();
  ~BooleanShape() override;
  Class_ID ClassID() override { return BOOLEAN_SHAPE_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Boolean Shape"; }
  void InitNodeName(WStr& s) override { s = L"Boolean"; }
  ObjectState Eval(TimeValue t) override { return ObjectState(this); }

  BooleanOperands& Operands() { return operands_; }

  using ShapeObject::GetInterface;
  FPInterface* GetInterface(Interface_ID id) override;
  int NumRefs() override { return operands_.NumRefs(); }
  RefTargetHandle GetReference(int i) override { return operands_.GetReference(i); }
  void SetReference(int i, RefTargetHandle rtarg) override { operands_.SetReference(i, rtarg); }
  int NumSubs() override { return operands_.NumSubs(); }
  Animatable* SubAnim(int i) override { return operands_.SubAnim(i); }
  WStr SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return operands_.SubNumToRefNum(subNum); }
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override { return operands_.Save(isave); }
  IOResult Load(ILoad* iload) override { return operands_.Load(iload); }

 private:
  BooleanOperands operands_{this, 3};
  BooleanOperandInterface interface_{BOOLEAN_SHAPE_INTERFACE_ID, 15, 16, &operands_};
};

namespace host {
// Registers the class with the class directory (done once when the host
// loads).
HOST_API void RegisterBooleanShapeClass();
}  // namespace host
