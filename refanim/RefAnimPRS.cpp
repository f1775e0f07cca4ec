#include "refanim/RefAnimPRS.h"

#include <typeinfo>

#include "Control.h"
#include "RefMessages.h"
#include "core/AnimCasts.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "refanim/KindClassifier.h"

namespace {

constexpr int kTypeNameString = 57;

ReferenceTarget* SubOf(ReferenceTarget* anim, int i) {
  auto* ctrl = anim ? static_cast<Control*>(anim->GetInterface(I_CONTROL)) : nullptr;
  if (!ctrl) return nullptr;
  switch (i) {
    case 0:
      return ctrl->GetPositionController();
    case 1:
      return ctrl->GetRotationController();
    default:
      return ctrl->GetScaleController();
  }
}

}  // namespace

RefTargetHandle RefAnimPRS::GetReference(int i) {
  if (i <= 0) return RefAnim::GetReference(0);
  return i <= kNumSubControllers ? subs_[i - 1] : nullptr;
}

void RefAnimPRS::SetReference(int i, RefTargetHandle rtarg) {
  if (i <= 0)
    RefAnim::SetReference(0, rtarg);
  else if (i <= kNumSubControllers)
    subs_[i - 1] = rtarg;
}

// The record's own answer (its flags) is the same for every target and is
// asked first: a record that holds nothing for real needs no look at its
// sub-controllers.
BOOL RefAnimPRS::IsRealDependency(ReferenceTarget* rtarg) {
  if (!RefAnim::IsRealDependency(rtarg)) return FALSE;
  for (ReferenceTarget* sub : subs_)
    if (sub && sub == rtarg && rtarg != GetAnim()) return FALSE;
  return TRUE;
}

void RefAnimPRS::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  if (!GetAnim()) return;
  for (int i = 0; i < kNumSubControllers; ++i) ReplaceReference(i + 1, SubOf(GetAnim(), i));
}

BOOL RefAnimPRS::RepointAsNew(ReferenceTarget* anim, int kind) {
  // A kind deriving from this one may keep more than this one knows.
  if (typeid(*this) != typeid(RefAnimPRS) || kind != REFANIM_KIND_PRS) return FALSE;
  changedByOther_ = 0;
  SetAnim(anim);
  return TRUE;
}

RefResult RefAnimPRS::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                                       BOOL) {
  // Only a change or an exchanged sub-controller can mark the record: any
  // other message (a deletion's word above all, which the unload sends for
  // the record and each of its sub-controllers) is answered here, before
  // the work for those two sets up its frame.
  if (message != REFMSG_CHANGE && message != REFMSG_SUBANIM_STRUCTURE_CHANGED) return REF_STOP;
  return HearChange(hTarget, partID, message);
}

RefResult RefAnimPRS::HearChange(RefTargetHandle hTarget, PartID& partID, RefMessage message) {
  if (GetOperationPhase() != VT_PHASE_NONE) {
    // An exchanged sub-controller counts during any operation; a change of
    // the values counts only where the operation leaves this record's
    // reference alone (another reference's load or unload).
    if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
      if (!hTarget || hTarget != GetAnim() || TestFlag(REFANIM_MODIFIED)) return REF_STOP;
      for (int i = 0; i < kNumSubControllers; ++i)
        if (SubOf(GetAnim(), i) != subs_[i]) {
          SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
          break;
        }
      return REF_STOP;
    }
    if (IsOperationWorkingOnOwner()) return REF_STOP;
  }
  if (IsUndoOrRedoing() || message != REFMSG_CHANGE || partID != 0) return REF_STOP;
  if (hTarget && hTarget == GetAnim()) {
    if (TestFlag(REFANIM_MODIFIED)) return REF_STOP;
    if (changedByOther_)
      changedByOther_ = 0;
    else
      SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
    return REF_STOP;
  }
  changedByOther_ = 1;
  return REF_STOP;
}

bool RefAnimPRS::HoldsNoReference() {
  // A kind deriving from this one may answer more references.
  if (typeid(*this) != typeid(RefAnimPRS)) return RefAnim::HoldsNoReference();
  return !RefAnim::GetReference(0) && !subs_[0] && !subs_[1] && !subs_[2];
}

void RefAnimPRS::Override(Animatable* root) {
  ReferenceTarget* recorded = GetAnim();
  if (!recorded) return;
  if (TestFlag(REFANIM_REPLACED)) {
    RefAnim::Override(root);
    return;
  }
  Animatable* found = nullptr;
  Tab<int> numbers;
  if (!GetAnimByPath(root, &found, nullptr, nullptr, nullptr, &numbers) || !found) return;
  if (found->ClassID() != PRS_CONTROL_CLASS_ID) return;
  auto* foundTarget = AsRefTarget(found);
  if (!foundTarget) return;
  if (foundTarget != recorded) {
    if (TestFlag(REFANIM_MODIFIED)) {
      // The user's controller object stays; its parts come from the file.
      for (int i = 0; i < kNumSubControllers; ++i) recorded->ReplaceReference(i, foundTarget->GetReference(i));
      TransferAnim(foundTarget, recorded);
      PropagateModified();
    } else {
      SetAnim(foundTarget);
    }
  }
  // The numbers found, kept without an undo record (no copy of them is
  // made on the way).
  AssignPath(PathItems(), numbers);
}

// Modified, the user's controller takes the found one's parts and place
// (the records told of it are those of the controller itself); LocDep
// alone, the record takes the found controller as the plain record does.
bool RefAnimPRS::OverrideKeepsTable() {
  return typeid(*this) == typeid(RefAnimPRS) && (HasOnlyFlag(REFANIM_MODIFIED) || HasOnlyFlag(REFANIM_LOCDEP));
}

RefTargetHandle RefAnimPRS::Clone(RemapDir& remap) {
  auto* copy = new RefAnimPRS;
  BaseClone(this, copy, remap);
  return copy;
}

WStr RefAnimPRS::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimPRS");
}

void* CreateRefAnimPRSObject(BOOL) { return static_cast<Animatable*>(new RefAnimPRS); }
