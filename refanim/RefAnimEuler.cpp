/*
 * Keeps the low byte of an Euler controller's axis order when it is bound, and marks the record
 * Modified when a structure message comes while the anim reports another order. RepointAsNew
 * rebinds only an exact RefAnimEuler for the Euler kind.
 */
#include "refanim/RefAnimEuler.h"

#include <typeinfo>

#include "EulerXYZControl.h"
#include "RefMessages.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "refanim/KindClassifier.h"

namespace {
constexpr int kTypeNameString = 33;
constexpr int kLowByte = 0xFF;
}  // namespace

int RefAnimEuler::GetAxisOrder() {
  ReferenceTarget* anim = GetAnim();
  // Without an anim or without the Euler interface the order reads as 0.
  auto* euler = anim ? static_cast<IEulerControl*>(anim->GetInterface(I_EULERCTRL)) : nullptr;
  return euler ? euler->GetOrder() : 0;
}

void RefAnimEuler::SetReference(int i, RefTargetHandle rtarg) {
  RefAnim::SetReference(i, rtarg);
  // Only the low byte is kept. Example: an order of 0x105 is stored as 0x05, and the masked check
  // in NotifyRefChanged compares it the same way.
  if (i == 0 && GetAnim()) order_ = static_cast<std::uint8_t>(GetAxisOrder() & kLowByte);
}

BOOL RefAnimEuler::RepointAsNew(ReferenceTarget* anim, int kind) {
  // typeid excludes derived classes, which keep their own rebind.
  if (typeid(*this) != typeid(RefAnimEuler) || kind != REFANIM_KIND_EULER) return FALSE;
  order_ = 0;
  SetAnim(anim);
  return TRUE;
}

// The plain record's Override, which only the axis order read on taking
// an animatable adds to.
bool RefAnimEuler::OverrideKeepsTable() {
  // The flag test passes only when Modified or LocDep is the sole flag set. Any other flag, or any
  // subclass, gives false.
  return typeid(*this) == typeid(RefAnimEuler) && (HasOnlyFlag(REFANIM_MODIFIED) || HasOnlyFlag(REFANIM_LOCDEP));
}

RefResult RefAnimEuler::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) {
  if (GetOperationPhase() != VT_PHASE_NONE || IsUndoOrRedoing()) return REF_STOP;
  // Unlike the constraint record, the message's sender is not checked here.
  if (TestFlag(REFANIM_MODIFIED) || message != REFMSG_SUBANIM_STRUCTURE_CHANGED) return REF_STOP;
  if ((GetAxisOrder() & kLowByte) != order_) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  return REF_STOP;
}

RefTargetHandle RefAnimEuler::Clone(RemapDir& remap) {
  auto* copy = new RefAnimEuler;
  BaseClone(this, copy, remap);
  return copy;
}

WStr RefAnimEuler::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimEuler");
}

void* CreateRefAnimEulerObject(BOOL) { return static_cast<Animatable*>(new RefAnimEuler); }
