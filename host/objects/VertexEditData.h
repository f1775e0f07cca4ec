// The local data of the vertex-editing modifiers: per vertex index the
// value the user gave it in that application of the modifier (an offset
// for Edit Poly, a soft-selection weight for Poly Select). It is saved with
// the application and cloned with it.
#pragma once

#include <map>

#include "Geometry.h"
#include "Modifier.h"

constexpr int VERTEX_EDIT_DATA_KIND = 1;

class HOST_API VertexEditData : public LocalModData {
 public:
  LocalModData* Clone() override { return new VertexEditData(*this); }
  int SaveKind() const override { return VERTEX_EDIT_DATA_KIND; }
  IOResult Save(ISave* isave) override;
  // A chunk whose size is not a whole number of entries is a load error.
  IOResult Load(ILoad* iload) override;

  std::map<int, Point3> values;
};

namespace host {
// Registers the kind with the scene files (once).
HOST_API void RegisterVertexEditDataKind();
}  // namespace host
