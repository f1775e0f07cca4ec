#include "RefGraph.h"

#include <memory>
#include <new>
#include <unordered_set>
#include <utility>

#include "DependentIterator.h"
#include "Hold.h"
#include "HostReset.h"
#include "SlotPool.h"

namespace host {

namespace {

std::vector<Animatable*>& Deferred() {
  static auto* deferred = new std::vector<Animatable*>();
  return *deferred;
}

int g_refMsgsDisabled = 0;
// A test or scene that left messages switched off does not leak that into
// the next one.
const int g_resetHook = AddResetHook([] { g_refMsgsDisabled = 0; });

// Objects a user's code deleted while an undo or redo ran (by handle: they
// are never reused). Few, and looked up only for an object found deleted.
std::unordered_set<AnimHandle>& DeletedForGood() {
  static auto* deleted = new std::unordered_set<AnimHandle>();
  return *deleted;
}
const int g_deletedForGoodResetHook = AddResetHook([] { DeletedForGood().clear(); });


// A handle and a pointer: the record acts only while the handle still
// finds that very object.
struct AnimRef {
  Animatable* ptr = nullptr;
  AnimHandle handle = 0;
  explicit AnimRef(Animatable* a = nullptr) : ptr(a), handle(a ? a->GetHandle() : 0) {}
  Animatable* Get() const { return ptr ? RefGraph::Lookup(handle, ptr) : nullptr; }
};

// Undo record of one slot change: undo points the slot back at the old
// target, redo at the new one; the dependents lists follow. The record
// keeps both targets (and the maker) in memory for as long as it lives.
// It acts only on a slot that still holds what the change (or its redo)
// left there: a slot changed since without a record - an exclusion list
// whose empty entry was taken out while nothing held, so that the entries
// behind it moved up one slot - now holds another target, which is not
// the record's to overwrite.
class RefChangeRestore : public RestoreObj {
 public:
  RefChangeRestore(ReferenceMaker* maker, int slot, ReferenceTarget* oldT, ReferenceTarget* newT, BOOL delOld)
      : maker_(maker), slot_(slot), old_(oldT), new_(newT), delOld_(delOld) {
    for (Animatable* a : {maker_.ptr, old_.ptr, new_.ptr})
      if (a) RefGraph::Pin(a);
  }
  ~RefChangeRestore() override {
    for (const AnimRef* r : {&maker_, &old_, &new_})
      if (Animatable* a = r->Get()) RefGraph::Unpin(a);
  }
  void Restore(int /*isUndo*/) override { Apply(new_, old_, true); }
  void Redo() override { Apply(old_, new_, delOld_); }
  int Size() override { return static_cast<int>(sizeof(*this)); }
  MSTR Description() override { return MSTR(L"Reference"); }

 private:
  void Apply(const AnimRef& from, const AnimRef& to, bool parkLoser) {
    ReferenceMaker* maker = RefGraph::AsMaker(maker_.Get());
    if (!maker || slot_ < 0 || slot_ >= maker->NumRefs()) return;
    auto* target = static_cast<ReferenceTarget*>(to.Get());
    ReferenceTarget* before = maker->GetReference(slot_);
    if (before == target || before != from.Get()) return;
    // A target deleted for good is not put back into a slot: the slot keeps
    // what the deletion left there.
    if (target && RefGraph::Life(target) == kDeleted && RefGraph::StaysDeleted(target)) return;
    PinScope keepBefore(before);
    ReferenceTarget* after = RefGraph::SetSlot(maker, slot_, before, target, false, FALSE);
    // A target the undo or redo leaves without a real holder is out of the
    // scene again; this record keeps it until the entry goes.
    if (before && parkLoser && after != before && RefGraph::CanAutoDelete(before))
      RefGraph::Park(before);
  }

