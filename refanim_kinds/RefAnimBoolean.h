// The record of a Boolean compound object or Boolean shape. It keeps no
// details: it remembers the operands (objects, names, on/off states) and
// the solo index as the object came from the file, and the first
// difference marks the whole object as the user's, which the base record
// then keeps and puts back after every reload.
#pragma once

#include <vector>

#include "refanim/RefAnim.h"

constexpr Class_ID REFANIM_BOOLEAN_CLASS_ID(0x3002D, 0);

class RefAnimBoolean : public RefAnim {
 public:
  RefAnimBoolean() = default;
  ~RefAnimBoolean() override;

  Class_ID ClassID() override { return REFANIM_BOOLEAN_CLASS_ID; }
  // Reference 0 set to an object captures its operands.
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  void Collect(Animatable* root) override;
  WStr GetDataString() override;
  WStr GetTypeName() override;

  // The recorded object's operand i: 1 when it is on, 0 when off.
  int GetOperandActive(int i);
  // The recorded object's solo index (-1 without interface).
  int GetSoloIndex();
  // The operand count of the recorded object's layout; never below 0.
  int GetOperandCount();

 private:
  // The published interface of the recorded object, or null.
  FPInterface* FindInterface();
  int FirstOperandSub();
  void RecordOperands();

  std::vector<Animatable*> operands_;
  std::vector<WStr> names_;
  std::vector<int> active_;
  int solo_ = -1;
};

// The registry's creator of the class.
void* CreateRefAnimBooleanObject(BOOL loading);
