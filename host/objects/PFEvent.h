// An event of a particle system: a helper in a node of its own whose list
// of actions the particles in it go through. Reference 0 is its parameter
// block (its display settings, sub-anim 0), references 1 and up the action
// nodes, in list order. Inserting or removing an action tells the
// dependents REFMSG_PF_ACTIONS_CHANGED, switching one REFMSG_PF_ACTION_ACTIVE.
#pragma once

#include "Object.h"
#include "PFInterfaces.h"
#include "PFNodeList.h"

constexpr Class_ID PF_EVENT_CLASS_ID(0x74f93b03, 0x1eb34300);
// The event's parameters (block 0).
enum PFEventParams : short { pf_event_display = 0 };

class IParamBlock2;

class HOST_API PFEventObject : public HelperObject, public IPFActionList {
 public:
  // Without loading, the event gets its parameter block.
  explicit PFEventObject(BOOL loading = FALSE);
  Class_ID ClassID() override { return PF_EVENT_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Event"; }
  void InitNodeName(WStr& s) override { s = L"Event"; }
  ObjectState Eval(TimeValue t) override { return ObjectState(this); }
  BOOL CanCopyAnim() override { return FALSE; }
  using HelperObject::GetInterface;
  FPInterface* GetInterface(Interface_ID id) override;
  int NumRefs() override { return 1 + actions_.Count(); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override;
  WStr SubAnimName(int i, bool localized) override { return i == 0 ? WStr(L"Parameters") : WStr(); }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? pblock_ : nullptr; }
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  // IPFActionList
  FPInterfaceDesc* GetDesc() override { return IPFActionList::GetDesc(); }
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
  // How often the list was drawn again in Particle View.
  int RedrawCount() const { return redraws_; }

 private:
  IParamBlock2* pblock_ = nullptr;
  PFNodeList actions_;
  bool collapsed_ = false;
  int redraws_ = 0;
};