  AnimRef maker_;
  int slot_;
  AnimRef old_;
  AnimRef new_;
  BOOL delOld_;
};

// Undo record of a deletion: keeps the deleted object in memory; undo
// brings it back to life (the records before it restore its references),
// redo deletes it again. When the entry is dropped while the object is
// deleted, it is freed.
class DeleteRestore : public RestoreObj {
 public:
  explicit DeleteRestore(Animatable* obj) : obj_(obj) { RefGraph::Pin(obj); }
  ~DeleteRestore() override {
    if (Animatable* a = obj_.Get()) RefGraph::Unpin(a);
  }
  void Restore(int /*isUndo*/) override {
    Animatable* a = obj_.Get();
    if (a && RefGraph::Life(a) == kDeleted && !RefGraph::StaysDeleted(a)) RefGraph::SetLife(a, kAlive);
  }
  void Redo() override {
    Animatable* a = obj_.Get();
    if (!a || !RefGraph::IsAlive(a)) return;
    if (ReferenceTarget* t = RefGraph::AsTarget(a); t && t->HasRealDependents()) return;
    RefGraph::SetLife(a, kDeleted);
  }
  int Size() override { return static_cast<int>(sizeof(*this)); }
  MSTR Description() override { return MSTR(L"Delete"); }

 private:
  AnimRef obj_;
};

// Links are made and dropped in great numbers (every reference a merge, a
// deletion or a record makes or lets go of), and every reference of a scene
// has one: their storage comes from a pool of fixed slots instead of taking
// a heap block (and its header) each.
class SpareLinks {
 public:
  DepLink* Take() { return new (slots_.Take()) DepLink; }
  void Give(DepLink* link) {
    link->~DepLink();
    slots_.Give(link);
  }

 private:
  SlotPool<sizeof(DepLink), alignof(DepLink), 4096> slots_;
};

SpareLinks& Spares() {
  static auto* spares = new SpareLinks();
  return *spares;
}

}  // namespace

// ---------------------------------------------------------------- links

// Walks the shorter of the two lists: a maker holds few targets and a target
// has few dependents, except for shared targets (a layer, a material: many
// dependents, each holding few targets) and collecting makers (many targets,
// each with few dependents), so the walk stays short either way.
DepLink* RefGraph::Find(ReferenceMaker* maker, ReferenceTarget* target) {
  if (maker->numOutLinks_ <= target->numDependents_) {
    for (DepLink* l = maker->outLinks_; l; l = l->nextOut)
      if (l->target == target) return l;
  } else {
    for (DepLink* l = target->firstDependent_; l; l = l->nextDep)
      if (l->maker == maker) return l;
  }
  return nullptr;
}

void RefGraph::AddSlot(ReferenceMaker* maker, ReferenceTarget* target) {
  DepLink* link = Find(maker, target);
  if (!link) {
    link = Spares().Take();
    link->maker = maker;
    link->target = target;
    link->nextDep = target->firstDependent_;
    if (link->nextDep) link->nextDep->prevDep = link;
    target->firstDependent_ = link;
    ++target->numDependents_;
    link->nextOut = maker->outLinks_;
    if (link->nextOut) link->nextOut->prevOut = link;
    maker->outLinks_ = link;
    ++maker->numOutLinks_;
  }
  ++link->slots;
  // Referenced again: a deleted object that undo still kept comes back.
  if (Life(target) == kDeleted) SetLife(target, kAlive);
}

void RefGraph::RemoveSlot(ReferenceMaker* maker, ReferenceTarget* target) {
  DepLink* link = Find(maker, target);
  if (!link) return;
  if (--link->slots <= 0) Unlink(link);
}

void RefGraph::Unlink(DepLink* link) {
  if (!link->Alive()) return;
  link->SetDead();
  ReferenceTarget* t = link->target;
  if (link->prevDep) link->prevDep->nextDep = link->nextDep;
  else t->firstDependent_ = link->nextDep;
  if (link->nextDep) link->nextDep->prevDep = link->prevDep;
  --t->numDependents_;
  ReferenceMaker* m = link->maker;
  if (link->prevOut) link->prevOut->nextOut = link->nextOut;
  else m->outLinks_ = link->nextOut;
  if (link->nextOut) link->nextOut->prevOut = link->prevOut;
  --m->numOutLinks_;
  link->prevDep = link->nextDep = link->prevOut = link->nextOut = nullptr;
  if (link->Snapshots() == 0) Spares().Give(link);
}

void RefGraph::FreeLink(DepLink* link) { Spares().Give(link); }

}  // namespace host

void host::LinkSnapshot::Take(ReferenceTarget* target) {
  if (size_ > 0) Release();
  Fill(target);
}

