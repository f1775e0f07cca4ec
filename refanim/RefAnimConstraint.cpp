/*
 * Keeps the number of targets a constraint anim reports when it is bound, and marks the record
 * Modified when a structure message from that anim shows a different count. The count is read
 * through the interface ID its class maps to, so it is 0 for any other class.
 */
#include "refanim/RefAnimConstraint.h"

#include "ConstraintControl.h"
#include "RefMessages.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"

namespace {
constexpr int kTypeNameString = 62;
}  // namespace

int RefAnimConstraint::GetTargetCount() {
  ReferenceTarget* anim = GetAnim();
  if (!anim) return 0;
  Interface_ID id = ConstraintInterfaceOf(anim->ClassID());
  // A default Interface_ID means the anim's class has no known constraint interface.
  if (id == Interface_ID()) return 0;
  auto* targets = dynamic_cast<IConstraintTargets*>(anim->GetInterface(id));
  return targets ? targets->GetNumTargets() : 0;
}

void RefAnimConstraint::SetReference(int i, RefTargetHandle rtarg) {
  RefAnim::SetReference(i, rtarg);
  // Once Modified, a later rebind keeps the old count. Example: 2 recorded, the user adds a
  // target, the anim reports 3, and the record is marked Modified.
  if (i == 0 && GetAnim() && !TestFlag(REFANIM_MODIFIED)) count_ = GetTargetCount();
}

RefResult RefAnimConstraint::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                              BOOL) {
  if (IsUndoOrRedoing() || GetOperationPhase() != VT_PHASE_NONE) return REF_STOP;
  // Once Modified the record stops comparing, so removing the added target again does not clear
  // the flag.
  if (TestFlag(REFANIM_MODIFIED) || !hTarget || hTarget != GetAnim()) return REF_STOP;
  if (message != REFMSG_SUBANIM_STRUCTURE_CHANGED) return REF_STOP;
  if (GetTargetCount() != count_) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  return REF_STOP;
}

RefTargetHandle RefAnimConstraint::Clone(RemapDir& remap) {
  auto* copy = new RefAnimConstraint;
  BaseClone(this, copy, remap);
  return copy;
}

WStr RefAnimConstraint::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  // When the string table gives nothing, the class name is used.
  return text ? WStr(text) : WStr(L"RefAnimConstraint");
}

void* CreateRefAnimConstraintObject(BOOL) { return static_cast<Animatable*>(new RefAnimConstraint); }
