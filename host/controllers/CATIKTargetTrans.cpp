/*
 * IK target controller for a limb that combines a held base transform with the result of its layer
 * controller and also owns the limb's footsteps. GetValue starts from the held transform and lets
 * the layer controller apply its result on top. SetValue changes only the held transform. The
 * reference slots and the sub-anim slots list the two children in opposite orders.
 */
#include "CATIKTargetTrans.h"

#include "CATFootsteps.h"
#include "CATLayerTrans.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// Reference order is layers at 0 and footsteps at 1, which is the reverse of the sub-anim order
// below.
constexpr int kLayerTransRef = 0;
constexpr int kFootstepsRef = 1;
constexpr int kFootstepsSub = 0;
constexpr int kLayerTransSub = 1;

host::StdClassDesc& TargetDesc() {
  static host::StdClassDesc desc(
      CTRL_MATRIX3_CLASS_ID, CAT_IK_TARGET_TRANS_CLASS_ID, L"CAT IK Target", L"CAT",
      [](BOOL loading) -> void* { return static_cast<Animatable*>(new CATIKTargetTrans(loading != FALSE, 0)); },
      false);
  return desc;
}

}  // namespace

CATIKTargetTrans::CATIKTargetTrans(bool loading, int layers) {
  // When loading, no children are made here because both references are restored later.
  if (loading) return;
  ReplaceReference(kLayerTransRef, new CATLayerTrans(false, layers));
  ReplaceReference(kFootstepsRef, new CATFootsteps);
}

void CATIKTargetTrans::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
  Matrix3 tm;
  tm_.GetValue(&tm, CTRL_ABSOLUTE);
  // The layer result is applied relatively on top of the held transform and may narrow valid; with
  // no layer controller the held transform is used alone.
  if (layerTrans_) layerTrans_->GetValue(t, &tm, valid, CTRL_RELATIVE);
  auto* m = static_cast<Matrix3*>(val);
  *m = method == CTRL_RELATIVE ? tm * *m : tm;
}

// The time is ignored and the layer controller is left untouched.
void CATIKTargetTrans::SetValue(TimeValue, void* val, int, GetSetMethod method) { tm_.SetValue(val, method); }

RefTargetHandle CATIKTargetTrans::GetReference(int i) {
  if (i == kLayerTransRef) return layerTrans_;
  return i == kFootstepsRef ? footsteps_ : nullptr;
}

void CATIKTargetTrans::SetReference(int i, RefTargetHandle rtarg) {
  if (i == kLayerTransRef) layerTrans_ = dynamic_cast<CATLayerTrans*>(rtarg);
  if (i == kFootstepsRef) footsteps_ = dynamic_cast<CATFootsteps*>(rtarg);
}

Animatable* CATIKTargetTrans::SubAnim(int i) {
  if (i == kFootstepsSub) return footsteps_;
  return i == kLayerTransSub ? layerTrans_ : nullptr;
}

WStr CATIKTargetTrans::SubAnimName(int i, bool) {
  if (i == kFootstepsSub) return L"Footsteps";
  return i == kLayerTransSub ? WStr(L"LayerTrans") : WStr();
}

RefTargetHandle CATIKTargetTrans::Clone(RemapDir& remap) {
  auto* c = new CATIKTargetTrans(true, 0);
  remap.AddEntry(this, c);
  tm_.CopyTo(c->tm_);
  c->ReplaceReference(kLayerTransRef, remap.CloneRef(layerTrans_));
  // Both children are cloned through remap, so the clone does not share its layers or footsteps
  // with the original.
  c->ReplaceReference(kFootstepsRef, remap.CloneRef(footsteps_));
  BaseClone(this, c, remap);
  return c;
}

namespace host {

void RegisterCATIKTargetTransClass() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterHostClass(&TargetDesc());
}

}  // namespace host

namespace {
const bool g_registered = (host::RegisterCATIKTargetTransClass(), true);
}  // namespace