namespace {

// The table of a snapshot longer than the links it keeps in place: rare, so
// kept out of the walks' own code, which then needs no registers saved.
[[gnu::noinline]] host::DepLink** SizeTable(std::vector<host::DepLink*>& more, size_t n) {
  more.resize(n);
  return more.data();
}

// The rest of a release from the link at first on, which nothing holds any
// more and which left its list meanwhile: freeing is rare outside
// deletions, so the release's own loop calls nothing until it meets one.
[[gnu::noinline]] void ReleaseFrom(host::DepLink* const* data, size_t first, size_t size) {
  host::RefGraph::FreeLink(data[first]);
  for (size_t i = first + 1; i < size; ++i) {
    host::DepLink* link = data[i];
    if (link->UnpinIsLast()) host::RefGraph::FreeLink(link);
  }
}

}  // namespace

void host::LinkSnapshot::Fill(ReferenceTarget* target) {
  const size_t n = static_cast<size_t>(target->NumDependents());
  if (n > kInPlace) data_ = SizeTable(more_, n);
  // The count and the table are kept in locals while the links are pinned:
  // a pin writes to a link, which the compiler cannot tell from the
  // snapshot's own fields.
  DepLink** data = data_;
  size_t size = size_;
  for (DepLink* l = RefGraph::FirstDependent(target); l && size < n; l = l->nextDep) {
    RefGraph::PinLink(l);
    data[size++] = l;
  }
  size_ = size;
}

void host::LinkSnapshot::Release() {
  // Unpinned in place: every walk over dependents ends here. The snapshot
  // is emptied first, so that the loop hands a link to free, and the rest,
  // on as its last step.
  DepLink* const* data = data_;
  const size_t size = size_;
  size_ = 0;
  data_ = inPlace_;
  for (size_t i = 0; i < size; ++i) {
    DepLink* link = data[i];
    if (link->UnpinIsLast()) return ReleaseFrom(data, i, size);
  }
}

