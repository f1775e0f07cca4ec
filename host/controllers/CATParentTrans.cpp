/*
 * Implements the transform controller of a CAT rig's root. The transform lives in tm_. The
 * settings are an auto-built parameter block at reference 0, and the layer root is at reference 1
 * but is exposed as sub-anim 2. Two function interfaces forward their calls to DispatchParent and
 * DispatchLayers. Rig queries find this controller's node and walk its descendants afresh on every
 * call, so no references to the rig's parts are held. A colour-mode change reaches
 * NotifyRefChanged and recolours the parts. Registration runs once, at static initialisation.
 */
#include "CATParentTrans.h"

#include <iterator>

#include "CATBoneObject.h"
#include "CATFunctionInterface.h"
#include "CATIKTargetTrans.h"
#include "CATLayerRoot.h"
#include "CATLayerTrans.h"
#include "CATLimbControl.h"
#include "CATPartControl.h"
#include "CreateInstance.h"
#include "Hold.h"
#include "INode.h"
#include "Interface.h"
#include "Object.h"
#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "StdClassDesc.h"
#include "StdObjects.h"

namespace {

constexpr int kParamsRef = 0;
constexpr int kLayersRef = 1;
// NumSubs reports 3, but SubAnim resolves only this index; sub-anims 0 and 1 are null.
constexpr int kLayersSub = 2;
// The wire colour of the rig's parts in each colouring mode.
constexpr DWORD kModeColours[] = {0x00B4B4B4, 0x00FF8000, 0x0000C000, 0x000000C0};

// A function-local static, so the descriptor exists before ParentParams refers to it. The factory
// passes the loading flag through to the constructor.
host::StdClassDesc& ParentDesc() {
  static host::StdClassDesc desc(
      CTRL_MATRIX3_CLASS_ID, CAT_PARENT_TRANS_CLASS_ID, L"CATParent", L"CAT",
      [](BOOL loading) -> void* { return static_cast<Animatable*>(new CATParentTrans(loading != FALSE)); }, false);
  return desc;
}

// P_AUTO_CONSTRUCT with kParamsRef lets MakeAutoParamBlocks in the constructor build this block
// into reference 0.
ParamBlockDesc2& ParentParams() {
  // clang-format off
  static ParamBlockDesc2 params(0, L"CATParentParams", 0, &ParentDesc(), P_AUTO_CONSTRUCT, kParamsRef,
      catparent_mode, L"CATMode", TYPE_INT, 0, 0, p_default, 0, p_end,
      catparent_units, L"CATUnits", TYPE_FLOAT, 0, 0, p_default, 1.0, p_end,
      catparent_colour_mode, L"colourMode", TYPE_INT, 0, 0, p_default, 0, p_end,
      catparent_length_axis, L"lengthAxis", TYPE_STRING, 0, 0, p_default, L"Z", p_end,
      catparent_optional_node, L"optionalNode", TYPE_INODE, 0, 0, p_end,
      p_end);
  // clang-format on
  return params;
}

// Pre-order depth first: each child is appended before its own children, so every node precedes
// its descendants. Null children are skipped.
void CollectDescendants(INode* node, INodeTab& out) {
  for (int i = 0; i < node->NumberOfChildren(); ++i) {
    INode* child = node->GetChildNode(i);
    if (!child) continue;
    out.Append(child);
    CollectDescendants(child, out);
  }
}

}  // namespace

// The lambdas capture this; the interfaces are owned by members and end with the object. When
// loading, neither the block nor the layer root is made, so both references stay null until
// SetReference fills them.
CATParentTrans::CATParentTrans(bool loading)
    : parent_(std::make_unique<CATFunctionInterface>(
          CAT_PARENT_INTERFACE, [this](FunctionID f, FPValue& r, FPParams& p) { return DispatchParent(f, r, p); })),
      layerInterface_(std::make_unique<CATFunctionInterface>(
          CAT_LAYER_ROOT_INTERFACE,
          [this](FunctionID f, FPValue& r, FPParams& p) { return DispatchLayers(f, r, p); })) {
  if (loading) return;
  ParentDesc().MakeAutoParamBlocks(this);
  ReplaceReference(kLayersRef, new CATLayerRoot(false));
}

CATParentTrans::~CATParentTrans() = default;

FPInterface* CATParentTrans::GetInterface(Interface_ID id) {
  if (id == CAT_PARENT_INTERFACE) return parent_.get();
  if (id == CAT_LAYER_ROOT_INTERFACE) return layerInterface_.get();
  return Control::GetInterface(id);
}

// Time and validity are ignored: the transform is one held value, not an animated one.
void CATParentTrans::GetValue(TimeValue, void* val, Interval&, GetSetMethod method) { tm_.GetValue(val, method); }

void CATParentTrans::SetValue(TimeValue, void* val, int, GetSetMethod method) { tm_.SetValue(val, method); }

