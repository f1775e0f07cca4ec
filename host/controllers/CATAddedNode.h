// Nodes CAT adds to a rig after it was built (extra rig parts a user asks
// CAT for). The node's object keeps, in parameter 0 of its block, the
// part's CAT controller, which answers the CAT control interface (9: the
// rig's CAT parent node) and holds the rig's CAT parent controller as its
// only reference. CAT makes the node first and names it afterwards.
#pragma once

#include <memory>

#include "CATInterfaceIds.h"
#include "Control.h"
#include "Object.h"

class CATFunctionInterface;
class CATParentTrans;
class IParamBlock2;

constexpr Class_ID CAT_ADDED_OBJECT_CLASS_ID(0x67a52f20, 0x2eac1b81);
constexpr Class_ID CAT_ADDED_CONTROL_CLASS_ID(0x71af1a7d, 0x71c05de1);

class HOST_API CATAddedControl : public Control {
 public:
  CATAddedControl();
  ~CATAddedControl() override;
  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID ClassID() override { return CAT_ADDED_CONTROL_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"CAT Extra"; }
  FPInterface* GetInterface(Interface_ID id) override;
  using Control::GetInterface;
  BOOL IsReplaceable() override { return FALSE; }
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  void SetValue(TimeValue, void*, int = 1, GetSetMethod = CTRL_ABSOLUTE) override {}
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_STOP; }
  RefTargetHandle Clone(RemapDir& remap) override;

 private:
  Control* parent_ = nullptr;
  std::unique_ptr<CATFunctionInterface> control_;
};

class HOST_API CATAddedObject : public GeomObject {
 public:
  explicit CATAddedObject(bool loading);
  Class_ID ClassID() override { return CAT_ADDED_OBJECT_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"CATExtraObject"; }
  ObjectState Eval(TimeValue) override { return ObjectState(this); }
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? params_ : nullptr; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override { return REF_STOP; }
  RefTargetHandle Clone(RemapDir& remap) override;

 private:
  IParamBlock2* params_ = nullptr;
};

namespace host {
// Makes a node for a new part of the rig of CAT parent controller parent,
// at the scene root, named "CATExtra" until CAT names it.
HOST_API INode* AddCATExtraNode(Control* parent);
HOST_API void RegisterCATAddedNodeClasses();
}  // namespace host
