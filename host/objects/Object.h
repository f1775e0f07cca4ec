// Scene objects: what a node shows. BaseObject is what objects and
// modifiers share (creation by mouse, command-panel editing); an Object is
// the start of a node's pipeline and answers Eval with the object that
// results at a time (a plain object is its own result; a derived object
// answers what its modifiers make of the object below it). The families
// below fix the superclass: geometry 0x10, shapes 0x40, helpers 0x50,
// space-warp objects 0x830; lights and cameras have headers of their own.
#pragma once

#include "ReferenceTarget.h"
#include "Shape.h"
#include "Tab.h"

class Object;
class INode;
class IObjParam;
class CreateMouseCallBack;

// The result of evaluating an object's pipeline at a time: the object that
// comes out (which the evaluated object owns or is) and how long it stays
// valid.
class ObjectState {
 public:
  ObjectState() = default;
  explicit ObjectState(Object* ob) : obj(ob) {}
  Object* obj = nullptr;
  Interval validity = FOREVER;
};

class HOST_API BaseObject : public ReferenceTarget {
 public:
  // The mouse procedure that creates the object interactively; null when
  // it cannot be created so.
  virtual CreateMouseCallBack* GetCreateMouseCallBack() { return nullptr; }
  // The command panel opens and closes the object's rollouts.
  virtual void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) {}
  virtual void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) {}
  // The name the user sees for the object's kind (the class name).
  virtual WStr GetObjectName(bool localized = true);
};

class HOST_API Object : public BaseObject {
 public:
  // The object that results at time t (for a plain object, itself).
  virtual ObjectState Eval(TimeValue t) = 0;
  // The default name of a node made for this object.
  virtual void InitNodeName(WStr& s) { s = L"Object"; }
  virtual int IsRenderable() { return TRUE; }
  // Whether the object generates mapping coordinates, and the switch.
  virtual BOOL HasUVW() { return FALSE; }
  virtual void SetGenUVW(BOOL sw) {}
  // The classes the object can be collapsed to, with their names. The
  // plain object offers none.
  virtual void GetCollapseTypes(Tab<Class_ID>& clist, Tab<WStr*>& nlist) {}
  virtual BOOL IsShapeObject() { return FALSE; }
  virtual BOOL IsWorldSpaceObject() { return FALSE; }
  virtual Interval ObjectValidity(TimeValue t) { return FOREVER; }
  // The object at the bottom of the pipeline: itself, for anything but a
  // derived object.
  virtual Object* FindBaseObject() { return this; }
};

class HOST_API GeomObject : public Object {
 public:
  SClass_ID SuperClassID() override { return GEOMOBJECT_CLASS_ID; }
};

class HOST_API HelperObject : public Object {
 public:
  SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
  int IsRenderable() override { return FALSE; }
};

class HOST_API WSMObject : public Object {
 public:
  SClass_ID SuperClassID() override { return WSM_OBJECT_CLASS_ID; }
  int IsRenderable() override { return FALSE; }
};

// A shape: a set of curves. The defaults describe a shape without curves;
// a concrete shape answers for its own. Interpolation of a missing curve
// answers the origin, its tangent the x axis.
class HOST_API ShapeObject : public Object {
 public:
  SClass_ID SuperClassID() override { return SHAPE_CLASS_ID; }
  BOOL IsShapeObject() override { return TRUE; }
  int IsRenderable() override { return FALSE; }
  void InitNodeName(WStr& s) override { s = L"Shape"; }
  BOOL HasUVW() override { return GetGenUVs(); }
  void SetGenUVW(BOOL sw) override { SetGenUVs(sw); }

  virtual int NumberOfCurves(TimeValue t) { return 0; }
  virtual BOOL CurveClosed(TimeValue t, int curve) { return FALSE; }
  virtual int NumberOfPieces(TimeValue t, int curve) { return 0; }
  virtual int NumberOfVertices(TimeValue t, int curve = -1) { return 0; }
  virtual Point3 InterpCurve3D(TimeValue t, int curve, float param, int ptype = PARAM_SIMPLE) { return {0, 0, 0}; }
  virtual Point3 TangentCurve3D(TimeValue t, int curve, float param, int ptype = PARAM_SIMPLE) { return {1, 0, 0}; }
  virtual Point3 InterpPiece3D(TimeValue t, int curve, int piece, float param, int ptype = PARAM_SIMPLE) {
    return {0, 0, 0};
  }
  virtual Point3 TangentPiece3D(TimeValue t, int curve, int piece, float param, int ptype = PARAM_SIMPLE) {
    return {1, 0, 0};
  }
  virtual float LengthOfCurve(TimeValue t, int curve) { return 0.0f; }
  virtual MtlID GetMatID(TimeValue t, int curve, int piece) { return 0; }
  virtual BOOL CanMakeBezier() { return FALSE; }
  // Fill the caller's shape, polylines or cap; answer nonzero when they did.
  virtual int MakeBezier(TimeValue t, BezierShape& shape) { return 0; }
  virtual int MakePolyShape(TimeValue t, PolyShape& shape, int steps = -1, BOOL optimize = FALSE) { return 0; }
  virtual int MakeCap(TimeValue t, MeshCapInfo& capInfo, int capType) { return 0; }
  // Which closed curves lie inside which. The answer is hier when given
  // (filled), else a hierarchy the shape keeps; the shape without curves
  // answers a lone root.
  virtual ShapeHierarchy& OrganizeCurves(TimeValue t, ShapeHierarchy* hier = nullptr);

  // Mapping coordinates of the rendered shape. Switching them tells the
  // dependents REFMSG_CHANGE.
  virtual BOOL GetGenUVs() { return genUVs_; }
  virtual void SetGenUVs(BOOL sw);
  // Real-world map size: mapping in scene units instead of 0..1. Switching
  // it tells the dependents REFMSG_CHANGE with part id 2. Both switches are
  // undoable while theHold is holding.
  virtual BOOL GetUsePhysicalScaleUVs() { return physicalScaleUVs_; }
  virtual void SetUsePhysicalScaleUVs(BOOL flag);

  // The two switches (chunks 0x4000 and 0x4001). A shape class with data
  // of its own calls Save first and reads its chunks with LoadShapeChunk.
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

 protected:
  // Reads the open chunk when it is one of the shape's own; false for any
  // other chunk (left to the caller).
  bool LoadShapeChunk(ILoad* iload, IOResult& res);
  // For a concrete shape's Clone.
  void CopyShapeSwitches(ShapeObject* to) {
    to->genUVs_ = genUVs_;
    to->physicalScaleUVs_ = physicalScaleUVs_;
  }

 private:
  BOOL genUVs_ = FALSE;
  BOOL physicalScaleUVs_ = FALSE;
  ShapeHierarchy hierarchy_;
};

// Part id of the change message a shape sends when its real-world map
// size switch changes.
constexpr PartID PART_SHAPE_PHYSICAL_SCALE_UVS = 2;
