/*
 * Registers the CAT layer class and its parameter block when the program starts. A layer that is
 * not being loaded gets a new block holding its name and type, and a CATMotion layer also gets a
 * fresh walk-cycle tree. Calls on the two published interfaces go to DispatchControl and
 * DispatchMotion, which read and write that block. The getters return defaults while the block is
 * absent, and type names are looked up in one table that accepts both spellings.
 */
#include "CATAnimLayer.h"

#include "CATFunctionInterface.h"
#include "CATMotionBranch.h"
#include "CATMotionPreset.h"
#include "INode.h"
#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// Reference slots: 0 holds the block, 1 the walk-cycle tree and 3 the transform node, while slot 2
// is always null in GetReference.
constexpr int kParamsRef = 0;
constexpr int kMotionRef = 1;
constexpr int kTransformNodeRef = 3;
// The walk-cycle tree appears as sub-anim 4 even though it is reference 1, so sub-anims 0 to 3
// answer null.
constexpr int kMotionSub = 4;
// Serves both as the block's default weight and as what GetWeight answers when there is no block.
constexpr float kDefaultWeight = 1.0f;

host::StdClassDesc& LayerDesc() {
  static host::StdClassDesc desc(
      REF_TARGET_CLASS_ID, CAT_ANIM_LAYER_CLASS_ID, L"CAT Layer", L"CAT",
      [](BOOL loading) -> void* { return static_cast<Animatable*>(new CATAnimLayer(loading != FALSE)); }, false);
  return desc;
}

// Calling this creates the static block description tied to LayerDesc, and registration calls it
// first so the description exists before any layer makes its blocks.
ParamBlockDesc2& LayerParams() {
  // clang-format off
  static ParamBlockDesc2 params(0, L"CATLayerParams", 0, &LayerDesc(), P_AUTO_CONSTRUCT, kParamsRef,
      catlayer_name, L"name", TYPE_STRING, 0, 0, p_default, L"", p_end,
      catlayer_type, L"type", TYPE_INT, 0, 0, p_default, CAT_LAYER_ABSOLUTE, p_end,
      catlayer_enabled, L"enabled", TYPE_INT, 0, 0, p_default, 1, p_end,
      catlayer_colour, L"colour", TYPE_POINT3, 0, 0, p_default, Point3(0, 0, 0), p_end,
      catlayer_remove_disp, L"removeDisp", TYPE_INT, 0, 0, p_default, 0, p_end,
      catlayer_transform_node_on, L"transformNodeOn", TYPE_INT, 0, 0, p_default, 0, p_end,
      catlayer_weight, L"weight", TYPE_FLOAT, 0, 0, p_default, static_cast<double>(kDefaultWeight), p_end,
      catlayer_step_masks, L"stepMasks", TYPE_INT, 0, 0, p_default, 0, p_end,
      p_end);
  // clang-format on
  return params;
}

// A type is displayed and read back with the first name, and a second name is also accepted when
// parsing.
struct TypeNames {
  int type;
  const MCHAR* read;
  const MCHAR* written;
};
// Example: ParseTypeName("RelativeLocal") and ParseTypeName("Relative Local") both give 1, and
// TypeName(1) gives "Relative Local".
constexpr TypeNames kTypeNames[] = {
    {CAT_LAYER_ABSOLUTE, L"Absolute", L"Absolute"},
    {CAT_LAYER_RELATIVE_LOCAL, L"Relative Local", L"RelativeLocal"},
    {CAT_LAYER_RELATIVE_WORLD, L"Relative World", L"RelativeWorld"},
    {CAT_LAYER_CATMOTION, L"CATMotion", L"CATMotion"},
};

}  // namespace

// Both interfaces capture this, so they forward calls only while the layer that owns them is
// alive.
CATAnimLayer::CATAnimLayer(bool loading, const WStr& name, int type)
    : control_(std::make_unique<CATFunctionInterface>(
          CAT_CONTROL_INTERFACE, [this](FunctionID f, FPValue& r, FPParams& p) { return DispatchControl(f, r, p); })),
      motionInterface_(std::make_unique<CATFunctionInterface>(
          CAT_MOTION_INTERFACE, [this](FunctionID f, FPValue& r, FPParams& p) { return DispatchMotion(f, r, p); })) {
  // When loading, the block and tree arrive later through SetReference, so nothing is built here.
  if (loading) return;
  LayerDesc().MakeAutoParamBlocks(this);
  // If no block got attached, the name and type stay unset and no tree is made.
  if (!params_) return;
  params_->SetValue(catlayer_name, 0, name.data());
  params_->SetValue(catlayer_type, 0, type);
  // Only a CATMotion layer gets a tree, so motion_ stays null for every other type.
  if (type == CAT_LAYER_CATMOTION) ReplaceReference(kMotionRef, CATMotionBranch::MakeLayerTree());
}

