// A test of a particle system: an action that sends the particles that
// pass it to another event (its next action list). References: 0 the next
// event's node (empty while unwired), 1 its link object. Wiring and
// unwiring are undoable; the test node then tells its dependents
// REFMSG_PF_TEST_WIRING.
//
// Events wired in a loop are an ordinary set-up (A's test sends to B, B's
// test back to A, or a test back to its own event), and an event holds its
// test nodes for real. So the wire to the next event is a weak reference:
// the test hears of the event (its deletion clears the wire) without
// standing above it, and no reference loop forms. A scene file keeps the
// wire as the event's file id; the test links it again once the file's
// objects are all in place.
#pragma once

#include "PFAction.h"
#include "PFInterfaces.h"
#include "SceneIO.h"

constexpr Class_ID PF_TEST_CLASS_ID(0x3c1e4b5b, 0x5a0f2c11);

class HOST_API PFTestObject : public PFActionObject, public IPFTest {
 public:
  // The link object is made by the caller (PFMakeTestNode) when the test
  // is created, and given by the loader when it comes from a file.
  PFTestObject() = default;

  Class_ID ClassID() override { return PF_TEST_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"PF Test"; }
  void InitNodeName(WStr& s) override { s = L"Test"; }
  using PFActionObject::GetInterface;
  FPInterface* GetInterface(Interface_ID id) override;
  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  // IPFTest
  FPInterfaceDesc* GetDesc() override { return IPFTest::GetDesc(); }
  INode* GetNextActionList(INode* testNode) override { return next_; }
  bool SetNextActionList(INode* event, INode* testNode) override;
  bool ClearNextActionList(INode* testNode) override;
  Object* GetLinkObject() override { return link_; }

 private:
  void Wire(INode* event, INode* testNode);

  // After a file is loaded: wires the test to the event it was saved with
  // (the loader patches the event in once every object exists). The file
  // may name any object there, so only a node holding an event is taken.
  struct RelinkNext : PostLoadCallback {
    explicit RelinkNext(PFTestObject* t) : test(t) {}
    void proc(ILoad*) override;
    // Before anything else that looks at the loaded wiring.
    int Priority() override { return 0; }
    PFTestObject* test;
    void* event = nullptr;
  };

  INode* next_ = nullptr;
  Object* link_ = nullptr;
  RelinkNext relink_{this};
};