namespace host {

ReferenceTarget* RefGraph::SetSlot(ReferenceMaker* maker, int i, ReferenceTarget* before, ReferenceTarget* target,
                                   bool record, BOOL delOld) {
  maker->SetReference(i, target);
  ReferenceTarget* after = maker->GetReference(i);
  if (after == before) return after;  // the maker ignored the change
  if (before) RemoveSlot(maker, before);
  if (after) AddSlot(maker, after);
  if (record && theHold.Holding()) theHold.Put(new RefChangeRestore(maker, i, before, after, delOld));
  return after;
}

RefResult RefGraph::Replace(ReferenceMaker* maker, int which, ReferenceTarget* old, ReferenceTarget* newtarg,
                            BOOL delOld) {
  PinScope keepOld(old);
  ReferenceTarget* now = SetSlot(maker, which, old, newtarg, true, delOld);
  if (old && delOld && CanAutoDelete(old)) {
    Delete(old);
    // The deletion's messages may have moved the slot on.
    now = maker->GetReference(which);
  }
  // A slot that does not take this kind of target keeps what it held.
  return now == newtarg ? REF_SUCCEED : REF_FAIL;
}

void RefGraph::ClearSlot(ReferenceMaker* maker, int i, DepLink* link, bool record) {
  ReferenceTarget* before = link->target;
  maker->SetReference(i, nullptr);
  ReferenceTarget* after = maker->GetReference(i);
  if (after == before) return;  // the maker ignored the change
  // While the link lives it is the pair's only one; a maker whose
  // SetReference changed its other slots may have ended it, and then the
  // pair's link (if any) is looked for.
  if (!link->Alive()) RemoveSlot(maker, before);
  else if (--link->slots <= 0) Unlink(link);
  if (after) AddSlot(maker, after);
  if (record && theHold.Holding()) theHold.Put(new RefChangeRestore(maker, i, before, after, FALSE));
}

// ---------------------------------------------------------------- messages

ReferenceMaker* RefGraph::Receiver(DepLink* link, SClass_ID sclass) {
  if (!link->Alive() || g_refMsgsDisabled > 0) return nullptr;
  ReferenceMaker* maker = link->maker;
  if (!IsAlive(maker)) return nullptr;
  if (sclass != NOTIFY_ALL && maker->SuperClassID() != sclass) return nullptr;
  return maker;
}

void RefGraph::Deliver(ReferenceTarget* sender, ReferenceTarget* hTarget, const Interval& changeInt, PartID& partID,
                       RefMessage message, SClass_ID sclass, BOOL propagate, Chain& chain) {
  const LinkSnapshot snapshot(sender);
  for (DepLink* link : snapshot) {
    ReferenceMaker* maker = Receiver(link, sclass);
    if (!maker) continue;
    RefResult r = maker->NotifyRefChanged(changeInt, hTarget, partID, message, propagate);
    if (r == REF_STOP || !propagate || !IsAlive(maker)) continue;
    ReferenceTarget* next = AsTarget(maker);
    if (!next || next->numDependents_ == 0) continue;
    if (chain.Contains(next)) continue;  // came round a cycle
    chain.Push(next);
    Deliver(next, next, changeInt, partID, message, sclass, propagate, chain);
    chain.Pop();
  }
}

void RefGraph::DeliverToDependents(ReferenceTarget* sender, ReferenceTarget* hTarget, const Interval& changeInt,
                                   PartID& partID, RefMessage message, SClass_ID sclass) {
  const LinkSnapshot snapshot(sender);
  for (DepLink* link : snapshot) {
    ReferenceMaker* maker = Receiver(link, sclass);
    if (maker) maker->NotifyRefChanged(changeInt, hTarget, partID, message, FALSE);
  }
}

void RefGraph::SendDirect(ReferenceTarget* sender, RefMessage message) {
  // What NotifyDependents(FOREVER, PART_ALL, message, NOTIFY_ALL, FALSE) does.
  if (!sender->firstDependent_ || g_refMsgsDisabled > 0) return;
  DeliveryScope delivering;
  PartID partID = PART_ALL;
  DeliverToDependents(sender, sender, FOREVER, partID, message, NOTIFY_ALL);
}

void RefGraph::FreeDeferred() {
  while (!Deferred().empty()) {
    std::vector<Animatable*> batch = std::move(Deferred());
    Deferred().clear();
    for (Animatable* a : batch) {
      // Each entry is checked afresh: freeing one may have freed another.
      if (!LookupAnyAnim(a->GetHandle())) continue;
      a->freeQueued_ = false;
      if (Life(a) == kDeleted && a->pins_ == 0) FreeNow(a);
    }
  }
  freeDeferred_ = false;
}

// ---------------------------------------------------------------- life

Animatable* RefGraph::Lookup(AnimHandle h, Animatable* expected) {
  Animatable* a = LookupAnyAnim(h);
  return a == expected ? a : nullptr;
}

ReferenceTarget* RefGraph::AsTarget(Animatable* a) {
  if (!a) return nullptr;
  if (a->IsRefTarget()) return static_cast<ReferenceTarget*>(a);
  return dynamic_cast<ReferenceTarget*>(a);
}

ReferenceMaker* RefGraph::AsMaker(Animatable* a) {
  if (!a) return nullptr;
  if (a->IsRefTarget()) return static_cast<ReferenceTarget*>(a);
  return dynamic_cast<ReferenceMaker*>(a);
}

void RefGraph::Unpin(Animatable* a) {
  if (--a->pins_ > 0) return;
  a->pins_ = 0;
  FreeIfUnpinned(a);
}

bool RefGraph::CanAutoDelete(ReferenceTarget* t) {
  if (!IsAlive(t)) return false;
  if (t->TestAFlag(A_LOCK_TARGET)) return false;
  if (t->IsHeldByScene()) return false;
  return !t->HasRealDependents();
}

void RefGraph::Park(ReferenceTarget* t) { ParkAnim(t); }

void RefGraph::KeepDeleted(Animatable* a) { DeletedForGood().insert(a->GetHandle()); }

bool RefGraph::StaysDeleted(const Animatable* a) {
  const auto& deleted = DeletedForGood();
  return !deleted.empty() && deleted.count(a->GetHandle()) != 0;
}

void RefGraph::FreeIfUnpinned(Animatable* a) {
  if (Life(a) != kDeleted || a->pins_ > 0) return;
  if (DeliveryDepth() > 0) {
    if (!a->freeQueued_) {
      a->freeQueued_ = true;
      Deferred().push_back(a);
      freeDeferred_ = true;
    }
    return;
  }
  FreeNow(a);
}

void RefGraph::FreeNow(Animatable* a) {
  SetLife(a, kFreeing);
  {
    // No undo entry can bring the object back any more: what it still
    // references or what still references it goes without records.
    // No undo entry can bring these objects back any more.
    HoldSuspendScope noRecords;
    ReferenceTarget* t = AsTarget(a);
    if (t && t->numDependents_ > 0) TellDeletedAndClear(t, false);
    if (ReferenceMaker* m = t ? t : AsMaker(a)) ClearRefsFrom(m);
  }
  a->DeleteThis();
}

void RefGraph::ClearRefsTo(ReferenceTarget* target, bool record) {
  const LinkSnapshot snapshot(target);
  ClearRefsIn(snapshot, target, record);
}

void RefGraph::ClearLink(DepLink* link, ReferenceTarget* target, bool record) {
  if (!link->Alive()) return;
  ReferenceMaker* maker = link->maker;
  // The slot count is read again after each change (a maker's count may
  // follow what its slots hold); reading a slot changes nothing.
  for (int i = 0, n = maker->NumRefs(); i < n; ++i) {
    if (maker->GetReference(i) != target) continue;
    ClearSlot(maker, i, link, record);
    if (!link->Alive()) return;  // that was the maker's last slot holding target
    n = maker->NumRefs();
  }
  // A maker whose slots no longer show the target (it moved them on its
  // own) still leaves the dependents.
  Unlink(link);
}

void RefGraph::ClearRefsIn(const LinkSnapshot& snapshot, ReferenceTarget* target, bool record) {
  for (DepLink* link : snapshot) ClearLink(link, target, record);
}

namespace {

// Pins one link for a scope, as a snapshot of it would, however the scope
// ends (a receiver or a maker's SetReference may throw): the link is freed
// at the end if it left its lists meanwhile.
class LinkPinScope {
 public:
  explicit LinkPinScope(DepLink* link) : link_(link) { RefGraph::PinLink(link_); }
  ~LinkPinScope() { RefGraph::UnpinLink(link_); }
  LinkPinScope(const LinkPinScope&) = delete;
  LinkPinScope& operator=(const LinkPinScope&) = delete;

