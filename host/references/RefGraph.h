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

#include "ReferenceTarget.h"

namespace host {

enum LifeState : unsigned char { kAlive = 0, kDeleting = 1, kDeleted = 2, kFreeing = 3 };

struct DepLink {
  ReferenceMaker* maker = nullptr;
  ReferenceTarget* target = nullptr;
  int slots = 0;  // slots of maker holding target
  bool alive = true;
  int snapshots = 0;
  DepLink* prevDep = nullptr;
  DepLink* nextDep = nullptr;
  DepLink* prevOut = nullptr;
  DepLink* nextOut = nullptr;
};

struct RefGraph {
  // Links.
  static DepLink* Find(ReferenceMaker* maker, ReferenceTarget* target);
  static void AddSlot(ReferenceMaker* maker, ReferenceTarget* target);
  static void RemoveSlot(ReferenceMaker* maker, ReferenceTarget* target);
  static void Unlink(DepLink* link);
  static void PinLink(DepLink* link) { ++link->snapshots; }
  static void UnpinLink(DepLink* link);
  static std::vector<DepLink*> SnapshotDependents(ReferenceTarget* target);
  static void ReleaseSnapshot(std::vector<DepLink*>& links);
  // The head of target's dependents list (newest first, through nextDep),
  // for a read-only walk during which nothing can change the graph.
  static DepLink* FirstDependent(ReferenceTarget* target) { return target->firstDependent_; }

  // Points maker's slot i at target through SetReference and keeps the
  // links in step with what the slot holds afterwards. With record, puts an
  // undo record while theHold is holding. Answers what the slot held before.
  static ReferenceTarget* SetSlot(ReferenceMaker* maker, int i, ReferenceTarget* target, bool record, BOOL delOld);

  // Messages.
  static void Deliver(ReferenceTarget* sender, ReferenceTarget* hTarget, const Interval& changeInt, PartID& partID,
                      RefMessage message, SClass_ID sclass, BOOL propagate, std::vector<ReferenceTarget*>& chain);
  static void SendDirect(ReferenceTarget* sender, RefMessage message);

  // Life.
  static LifeState Life(const Animatable* a) { return static_cast<LifeState>(a->life_); }
  static void SetLife(Animatable* a, LifeState s) { a->life_ = s; }
  static bool IsAlive(const Animatable* a) { return a->life_ == kAlive; }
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
  static void FreeIfUnpinned(Animatable* a);
  static void FreeNow(Animatable* a);
  static void ClearRefsFrom(ReferenceMaker* maker);
  static void ClearRefsTo(ReferenceTarget* target, bool record);

  // Delivery depth and objects whose freeing waits for it to end.
  static int& DeliveryDepth();
  static void FreeDeferred();

  // Undo records point at objects through their handles as well, so that
  // an object freed behind the host's back turns them inert.
  static Animatable* Lookup(AnimHandle h, Animatable* expected);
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
    if (--RefGraph::DeliveryDepth() == 0) RefGraph::FreeDeferred();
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