CATAnimLayer::~CATAnimLayer() = default;

FPInterface* CATAnimLayer::GetInterface(Interface_ID id) {
  if (id == CAT_CONTROL_INTERFACE) return control_.get();
  // The type is read from the block on each call, so changing the type parameter changes whether
  // the motion interface is offered.
  if (id == CAT_MOTION_INTERFACE && GetType() == CAT_LAYER_CATMOTION) return motionInterface_.get();
  return ReferenceTarget::GetInterface(id);
}

RefTargetHandle CATAnimLayer::GetReference(int i) {
  switch (i) {
    case kParamsRef:
      return params_;
    case kMotionRef:
      return motion_;
    case kTransformNodeRef:
      return transformNode_;
    default:
      return nullptr;
  }
}

void CATAnimLayer::SetReference(int i, RefTargetHandle rtarg) {
  // dynamic_cast gives null for a target of the wrong type, which leaves that slot empty.
  if (i == kParamsRef) params_ = dynamic_cast<IParamBlock2*>(rtarg);
  if (i == kMotionRef) motion_ = dynamic_cast<CATMotionBranch*>(rtarg);
  if (i == kTransformNodeRef) transformNode_ = dynamic_cast<INode*>(rtarg);
}

Animatable* CATAnimLayer::SubAnim(int i) { return i == kMotionSub ? motion_ : nullptr; }

WStr CATAnimLayer::SubAnimName(int i, bool) { return i == kMotionSub ? WStr(L"CATMotion") : WStr(); }

RefResult CATAnimLayer::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  return REF_SUCCEED;
}

RefTargetHandle CATAnimLayer::Clone(RemapDir& remap) {
  // The clone is built in loading mode so it makes no default block that would then be replaced.
  auto* c = new CATAnimLayer(true);
  remap.AddEntry(this, c);
  c->ReplaceReference(kParamsRef, remap.CloneRef(params_));
  c->ReplaceReference(kMotionRef, remap.CloneRef(motion_));
  // The transform node is shared with the original rather than cloned, so both layers refer to the
  // same node.
  c->ReplaceReference(kTransformNodeRef, transformNode_);
  BaseClone(this, c, remap);
  return c;
}

WStr CATAnimLayer::GetName() {
  // Gives an empty name when either the block or its string is null.
  const MCHAR* s = params_ ? params_->GetStr(catlayer_name) : nullptr;
  return s ? WStr(s) : WStr();
}

int CATAnimLayer::GetType() { return params_ ? params_->GetInt(catlayer_type) : CAT_LAYER_ABSOLUTE; }

float CATAnimLayer::GetWeight() { return params_ ? params_->GetFloat(catlayer_weight) : kDefaultWeight; }

void CATAnimLayer::SetWeight(float w) {
  if (params_) params_->SetValue(catlayer_weight, 0, w);
}

BOOL CATAnimLayer::LoadPreset(const WStr& path) {
  std::wstring text;
  // Answers FALSE without reading anything when the layer has no tree, which is the case for any
  // layer that is not CATMotion.
  if (!motion_ || !host::ReadUtf16File(path, text)) return FALSE;
  return host::ApplyCATMotionPreset(motion_, text) ? TRUE : FALSE;
}

void CATAnimLayer::AddSubLayer() {
  // The sub-layer list is found at child 0 of child 0 of the tree, and if any link is missing the
  // call does nothing.
  CATMotionBranch* globals = motion_ ? motion_->GetChild(0) : nullptr;
  CATMotionBranch* sublayers = globals ? globals->GetChild(0) : nullptr;
  if (!sublayers) return;
  // The new name counts on from the current number of entries, so with 2 existing sub-layers it
  // becomes "Sublayer3".
  sublayers->AppendChild(
      new CATMotionBranch(false, WStr(L"Sublayer") + WStr(std::to_wstring(sublayers->NumSubs() + 1).c_str())));
}

