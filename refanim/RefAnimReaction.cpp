/*
 * Records a reaction controller and tells its own edits from echoes of its driver. Setting
 * reference 0 reads the reaction set held in the anim's reference 1 to choose single- or
 * multi-echo mode and an echo budget. NotifyRefChanged arms echoCounter_ on any driver change,
 * then absorbs the anim's following changes. Only an anim change met with the counter at zero
 * marks Modified. ReplaceAnim moves each user's slots from the old anim to the new one, then
 * notifies.
 */
#include "refanim/RefAnimReaction.h"

#include <vector>

#include "DependentIterator.h"
#include "ReactionControl.h"
#include "RefMessages.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "refanim/ReplacementPrimitives.h"

namespace {

constexpr int kTypeNameString = 10;
constexpr int kDriverRef = 1;
constexpr int kMultiEchoTypeCode = 0xFF9FF;
// Changes with this part id never come from the user.
constexpr PartID kNeverUserPart = 3;
// Users of the reaction of this class keep their reference.
constexpr Class_ID kKeepsReactionClassID(0x55293BB4, 0x4AD13DAD);
constexpr RefMessage kReactionUpdate = 0x23000;

}  // namespace

RefTargetHandle RefAnimReaction::GetReference(int i) { return i > 0 ? driver_ : RefAnim::GetReference(0); }

void RefAnimReaction::SetReference(int i, RefTargetHandle rtarg) {
  if (i >= kDriverRef) {
    driver_ = rtarg;
    return;
  }
  RefAnim::SetReference(i, rtarg);
  ReferenceTarget* anim = GetAnim();
  // Echo settings are refreshed only for reference 0 with an anim present.
  if (i != 0 || !anim) return;
  auto* reactions = dynamic_cast<ReactionSet*>(anim->GetReference(1));
  // Without a reaction set both stay zero, which is single-echo mode.
  if (!reactions) {
    multiEcho_ = 0;
    echoBudget_ = 0;
    return;
  }
  multiEcho_ = reactions->GetTypeCode() == kMultiEchoTypeCode ? 1 : 0;
  echoBudget_ = multiEcho_ && reactions->HasItems() ? reactions->FirstItemEntryCount() : 0;
}

BOOL RefAnimReaction::IsRealDependency(ReferenceTarget* rtarg) {
  // The driver counts as a real dependency only when it is also the anim.
  if (rtarg && rtarg == driver_ && rtarg != GetAnim()) return FALSE;
  return RefAnim::IsRealDependency(rtarg);
}

void RefAnimReaction::SetAnim(ReferenceTarget* anim) {
  if (anim) {
    ReferenceTarget* link = anim->GetReference(0);
    // The driver is set before the base's SetAnim; a null link leaves reference 1 as it was.
    if (link) ReplaceReference(kDriverRef, link->GetReference(0));
  }
  RefAnim::SetAnim(anim);
}

RefResult RefAnimReaction::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                            RefMessage message, BOOL) {
  // During an operation, undo or redo, or once Modified, no change counts.
  if (GetOperationPhase() != VT_PHASE_NONE || IsUndoOrRedoing() || TestFlag(REFANIM_MODIFIED)) return REF_STOP;
  if (message != REFMSG_CHANGE && message != kReactionUpdate) return REF_STOP;
  if (partID == kNeverUserPart || !hTarget) return REF_STOP;
  if (hTarget == GetAnim()) {
    if (echoCounter_ == 0) {
      SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
    } else if (multiEcho_) {
      // Example with budget 2: after a driver change the counter goes 1→2→3→4→0 over four anim
      // changes, all absorbed; the fifth marks Modified.
      echoCounter_ = echoCounter_ < echoBudget_ + 2 ? echoCounter_ + 1 : 0;
    } else {
      // Single-echo mode absorbs exactly one anim change per driver change.
      echoCounter_ = 0;
    }
    return REF_STOP;
  }
  // Any other target, the driver, rearms the count at 1, even in the middle of a count.
  echoCounter_ = 1;
  return REF_STOP;
}

void RefAnimReaction::OverrideLocDep(ReferenceTarget* newAnim) {
  ReferenceTarget* recorded = GetAnim();
  // Acts only for a location-dependent record given a different anim of the same class.
  if (!recorded || !TestFlag(REFANIM_LOCDEP) || !newAnim || newAnim == recorded) return;
  if (newAnim->ClassID() != recorded->ClassID()) return;
  {
    ReplacingAnimScope replacing;
    ReplaceAnim(recorded, newAnim);
  }
  SetLastOperation(REFANIM_OP_OVERRIDE_LOCDEP);
}

void RefAnimReaction::ReplaceAnim(ReferenceTarget* oldAnim, ReferenceTarget* newAnim) {
  if (!oldAnim || !newAnim || oldAnim == newAnim) return;
  ReferenceTarget* recorded = GetAnim();
  // When the recorded anim is on either side, the old anim's link drops its reference 0 before
  // users move.
  if (newAnim == recorded || oldAnim == recorded)
    if (ReferenceTarget* link = oldAnim->GetReference(0)) link->DeleteReference(0);
  // The users are taken first, so that moving one cannot change the list
  // being walked.
  std::vector<ReferenceMaker*> users;
  DependentIterator it(oldAnim);
  while (ReferenceMaker* maker = it.Next()) users.push_back(maker);
  // The lock keeps oldAnim alive while users let go; Release may then delete it once it is
  // unreferenced.
  TargetLock lock(oldAnim);
  for (ReferenceMaker* user : users) {
    // Users of this class keep pointing at the old anim.
    if (!user || user->ClassID() == kKeepsReactionClassID) continue;
    for (int i = 0; i < user->NumRefs(); ++i)
      if (user->GetReference(i) == oldAnim) user->ReplaceReference(i, newAnim);
  }
  lock.Release();
  newAnim->NotifyDependents(FOREVER, REFANIM_NOTIFY_PART_ID, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  newAnim->NotifyDependents(FOREVER, REFANIM_NOTIFY_PART_ID, REFMSG_CHANGE);
}

RefTargetHandle RefAnimReaction::Clone(RemapDir& remap) {
  auto* copy = new RefAnimReaction;
  BaseClone(this, copy, remap);
  return copy;
}

WStr RefAnimReaction::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  // Falls back to a fixed name when the string table has no entry.
  return text ? WStr(text) : WStr(L"RefAnimReaction");
}

// The cast makes the returned void* point at the Animatable part of the object.
void* CreateRefAnimReactionObject(BOOL) { return static_cast<Animatable*>(new RefAnimReaction); }
