// Moving references from one animatable to another: how a record puts the
// user's animatable in place of a freshly merged one, and how a location
// dependent record carries its outside users over to the merged one. The
// old animatable is locked while its references move, so the host cannot
// delete it in between; afterwards it goes when nothing references it.
#include "refanim/ReplacementPrimitives.h"

#include <algorithm>
#include <vector>

#include "CustAttrib.h"
#include "DependentIterator.h"
#include "core/AnimCasts.h"
#include "core/ReferenceTransfer.h"
#include "refanim/RefAnim.h"

namespace {

int g_replacingAnim = 0;

// Deep sub-anim graphs (or loops) end the recursion here, as the owner's
// walk does.
constexpr int kMaxDepth = 99;

constexpr SClass_ID kModAppSuperClassID = 12;

// The new animatable tells its dependents that it took another's place.
void NotifyReplaced(ReferenceTarget* target) {
  if (!target) return;
  target->NotifyDependents(FOREVER, REFANIM_NOTIFY_PART_ID, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  target->NotifyDependents(FOREVER, REFANIM_NOTIFY_PART_ID, REFMSG_CHANGE);
}

ReferenceTarget* AsTarget(Animatable* a) { return AsRefTarget(a); }

// Points every slot of maker that holds from and that maker lets go at to;
// answers whether one moved. from is not deleted here.
bool MoveSlots(ReferenceMaker* maker, ReferenceTarget* from, ReferenceTarget* to) {
  bool moved = false;
  for (int j = 0; j < maker->NumRefs(); ++j) {
    if (maker->GetReference(j) != from || !maker->CanTransferReference(j)) continue;
    maker->ReplaceReference(j, to, FALSE);
    moved = true;
  }
  return moved;
}

void ReplaceRecursive(RefAnim* record, ReferenceTarget* oldAnim, ReferenceTarget* newAnim, ReferenceMaker* parent,
                      int depth);

// The host's enumeration of a target's dependents, in its order, ended once
// every maker that references the target itself has been offered: only
// those hold a slot that could move, and the makers the walk would offer
// after them reach the target through others. A maker whose enumeration
// does not offer itself keeps the walk going to its end, as before.
class SlotHoldersEnumProc : public DependentEnumProc {
 public:
  explicit SlotHoldersEnumProc(ReferenceTarget* target) {
    DependentIterator it(target);
    while (ReferenceMaker* maker = it.Next())
      if (std::find(pending_.begin(), pending_.end(), maker) == pending_.end()) pending_.push_back(maker);
  }
  int proc(ReferenceMaker* rmaker) override {
    makers.Append(rmaker);
    auto at = std::find(pending_.begin(), pending_.end(), rmaker);
    if (at != pending_.end()) pending_.erase(at);
    return pending_.empty() ? DEP_ENUM_HALT : DEP_ENUM_CONTINUE;
  }
  Tab<ReferenceMaker*> makers;

 private:
  std::vector<ReferenceMaker*> pending_;
};

// Whether a maker other than those the move passes over (the part above,
// the target itself, the one taking its place) references target.
bool HasSlotHolderBesides(ReferenceTarget* target, ReferenceMaker* parent, ReferenceTarget* newAnim) {
  DependentIterator it(target);
  while (ReferenceMaker* maker = it.Next())
    if (maker != parent && maker != target && maker != newAnim) return true;
  return false;
}

void ReplaceMatchingSubs(RefAnim* record, ReferenceTarget* oldAnim, ReferenceTarget* newAnim, int depth) {
  if (depth >= kMaxDepth) return;
  int count = std::min(oldAnim->NumSubs(), newAnim->NumSubs());
  for (int i = 0; i < count; ++i) {
    ReferenceTarget* oldSub = AsTarget(oldAnim->SubAnim(i));
    ReferenceTarget* newSub = AsTarget(newAnim->SubAnim(i));
    if (!oldSub || !newSub || oldSub == newSub) continue;
    if (CanReplaceTarget(oldSub, newSub, oldAnim)) ReplaceRecursive(record, oldSub, newSub, oldAnim, depth + 1);
  }
}

void ReplaceRecursive(RefAnim* record, ReferenceTarget* oldAnim, ReferenceTarget* newAnim, ReferenceMaker* parent,
                      int depth) {
  ReplaceMatchingSubs(record, oldAnim, newAnim, depth);
  if (!parent) {
    record->TransferAnim(oldAnim, newAnim);
    return;
  }
  TargetLock lock(oldAnim);
  // Only a direct dependent holds a slot that could move; most parts have
  // none but the part above them, and the walk up the graph is then spared.
  if (!HasSlotHolderBesides(oldAnim, parent, newAnim)) {
    lock.Release();
    return;
  }
  SlotHoldersEnumProc dependents(oldAnim);
  oldAnim->DoEnumDependents(&dependents);
  bool moved = false;
  for (int i = 0; i < dependents.makers.Count(); ++i) {
    ReferenceMaker* maker = dependents.makers[i];
    if (maker == parent || maker == oldAnim || maker == newAnim) continue;
    if (MoveSlots(maker, oldAnim, newAnim)) moved = true;
  }
  lock.Release();
  if (moved) NotifyReplaced(newAnim);
}

}  // namespace

void SetReplacingAnim(int on) { g_replacingAnim = on; }

int IsReplacingAnim() { return g_replacingAnim; }

int TransRefEnumProc::proc(ReferenceMaker* rmaker) {
  makers.Append(rmaker);
  return DEP_ENUM_CONTINUE;
}

void RefAnim::ReplaceAnim(ReferenceTarget* oldAnim, ReferenceTarget* newAnim) {
  ReplaceAnimRecursive(oldAnim, newAnim, nullptr);
}

void RefAnim::ReplaceAnimRecursive(ReferenceTarget* oldAnim, ReferenceTarget* newAnim, ReferenceMaker* parent) {
  if (!oldAnim || !newAnim || oldAnim == newAnim) return;
  ReplaceRecursive(this, oldAnim, newAnim, parent, 0);
}

void RefAnim::TransferAnim(ReferenceTarget* oldAnim, ReferenceTarget* newAnim) {
  if (!oldAnim || !newAnim || oldAnim == newAnim) return;
  TargetLock lock(oldAnim);
  newAnim->TransferReferences(oldAnim, FALSE);
  lock.Release();
  NotifyReplaced(newAnim);
}

void RefAnim::ReplaceAnimAndSubs(ReferenceTarget* found, ReferenceTarget* recorded) {
  if (!found || !recorded || found == recorded) return;
  int count = std::min(found->NumSubs(), recorded->NumSubs());
  for (int i = 0; i < count; ++i) {
    ReferenceTarget* foundSub = AsTarget(found->SubAnim(i));
    ReferenceTarget* recordedSub = AsTarget(recorded->SubAnim(i));
    if (!foundSub || !recordedSub || foundSub == recordedSub) continue;
    if (foundSub->ClassID() != recordedSub->ClassID() || !recordedSub->IsRefMaker()) continue;
    ReplaceAnimRecursive(foundSub, recordedSub, found);
  }
  {
    TargetLock lock(found);
    DependentIterator it(found);
    while (ReferenceMaker* maker = it.Next()) {
      // The stack's own application of the modifier keeps it: the caller
      // swaps the modifier in the stack itself.
      if (maker->SuperClassID() == kModAppSuperClassID || maker == recorded) continue;
      MoveSlots(maker, found, recorded);
    }
    lock.Release();
  }
  NotifyReplaced(recorded);
}

void RefAnim::ReplaceRefAndNotify(ReferenceMaker* maker, ReferenceTarget* target, int index) {
  if (!maker) return;
  maker->ReplaceReference(index, target, TRUE);
  NotifyReplaced(target);
}

void RefAnim::ReplaceAnimKeepCustAttribs(Animatable* oldAnim, Animatable* newAnim) {
  if (!oldAnim || !newAnim) return;
  ICustAttribContainer* newContainer = newAnim->GetCustAttribContainer();
  ICustAttribContainer* oldContainer = oldAnim->GetCustAttribContainer();
  if (newContainer) {
    for (int i = newContainer->GetNumCustAttribs() - 1; i >= 0; --i) newContainer->RemoveCustAttrib(i);
    if (oldContainer)
      for (int i = 0; i < oldContainer->GetNumCustAttribs(); ++i)
        if (CustAttrib* attribute = oldContainer->GetCustAttrib(i)) newContainer->AppendCustAttrib(attribute);
  }
  ReplaceAnim(AsTarget(oldAnim), AsTarget(newAnim));
}
