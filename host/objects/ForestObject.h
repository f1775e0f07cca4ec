// The Forest scatter object of another product (superclass 0x10). It
// references the node of the area it scatters over (slot 0) and keeps its
// style and viewport mode. A new style regenerates what it scatters: its
// dependents hear REFMSG_CHANGE with part id kForestGeometryPart; a new
// viewport mode changes only the display (kForestDisplayPart). Both are
// undoable and saved.
#pragma once

#include "INode.h"
#include "Object.h"

constexpr Class_ID FOREST_OBJECT_CLASS_ID(0x79fe41c2, 0x1d7b4fb1);
constexpr PartID kForestGeometryPart = 2;
constexpr PartID kForestDisplayPart = 4;

class HOST_API ForestObject : public GeomObject {
 public:
  ForestObject() = default;
  ~ForestObject() override;
  Class_ID ClassID() override { return FOREST_OBJECT_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Forest Pro"; }
  void InitNodeName(WStr& s) override { s = L"Forest"; }
  ObjectState Eval(TimeValue t) override { return ObjectState(this); }

  const WStr& GetStyle() const { return style_; }
  void SetStyle(const WStr& style);
  int GetViewportMode() const { return viewportMode_; }
  void SetViewportMode(int mode);
  INode* GetAreaNode() const { return area_; }
  // Undoable through the reference system; REFMSG_CHANGE (geometry).
  void SetAreaNode(INode* node);

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return i == 0 ? area_ : nullptr; }
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

 private:
  INode* area_ = nullptr;
  WStr style_;
  int viewportMode_ = 0;
};

namespace host {
HOST_API void RegisterForestObjectClass();
}  // namespace host