int CATAnimLayer::ParseTypeName(const WStr& name) {
  for (const TypeNames& t : kTypeNames)
    if (name == WStr(t.read) || name == WStr(t.written)) return t.type;
  return -1;
}

WStr CATAnimLayer::TypeName(int type) {
  for (const TypeNames& t : kTypeNames)
    if (t.type == type) return t.read;
  // An unknown type falls back to the name "Absolute".
  return kTypeNames[0].read;
}

FPStatus CATAnimLayer::DispatchControl(FunctionID fid, FPValue& result, FPParams& p) {
  // Every function fails while there is no block, since each one reads or writes the block.
  if (!params_) return FPS_FAIL;
  auto flag = [&](ParamID id) {
    result.LoadInt(TYPE_BOOL, params_->GetInt(id) ? 1 : 0);
    return FPS_OK;
  };
  // Any non-zero argument is stored as 1, so 5 becomes 1; a missing argument counts as 0 and
  // clears the switch.
  auto setFlag = [&](ParamID id) {
    params_->SetValue(id, 0, host::CATIntArg(p, 0) ? 1 : 0);
    return FPS_OK;
  };
  switch (fid) {
    case catcontrol::kGetName:
      result.LoadString(TYPE_TSTR_BV, GetName());
      return FPS_OK;
    case catcontrol::kGetColour: {
      Point3 c = params_->GetPoint3(catlayer_colour);
      // The colour is kept in the block as a Point3 and converted to a Color in both directions.
      result.LoadColor(TYPE_COLOR_BV, Color{c.x, c.y, c.z});
      return FPS_OK;
    }
    case catcontrol::kSetColour: {
      // A call without a colour argument, or with a null colour, fails and leaves the stored
      // colour unchanged.
      if (p.Count() < 1 || !(FPBaseType(p.params[0].type) == TYPE_COLOR) || !p.params[0].clr) return FPS_FAIL;
      const Color& c = *p.params[0].clr;
      params_->SetValue(catlayer_colour, 0, Point3(c.r, c.g, c.b));
      return FPS_OK;
    }
    case catcontrol::kGetTypeName:
      result.LoadString(TYPE_TSTR_BV, TypeName(GetType()));
      return FPS_OK;
    case catcontrol::kGetEnabled:
      return flag(catlayer_enabled);
    case catcontrol::kSetEnabled:
      return setFlag(catlayer_enabled);
    case catcontrol::kGetTransformNodeOn:
      return flag(catlayer_transform_node_on);
    case catcontrol::kSetTransformNodeOn:
      return setFlag(catlayer_transform_node_on);
    case catcontrol::kGetRemoveDisp:
      return flag(catlayer_remove_disp);
    case catcontrol::kSetRemoveDisp:
      return setFlag(catlayer_remove_disp);
    default:
      return FPS_NO_SUCH_FUNCTION;
  }
}

FPStatus CATAnimLayer::DispatchMotion(FunctionID fid, FPValue& result, FPParams& p) {
  if (!params_) return FPS_FAIL;
  switch (fid) {
    case catmotion::kLoadPreset:
      // A missing path argument becomes an empty path, which gives FALSE when the file cannot be
      // read.
      result.LoadInt(TYPE_BOOL, LoadPreset(host::CATTextArg(p, 0)));
      return FPS_OK;
    case catmotion::kAddSubLayer:
      AddSubLayer();
      return FPS_OK;
    case catmotion::kGetStepMasks:
      result.LoadInt(TYPE_BOOL, params_->GetInt(catlayer_step_masks) ? 1 : 0);
      return FPS_OK;
    case catmotion::kSetStepMasks:
      params_->SetValue(catlayer_step_masks, 0, host::CATIntArg(p, 0) ? 1 : 0);
      return FPS_OK;
    default:
      return FPS_NO_SUCH_FUNCTION;
  }
}

namespace host {

void RegisterCATAnimLayerClass() {
  // The guard turns repeated calls into no-ops, so this can be called explicitly as well as from
  // the static initializer below.
  static bool done = false;
  if (done) return;
  done = true;
  LayerParams();
  RegisterHostClass(&LayerDesc());
}

}  // namespace host

namespace {
// Runs while this file's statics are initialized, so the class is registered without any explicit
// call.
const bool g_registered = (host::RegisterCATAnimLayerClass(), true);
}  // namespace
