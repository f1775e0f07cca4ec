/*
 * Defines two CAT classes, bone and hub, both built by CATBoneObject with a flag that says which
 * one. Each class has its own class description and its own parameter block description, and both
 * blocks list the same three parameters at reference 0. An object made outside loading gets its
 * block from its own class's description; a loaded one gets reference 0 later, through
 * SetReference. NotifyRefChanged stops every message, so edits to a block never reach the object's
 * dependents. Registration runs once at static initialization, and it builds both block
 * descriptions before the classes are registered.
 */
#include "CATBoneObject.h"

#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// The parameter block's reference index, passed to both block descriptions as the reference they
// fill.
constexpr int kParamsRef = 0;

host::StdClassDesc& BoneDesc() {
  static host::StdClassDesc desc(
      GEOMOBJECT_CLASS_ID, CAT_BONE_OBJECT_CLASS_ID, L"CATBone", L"CAT",
      [](BOOL loading) -> void* { return static_cast<Animatable*>(new CATBoneObject(loading != FALSE, false)); },
      false);
  return desc;
}

host::StdClassDesc& HubDesc() {
  static host::StdClassDesc desc(
      GEOMOBJECT_CLASS_ID, CAT_HUB_OBJECT_CLASS_ID, L"HubObject", L"CAT",
      [](BOOL loading) -> void* { return static_cast<Animatable*>(new CATBoneObject(loading != FALSE, true)); }, false);
  return desc;
}

// Bones and hubs share the parameters; each class has its description.
ParamBlockDesc2& Params(bool hub) {
  // clang-format off
  static ParamBlockDesc2 bone(0, L"CATBoneParams", 0, &BoneDesc(), P_AUTO_CONSTRUCT, kParamsRef,
      catbone_controller, L"controller", TYPE_REFTARG, 0, 0, p_end,
      catbone_spines, L"spines", TYPE_REFTARG_TAB, 0, 0, 0, p_end,
      catbone_limbs, L"limbs", TYPE_REFTARG_TAB, 0, 0, 0, p_end,
      p_end);
  // Same parameter list and ids as the bone block, but tied to the hub's class description, so
  // each class makes its own kind of block.
  static ParamBlockDesc2 hubParams(0, L"CATHubParams", 0, &HubDesc(), P_AUTO_CONSTRUCT, kParamsRef,
      catbone_controller, L"controller", TYPE_REFTARG, 0, 0, p_end,
      catbone_spines, L"spines", TYPE_REFTARG_TAB, 0, 0, 0, p_end,
      catbone_limbs, L"limbs", TYPE_REFTARG_TAB, 0, 0, 0, p_end,
      p_end);
  // clang-format on
  return hub ? hubParams : bone;
}

}  // namespace

CATBoneObject::CATBoneObject(bool loading, bool hub) : hub_(hub) {
  // While loading no block is made, because the file supplies reference 0.
  if (!loading) (hub ? HubDesc() : BoneDesc()).MakeAutoParamBlocks(this);
}

RefTargetHandle CATBoneObject::GetReference(int i) { return i == kParamsRef ? params_ : nullptr; }

void CATBoneObject::SetReference(int i, RefTargetHandle rtarg) {
  // Anything that is not a parameter block leaves params_ null.
  if (i == kParamsRef) params_ = dynamic_cast<IParamBlock2*>(rtarg);
}

RefResult CATBoneObject::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) {
  return REF_STOP;
}

RefTargetHandle CATBoneObject::Clone(RemapDir& remap) {
  // Built as if loading so that no auto block is made; the clone's only block is the cloned one
  // set just below.
  auto* c = new CATBoneObject(true, hub_);
  // The entry is added before cloning the block, so anything in the block that points back at this
  // object is remapped to the clone.
  remap.AddEntry(this, c);
  c->ReplaceReference(kParamsRef, remap.CloneRef(params_));
  BaseClone(this, c, remap);
  return c;
}

namespace host {

void RegisterCATBoneObjectClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  // Forces both static block descriptions into existence, so they are attached to their class
  // descriptions before those are registered.
  Params(false);
  Params(true);
  RegisterHostClass(&BoneDesc());
  RegisterHostClass(&HubDesc());
}

}  // namespace host

namespace {
// Runs during static initialization; the done flag turns any later explicit call into a no-op.
const bool g_registered = (host::RegisterCATBoneObjectClasses(), true);
}  // namespace
