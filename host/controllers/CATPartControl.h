// The transform controller of one part of a CAT rig (a hub, a bone, a tail
// segment). It holds the part's transform and name; it answers the CAT
// control interface (9: the rig's CAT parent node, 10: the part's name)
// and the CAT transform interface (8: the transform, 9: set it). The CAT
// parent node is the nearest ancestor of the part's node whose transform
// controller is a CAT parent, so the part keeps no reference to its rig.
//
// A change of the transform is undoable and tells the dependents
// REFMSG_CHANGE. CAT parts cannot be replaced by other controllers. A hub
// (pelvis, ribcage) has a class of its own. When the rig's track display
// changes, CAT shows or hides the layers under every part: each part tells
// its dependents REFMSG_SUBANIM_STRUCTURE_CHANGED.
#pragma once

#include <memory>

#include "CATInterfaceIds.h"
#include "Control.h"
#include "HeldTransform.h"
#include "WStr.h"

class CATFunctionInterface;

class HOST_API CATPartControl : public Control {
 public:
  explicit CATPartControl(const WStr& name = WStr(), bool hub = false);
  ~CATPartControl() override;

  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID ClassID() override { return hub_ ? CAT_HUB_CONTROL_CLASS_ID : CAT_PART_CONTROL_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = hub_ ? L"CAT Hub" : L"CAT Part"; }
  FPInterface* GetInterface(Interface_ID id) override;
  using Control::GetInterface;
  BOOL IsReplaceable() override { return FALSE; }

  // ABSOLUTE: the part's transform. RELATIVE: put in front of the incoming one.
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  const WStr& GetName() const { return name_; }
  const Matrix3& GetTransform() const { return tm_.Get(); }
  void SetTransform(const Matrix3& m);
  // The node this controller moves, and the rig's CAT parent node (null
  // when the part hangs below none).
  INode* GetNode();
  INode* GetCATParentNode();

 private:
  FPStatus DispatchControl(FunctionID fid, FPValue& result, FPParams& p);
  FPStatus DispatchTransform(FunctionID fid, FPValue& result, FPParams& p);
  WStr name_;
  bool hub_ = false;
  HeldTransform tm_{this};
  std::unique_ptr<CATFunctionInterface> control_;
  std::unique_ptr<CATFunctionInterface> transform_;
};

namespace host {
// The scene node whose transform controller is c (null when none).
HOST_API INode* FindNodeOfController(Control* c);
HOST_API void RegisterCATPartControlClass();
}  // namespace host