RefTargetHandle CATParentTrans::GetReference(int i) {
  if (i == kParamsRef) return params_;
  return i == kLayersRef ? layers_ : nullptr;
}

void CATParentTrans::SetReference(int i, RefTargetHandle rtarg) {
  // The dynamic_cast leaves a slot null when the target is of another type.
  if (i == kParamsRef) params_ = dynamic_cast<IParamBlock2*>(rtarg);
  if (i == kLayersRef) layers_ = dynamic_cast<CATLayerRoot*>(rtarg);
}

Animatable* CATParentTrans::SubAnim(int i) { return i == kLayersSub ? layers_ : nullptr; }

WStr CATParentTrans::SubAnimName(int i, bool) { return i == kLayersSub ? WStr(L"Layers") : WStr(); }

RefResult CATParentTrans::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                           BOOL) {
  // Only a change of the colour-mode parameter in this controller's own block recolours. It is
  // skipped during undo restore and redo, so those do not recolour again on top of the restored
  // colours.
  if (message == REFMSG_CHANGE && params_ && hTarget == params_ &&
      params_->LastNotifyParamID() == catparent_colour_mode && !theHold.Restoring() && !theHold.Redoing())
    RecolourParts();
  return REF_SUCCEED;
}

void CATParentTrans::RecolourParts() {
  const int mode = params_->GetInt(catparent_colour_mode);
  // The modulo keeps any mode inside the four colours: mode 5 picks index 1, and mode -1 becomes
  // SIZE_MAX, which picks index 3.
  const DWORD colour = kModeColours[static_cast<size_t>(mode) % std::size(kModeColours)];
  for (INode* node : GetRigNodes())
    if (dynamic_cast<CATPartControl*>(node->GetTMController())) node->SetWireColor(colour);
}

