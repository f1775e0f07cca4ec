/*
 * Implements the link constraint, which forwards every get and set to an inner transform
 * controller at reference 0. Its key mode and start frame live in an auto-built parameter block at
 * reference 1. Also implements the link transform, which keeps one matrix through HeldTransform.
 * Both class descriptors and the link block's description are registered once, when the library
 * loads.
 */
#include "LinkControl.h"

#include "CreateInstance.h"
#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// The same index serves as the controller's reference slot and as the block's reference in its
// description.
constexpr int kParamsRef = 1;
constexpr int kDefaultKeyMode = 0;
constexpr int kDefaultStartFrame = 0;

host::StdClassDesc& LinkDesc() {
  static host::StdClassDesc desc(
      CTRL_MATRIX3_CLASS_ID, LINK_CONTROL_CLASS_ID, L"Link Constraint", L"Controllers",
      [](BOOL loading) -> void* { return static_cast<Animatable*>(new LinkControl(loading != FALSE)); });
  return desc;
}

host::StdClassDesc& LinkTMDesc() {
  static host::StdClassDesc desc(CTRL_MATRIX3_CLASS_ID, LINK_TM_CONTROL_CLASS_ID, L"Link Transform", L"Controllers",
                                 [](BOOL) -> void* { return static_cast<Animatable*>(new LinkTMControl); });
  return desc;
}

// P_AUTO_CONSTRUCT at kParamsRef lets MakeAutoParamBlocks build the block into reference 1.
// key_mode defaults to 0 within 0 to 2, and start_frame defaults to 0.
void DescribeLinkParams() {
  // clang-format off
  static ParamBlockDesc2 params(0, L"LinkParams", 0, &LinkDesc(), P_AUTO_CONSTRUCT, kParamsRef,
      link_key_mode, L"key_mode", TYPE_INT, 0, 0, p_default, kDefaultKeyMode, p_range, 0, 2, p_end,
      link_start_frame, L"start_frame", TYPE_INT, 0, 0, p_default, kDefaultStartFrame, p_end,
      p_end);
  // clang-format on
}

}  // namespace

// ------------------------------------------------------------ link constraint

LinkControl::LinkControl(bool loading) {
  if (loading) return;
  // The inner controller is a fresh position/rotation/scale controller; the link block is built
  // after it from the descriptor.
  ReplaceReference(0, static_cast<ReferenceTarget*>(CreateInstance(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID)));
  LinkDesc().MakeAutoParamBlocks(this);
}

void LinkControl::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
  // Without an inner controller, val is left as it came in.
  if (inner_) inner_->GetValue(t, val, valid, method);
}

void LinkControl::SetValue(TimeValue t, void* val, int commit, GetSetMethod method) {
  if (inner_) inner_->SetValue(t, val, commit, method);
}

RefTargetHandle LinkControl::GetReference(int i) {
  if (i == 0) return inner_;
  return i == kParamsRef ? params_ : nullptr;
}

void LinkControl::SetReference(int i, RefTargetHandle rtarg) {
  // A target of the wrong kind is stored as null.
  if (i == 0) inner_ = dynamic_cast<Control*>(rtarg);
  if (i == kParamsRef) params_ = dynamic_cast<IParamBlock2*>(rtarg);
}

WStr LinkControl::SubAnimName(int i, bool) {
  if (i == 0) return L"Transform";
  return i == kParamsRef ? WStr(L"Link Params") : WStr();
}

BOOL LinkControl::AssignController(Animatable* control, int subAnim) {
  auto* c = dynamic_cast<Control*>(control);
  // Only sub 0 takes a controller, and only a transform controller.
  if (subAnim != 0 || !c || c->SuperClassID() != CTRL_MATRIX3_CLASS_ID) return FALSE;
  if (c == inner_) return TRUE;
  ReplaceReference(0, c);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  return TRUE;
}

BOOL LinkControl::SetLinkParams(IParamBlock2* params) {
  if (!params) return FALSE;
  // Putting in the current block answers TRUE with no messages.
  if (params == params_) return TRUE;
  ReplaceReference(kParamsRef, params);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  return TRUE;
}

RefTargetHandle LinkControl::Clone(RemapDir& remap) {
  auto* c = new LinkControl(true);
  remap.AddEntry(this, c);
  // Both references are cloned through remap, so shared targets stay shared in the copy.
  c->ReplaceReference(0, remap.CloneRef(inner_));
  c->ReplaceReference(kParamsRef, remap.CloneRef(params_));
  BaseClone(this, c, remap);
  return c;
}

// ------------------------------------------------------------ link transform

void LinkTMControl::GetValue(TimeValue, void* val, Interval&, GetSetMethod method) { tm_.GetValue(val, method); }

void LinkTMControl::SetValue(TimeValue, void* val, int, GetSetMethod method) { tm_.SetValue(val, method); }

void LinkTMControl::Copy(Control* from) {
  // A null source, the controller itself, or a non-transform source is ignored.
  if (!from || from == this || from->SuperClassID() != CTRL_MATRIX3_CLASS_ID) return;
  Matrix3 m;
  Interval valid = FOREVER;
  // The source is sampled absolute at time 0, and the result goes through Set, so the copy is
  // undoable and notifies the dependents.
  from->GetValue(0, &m, valid, CTRL_ABSOLUTE);
  tm_.Set(m);
}

RefTargetHandle LinkTMControl::Clone(RemapDir& remap) {
  auto* c = new LinkTMControl;
  remap.AddEntry(this, c);
  // A clone takes the matrix directly, with no undo record and no message.
  tm_.CopyTo(c->tm_);
  BaseClone(this, c, remap);
  return c;
}

IOResult LinkTMControl::Save(ISave* isave) { return tm_.Save(isave); }

IOResult LinkTMControl::Load(ILoad* iload) { return tm_.Load(iload); }

namespace host {

void RegisterLinkControlClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  // The block is described before LinkDesc is registered, so the descriptor already lists it.
  DescribeLinkParams();
  RegisterHostClass(&LinkDesc());
  RegisterHostClass(&LinkTMDesc());
}

}  // namespace host

namespace {
const bool g_registered = (host::RegisterLinkControlClasses(), true);
}  // namespace
