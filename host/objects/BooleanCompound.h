// The body the Boolean compound object and the Boolean shape share: their
// references hold the operand objects of a BooleanOperands table (directly,
// or through the class's parameter block), their sub-anims are the class's
// own slots followed by the operands, and the operand states are published
// through a BooleanOperandInterface. Each class names its base (a
// geometric object or a shape), its ids, its first operand sub-anim and its
// interface's function numbers; a clone is a new Derived, made as the
// loader makes one (without a block of its own: it takes the clone of the
// original's).
#pragma once

#include "BooleanOperands.h"
#include "RemapDir.h"

template <class Derived, class Base>
class BooleanCompound : public Base {
 public:
  ~BooleanCompound() override { this->DeleteAllRefsFromMe(); }
  ObjectState Eval(TimeValue) override { return ObjectState(this); }

  BooleanOperands& Operands() { return operands_; }

  using Base::GetInterface;
  FPInterface* GetInterface(Interface_ID id) override {
    if (id == interface_.GetID()) return &interface_;
    return Base::GetInterface(id);
  }
  int NumRefs() override { return operands_.NumRefs(); }
  int NumParamBlocks() override { return operands_.Block() ? 1 : 0; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? operands_.Block() : nullptr; }
  RefTargetHandle GetReference(int i) override { return operands_.GetReference(i); }
  void SetReference(int i, RefTargetHandle rtarg) override { operands_.SetReference(i, rtarg); }
  int NumSubs() override { return operands_.NumSubs(); }
  Animatable* SubAnim(int i) override { return operands_.SubAnim(i); }
  // The class's own slots come first: "Parameters", then "Display" ones.
  WStr SubAnimName(int i, bool = true) override {
    if (i >= 0 && i < firstOperandSub_) return i == 0 ? WStr(L"Parameters") : WStr(L"Display");
    return operands_.SubAnimName(i);
  }
  int SubNumToRefNum(int subNum) override { return operands_.SubNumToRefNum(subNum); }
  RefTargetHandle Clone(RemapDir& remap) override {
    auto* copy = new Derived(true);
    operands_.CopyTableTo(copy->Operands());
    for (int i = 0; i < operands_.NumRefs(); ++i) copy->ReplaceReference(i, remap.CloneRef(operands_.GetReference(i)));
    this->BaseClone(this, copy, remap);
    return copy;
  }
  IOResult Save(ISave* isave) override { return operands_.Save(isave); }
  IOResult Load(ILoad* iload) override { return operands_.Load(iload); }

 protected:
  BooleanCompound(int firstOperandSub, Interface_ID interfaceId, FunctionID soloFn, FunctionID offFn)
      : firstOperandSub_(firstOperandSub),
        operands_(this, firstOperandSub),
        interface_(interfaceId, soloFn, offFn, &operands_) {}

 private:
  int firstOperandSub_;
  BooleanOperands operands_;
  BooleanOperandInterface interface_;
};
