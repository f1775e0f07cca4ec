// The record of a Particle Flow test in a referenced scene: the event its
// output is wired to. Once the user rewires or unwires the test, every
// reload wires the reloaded test the same way. It also keeps the name of
// the test's link node.
//
// References: 0 the test object, 1 the test node, 2 the next event node.
#pragma once

#include "refanim/RefAnim.h"

class IPFTest;

constexpr Class_ID REFANIM_PFTEST_CLASS_ID(0x230037, 0);

class RefAnimPFTest : public RefAnim {
 public:
  RefAnimPFTest() = default;
  ~RefAnimPFTest() override;

  Class_ID ClassID() override { return REFANIM_PFTEST_CLASS_ID; }
  BOOL CanTransferReference(int i) override { return i == 0 ? FALSE : TRUE; }
  int NumRefs() override { return 3; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;

  void SetAnim(ReferenceTarget* anim) override;
  void Override(Animatable* root) override;
  BOOL KeepsModifiedAnim() override { return FALSE; }
  WStr GetTypeName() override;

  void UpdateLinkName();
  const WStr& GetLinkName() const { return linkName_; }
  INode* GetNextEvent() const { return nextEvent_; }
  INode* GetTestNode() const { return testNode_; }

 private:
  IPFTest* TestOf(ReferenceTarget* object);

  INode* testNode_ = nullptr;
  INode* nextEvent_ = nullptr;
  WStr linkName_;
};

void* CreateRefAnimPFTestObject(BOOL loading);
