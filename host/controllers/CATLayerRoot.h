// The animation layers of a CAT rig: the layers as sub-anims in layer
// order, and in a parameter block the two layer indices CAT keeps (22/23,
// 24/25 of the layer root interface) and the track-display switch (26/27).
// Appending and removing layers is undoable and tells the dependents
// REFMSG_SUBANIM_STRUCTURE_CHANGED; the rig's layered transforms (an IK
// target's) gain or lose that layer's value with it. A change of the track
// display reaches the parts of the rig (CATParentTrans::TrackDisplayChanged).
//
// References: 0 the block, 1.. the layers.
#pragma once

#include <memory>
#include <vector>

#include "CATInterfaceIds.h"
#include "ReferenceTarget.h"
#include "WStr.h"

class IParamBlock2;
class CATAnimLayer;
class CATLayerTrans;
class CATParentTrans;
class CATFunctionInterface;

enum CATLayerRootParamID : short {
  catroot_index_a = 0,
  catroot_index_b = 1,
  catroot_track_display = 2,
};

class HOST_API CATLayerRoot : public ReferenceTarget {
 public:
  explicit CATLayerRoot(bool loading);
  ~CATLayerRoot() override;

  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return CAT_LAYER_ROOT_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"CAT Layer Root"; }
  BOOL CanCopyAnim() override { return FALSE; }
  FPInterface* GetInterface(Interface_ID id) override;
  using ReferenceTarget::GetInterface;

  int NumRefs() override { return 1 + NumLayers(); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return NumLayers(); }
  Animatable* SubAnim(int i) override;
  WStr SubAnimName(int i, bool localized = true) override;
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? params_ : nullptr; }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  int NumLayers() const { return static_cast<int>(layers_.size()); }
  CATAnimLayer* GetLayer(int i) { return i >= 0 && i < NumLayers() ? layers_[static_cast<size_t>(i)] : nullptr; }
  // Appends a layer of the type named (either spelling); null for an
  // unknown type name.
  CATAnimLayer* AppendLayer(const WStr& name, const WStr& typeName);
  BOOL RemoveLayer(int index);
  // The layer root interface, also answered by the CAT parent.
  FPStatus Dispatch(FunctionID fid, FPValue& result, FPParams& p);

 private:
  std::vector<CATParentTrans*> Rigs();
  // The layered transforms of the rigs these layers animate.
  std::vector<CATLayerTrans*> LayeredTransforms();
  void ResizeSlots(size_t n);
  void NotifyStructure();
  IParamBlock2* params_ = nullptr;
  std::vector<CATAnimLayer*> layers_;
  std::unique_ptr<CATFunctionInterface> interface_;
};

namespace host {
HOST_API void RegisterCATLayerRootClass();
}  // namespace host
