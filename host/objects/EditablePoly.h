// Editable Poly: a base object that holds its own vertices (a new one has
// the eight corners of a unit cube). Moving a vertex is a sub-object edit:
// undoable while theHold is holding, and the object tells its dependents
// REFMSG_CHANGE with PART_GEOM. The vertices are saved and cloned.
#pragma once

#include <vector>

#include "Object.h"

constexpr Class_ID EDITABLE_POLY_CLASS_ID(0x1BF8338D, 0x192F6098);

class HOST_API EditablePolyObject : public GeomObject {
 public:
  EditablePolyObject();
  Class_ID ClassID() override { return EDITABLE_POLY_CLASS_ID; }
  void GetClassName(WStr& s, bool) const override { s = L"Editable Poly"; }
  void InitNodeName(WStr& s) override { s = L"Poly"; }
  ObjectState Eval(TimeValue) override { return ObjectState(this); }
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  // More vertices than a file can hold, or a chunk that is not a whole
  // number of them, is a load error.
  IOResult Load(ILoad* iload) override;

  int NumVerts() const { return static_cast<int>(verts_.size()); }
  // The origin for an index outside the object.
  Point3 GetVert(int i) const;
  // FALSE (nothing changes) for an index outside the object.
  BOOL SetVert(int i, const Point3& p);

 private:
  void Apply(int i, const Point3& p);
  std::vector<Point3> verts_;
};

namespace host {
void RegisterEditablePolyClass();
}  // namespace host
