/*
 * A limb keeps all its state in one parameter block at reference 0 and answers two interfaces,
 * each forwarding to its own dispatcher. Creating the IK target or the up node makes a dummy
 * helper node named after the limb and stores it in the block. The IK target also gets a
 * CATIKTargetTrans sized to the rig's layer count, found through hub, CAT parent node and layer
 * root. A pre-delete from either node parameter clears that parameter. LayFootprints asks the IK
 * target controller's footsteps to lay the track.
 */
#include "CATLimbControl.h"

#include "CATFootsteps.h"
#include "CATFunctionInterface.h"
#include "CATIKTargetTrans.h"
#include "CATLayerRoot.h"
#include "CATParentTrans.h"
#include "CATPartControl.h"
#include "CreateInstance.h"
#include "Hold.h"
#include "INode.h"
#include "Interface.h"
#include "Object.h"
#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"
#include "StdObjects.h"

namespace {

constexpr int kParamsRef = 0;

host::StdClassDesc& LimbDesc() {
  static host::StdClassDesc desc(
      REF_TARGET_CLASS_ID, CAT_LIMB_CONTROL_CLASS_ID, L"CAT Limb", L"CAT",
      [](BOOL loading) -> void* { return static_cast<Animatable*>(new CATLimbControl(loading != FALSE)); }, false);
  return desc;
}

// "hub" and "nextHub" hold reference targets, the two helper nodes are node parameters, and
// footprints and isArm default to 0.
ParamBlockDesc2& LimbParams() {
  // clang-format off
  static ParamBlockDesc2 params(0, L"CATLimbParams", 0, &LimbDesc(), P_AUTO_CONSTRUCT, kParamsRef,
      catlimb_name, L"name", TYPE_STRING, 0, 0, p_default, L"", p_end,
      catlimb_hub_control, L"hub", TYPE_REFTARG, 0, 0, p_end,
      catlimb_next_hub, L"nextHub", TYPE_REFTARG, 0, 0, p_end,
      catlimb_is_arm, L"isArm", TYPE_INT, 0, 0, p_default, 0, p_end,
      catlimb_ik_target, L"ikTarget", TYPE_INODE, 0, 0, p_end,
      catlimb_up_node, L"upNode", TYPE_INODE, 0, 0, p_end,
      catlimb_footprints, L"footprints", TYPE_INT, 0, 0, p_default, 0, p_end,
      p_end);
  // clang-format on
  return params;
}

}  // namespace

// Each interface forwards to its own dispatcher on this object; a loading limb receives its block
// through SetReference.
CATLimbControl::CATLimbControl(bool loading)
    : limb_(std::make_unique<CATFunctionInterface>(
          CAT_LIMB_INTERFACE, [this](FunctionID f, FPValue& r, FPParams& p) { return DispatchLimb(f, r, p); })),
      control_(std::make_unique<CATFunctionInterface>(
          CAT_CONTROL_INTERFACE, [this](FunctionID f, FPValue& r, FPParams& p) { return DispatchControl(f, r, p); })) {
  if (!loading) LimbDesc().MakeAutoParamBlocks(this);
}

CATLimbControl::~CATLimbControl() = default;

FPInterface* CATLimbControl::GetInterface(Interface_ID id) {
  if (id == CAT_LIMB_INTERFACE) return limb_.get();
  if (id == CAT_CONTROL_INTERFACE) return control_.get();
  return ReferenceTarget::GetInterface(id);
}

RefTargetHandle CATLimbControl::GetReference(int i) { return i == kParamsRef ? params_ : nullptr; }

void CATLimbControl::SetReference(int i, RefTargetHandle rtarg) {
  if (i == kParamsRef) params_ = dynamic_cast<IParamBlock2*>(rtarg);
}

// Only the block's pre-delete while not replaying undo or redo is handled. LastNotifyParamID tells
// which node parameter raised it, and only a parameter still holding a node is cleared.
RefResult CATLimbControl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                           BOOL) {
  // The IK target or up node is being deleted: the limb lets go of it
  // while the node is still whole, through its block (undoable, and the
  // block's change reaches the limb's dependents), so that what follows
  // the limb learns that the node is gone. Undo and redo bring back the
  // block's value themselves.
  if (message == REFMSG_NODE_PRE_DELETE && params_ && hTarget == params_ && !theHold.Restoring() &&
      !theHold.Redoing()) {
    const ParamID id = params_->LastNotifyParamID();
    if ((id == catlimb_ik_target || id == catlimb_up_node) && params_->GetINode(id))
      params_->SetValue(id, 0, static_cast<INode*>(nullptr));
  }
  return REF_SUCCEED;
}

RefTargetHandle CATLimbControl::Clone(RemapDir& remap) {
  auto* c = new CATLimbControl(true);
  remap.AddEntry(this, c);
  c->ReplaceReference(kParamsRef, remap.CloneRef(params_));
  BaseClone(this, c, remap);
  return c;
}

