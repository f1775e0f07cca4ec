/*
 * Holds two references: 0, the link anim, through the base, and 1, params_, its first parameter
 * block. SetAnim fills reference 1 before calling the base. NotifyRefChanged marks the record
 * Modified in two cases: during an operation, when the anim's first block is no longer params_;
 * outside operations and undo, when params_ sends a change. Override then finds the controller by
 * path and either rebinds to it or keeps the recorded one in its place.
 */
#include "refanim/RefAnimLinkCtrl.h"

#include "LinkControl.h"
#include "ParamBlock2.h"
#include "RefMessages.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"

namespace {
constexpr int kTypeNameString = 31;
constexpr int kParamsRef = 1;
}  // namespace

// Every index above 0 maps to params_, though NumRefs reports only 2.
RefTargetHandle RefAnimLinkCtrl::GetReference(int i) { return i > 0 ? params_ : RefAnim::GetReference(0); }

void RefAnimLinkCtrl::SetReference(int i, RefTargetHandle rtarg) {
  if (i > 0)
    params_ = rtarg;
  else
    RefAnim::SetReference(0, rtarg);
}

void RefAnimLinkCtrl::SetAnim(ReferenceTarget* anim) {
  // A null anim leaves reference 1 unchanged.
  if (anim) ReplaceReference(kParamsRef, anim->GetParamBlock(0));
  RefAnim::SetAnim(anim);
}

RefResult RefAnimLinkCtrl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                            BOOL) {
  if (!hTarget) return REF_STOP;
  if (GetOperationPhase() != VT_PHASE_NONE) {
    if (message != REFMSG_SUBANIM_STRUCTURE_CHANGED || hTarget != GetAnim() || TestFlag(REFANIM_MODIFIED))
      return REF_STOP;
    // The anim's check is guarded by hTarget == GetAnim() above, so GetAnim() is not null here.
    if (GetAnim()->GetParamBlock(0) != params_) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
    return REF_STOP;
  }
  // Outside operations, changes replayed by undo or redo are ignored.
  if (IsUndoOrRedoing()) return REF_STOP;
  // Any change message from the parameter block marks Modified, whatever its part.
  if (message == REFMSG_CHANGE && hTarget == params_ && !TestFlag(REFANIM_MODIFIED))
    SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  return REF_STOP;
}

void RefAnimLinkCtrl::Override(Animatable* root) {
  ReferenceTarget* recorded = GetAnim();
  if (!recorded) return;
  Animatable* found = nullptr;
  Tab<int> numbers;
  if (!GetAnimByPath(root, &found, nullptr, nullptr, nullptr, &numbers) || !found) return;
  // Only a link controller is taken. Anything else found at the path leaves the record and its
  // path as they are.
  if (found->ClassID() != LINK_CONTROL_CLASS_ID) return;
  auto* foundTarget = dynamic_cast<ReferenceTarget*>(found);
  if (!foundTarget) return;
  if (foundTarget != recorded) {
    if (TestFlag(REFANIM_MODIFIED)) {
      // The recorded controller takes the found one's reference 0 first, and only then replaces
      // it.
      ReplaceRefAndNotify(recorded, foundTarget->GetReference(0), 0);
      TransferAnim(foundTarget, recorded);
    } else {
      SetAnim(foundTarget);
    }
  }
  // Path numbers are taken from the lookup in every case that reaches here, even when the found
  // controller is already the recorded one.
  SetPathByNumber(numbers, FALSE);
}

RefTargetHandle RefAnimLinkCtrl::Clone(RemapDir& remap) {
  auto* copy = new RefAnimLinkCtrl;
  BaseClone(this, copy, remap);
  return copy;
}

WStr RefAnimLinkCtrl::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimLinkCtrl");
}

void* CreateRefAnimLinkCtrlObject(BOOL) { return static_cast<Animatable*>(new RefAnimLinkCtrl); }
