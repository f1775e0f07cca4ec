// The link constraint: a transform controller that hands its value to an
// inner transform controller (a position/rotation/scale controller of its
// own) and keeps its link settings in a parameter block 2, the "link
// parameters" (key mode and start frame).
//
// References: 0 the inner transform controller, 1 the link parameters.
// Sub-anims: 0 "Transform" (the inner controller), 1 the link parameters.
// GetParamBlock(0) answers the link parameters. A change of the link
// parameters reaches the dependents as REFMSG_CHANGE from the block through
// the controller; putting in another block (SetLinkParams) tells them
// REFMSG_SUBANIM_STRUCTURE_CHANGED.
#pragma once

#include "Control.h"
#include "HeldTransform.h"

class IParamBlock2;

constexpr Class_ID LINK_CONTROL_CLASS_ID(0x873FE764, 0xAABE8601);

// Parameters of the link block.
enum LinkParamID : short { link_key_mode = 0, link_start_frame = 1 };

class HOST_API LinkControl : public Control {
 public:
  // Not loading: a fresh position/rotation/scale controller and a link
  // block with its defaults.
  explicit LinkControl(bool loading);

  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID ClassID() override { return LINK_CONTROL_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Link Constraint"; }

  // The inner controller's transform.
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;
  Control* GetPositionController() override { return inner_ ? inner_->GetPositionController() : nullptr; }
  Control* GetRotationController() override { return inner_ ? inner_->GetRotationController() : nullptr; }
  Control* GetScaleController() override { return inner_ ? inner_->GetScaleController() : nullptr; }

  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return 2; }
  Animatable* SubAnim(int i) override { return GetReference(i); }
  WStr SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum == 0 || subNum == 1 ? subNum : -1; }
  BOOL CanAssignController(int subAnim) override { return subAnim == 0; }
  BOOL AssignController(Animatable* control, int subAnim) override;
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? params_ : nullptr; }

  RefTargetHandle Clone(RemapDir& remap) override;

  Control* GetInner() { return inner_; }
  // Puts another link block in (null is refused).
  BOOL SetLinkParams(IParamBlock2* params);

 private:
  Control* inner_ = nullptr;
  IParamBlock2* params_ = nullptr;
};

// The link transform: a transform controller holding one matrix, the node's
// place as the link hierarchy leaves it. A change is undoable and tells the
// dependents REFMSG_CHANGE.
constexpr Class_ID LINK_TM_CONTROL_CLASS_ID(0x615B56E4, 0x5F0E6032);

class HOST_API LinkTMControl : public Control {
 public:
  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID ClassID() override { return LINK_TM_CONTROL_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Link Transform"; }
  // ABSOLUTE: the matrix. RELATIVE: the matrix put in front of the incoming one.
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;
  void Copy(Control* from) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

 private:
  HeldTransform tm_{this};
};

namespace host {
// Registers both classes (once; also done when the host library loads).
HOST_API void RegisterLinkControlClasses();
}  // namespace host