void CATParentTrans::TrackDisplayChanged() {
  for (INode* node : GetRigNodes())
    if (auto* part = dynamic_cast<CATPartControl*>(node->GetTMController()))
      part->NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

// A hub is a node whose base object is a CATBoneObject reporting IsHub. Its limb table is read at
// time 0, in rig-node order and then table order. Entries that are not CATLimbControl are skipped.
std::vector<CATLimbControl*> CATParentTrans::GetLimbs() {
  std::vector<CATLimbControl*> limbs;
  for (INode* node : GetRigNodes()) {
    Object* obj = node->GetObjectRef();
    auto* hub = dynamic_cast<CATBoneObject*>(obj ? obj->FindBaseObject() : nullptr);
    IParamBlock2* pb = hub && hub->IsHub() ? hub->GetParamBlock(0) : nullptr;
    if (!pb) continue;
    for (int i = 0; i < pb->Count(catbone_limbs); ++i)
      if (auto* limb = dynamic_cast<CATLimbControl*>(pb->GetReferenceTarget(catbone_limbs, 0, i))) limbs.push_back(limb);
  }
  return limbs;
}

// A limb is skipped when it has no IK target node, when the target is not driven by a
// CATIKTargetTrans, or when that controller has no layer transform.
std::vector<CATLayerTrans*> CATParentTrans::GetLayeredTransforms() {
  std::vector<CATLayerTrans*> layered;
  for (CATLimbControl* limb : GetLimbs()) {
    INode* target = limb->GetIKTarget();
    auto* ctrl = target ? dynamic_cast<CATIKTargetTrans*>(target->GetTMController()) : nullptr;
    if (CATLayerTrans* trans = ctrl ? ctrl->GetLayerTrans() : nullptr) layered.push_back(trans);
  }
  return layered;
}

// Looked up through the dependents on every call; null when no node uses this controller.
INode* CATParentTrans::GetNode() { return host::FindNodeOfController(this); }

INodeTab CATParentTrans::GetRigNodes() {
  INodeTab nodes;
  INode* node = GetNode();
  // With no node, the rig has no nodes at all.
  if (!node) return nodes;
  nodes.Append(node);
  CollectDescendants(node, nodes);
  return nodes;
}

// Matches the base object by class ID, which is a different test from the IsHub check in GetLimbs.
// It returns the first match in depth-first order, and returns the object, not its node.
ReferenceTarget* CATParentTrans::GetRootHub() {
  INodeTab nodes = GetRigNodes();
  for (INode* node : nodes) {
    Object* obj = node->GetObjectRef();
    Object* base = obj ? obj->FindBaseObject() : nullptr;
    if (base && base->ClassID() == CAT_HUB_OBJECT_CLASS_ID) return base;
  }
  return nullptr;
}

// Returns the stored node once one is set. Otherwise it creates a dummy helper named after the
// rig's node plus "_Extra" ("Rig01" gives "Rig01_Extra", and with no node the name is
// "CAT_Extra"). It returns null without the block or the object.
INode* CATParentTrans::CreateOptionalNode() {
  if (!params_) return nullptr;
  if (INode* existing = params_->GetINode(catparent_optional_node)) return existing;
  INode* node = GetNode();
  auto* obj = static_cast<Object*>(CreateInstance(HELPER_CLASS_ID, DUMMY_CLASS_ID));
  if (!obj) return nullptr;
  WStr name = (node ? WStr(node->GetName()) : WStr(L"CAT")) + L"_Extra";
  INode* extra = GetCOREInterface()->CreateObjectNode(obj, name.data());
  // Storing the node makes later calls return it instead of creating another.
  params_->SetValue(catparent_optional_node, 0, extra);
  return extra;
}

FPStatus CATParentTrans::DispatchParent(FunctionID fid, FPValue& result, FPParams& p) {
  // Without the block every function fails, even those that do not read it, such as the rig nodes
  // and the root hub.
  if (!params_) return FPS_FAIL;
  switch (fid) {
    case catparent::kCreateOptionalNode:
      result.LoadNode(CreateOptionalNode());
      return FPS_OK;
    case catparent::kGetCATMode:
      result.LoadInt(TYPE_INT, params_->GetInt(catparent_mode));
      return FPS_OK;
    case catparent::kSetCATMode:
      params_->SetValue(catparent_mode, 0, host::CATIntArg(p, 0));
      return FPS_OK;
    case catparent::kGetCATUnits:
      result.LoadFloat(TYPE_FLOAT, params_->GetFloat(catparent_units));
      return FPS_OK;
    case catparent::kSetCATUnits:
      params_->SetValue(catparent_units, 0, host::CATFloatArg(p, 0));
      return FPS_OK;
    case catparent::kGetColourMode:
      result.LoadInt(TYPE_INT, params_->GetInt(catparent_colour_mode));
      return FPS_OK;
    case catparent::kSetColourMode:
      params_->SetValue(catparent_colour_mode, 0, host::CATIntArg(p, 0));
      return FPS_OK;
    case catparent::kGetLengthAxis: {
      const MCHAR* axis = params_->GetStr(catparent_length_axis);
      result.LoadString(TYPE_TSTR_BV, WStr(axis ? axis : L""));
      return FPS_OK;
    }
    case catparent::kSetLengthAxis: {
      WStr axis = host::CATTextArg(p, 0);
      // Only exactly "X" or "Z" is accepted; "x" fails and leaves the stored axis as it was.
      if (!(axis == WStr(L"X") || axis == WStr(L"Z"))) return FPS_FAIL;
      params_->SetValue(catparent_length_axis, 0, axis.data());
      return FPS_OK;
    }
    case catparent::kGetRootHub:
      result.LoadRefTarg(TYPE_REFTARG, GetRootHub());
      return FPS_OK;
    case catparent::kGetRigNodes:
      // The result gets a newly allocated copy of the rig nodes.
      result.LoadNodeTab(TYPE_INODE_TAB_BV, new INodeTab(GetRigNodes()));
      return FPS_OK;
    case catparent::kGetOptionalNode:
      result.LoadNode(params_->GetINode(catparent_optional_node));
      return FPS_OK;
    default:
      return FPS_NO_SUCH_FUNCTION;
  }
}

FPStatus CATParentTrans::DispatchLayers(FunctionID fid, FPValue& result, FPParams& p) {
  // Without a layer root, every layer function fails.
  return layers_ ? layers_->Dispatch(fid, result, p) : FPS_FAIL;
}

// Built as loading, so its constructor makes no block or layer root; both come from
// remap.CloneRef. AddEntry comes first, so the remap already maps this object to the clone while
// its references are cloned.
RefTargetHandle CATParentTrans::Clone(RemapDir& remap) {
  auto* c = new CATParentTrans(true);
  remap.AddEntry(this, c);
  tm_.CopyTo(c->tm_);
  c->ReplaceReference(kParamsRef, remap.CloneRef(params_));
  c->ReplaceReference(kLayersRef, remap.CloneRef(layers_));
  BaseClone(this, c, remap);
  return c;
}

// Save and Load handle only the transform; the block and the layer root are not written or read
// here.
IOResult CATParentTrans::Save(ISave* isave) { return tm_.Save(isave); }

IOResult CATParentTrans::Load(ILoad* iload) { return tm_.Load(iload); }

namespace host {

// The done flag makes repeated calls do nothing. ParentParams runs first, so the block description
// exists and is tied to the descriptor before the class is registered.
void RegisterCATParentTransClass() {
  static bool done = false;
  if (done) return;
  done = true;
  ParentParams();
  RegisterHostClass(&ParentDesc());
}

}  // namespace host

namespace {
// Runs the registration during static initialisation of this file.
const bool g_registered = (host::RegisterCATParentTransClass(), true);
}  // namespace