 private:
  DepLink* link_;
};

}  // namespace

void RefGraph::DeliverToOnlyDependent(ReferenceTarget* sender, ReferenceTarget* hTarget, const Interval& changeInt,
                                     PartID& partID, RefMessage message, SClass_ID sclass) {
  // What Deliver(sender, ...) does with a chain of the sender alone, over
  // the one link pinned as a snapshot of it would be: the chain is made
  // only when the message goes on past the dependent.
  DepLink* link = sender->firstDependent_;
  const LinkPinScope pinned(link);
  ReferenceMaker* maker = Receiver(link, sclass);
  if (!maker) return;
  const RefResult r = maker->NotifyRefChanged(changeInt, hTarget, partID, message, TRUE);
  if (r == REF_STOP || !IsAlive(maker)) return;
  ReferenceTarget* next = AsTarget(maker);
  if (!next || next->numDependents_ == 0 || next == sender) return;  // came round a cycle
  Chain chain(sender);
  chain.Push(next);
  Deliver(next, next, changeInt, partID, message, sclass, TRUE, chain);
}

void RefGraph::TellOnlyDependentAndClear(ReferenceTarget* t, bool record) {
  // The one link is pinned for the walk, as a snapshot of it would be.
  DepLink* link = t->firstDependent_;
  const LinkPinScope pinned(link);
  if (g_refMsgsDisabled == 0) {
    DeliveryScope delivering;
    PartID partID = PART_ALL;
    if (ReferenceMaker* maker = Receiver(link, NOTIFY_ALL))
      maker->NotifyRefChanged(FOREVER, t, partID, REFMSG_TARGET_DELETED, FALSE);
  }
  // As below: the link is the list as a fresh walk would read it while it
  // is the list's only one.
  if (t->numDependents_ == (link->Alive() ? 1 : 0)) ClearLink(link, t, record);
  else ClearRefsTo(t, record);
}

void RefGraph::TellTwoDependentsAndClear(ReferenceTarget* t, bool record) {
  // Both links pinned for the walk, as a snapshot of them would be; the
  // scopes end in the snapshot's order of release (the first link first),
  // so the link pool hands out its slots as after a snapshot.
  DepLink* first = t->firstDependent_;
  DepLink* second = first->nextDep;
  const LinkPinScope pinSecond(second);
  const LinkPinScope pinFirst(first);
  if (g_refMsgsDisabled == 0) {
    DeliveryScope delivering;
    PartID partID = PART_ALL;
    if (ReferenceMaker* maker = Receiver(first, NOTIFY_ALL))
      maker->NotifyRefChanged(FOREVER, t, partID, REFMSG_TARGET_DELETED, FALSE);
    if (ReferenceMaker* maker = Receiver(second, NOTIFY_ALL))
      maker->NotifyRefChanged(FOREVER, t, partID, REFMSG_TARGET_DELETED, FALSE);
  }
  // As below: with as many dependents as living links of the two, the list
  // is those links in this order.
  const int living = (first->Alive() ? 1 : 0) + (second->Alive() ? 1 : 0);
  if (living != t->numDependents_) return ClearRefsTo(t, record);
  ClearLink(first, t, record);
  ClearLink(second, t, record);
}

void RefGraph::TellDeletedAndClear(ReferenceTarget* t, bool record) {
  // Most deleted targets have one dependent (a maker above them in a
  // tree that goes with them, a record of them), or two (a record of them
  // and a record watching them): no table of the walk. The choice alone
  // stays here, so that it sets up no frame for the walk's table.
  if (t->numDependents_ == 1) return TellOnlyDependentAndClear(t, record);
  if (t->numDependents_ == 2) return TellTwoDependentsAndClear(t, record);
  TellManyDependentsAndClear(t, record);
}

void RefGraph::TellManyDependentsAndClear(ReferenceTarget* t, bool record) {
  const LinkSnapshot snapshot(t);
  if (g_refMsgsDisabled == 0) {
    // What SendDirect(t, REFMSG_TARGET_DELETED) does, over this walk.
    DeliveryScope delivering;
    PartID partID = PART_ALL;
    for (DepLink* link : snapshot)
      if (ReferenceMaker* maker = Receiver(link, NOTIFY_ALL))
        maker->NotifyRefChanged(FOREVER, t, partID, REFMSG_TARGET_DELETED, FALSE);
  }
  // A new dependent goes to the head of the list, a leaving one drops out
  // where it was: with as many dependents as living links in the walk, the
  // list is those links in the walk's order, as a fresh walk would read it.
  int living = 0;
  for (DepLink* link : snapshot) living += link->Alive() ? 1 : 0;
  if (living == t->numDependents_) {
    ClearRefsIn(snapshot, t, record);
    return;
  }
  ClearRefsTo(t, record);
}

void RefGraph::ClearRefsFrom(ReferenceMaker* maker) {
  // As above: the count is read again only after a slot changed.
  for (int i = 0, n = maker->NumRefs(); i < n; ++i) {
    ReferenceTarget* old = maker->GetReference(i);
    if (!old) continue;
    Replace(maker, i, old, nullptr, TRUE);
    n = maker->NumRefs();
  }
  while (DepLink* link = maker->outLinks_) {
    ReferenceTarget* t = link->target;
    Unlink(link);
    if (CanAutoDelete(t)) Delete(t);
  }
}

void RefGraph::Delete(ReferenceMaker* obj) {
  if (!IsAlive(obj)) return;
  PinScope keep(obj);
  SetLife(obj, kDeleting);
  ReferenceTarget* t = AsTarget(obj);
  if (t && t->numDependents_ > 0) {
    // The dependents hear it while the target is still whole; a receiver's
    // own request to delete it again finds it deleting and does nothing.
    TellDeletedAndClear(t, true);
  }
  // Under a hold the drops are recorded for the deletion's own undo. Outside
  // one nothing undoes the deletion, yet an undo record of an earlier change
  // may still keep the object (a slot it left under a hold) and put it back:
  // its references then stay until it is freed, so that it comes back
  // whole. Kept by nothing else, it is freed, and lets go of them, as soon
  // as the deletion ends.
  const bool holding = theHold.Holding() != FALSE;
  if (holding) ClearRefsFrom(obj);
  // A receiver may have referenced it again meanwhile; the deletion wins.
  if (t && t->numDependents_ > 0) ClearRefsTo(t, true);
  SetLife(obj, kDeleted);
  if (holding) theHold.Put(new DeleteRestore(obj));
}

}  // namespace host

// ---------------------------------------------------------------- message switch

void DisableRefMsgs() { ++host::g_refMsgsDisabled; }

void EnableRefMsgs() {
  if (host::g_refMsgsDisabled > 0) --host::g_refMsgsDisabled;
}

BOOL RefMsgsEnabled() { return host::g_refMsgsDisabled == 0 ? TRUE : FALSE; }

void host::ResetRefMsgs() { g_refMsgsDisabled = 0; }