// No block or a null string both give an empty name.
WStr CATLimbControl::GetName() {
  const MCHAR* s = params_ ? params_->GetStr(catlimb_name) : nullptr;
  return s ? WStr(s) : WStr();
}

INode* CATLimbControl::GetIKTarget() { return params_ ? params_->GetINode(catlimb_ik_target) : nullptr; }
INode* CATLimbControl::GetUpNode() { return params_ ? params_->GetINode(catlimb_up_node) : nullptr; }

// An existing node is returned instead of making a second one. Without a block, or when the dummy
// object cannot be created, the result is null. The name is the limb name plus the suffix; for
// example, "LLeg" becomes "LLeg_IKTarget".
INode* CATLimbControl::CreateHelperNode(short id, const MCHAR* suffix) {
  if (!params_) return nullptr;
  if (INode* existing = params_->GetINode(id)) return existing;
  auto* obj = static_cast<Object*>(CreateInstance(HELPER_CLASS_ID, DUMMY_CLASS_ID));
  if (!obj) return nullptr;
  WStr name = GetName() + suffix;
  INode* node = GetCOREInterface()->CreateObjectNode(obj, name.data());
  // Only the IK target gets the CAT controller; the up node keeps the one the new node came with.
  // A broken rig chain gives a controller with no layer values.
  if (id == catlimb_ik_target) node->SetTMController(new CATIKTargetTrans(false, NumRigLayers()));
  params_->SetValue(id, 0, node);
  return node;
}

// Follows hub controller, then its CAT parent node, then that node's CATParentTrans, then the
// layer root. Any missing link gives 0.
int CATLimbControl::NumRigLayers() {
  auto* hub = params_ ? dynamic_cast<CATPartControl*>(params_->GetReferenceTarget(catlimb_hub_control)) : nullptr;
  INode* rig = hub ? hub->GetCATParentNode() : nullptr;
  auto* parent = rig ? dynamic_cast<CATParentTrans*>(rig->GetTMController()) : nullptr;
  return parent && parent->GetLayerRoot() ? parent->GetLayerRoot()->NumLayers() : 0;
}

BOOL CATLimbControl::LeavesFootprints() { return params_ && params_->GetInt(catlimb_footprints) ? TRUE : FALSE; }

// Returns an empty table when the limb leaves no footprints, has no target, the target's
// controller is not CATIKTargetTrans or has no footsteps, or count is not positive. The track
// starts at the target's world position at time 0, with names such as "LLegFootprint".
INodeTab CATLimbControl::LayFootprints(int count) {
  INode* target = LeavesFootprints() ? GetIKTarget() : nullptr;
  auto* ctrl = target ? dynamic_cast<CATIKTargetTrans*>(target->GetTMController()) : nullptr;
  if (!ctrl || !ctrl->GetFootsteps() || count <= 0) return INodeTab();
  return ctrl->GetFootsteps()->LayTrack(GetName() + L"Footprint", count, target->GetNodeTM(0).GetTrans());
}

INode* CATLimbControl::CreateIKTarget() { return CreateHelperNode(catlimb_ik_target, L"_IKTarget"); }
INode* CATLimbControl::CreateUpNode() { return CreateHelperNode(catlimb_up_node, L"_UpNode"); }

// The create functions return FPS_OK even when the node is null. Any nonzero isArm is reported as
// 1.
FPStatus CATLimbControl::DispatchLimb(FunctionID fid, FPValue& result, FPParams&) {
  switch (fid) {
    case catlimb::kCreateIKTarget:
      result.LoadNode(CreateIKTarget());
      return FPS_OK;
    case catlimb::kCreateUpNode:
      result.LoadNode(CreateUpNode());
      return FPS_OK;
    case catlimb::kGetIKTarget:
      result.LoadNode(GetIKTarget());
      return FPS_OK;
    case catlimb::kGetUpNode:
      result.LoadNode(GetUpNode());
      return FPS_OK;
    case catlimb::kHasFootprints:
      result.LoadInt(TYPE_BOOL, LeavesFootprints());
      return FPS_OK;
    case catlimb::kIsArm:
      result.LoadInt(TYPE_BOOL, params_ && params_->GetInt(catlimb_is_arm) ? 1 : 0);
      return FPS_OK;
    default:
      return FPS_NO_SUCH_FUNCTION;
  }
}

// Only function 10, the part name, is answered here.
FPStatus CATLimbControl::DispatchControl(FunctionID fid, FPValue& result, FPParams&) {
  if (fid != catcontrol::kGetPartName) return FPS_NO_SUCH_FUNCTION;
  result.LoadString(TYPE_TSTR_BV, GetName());
  return FPS_OK;
}

namespace host {

// Repeated calls do nothing; the block descriptor is built before the class is registered.
void RegisterCATLimbControlClass() {
  static bool done = false;
  if (done) return;
  done = true;
  LimbParams();
  RegisterHostClass(&LimbDesc());
}

}  // namespace host

namespace {
const bool g_registered = (host::RegisterCATLimbControlClass(), true);
}  // namespace
