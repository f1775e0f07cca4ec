// A shape without curves: it stands in for a referenced shape object the
// way EmptyBaseObject stands in for geometry. It cannot be copied and keeps
// the first property it is given for an id.
#pragma once

#include "Object.h"
#include "RemapDir.h"

constexpr Class_ID EMPTY_SHAPE_CLASS_ID(0x8663dfa5, 0x3f273891);

class EmptyShape : public ShapeObject {
 public:
  EmptyShape() = default;
  ~EmptyShape() override = default;

  SClass_ID SuperClassID() override { return SHAPE_CLASS_ID; }
  Class_ID ClassID() override { return EMPTY_SHAPE_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override;

  // Appends data (an AnimProperty, handed over to the list) unless a
  // property with that id is there already; the one there stays, and the
  // refused one is freed unless it answers TRUE to DontDelete. Answers 1.
  int SetProperty(ULONG id, void* data) override;
  // The first property with that id, or null.
  void* GetProperty(ULONG id) override;

  BOOL CanCopyAnim() override { return FALSE; }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override {
    return REF_SUCCEED;
  }
  // A new empty shape; its properties are not copied.
  RefTargetHandle Clone(RemapDir& remap) override { return new EmptyShape; }
  CreateMouseCallBack* GetCreateMouseCallBack() override { return nullptr; }
  BOOL HasUVW() override { return GetGenUVs(); }
  void SetGenUVW(BOOL sw) override { SetGenUVs(sw); }
  int IsRenderable() override { return FALSE; }
  void InitNodeName(WStr& s) override { s = L"Shape"; }
  ObjectState Eval(TimeValue t) override { return ObjectState(this); }

  // No curves: every count and query answers 0 or FALSE, points the origin,
  // tangents the x axis, and nothing is filled for a caller.
  int NumberOfCurves(TimeValue t) override { return 0; }
  BOOL CurveClosed(TimeValue t, int curve) override { return FALSE; }
  int NumberOfPieces(TimeValue t, int curve) override { return 0; }
  int NumberOfVertices(TimeValue t, int curve = -1) override { return 0; }
  Point3 InterpCurve3D(TimeValue t, int curve, float param, int ptype = PARAM_SIMPLE) override { return {0, 0, 0}; }
  Point3 TangentCurve3D(TimeValue t, int curve, float param, int ptype = PARAM_SIMPLE) override { return {1, 0, 0}; }
  Point3 InterpPiece3D(TimeValue t, int curve, int piece, float param, int ptype = PARAM_SIMPLE) override {
    return {0, 0, 0};
  }
  Point3 TangentPiece3D(TimeValue t, int curve, int piece, float param, int ptype = PARAM_SIMPLE) override {
    return {1, 0, 0};
  }
  float LengthOfCurve(TimeValue t, int curve) override { return 0.0f; }
  MtlID GetMatID(TimeValue t, int curve, int piece) override { return 0; }
  BOOL CanMakeBezier() override { return FALSE; }
  int MakeBezier(TimeValue t, BezierShape& shape) override { return 0; }
  int MakePolyShape(TimeValue t, PolyShape& shape, int steps = -1, BOOL optimize = FALSE) override { return 0; }
  int MakeCap(TimeValue t, MeshCapInfo& capInfo, int capType) override { return 0; }
  // A lone root (data -1, no children, nothing reversed): hier when given,
  // else the one hierarchy the shape keeps, emptied again on each call.
  ShapeHierarchy& OrganizeCurves(TimeValue t, ShapeHierarchy* hier = nullptr) override;

 private:
  ShapeHierarchy hierarchy_;
};

// The registry's creator of the class.
void* CreateEmptyShape(BOOL loading);
