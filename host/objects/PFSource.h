// The source of a particle system (the PF Source icon): a geometry object
// with a list of global actions and the set of events wired to it.
// References: the action nodes in list order, then the wired event nodes
// in set order. A change of the action list tells the dependents
// REFMSG_PF_LIST_CHANGED, switching an action REFMSG_PF_ACTION_ACTIVE, a
// change of the wiring REFMSG_SUBANIM_STRUCTURE_CHANGED.
#pragma once

#include "Object.h"
#include "PFInterfaces.h"
#include "PFNodeList.h"

constexpr Class_ID PF_SOURCE_CLASS_ID(0x50320c9a, 0);

class HOST_API PFSourceObject : public GeomObject, public IPFActionList, public IPFActionListSet {
 public:
  Class_ID ClassID() override { return PF_SOURCE_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"PF Source"; }
  void InitNodeName(WStr& s) override { s = L"PF Source"; }
  ObjectState Eval(TimeValue t) override { return ObjectState(this); }
  int IsRenderable() override { return FALSE; }
  BOOL CanCopyAnim() override { return FALSE; }
  using GeomObject::GetInterface;
  FPInterface* GetInterface(Interface_ID id) override;
  int NumRefs() override { return actions_.Count() + events_.Count(); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  // IPFActionList
  int NumActions() override { return actions_.Count(); }
  INode* GetAction(int index) override { return actions_.Node(index); }
  bool AppendAction(INode* action) override { return InsertAction(action, actions_.Count()); }
  bool InsertAction(INode* action, int index) override;
  bool RemoveAction(int index) override;
  int IsActionActive(int index) override { return actions_.Active(index); }
  void ActivateAction(int index, int active) override;
  bool IsCollapsed() override { return collapsed_; }
  void Collapse() override {
    collapsed_ = true;
    ++redraws_;
  }
  void Expand() override {
    collapsed_ = false;
    ++redraws_;
  }
  int RedrawCount() const { return redraws_; }

  // IPFActionListSet
  int NumActionLists() override { return events_.Count(); }
  INode* GetActionList(int index) override { return events_.Node(index); }
  bool AppendActionList(INode* event) override { return InsertActionList(event, events_.Count()); }
  bool InsertActionList(INode* event, int index) override;
  bool RemoveActionList(int index) override;

  // Both mixins describe themselves.
  FPInterfaceDesc* GetDesc() override { return IPFActionList::GetDesc(); }

 private:
  PFNodeList actions_;
  PFNodeList events_;
  bool collapsed_ = false;
  int redraws_ = 0;
};
