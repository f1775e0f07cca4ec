// The transform controller of a limb's IK target. The target holds its
// own transform, in front of which the layered transform (reference 0,
// sub-anim 1 "LayerTrans") puts the per-layer values the user animates;
// sub-anim 0 "Footsteps" (reference 1) keeps the footprints the limb
// left, when it leaves any.
#pragma once

#include "Control.h"
#include "HeldTransform.h"

class CATFootsteps;
class CATLayerTrans;

constexpr Class_ID CAT_IK_TARGET_TRANS_CLASS_ID(0x5a3c1006, 0x1f20a006);

class HOST_API CATIKTargetTrans : public Control {
 public:
  // A new one has one layer value per animation layer of the rig.
  CATIKTargetTrans(bool loading, int layers);

  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID ClassID() override { return CAT_IK_TARGET_TRANS_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"CAT IK Target"; }
  BOOL IsReplaceable() override { return FALSE; }

  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;
  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return 2; }
  Animatable* SubAnim(int i) override;
  WStr SubAnimName(int i, bool localized = true) override;
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_SUCCEED;
  }
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override { return tm_.Save(isave); }
  IOResult Load(ILoad* iload) override { return tm_.Load(iload); }

  CATLayerTrans* GetLayerTrans() { return layerTrans_; }
  CATFootsteps* GetFootsteps() { return footsteps_; }

 private:
  HeldTransform tm_{this};
  CATLayerTrans* layerTrans_ = nullptr;
  CATFootsteps* footsteps_ = nullptr;
};

namespace host {
HOST_API void RegisterCATIKTargetTransClass();
}  // namespace host
