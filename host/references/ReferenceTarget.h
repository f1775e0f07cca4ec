// A reference maker that others can reference. The target keeps its
// dependents (the makers referencing it), newest first: a maker that takes
// a reference goes to the front. A maker holding the target in several
// slots is one dependent.
//
// Lifetime: a target that no dependent holds through a real dependency,
// that is not held by the scene (IsHeldByScene) and not locked
// (A_LOCK_TARGET) is deleted when it loses its last real reference. Weak
// holders then hear REFMSG_TARGET_DELETED and get their slot cleared. While
// theHold is holding, a deleted target stays alive in the undo entry until
// the entry is dropped; undo brings it and its references back.
#pragma once

#include "ReferenceMaker.h"

class RemapDir;

class HOST_API ReferenceTarget : public ReferenceMaker {
 public:
  ReferenceTarget();
  // Clears any slot that still holds this target (SetReference(i,
  // nullptr), no message) so no maker is left pointing at freed memory.
  ~ReferenceTarget() override;

  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  BOOL IsRefTarget() override { return TRUE; }

  // Sends message to the dependents, depth first, newest dependent first:
  // each dependent whose superclass passes sclass gets NotifyRefChanged
  // with hTarget (this when null); when it does not answer REF_STOP and
  // propagate is set, it passes the message on to its own dependents with
  // itself as hTarget. REF_STOP ends that branch only. Delivery walks a
  // snapshot of the dependents and skips any that left meanwhile, so
  // receivers may send messages, drop references and delete objects; an
  // object deleted during a delivery is freed when the delivery is over.
  // A message that comes back round a reference cycle is not passed on
  // again. All receivers see one partID variable, so a query's answer
  // written by one is what the next ones (and the sender, through a
  // pointer part id) see. Nothing is sent while messages are disabled.
  RefResult NotifyDependents(const Interval& changeInt, PartID partID, RefMessage message,
                             SClass_ID sclass = NOTIFY_ALL, BOOL propagate = TRUE,
                             RefTargetHandle hTarget = nullptr);

  // Walks this target and, transitively, its dependents: the target first
  // (through its DoEnumDependentsImpl), each maker offered once.
  int DoEnumDependents(DependentEnumProc* dep);

  int NumDependents() const { return numDependents_; }
  // TRUE when some dependent answers TRUE to IsRealDependency(this).
  BOOL HasRealDependents();

  // Cloning. Clone answers a copy made with remap (null when the class
  // cannot be cloned); remap.CloneRef is the way to clone what it refers to.
  // BaseClone copies what the host keeps for every target (the custom
  // attributes, cloned through remap); a class's Clone calls it.
  virtual RefTargetHandle Clone(RemapDir& remap) { return nullptr; }
  virtual void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap);

  // This target takes over the references to oldTarget: every slot of
  // oldTarget's dependents (other than this target itself) that holds
  // oldTarget and whose maker allows it (CanTransferReference) is pointed
  // at this target. Refused slots keep oldTarget. With delOld, oldTarget
  // is then deleted when nothing really references it.
  void TransferReferences(RefTargetHandle oldTarget, BOOL delOld = FALSE);

  // Deletes the target when nothing really references it, it is not held
  // by the scene and A_LOCK_TARGET is clear.
  void MaybeAutoDelete();
  // Clears every dependent's slots holding this target (SetReference(i,
  // nullptr), undoable while holding). Sends nothing and does not delete
  // the target.
  RefResult DeleteAllRefsToMe();

  // Scene ownership: nodes in the scene, layers, and others the scene owns
  // are held; a held target is never deleted automatically. The default
  // answers TRUE while HoldInScene calls outnumber ReleaseFromScene calls.
  virtual BOOL IsHeldByScene() { return sceneHolds_ > 0 ? TRUE : FALSE; }
  void HoldInScene() { ++sceneHolds_; }
  // Does not delete the target; call MaybeAutoDelete afterwards for that.
  void ReleaseFromScene() { if (sceneHolds_ > 0) --sceneHolds_; }

 private:
  friend struct host::RefGraph;
  friend class DependentIterator;
  host::DepLink* firstDependent_ = nullptr;  // newest first
  int numDependents_ = 0;
  int sceneHolds_ = 0;
};

namespace host {
// For undo records of host classes that take an object out of the scene
// and may bring it back (a node whose creation is undone, say).
// PinAnim keeps an object in memory; UnpinAnim drops that, and frees the
// object when no pin is left and it is deleted. ParkAnim takes a live object
// out of the scene without touching its references (it no longer hears
// messages, GetAnimByHandle no longer finds it); it is freed, dropping its
// references then, at the last UnpinAnim - at once when it is not pinned.
// ReviveAnim brings a parked object back (the caller puts it back in its
// place). A parked target that is referenced again comes back by itself.
HOST_API void PinAnim(Animatable* a);
HOST_API void UnpinAnim(Animatable* a);
HOST_API void ParkAnim(Animatable* a);
HOST_API void ReviveAnim(Animatable* a);
// True for an object deleted (or parked) but still kept in memory.
HOST_API bool IsAnimDeleted(Animatable* a);
}  // namespace host
