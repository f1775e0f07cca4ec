/*
 * The maker side of the reference graph: slot edits, deletion and link bookkeeping are delegated
 * to RefGraph, while the maker keeps its own list of links to the targets it holds.
 * ReplaceReference checks bounds and skips no-op changes before reaching the graph. Dependents
 * walks recurse upward through DependentIterator, with visited marks stopping cycles.
 */
#include "ReferenceMaker.h"

#include "DependentIterator.h"
#include "RefGraph.h"
#include "ReferenceTarget.h"

using host::RefGraph;

ReferenceMaker::ReferenceMaker() = default;

ReferenceMaker::~ReferenceMaker() {
  // The derived part is gone: leave the targets' dependents without asking
  // the slots, and let a target nobody really holds any more go.
  while (host::DepLink* link = outLinks_) {
    // The target is read before Unlink because the link is no longer used afterwards.
    ReferenceTarget* t = link->target;
    RefGraph::Unlink(link);
    if (RefGraph::CanAutoDelete(t)) RefGraph::Delete(t);
  }
}

RefResult ReferenceMaker::ReplaceReference(int which, RefTargetHandle newtarg, BOOL delOld) {
  if (which < 0 || which >= NumRefs()) return REF_FAIL;
  ReferenceTarget* old = GetReference(which);
  // Reassigning the same target records nothing and deletes nothing.
  if (old == newtarg) return REF_SUCCEED;
  return RefGraph::Replace(this, which, old, newtarg, delOld);
}

RefResult ReferenceMaker::DeleteReference(int i, BOOL delOld) { return ReplaceReference(i, nullptr, delOld); }

RefResult ReferenceMaker::DeleteAllRefsFromMe() {
  RefGraph::ClearRefsFrom(this);
  return REF_SUCCEED;
}

RefResult ReferenceMaker::DeleteAllRefs() {
  DeleteAllRefsFromMe();
  if (auto* t = dynamic_cast<ReferenceTarget*>(this)) t->DeleteAllRefsToMe();
  return REF_SUCCEED;
}

RefResult ReferenceMaker::DeleteMe() {
  RefGraph::Delete(this);
  return REF_SUCCEED;
}

int ReferenceMaker::FindRef(RefTargetHandle rtarg) {
  for (int i = 0; i < NumRefs(); ++i)
    if (GetReference(i) == rtarg) return i;
  return -1;
}

int ReferenceMaker::DoEnumDependentsImpl(DependentEnumProc* dep) {
  // A visited maker is never offered twice, which ends cycles.
  if (!dep || dep->CheckIfAndSetVisited(this)) return 0;
  int r = dep->proc(this);
  // HALT returns 1 through every level of the recursion, while SKIP only omits this maker's
  // dependents.
  if (r == DEP_ENUM_HALT) return 1;
  if (r == DEP_ENUM_SKIP) return 0;
  auto* self = dynamic_cast<ReferenceTarget*>(this);
  if (!self) return 0;
  DependentIterator it(self);
  while (ReferenceMaker* m = it.Next())
    if (m->DoEnumDependentsImpl(dep)) return 1;
  return 0;
}

void host::RestoreReference(ReferenceMaker* maker, int i, ReferenceTarget* target) {
  if (!maker || i < 0 || i >= maker->NumRefs()) return;
  ReferenceTarget* before = maker->GetReference(i);
  if (before != target) RefGraph::SetSlot(maker, i, before, target, false, FALSE);
}
