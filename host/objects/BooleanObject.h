// The Boolean compound object (superclass 0x10): its sub-anim 0 is its
// parameters slot (empty in this host), operand i is sub-anim 1 + 2i. The
// operands are other objects (BooleanOperands); their states are published
// through the interface (0x0404345e, 0x43c0523d).
#pragma once

#include "BooleanOperands.h"

constexpr Class_ID BOOLEAN_OBJECT_CLASS_ID(0x7bc209af, 0x01bbac5f);
constexpr Interface_ID BOOLEAN_OBJECT_INTERFACE_ID(0x0404345e, 0x43c0523d);

class HOST_API BooleanObject : public GeomObject {
 public:
  BooleanObject();
  ~BooleanObject() override;
  Class_ID ClassID() override { return BOOLEAN_OBJECT_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Boolean"; }
  void InitNodeName(WStr& s) override { s = L"Boolean"; }
  ObjectState Eval(TimeValue t) override { return ObjectState(this); }

  BooleanOperands& Operands() { return operands_; }

  using GeomObject::GetInterface;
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
  BooleanOperands operands_{this, 1};
  BooleanOperandInterface interface_{BOOLEAN_OBJECT_INTERFACE_ID, 11, 12, &operands_};
};

namespace host {
// Registers the class with the class directory (done once when the host
// loads).
HOST_API void RegisterBooleanObjectClass();
}  // namespace host
