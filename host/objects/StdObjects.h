// The host's own scene objects: a parametric box, the dummy helper, an
// editable spline shape, the standard lights and cameras, the target
// object of targeted lights and cameras, and two modifiers (bend in object
// space and in world space). Their classes are registered with the host
// (CreateInstance makes them; scene files hold them); the box's and the
// bend's values are parameter blocks, the others keep their own data.
#pragma once

#include <vector>

#include "CameraObject.h"
#include "DerivedObject.h"
#include "LightObject.h"
#include "ParamBlock2.h"

constexpr Class_ID BOXOBJ_CLASS_ID(0x10, 0);      // geometry
constexpr Class_ID DUMMY_CLASS_ID(0x876234, 0);   // helper
constexpr Class_ID SPLINESHAPE_CLASS_ID(0xA, 0);  // shape
constexpr Class_ID TARGET_CLASS_ID(0x1020, 0);    // geometry: what a look-at controller aims at
constexpr Class_ID OMNI_LIGHT_CLASS_ID(0x1011, 0);
constexpr Class_ID SPOT_LIGHT_CLASS_ID(0x1012, 0);   // targeted spot
constexpr Class_ID DIR_LIGHT_CLASS_ID(0x1013, 0);    // free direct
constexpr Class_ID FSPOT_LIGHT_CLASS_ID(0x1014, 0);  // free spot
constexpr Class_ID TDIR_LIGHT_CLASS_ID(0x1015, 0);   // targeted direct
constexpr Class_ID LOOKAT_CAM_CLASS_ID(0x1001, 0);   // targeted camera
constexpr Class_ID SIMPLE_CAM_CLASS_ID(0x1002, 0);   // free camera
constexpr Class_ID BENDOSM_CLASS_ID(0x3D, 0);        // object-space bend
constexpr Class_ID BENDWSM_CLASS_ID(0x3D, 0x1);      // world-space bend

// Box parameters (block 0, the box's reference 0).
enum BoxParams : ParamID { box_length = 0, box_width, box_height, box_lsegs, box_wsegs, box_hsegs, box_genuvs };
// Standard light parameters (block 0, the light's reference 0): colour
// ("rgb") and multiplier.
enum LightParams : ParamID { light_color = 0, light_multiplier };
// Standard camera parameters (block 0, the camera's reference 0): field of
// view and the clipping planes.
enum CameraParams : ParamID { camera_fov = 0, camera_nearclip, camera_farclip };
// Bend parameters (block 0, the bend's reference 0).
enum BendParams : ParamID { bend_angle = 0, bend_dir, bend_axis };

// The dummy helper's box.
class HOST_API DummyObject : public HelperObject {
 public:
  Class_ID ClassID() override { return DUMMY_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Dummy"; }
  void InitNodeName(WStr& s) override { s = L"Dummy"; }
  ObjectState Eval(TimeValue t) override { return ObjectState(this); }
  Box3 GetBox() const { return box_; }
  // Undoable; tells the dependents REFMSG_CHANGE.
  void SetBox(const Box3& b);
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

 private:
  friend class DummyBoxRestore;
  Box3 box_{Point3(-10, -10, -10), Point3(10, 10, 10)};
};

// An editable shape: curves given by their knots (straight pieces between
// knots). Editing the curves tells the dependents REFMSG_CHANGE and is
// undoable.
class HOST_API SplineShape : public ShapeObject {
 public:
  Class_ID ClassID() override { return SPLINESHAPE_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Editable Spline"; }
  ObjectState Eval(TimeValue t) override { return ObjectState(this); }

  // Appends a curve; answers its index.
  int AddCurve(const std::vector<Point3>& knots, bool closed);
  void SetCurves(const std::vector<ShapeCurve>& curves);
  const std::vector<ShapeCurve>& GetCurves() const { return curves_; }

  int NumberOfCurves(TimeValue t) override { return static_cast<int>(curves_.size()); }
  BOOL CurveClosed(TimeValue t, int curve) override;
  int NumberOfPieces(TimeValue t, int curve) override;
  int NumberOfVertices(TimeValue t, int curve = -1) override;
  Point3 InterpCurve3D(TimeValue t, int curve, float param, int ptype = PARAM_SIMPLE) override;
  Point3 TangentCurve3D(TimeValue t, int curve, float param, int ptype = PARAM_SIMPLE) override;
  Point3 InterpPiece3D(TimeValue t, int curve, int piece, float param, int ptype = PARAM_SIMPLE) override;
  Point3 TangentPiece3D(TimeValue t, int curve, int piece, float param, int ptype = PARAM_SIMPLE) override;
  float LengthOfCurve(TimeValue t, int curve) override;
  BOOL CanMakeBezier() override { return TRUE; }
  int MakeBezier(TimeValue t, BezierShape& shape) override;
  int MakePolyShape(TimeValue t, PolyShape& shape, int steps = -1, BOOL optimize = FALSE) override;
  ShapeHierarchy& OrganizeCurves(TimeValue t, ShapeHierarchy* hier = nullptr) override;

  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

 private:
  friend class SplineRestore;
  void ReplaceCurves(std::vector<ShapeCurve> curves);
  const ShapeCurve* Curve(int i) const;
  std::vector<ShapeCurve> curves_;
  ShapeHierarchy organized_;
};
