// The layered transform of a CAT part that the user animates per layer
// (an IK target): reference 0 holds the layer weights, references 1.. one
// transform controller per animation layer of the rig, in layer order; it
// follows the rig's layers as they are added and removed.
// The layers' values are put in front of the incoming transform, in
// order; the weights are CAT's and hold no value the host reads.
#pragma once

#include "CATRefList.h"
#include "Control.h"

constexpr Class_ID CAT_LAYER_TRANS_CLASS_ID(0x18d026a1, 0x347d1cf3);
constexpr Class_ID CAT_LAYER_WEIGHTS_CLASS_ID(0x6e341cba, 0x6f9c52ca);

class HOST_API CATLayerWeights : public ReferenceTarget {
 public:
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return CAT_LAYER_WEIGHTS_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"CAT Layer Weights"; }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  RefTargetHandle Clone(RemapDir& remap) override;
};

class HOST_API CATLayerTrans : public CATRefList<Control> {
 public:
  // A new one holds the weights and one transform per layer.
  CATLayerTrans(bool loading, int layers);

  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID ClassID() override { return CAT_LAYER_TRANS_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"CAT Layer Transform"; }
  BOOL IsReplaceable() override { return FALSE; }
  WStr SubAnimName(int i, bool localized = true) override;

  // ABSOLUTE: the layers' values from the identity; RELATIVE: in front of
  // the incoming one. A set leaves the layers alone: the part holds its
  // own transform.
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  void SetValue(TimeValue, void*, int = 1, GetSetMethod = CTRL_ABSOLUTE) override {}
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override { return SaveCount(isave); }

  // The rig's layers changed: a new last layer gets its own transform, a
  // removed layer's transform goes with it (undoable, as the layer is).
  void AppendLayerValue();
  void RemoveLayerValue(int layer);
  IOResult Load(ILoad* iload) override { return LoadCount(iload); }
};

namespace host {
HOST_API void RegisterCATLayerTransClasses();
}  // namespace host
