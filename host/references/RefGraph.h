// The reference graph's bookkeeping, inside the host. One DepLink stands
// for "maker holds target in one or more slots"; it sits in the target's
// dependents list (newest first) and in the maker's list of targets, and a
// hash map finds it by (target, maker). Snapshots (deliveries, iterators)
// pin links, so a link that leaves the lists while a walk still holds it is
// freed only after the walk.
//
// Life of an object: Alive; Deleting while the host takes it out of the
// graph; Deleted once out (kept in memory while pinned: by undo records
// that can bring it back, or until a message delivery is over); Freeing
// while DeleteThis runs. Not part of the headers plug-ins include.
#pragma once

#include <vector>

#include "DepLink.h"
#include "ReferenceTarget.h"

namespace host {

class LinkSnapshot;

enum LifeState : unsigned char { kAlive = 0, kDeleting = 1, kDeleted = 2, kFreeing = 3 };

// Every reference in the scene has a link: it stays at seven words.
static_assert(sizeof(DepLink) <= 7 * sizeof(void*), "a link takes seven words of its block");

struct HOST_INTERNAL RefGraph {
  // Links.
  static DepLink* Find(ReferenceMaker* maker, ReferenceTarget* target);
  static void AddSlot(ReferenceMaker* maker, ReferenceTarget* target);
  static void RemoveSlot(ReferenceMaker* maker, ReferenceTarget* target);
  static void Unlink(DepLink* link);
  static DepLink* FirstDependent(const ReferenceTarget* target) { return target->firstDependent_; }
  static void PinLink(DepLink* link) { link->Pin(); }
  static void UnpinLink(DepLink* link) {
    if (link->UnpinIsLast()) FreeLink(link);
  }
  // Gives back the memory of a link nothing holds any more.
  static void FreeLink(DepLink* link);

  // Points maker's slot i, which holds before (the caller has just read it
  // and found it differs from target), at target through SetReference and
  // keeps the links in step with what the slot holds afterwards. With
  // record, puts an undo record while theHold is holding. Answers what the
  // slot holds afterwards.
  static ReferenceTarget* SetSlot(ReferenceMaker* maker, int i, ReferenceTarget* before, ReferenceTarget* target,
                                  bool record, BOOL delOld);
  // ReplaceReference past its reading of the slot: which is one of maker's
  // slots and holds old, which differs from newtarg.
  static RefResult Replace(ReferenceMaker* maker, int which, ReferenceTarget* old, ReferenceTarget* newtarg,
                           BOOL delOld);
  // Empties maker's slot i, which holds link's target: what SetSlot(maker,
  // i, link's target, nullptr, record, FALSE) does, for a caller that has
  // just read the slot and holds the pair's link.
  static void ClearSlot(ReferenceMaker* maker, int i, DepLink* link, bool record);

  // Messages. The chain holds the targets a delivery is passing through,
  // the sender first: a few in place, a long one on the heap.
  class Chain {
   public:
    explicit Chain(ReferenceTarget* first) { Push(first); }
    void Push(ReferenceTarget* t) {
      if (size_ < kInPlace) inPlace_[size_] = t;
      else more_.push_back(t);
      ++size_;
    }
    void Pop() {
      if (size_ > kInPlace) more_.pop_back();
      --size_;
    }
    bool Contains(const ReferenceTarget* t) const {
      for (size_t i = 0; i < size_ && i < kInPlace; ++i)
        if (inPlace_[i] == t) return true;
      for (const ReferenceTarget* m : more_)
        if (m == t) return true;
      return false;
    }

   private:
    static constexpr size_t kInPlace = 16;
    // Only the first size_ entries are ever read.
    ReferenceTarget* inPlace_[kInPlace];
    std::vector<ReferenceTarget*> more_;
    size_t size_ = 0;
  };
  // The maker a message for sclass reaches through link now, or null (the
  // link or its maker gone, messages switched off, another superclass).
  static ReferenceMaker* Receiver(DepLink* link, SClass_ID sclass);
  static void Deliver(ReferenceTarget* sender, ReferenceTarget* hTarget, const Interval& changeInt, PartID& partID,
                      RefMessage message, SClass_ID sclass, BOOL propagate, Chain& chain);
  // The delivery to sender's direct dependents only (a message that is not
  // passed on): it needs no chain.
  static void DeliverToDependents(ReferenceTarget* sender, ReferenceTarget* hTarget, const Interval& changeInt,
                                  PartID& partID, RefMessage message, SClass_ID sclass);
  static void SendDirect(ReferenceTarget* sender, RefMessage message);
  // Deliver, with propagation, for a sender with one dependent (a node and
  // its record, a record's animatable and its record): no table of the
  // walk, and no chain unless the message goes on.
  static void DeliverToOnlyDependent(ReferenceTarget* sender, ReferenceTarget* hTarget, const Interval& changeInt,
                                     PartID& partID, RefMessage message, SClass_ID sclass);

