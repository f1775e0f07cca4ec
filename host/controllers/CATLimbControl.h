// A limb of a CAT rig (a leg, an arm) or a spine/tail leading from one hub
// to the next. Its parameter block holds its name, the controller of the
// hub it hangs from (1), the next hub (2, spines only), whether it is an
// arm, the IK target and up node the user created on it, and whether the
// limb leaves footprints (a leg's footprint switch).
//
// A limb answers the limb interface (create and read the IK target and the
// up node, whether it leaves footprints, arm or leg) and the CAT control interface (10: its
// name). Creating an IK target or an up node makes a helper node at the
// scene root; the change reaches the limb's dependents as REFMSG_CHANGE.
// The IK target moves by CAT's IK target controller, which keeps one layer
// value per animation layer of the rig and the footprints the limb lays.
// Deleting that node clears the limb's parameter (undoably) before the node
// goes, which the limb's dependents hear as REFMSG_CHANGE as well.
#pragma once

#include <memory>

#include "CATInterfaceIds.h"
#include "INodeTab.h"
#include "ReferenceTarget.h"
#include "WStr.h"

class CATFunctionInterface;
class IParamBlock2;
class INode;

enum CATLimbParamID : short {
  catlimb_name = 0,
  catlimb_hub_control = 1,
  catlimb_next_hub = 2,
  catlimb_is_arm = 3,
  catlimb_ik_target = 4,
  catlimb_up_node = 5,
  catlimb_footprints = 6,
};

class HOST_API CATLimbControl : public ReferenceTarget {
 public:
  explicit CATLimbControl(bool loading);
  ~CATLimbControl() override;

  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return CAT_LIMB_CONTROL_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"CAT Limb"; }
  BOOL CanCopyAnim() override { return FALSE; }
  FPInterface* GetInterface(Interface_ID id) override;
  using ReferenceTarget::GetInterface;

  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? params_ : nullptr; }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;

  WStr GetName();
  INode* GetIKTarget();
  INode* GetUpNode();
  INode* CreateIKTarget();
  INode* CreateUpNode();
  BOOL LeavesFootprints();
  // Lays count footprints from the IK target (named after the limb); none
  // unless the limb leaves footprints and has an IK target.
  INodeTab LayFootprints(int count);

 private:
  INode* CreateHelperNode(short id, const MCHAR* suffix);
  int NumRigLayers();
  FPStatus DispatchLimb(FunctionID fid, FPValue& result, FPParams& p);
  FPStatus DispatchControl(FunctionID fid, FPValue& result, FPParams& p);
  IParamBlock2* params_ = nullptr;
  std::unique_ptr<CATFunctionInterface> limb_;
  std::unique_ptr<CATFunctionInterface> control_;
};

namespace host {
HOST_API void RegisterCATLimbControlClass();
}  // namespace host
