// The real-world map size interface of objects, modifiers and texture maps
// that can map in scene units instead of 0..1 (shapes have the switch as
// ShapeObject::Get/SetUsePhysicalScaleUVs instead). An implementer tells
// its dependents REFMSG_CHANGE with part id kRealWorldMapSizePart when the
// switch changes.
#pragma once

#include "FunctionPublishing.h"

constexpr Interface_ID RWMS_INTERFACE_ID(0x09FF44EF, 0x6C050704);
constexpr PartID kRealWorldMapSizePart = 2;

class HOST_API IRealWorldMapSizeInterface : public FPMixinInterface {
 public:
  FPInterfaceDesc* GetDesc() override;
  Interface_ID GetID() override { return RWMS_INTERFACE_ID; }
  virtual BOOL GetUsePhysicalScaleUVs() = 0;
  virtual void SetUsePhysicalScaleUVs(BOOL flag) = 0;
};
