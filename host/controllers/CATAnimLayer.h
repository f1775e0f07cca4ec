// One animation layer of a CAT rig: its settings (name, type, enabled,
// colour, the two display switches, weight, step masks) in a parameter
// block, and for a CATMotion layer the walk-cycle tree (sub-anim 4).
//
// The layer answers the CAT control interface (name, colour, type name,
// the three switches) and, when it is a CATMotion layer, the CATMotion
// interface (load a preset, add a sub-layer, step masks). A type reads as
// "Absolute", "Relative Local", "Relative World" or "CATMotion"; when a
// layer is made, "RelativeLocal" and "RelativeWorld" name the same types.
//
// References: 0 the block, 1 the walk-cycle tree (null for other types),
// 2 none, 3 the layer's transform node (null unless one is given).
#pragma once

#include <memory>

#include "CATInterfaceIds.h"
#include "ReferenceTarget.h"
#include "WStr.h"

class IParamBlock2;
class INode;
class CATFunctionInterface;
class CATMotionBranch;

enum CATLayerParamID : short {
  catlayer_name = 0,
  catlayer_type = 1,
  catlayer_enabled = 2,
  catlayer_colour = 3,
  catlayer_remove_disp = 4,
  catlayer_transform_node_on = 5,
  catlayer_weight = 6,
  catlayer_step_masks = 7,
};

enum CATLayerType : int {
  CAT_LAYER_ABSOLUTE = 0,
  CAT_LAYER_RELATIVE_LOCAL = 1,
  CAT_LAYER_RELATIVE_WORLD = 2,
  CAT_LAYER_CATMOTION = 3,
};

class HOST_API CATAnimLayer : public ReferenceTarget {
 public:
  CATAnimLayer(bool loading, const WStr& name = WStr(), int type = CAT_LAYER_ABSOLUTE);
  ~CATAnimLayer() override;

  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return CAT_ANIM_LAYER_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"CAT Layer"; }
  BOOL CanCopyAnim() override { return FALSE; }
  FPInterface* GetInterface(Interface_ID id) override;
  using ReferenceTarget::GetInterface;

  int NumRefs() override { return 4; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return 5; }
  Animatable* SubAnim(int i) override;
  WStr SubAnimName(int i, bool localized = true) override;
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? params_ : nullptr; }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;

  WStr GetName();
  int GetType();
  float GetWeight();
  void SetWeight(float w);
  CATMotionBranch* GetMotionTree() { return motion_; }
  // Reads a preset file (16-bit little-endian text of nested
  // Branch "name" { ... } blocks holding Value "WeldedLeaves" n) into the
  // walk-cycle tree. FALSE when the file cannot be read or does not parse;
  // the tree is then left as it was.
  BOOL LoadPreset(const WStr& path);
  void AddSubLayer();

  // The type of a type name in either spelling; -1 for an unknown name.
  static int ParseTypeName(const WStr& name);
  static WStr TypeName(int type);

 private:
  FPStatus DispatchControl(FunctionID fid, FPValue& result, FPParams& p);
  FPStatus DispatchMotion(FunctionID fid, FPValue& result, FPParams& p);
  IParamBlock2* params_ = nullptr;
  CATMotionBranch* motion_ = nullptr;
  INode* transformNode_ = nullptr;
  std::unique_ptr<CATFunctionInterface> control_;
  std::unique_ptr<CATFunctionInterface> motionInterface_;
};

namespace host {
HOST_API void RegisterCATAnimLayerClass();
}  // namespace host
