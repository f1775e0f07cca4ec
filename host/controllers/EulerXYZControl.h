// The Euler XYZ rotation controller: three float tracks (X, Y and Z
// rotation, radians) applied one axis after the other in the controller's
// axis order (one of the six orders of three distinct axes, RotationValue's
// kXYZ .. kZYX). The order is the controller's own state, reached through
// its Euler interface (GetInterface(I_EULERCTRL)).
//
// References and sub-anims: 0 "X Rotation", 1 "Y Rotation", 2 "Z Rotation".
// A track's change reaches the dependents through the controller
// (REFMSG_CHANGE); changing the axis order changes what the tracks mean and
// tells the dependents REFMSG_SUBANIM_STRUCTURE_CHANGED, then REFMSG_CHANGE.
// The order change is undoable while theHold is holding.
#pragma once

#include "Control.h"

constexpr Class_ID EULER_CONTROL_CLASS_ID(0x2012, 0);
// The Euler interface, asked with GetInterface(ULONG).
constexpr ULONG I_EULERCTRL = 0x1380;

class HOST_API IEulerControl {
 public:
  virtual ~IEulerControl() = default;
  // First operation: the axis order (RotationValue::kXYZ .. kZYX).
  virtual int GetOrder() = 0;
  // An order outside kXYZ .. kZYX is ignored.
  virtual void SetOrder(int order) = 0;
};

class HOST_API EulerXYZControl : public Control, public IEulerControl {
 public:
  // Not loading: three fresh float tracks, order XYZ.
  explicit EulerXYZControl(bool loading);

  SClass_ID SuperClassID() override { return CTRL_ROTATION_CLASS_ID; }
  Class_ID ClassID() override { return EULER_CONTROL_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Euler XYZ"; }
  void* GetInterface(ULONG id) override;
  using Control::GetInterface;

  // ABSOLUTE: the rotation (Quat). RELATIVE: a Matrix3 the rotation is put
  // in front of.
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  // ABSOLUTE: a Quat, split into the three angles of the current order.
  // RELATIVE: a Quat applied after the current rotation.
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;
  void Copy(Control* from) override;

  int NumRefs() override { return 3; }
  RefTargetHandle GetReference(int i) override { return i >= 0 && i < 3 ? tracks_[i] : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return 3; }
  Animatable* SubAnim(int i) override { return GetReference(i); }
  WStr SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override { return subNum >= 0 && subNum < 3 ? subNum : -1; }
  BOOL CanAssignController(int subAnim) override { return subAnim >= 0 && subAnim < 3; }
  BOOL AssignController(Animatable* control, int subAnim) override;

  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  // ---- IEulerControl ----
  int GetOrder() override { return order_; }
  void SetOrder(int order) override;

  Control* GetTrack(int axis) { return axis >= 0 && axis < 3 ? tracks_[axis] : nullptr; }

 private:
  Quat Rotation(TimeValue t, Interval& valid);

  Control* tracks_[3] = {};
  int order_ = 0;
};

namespace host {
// The three angles (radians) that give q when applied in order (kXYZ ..
// kZYX), indexed by axis (x, y, z).
HOST_API Point3 EulerAnglesOf(const Quat& q, int order);
// Registers the class (once; also done when the host library loads).
HOST_API void RegisterEulerControlClass();
}  // namespace host
