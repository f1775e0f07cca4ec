// Custom attributes: parameter sets added to any animatable after the
// fact. An animatable's attributes live in its custom-attribute container,
// which the animatable creates on demand and owns (the container is never
// deleted automatically while its owner lives). The container references
// its attributes, in order; adding or removing one tells the owner's
// dependents REFMSG_SUBANIM_STRUCTURE_CHANGED, and both are undoable while
// theHold is holding.
#pragma once

#include <vector>

#include "ReferenceTarget.h"

class HOST_API CustAttrib : public ReferenceTarget {
 public:
  SClass_ID SuperClassID() override { return CUST_ATTRIB_CLASS_ID; }
  // The attribute's name (may be empty).
  virtual const MCHAR* GetName(bool localized = true) { return L""; }
  // Tells the attribute's dependents REFMSG_CUSTATTRIB_CHANGED: the
  // attribute changed as a whole (its definition was replaced, so
  // parameters were added, removed or retyped). Value changes of its
  // parameters travel as REFMSG_CHANGE from its parameter blocks instead,
  // and adding or removing an attribute is announced by the owner (below).
  void NotifyCustAttribChanged();
};

constexpr Class_ID CUSTATTRIB_CONTAINER_CLASS_ID(0x5ddb3626, 0x23b708db);

class HOST_API ICustAttribContainer : public ReferenceTarget {
 public:
  explicit ICustAttribContainer(Animatable* owner);
  ~ICustAttribContainer() override;

  Class_ID ClassID() override { return CUSTATTRIB_CONTAINER_CLASS_ID; }
  SClass_ID SuperClassID() override { return REF_MAKER_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override;

  int GetNumCustAttribs();
  CustAttrib* GetCustAttrib(int i);  // null outside 0..count-1
  void AppendCustAttrib(CustAttrib* attribute);
  void InsertCustAttrib(int at, CustAttrib* attribute);
  void RemoveCustAttrib(int i);
  Animatable* GetOwner() { return owner_; }

  // Slots: one per attribute.
  int NumRefs() override { return static_cast<int>(attribs_.size()); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;

  // Sub-anims: the attributes.
  int NumSubs() override { return GetNumCustAttribs(); }
  Animatable* SubAnim(int i) override { return GetCustAttrib(i); }
  WStr SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum; }

  BOOL IsHeldByScene() override { return owner_ != nullptr || ReferenceTarget::IsHeldByScene(); }

  // Host internals: table edits without references or records.
  void InsertSlot(int at);
  void EraseSlot(int at);
  void DetachOwner() { owner_ = nullptr; }
  void NotifyOwnerStructureChanged();

 private:
  Animatable* owner_;
  std::vector<ReferenceTarget*> attribs_;
};