  // Life.
  static LifeState Life(const Animatable* a) { return static_cast<LifeState>(a->life_); }
  static void SetLife(Animatable* a, LifeState s) { a->life_ = s; }
  static bool IsAlive(const Animatable* a) { return a->life_ == kAlive; }
  // The target or maker behind an animatable: what says it is a target
  // through IsRefTarget is one (and a maker); anything else is searched the
  // long way, so the answer is a dynamic_cast's.
  static ReferenceTarget* AsTarget(Animatable* a);
  static ReferenceMaker* AsMaker(Animatable* a);
  static void Pin(Animatable* a) { ++a->pins_; }
  // Drops a pin; a Deleted object with no pins left is freed.
  static void Unpin(Animatable* a);
  static bool CanAutoDelete(ReferenceTarget* t);
  // The host's deletion (see ReferenceMaker::DeleteMe).
  static void Delete(ReferenceMaker* obj);
  // Takes an unreferenced object out of the graph's life without touching
  // its own references (undo of the reference that made it live): it stays
  // in memory while pinned.
  static void Park(ReferenceTarget* t);
  // A deletion no undo record took (a user's code deleting while an undo or
  // redo runs) is the user's: KeepDeleted notes the object so that no
  // record brings it back to life or puts it into a slot again, in this
  // replay or a later one. StaysDeleted tells such an object.
  static void KeepDeleted(Animatable* a);
  static bool StaysDeleted(const Animatable* a);
  static void FreeIfUnpinned(Animatable* a);
  static void FreeNow(Animatable* a);
  static void ClearRefsFrom(ReferenceMaker* maker);
  static void ClearRefsTo(ReferenceTarget* target, bool record);
  // ClearRefsTo over a walk of target's dependents the caller holds, taken
  // when the list held no other links than the walk's living ones.
  static void ClearRefsIn(const LinkSnapshot& snapshot, ReferenceTarget* target, bool record);
  // ClearRefsIn for one link of the walk.
  static void ClearLink(DepLink* link, ReferenceTarget* target, bool record);
  // A deletion's word to target's dependents, then ClearRefsTo: one walk of
  // the list serves both unless a receiver added a dependent.
  static void TellDeletedAndClear(ReferenceTarget* t, bool record);
  // TellDeletedAndClear for a target with one dependent.
  static void TellOnlyDependentAndClear(ReferenceTarget* t, bool record);
  // TellDeletedAndClear for a target with two dependents.
  static void TellTwoDependentsAndClear(ReferenceTarget* t, bool record);
  // TellDeletedAndClear over a table of the walk, for more dependents.
  [[gnu::noinline]] static void TellManyDependentsAndClear(ReferenceTarget* t, bool record);

  // Delivery depth and objects whose freeing waits for it to end.
  static int& DeliveryDepth() { return deliveryDepth_; }
  // Frees what waits for the deliveries to end; a delivery ends without
  // the call when nothing waits.
  static bool AnyFreeDeferred() { return freeDeferred_; }
  static void FreeDeferred();

  // Undo records point at objects through their handles as well, so that
  // an object freed behind the host's back turns them inert.
  static Animatable* Lookup(AnimHandle h, Animatable* expected);

 private:
  static inline int deliveryDepth_ = 0;
  static inline bool freeDeferred_ = false;  // the deferred list may hold entries
};

// Pins an object for a scope.
class PinScope {
 public:
  explicit PinScope(Animatable* a) : a_(a) { if (a_) RefGraph::Pin(a_); }
  ~PinScope() { if (a_) RefGraph::Unpin(a_); }
  PinScope(const PinScope&) = delete;
  PinScope& operator=(const PinScope&) = delete;

 private:
  Animatable* a_;
};

// Counts a message delivery; objects deleted meanwhile are freed at the end
// of the outermost one.
class DeliveryScope {
 public:
  DeliveryScope() { ++RefGraph::DeliveryDepth(); }
  ~DeliveryScope() {
    if (--RefGraph::DeliveryDepth() == 0 && RefGraph::AnyFreeDeferred()) RefGraph::FreeDeferred();
  }
  DeliveryScope(const DeliveryScope&) = delete;
  DeliveryScope& operator=(const DeliveryScope&) = delete;
};

// Registry of live animatables (Animatable.cpp).
Animatable* LookupAnyAnim(AnimHandle h);
// The number of animatables created in the process so far (the handle the
// next one gets).
AnimHandle AnimatablesCreated();

}  // namespace host
