// Controllers: animatables that produce a value over time. The superclass
// says which value (float 0x9003, point3 0x9005, transform 0x9008, position
// 0x900B, rotation 0x900C, scale 0x900D, point4 0x9012). The host's own
// controllers hold one value for all time.
//
// GetValue(t, val, valid, method): val points at the value type of the
// controller's superclass (float, Point3, Matrix3, Point3, Quat,
// ScaleValue, Point4). With CTRL_ABSOLUTE the stored value is written to
// val. With CTRL_RELATIVE the stored value is combined into the incoming
// one: a transform, position, rotation or scale controller then takes a
// Matrix3 and writes own × incoming (row vectors: the controller's value
// acts in the frame the incoming matrix gives); a float, point3 or point4
// controller adds its value to the incoming one. valid is narrowed to the
// time the value holds (the host's controllers never narrow it).
//
// SetValue(t, val, commit, method): CTRL_ABSOLUTE stores *val; CTRL_RELATIVE
// applies *val on top of the stored value (adds for float/point3/point4
// and position, multiplies for rotation and scale; a transform controller
// takes a Matrix3 and stores val × stored). A change tells the dependents
// REFMSG_CHANGE with PART_ALL and is undoable while theHold is holding.
#pragma once

#include "ReferenceTarget.h"

class INode;

enum GetSetMethod { CTRL_RELATIVE = 0, CTRL_ABSOLUTE = 1 };

// The host's controller classes.
constexpr Class_ID FLOAT_CONTROL_CLASS_ID(0x2001, 0);     // superclass 0x9003
constexpr Class_ID POSITION_CONTROL_CLASS_ID(0x2002, 0);  // 0x900B
constexpr Class_ID ROTATION_CONTROL_CLASS_ID(0x2003, 0);  // 0x900C
constexpr Class_ID SCALE_CONTROL_CLASS_ID(0x2004, 0);     // 0x900D
constexpr Class_ID PRS_CONTROL_CLASS_ID(0x2005, 0);       // 0x9008
constexpr Class_ID LOOKAT_CONTROL_CLASS_ID(0x2006, 0);    // 0x9008
constexpr Class_ID POINT3_CONTROL_CLASS_ID(0x442314, 0);  // 0x9005
constexpr Class_ID POINT4_CONTROL_CLASS_ID(0x442316, 0);  // 0x9012

// Inheritance flags of a transform controller (a set bit: NOT inherited
// from the parent).
constexpr DWORD INHERIT_POS_X = 1 << 0;
constexpr DWORD INHERIT_POS_Y = 1 << 1;
constexpr DWORD INHERIT_POS_Z = 1 << 2;
constexpr DWORD INHERIT_ROT_X = 1 << 3;
constexpr DWORD INHERIT_ROT_Y = 1 << 4;
constexpr DWORD INHERIT_ROT_Z = 1 << 5;
constexpr DWORD INHERIT_SCL_X = 1 << 6;
constexpr DWORD INHERIT_SCL_Y = 1 << 7;
constexpr DWORD INHERIT_SCL_Z = 1 << 8;
constexpr DWORD INHERIT_ALL = 0x1FF;

class HOST_API Control : public ReferenceTarget {
 public:
  void* GetInterface(ULONG id) override { return id == I_CONTROL ? this : ReferenceTarget::GetInterface(id); }
  FPInterface* GetInterface(Interface_ID id) override { return ReferenceTarget::GetInterface(id); }

  virtual void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) = 0;
  virtual void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) = 0;

  // Takes over from's animation (for the host's controllers: its value),
  // when from animates the same kind of value.
  virtual void Copy(Control* from) {}
  // Whether the controller may be replaced by another one (TRUE unless a
  // class says not).
  virtual BOOL IsReplaceable() { return TRUE; }
  virtual BOOL IsKeyable() { return FALSE; }
  virtual BOOL IsAnimated() { return FALSE; }
  // The node's parent changes from oldP to newP; a transform controller may
  // keep the node's world transform tm. TRUE when it took care of it.
  virtual BOOL ChangeParents(TimeValue t, const Matrix3& oldP, const Matrix3& newP, const Matrix3& tm) { return FALSE; }

  // The parts of a transform controller (null or FALSE for others).
  virtual Control* GetPositionController() { return nullptr; }
  virtual Control* GetRotationController() { return nullptr; }
  virtual Control* GetScaleController() { return nullptr; }
  virtual BOOL SetPositionController(Control* c) { return FALSE; }
  virtual BOOL SetRotationController(Control* c) { return FALSE; }
  virtual BOOL SetScaleController(Control* c) { return FALSE; }
  // Which parts of the parent's transform the node does not inherit.
  virtual DWORD GetInheritanceFlags() { return 0; }
  virtual BOOL SetInheritanceFlags(DWORD f, BOOL keepPos) { return FALSE; }
  // The node a look-at controller aims at (null for others).
  virtual INode* GetTarget() { return nullptr; }
  virtual RefResult SetTarget(INode* target) { return REF_FAIL; }
};

namespace host {
// The inverse of an affine row-vector transform (the rotation/scale part
// inverted, the translation brought back). FALSE, out untouched, when the
// determinant's size is below minDet.
HOST_API bool InvertAffine(const Matrix3& m, Matrix3& out, float minDet);

// Whether t is a controller of superclass kind (a controller slot takes
// only the value type it reads).
inline bool IsControllerOfKind(ReferenceTarget* t, SClass_ID kind) {
  auto* c = dynamic_cast<Control*>(t);
  return c && c->SuperClassID() == kind;
}

// Puts t into a controller slot when it is null or a controller of
// superclass kind; anything else leaves the slot as it was.
inline void StoreIfKind(Control*& slot, ReferenceTarget* t, SClass_ID kind) {
  if (!t || IsControllerOfKind(t, kind)) slot = dynamic_cast<Control*>(t);
}
}  // namespace host

// The inverse of an affine transform, as the SDK's Inverse answers it; the
// identity for a singular one.
HOST_API Matrix3 Inverse(const Matrix3& m);
