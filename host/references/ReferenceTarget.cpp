/*
 * Covers the target side: delivering messages, walking dependents, cloning custom attributes,
 * moving references between targets and auto-deletion. It also holds the host helpers that pin,
 * park and revive objects for undo records, using a per-object life state kept by RefGraph.
 * NotifyDependents picks one of three RefGraph delivery paths, each run inside a DeliveryScope.
 */
#include "ReferenceTarget.h"

#include "CustAttrib.h"
#include "DependentIterator.h"
#include "RefGraph.h"
#include "RemapDir.h"

using host::RefGraph;

ReferenceTarget::ReferenceTarget() = default;

ReferenceTarget::~ReferenceTarget() {
  // Freed behind the host's back, or freed with dependents left: no slot
  // may go on pointing here.
  if (firstDependent_) RefGraph::ClearRefsTo(this, false);
}

RefResult ReferenceTarget::NotifyDependents(const Interval& changeInt, PartID partID, RefMessage message,
                                            SClass_ID sclass, BOOL propagate, RefTargetHandle hTarget) {
  // The result is REF_SUCCEED whatever the receivers answer.
  if (!RefMsgsEnabled() || !firstDependent_) return REF_SUCCEED;
  // The scope spans all three paths, so objects deleted by receivers are freed only after it ends.
  host::DeliveryScope delivering;
  if (!propagate) {
    RefGraph::DeliverToDependents(this, hTarget ? hTarget : this, changeInt, partID, message, sclass);
    return REF_SUCCEED;
  }
  // With a single dependent, no Chain is built.
  if (numDependents_ == 1) {
    RefGraph::DeliverToOnlyDependent(this, hTarget ? hTarget : this, changeInt, partID, message, sclass);
    return REF_SUCCEED;
  }
  // The chain starts at this target, so a message coming back round a cycle is not passed on
  // again.
  RefGraph::Chain chain(this);
  RefGraph::Deliver(this, hTarget ? hTarget : this, changeInt, partID, message, sclass, propagate, chain);
  return REF_SUCCEED;
}

int ReferenceTarget::DoEnumDependents(DependentEnumProc* dep) {
  if (!dep) return 0;
  // Visited marks are cleared first, so each call is a fresh walk.
  dep->ClearVisited();
  return DoEnumDependentsImpl(dep);
}

BOOL ReferenceTarget::HasRealDependents() {
  for (host::DepLink* l = firstDependent_; l; l = l->nextDep)
    if (l->maker->IsRealDependency(this)) return TRUE;
  return FALSE;
}

void ReferenceTarget::BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
  if (!from || !to || from == to) return;
  ICustAttribContainer* source = from->GetCustAttribContainer();
  // Without attributes to copy, no container is allocated on to.
  if (!source || source->GetNumCustAttribs() == 0) return;
  to->AllocCustAttribContainer();
  ICustAttribContainer* dest = to->GetCustAttribContainer();
  for (int i = 0; i < source->GetNumCustAttribs(); ++i) {
    CustAttrib* ca = source->GetCustAttrib(i);
    if (!ca) continue;
    // An attribute whose clone is null, or not a CustAttrib, is skipped.
    if (auto* copy = dynamic_cast<CustAttrib*>(remap.CloneRef(static_cast<ReferenceTarget*>(ca))))
      dest->AppendCustAttrib(copy);
  }
}

void ReferenceTarget::TransferReferences(RefTargetHandle oldTarget, BOOL delOld) {
  if (!oldTarget || oldTarget == this) return;
  // The pin keeps oldTarget in memory while its dependents are moved away.
  host::PinScope keepOld(oldTarget);
  DependentIterator it(oldTarget);
  while (ReferenceMaker* maker = it.Next()) {
    if (maker == this) continue;  // would make this target reference itself
    const int n = maker->NumRefs();
    // n is read once, but NumRefs is checked again because SetReference may change the slot
    // layout. For example, with old in slots 0 and 2, both slots move unless CanTransferReference
    // refuses one.
    for (int i = 0; i < n && i < maker->NumRefs(); ++i)
      if (maker->GetReference(i) == oldTarget && maker->CanTransferReference(i))
        maker->ReplaceReference(i, this, FALSE);
  }
  if (delOld) oldTarget->MaybeAutoDelete();
}

void ReferenceTarget::MaybeAutoDelete() {
  if (RefGraph::CanAutoDelete(this)) RefGraph::Delete(this);
}

RefResult ReferenceTarget::DeleteAllRefsToMe() {
  RefGraph::ClearRefsTo(this, true);
  return REF_SUCCEED;
}

void host::PinAnim(Animatable* a) {
  if (a) RefGraph::Pin(a);
}

void host::UnpinAnim(Animatable* a) {
  // The handle lookup ignores an object the graph no longer knows.
  if (a && RefGraph::Lookup(a->GetHandle(), a)) RefGraph::Unpin(a);
}

void host::ParkAnim(Animatable* a) {
  // Only a live object is parked. It is freed at once when it has no pin.
  if (!a || !RefGraph::IsAlive(a)) return;
  RefGraph::SetLife(a, host::kDeleted);
  RefGraph::FreeIfUnpinned(a);
}

void host::ReviveAnim(Animatable* a) {
  // Only a deleted or parked object is set back to alive.
  if (a && RefGraph::Life(a) == host::kDeleted) RefGraph::SetLife(a, host::kAlive);
}

bool host::IsAnimDeleted(Animatable* a) {
  return a && RefGraph::Lookup(a->GetHandle(), a) && RefGraph::Life(a) != host::kAlive;
}
