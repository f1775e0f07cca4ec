// The CAT parent: the transform controller of a CAT rig's root node. It
// holds the rig's transform, the rig settings (CAT mode, units, colouring
// mode, length axis, the optional node) in a parameter block, and the
// rig's animation layers (sub-anim 2, the layer root).
//
// It answers the CAT parent interface and the layer root interface (the
// latter for reading and for the track display; the layer root itself
// answers the rest). The rig's nodes are the CAT parent's node and its
// descendants, in depth-first order; the root hub is the first of them
// whose object is a CAT hub. The parent keeps no reference to them, so
// the rig's parts may refer to their rig without a cycle.
//
// Changes of the settings and of the layers reach the dependents from the
// CAT parent itself (REFMSG_CHANGE, REFMSG_SUBANIM_STRUCTURE_CHANGED). A
// new colouring mode recolours the wires of the rig's parts (undoably, as
// a user's edit; undo brings the colours back itself).
// The controller can be copied but not replaced.
#pragma once

#include <memory>
#include <vector>

#include "CATInterfaceIds.h"
#include "Control.h"
#include "HeldTransform.h"
#include "INodeTab.h"
#include "WStr.h"

class CATFunctionInterface;
class CATLayerRoot;
class CATLayerTrans;
class CATLimbControl;
class IParamBlock2;

enum CATParentParamID : short {
  catparent_mode = 0,
  catparent_units = 1,
  catparent_colour_mode = 2,
  catparent_length_axis = 3,
  catparent_optional_node = 4,
};

class HOST_API CATParentTrans : public Control {
 public:
  explicit CATParentTrans(bool loading);
  ~CATParentTrans() override;

  SClass_ID SuperClassID() override { return CTRL_MATRIX3_CLASS_ID; }
  Class_ID ClassID() override { return CAT_PARENT_TRANS_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"CATParent"; }
  FPInterface* GetInterface(Interface_ID id) override;
  using Control::GetInterface;
  BOOL IsReplaceable() override { return FALSE; }

  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;

  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return 3; }
  Animatable* SubAnim(int i) override;
  WStr SubAnimName(int i, bool localized = true) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  CATLayerRoot* GetLayerRoot() { return layers_; }
  IParamBlock2* GetSettings() { return params_; }
  INode* GetNode();
  INodeTab GetRigNodes();
  ReferenceTarget* GetRootHub();
  INode* CreateOptionalNode();
  // The layer root's track display changed: every part shows or hides
  // its layers.
  void TrackDisplayChanged();
  // The limbs hanging from the rig's hubs, hub by hub.
  std::vector<CATLimbControl*> GetLimbs();
  // The layered transforms of the rig's parts that keep a value per layer
  // (its limbs' IK targets): they follow the layer root's layers.
  std::vector<CATLayerTrans*> GetLayeredTransforms();

 private:
  FPStatus DispatchParent(FunctionID fid, FPValue& result, FPParams& p);
  FPStatus DispatchLayers(FunctionID fid, FPValue& result, FPParams& p);
  void RecolourParts();
  HeldTransform tm_{this};
  IParamBlock2* params_ = nullptr;
  CATLayerRoot* layers_ = nullptr;
  std::unique_ptr<CATFunctionInterface> parent_;
  std::unique_ptr<CATFunctionInterface> layerInterface_;
};

namespace host {
HOST_API void RegisterCATParentTransClass();
}  // namespace host
