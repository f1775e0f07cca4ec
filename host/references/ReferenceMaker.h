// An animatable that references targets. Its reference slots are its own
// storage: the host reads and writes them only through NumRefs,
// GetReference and SetReference, asked afresh each time, because a maker
// may change its slot layout at any moment. GetReference answers null for a
// slot that holds nothing; the host never calls either for an index outside
// 0..NumRefs()-1.
//
// A maker becomes a dependent of every target it holds. Whether it keeps a
// target alive is its IsRealDependency answer: a weak reference (FALSE)
// keeps nothing alive, is not written to scene files and is not cloned.
#pragma once

#include "Animatable.h"
#include "Geometry.h"
#include "RefMessages.h"
#include "SceneIO.h"

class ReferenceTarget;
class ReferenceMaker;
class DependentEnumProc;
class ISave;
class ILoad;

using RefTargetHandle = ReferenceTarget*;
using RefMakerHandle = ReferenceMaker*;

namespace host {
struct RefGraph;
struct DepLink;
}  // namespace host

class HOST_API ReferenceMaker : public Animatable {
 public:
  ReferenceMaker();
  // Unlinks the maker from every target it still holds (without calling
  // SetReference, the derived part is gone by then); a target left without
  // a real dependent is deleted. Classes that must clear their slots
  // properly call DeleteAllRefsFromMe in their own destructor.
  ~ReferenceMaker() override;

  SClass_ID SuperClassID() override { return REF_MAKER_CLASS_ID; }
  BOOL IsRefMaker() override { return TRUE; }

  // The files of every referenced target (AssetEnum.cpp); with
  // FILE_ENUM_CHECK_AWORK1 a maker already told is passed over.
  void EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) override;

  // The slots.
  virtual int NumRefs() { return 0; }
  virtual RefTargetHandle GetReference(int i) { return nullptr; }
  virtual void SetReference(int i, RefTargetHandle rtarg) {}

  // Points slot which at newtarg: the maker leaves the old target's
  // dependents, SetReference stores the new one, the maker joins newtarg's
  // dependents (at the front). With delOld, the old target is deleted when
  // no real dependent is left (MaybeAutoDelete). While theHold is holding
  // the change is recorded: undo puts the old target back into the slot and
  // the dependents, redo the new one. The slot change itself sends no
  // message (what a class's SetReference sends is its own). REF_FAIL for an
  // index outside the slots.
  RefResult ReplaceReference(int which, RefTargetHandle newtarg, BOOL delOld = TRUE);
  // ReplaceReference(i, nullptr).
  RefResult DeleteReference(int i, BOOL delOld = TRUE);
  // Clears every slot (SetReference(i, nullptr) for each, last to first).
  RefResult DeleteAllRefsFromMe();
  // DeleteAllRefsFromMe, and for a target DeleteAllRefsToMe.
  RefResult DeleteAllRefs();
  // Deletes this object the way the host deletes: a target first tells its
  // dependents (REFMSG_TARGET_DELETED) and leaves their slots; then the
  // object drops its own references and is freed. While theHold is holding
  // the object is kept alive by the undo entry instead (undo brings it and
  // its references back); during a message delivery it is freed once the
  // delivery is over.
  RefResult DeleteMe();

  // The index of the first slot holding rtarg, or -1.
  int FindRef(RefTargetHandle rtarg);

  // Messages from the targets. hTarget is the target this maker references
  // that sent or passed on the message; partID may be written by the
  // receiver (query messages). Answer REF_STOP to keep the message from
  // travelling on to this maker's own dependents.
  virtual RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                                     RefMessage message, BOOL propagate) {
    return REF_SUCCEED;
  }

  // TRUE (default) when this maker's reference to rtarg keeps it alive,
  // is saved and is cloned.
  virtual BOOL IsRealDependency(ReferenceTarget* rtarg) { return TRUE; }
  // Whether the host may move slot i to another target when a target's
  // references are transferred (ReferenceTarget::TransferReferences).
  virtual BOOL CanTransferReference(int i) { return TRUE; }

  // Called by DoEnumDependents: offers this maker to dep, then (for a
  // target) its dependents. Answer nonzero to halt the whole walk. A class
  // may answer 0 without offering anything to stay out of upward walks.
  virtual int DoEnumDependentsImpl(DependentEnumProc* dep);

  // Scene files: the object's own data (its references are written by the
  // host).
  virtual IOResult Save(ISave* isave) { return IO_OK; }
  virtual IOResult Load(ILoad* iload) { return IO_OK; }

 private:
  friend struct host::RefGraph;
  // The count first: it fits the padding at the end of Animatable.
  int numOutLinks_ = 0;
  host::DepLink* outLinks_ = nullptr;  // links to the targets this maker holds
};

namespace host {
// For the scene-file reader: slot i of maker := target through
// SetReference, with the dependents link, and nothing else (no message, no
// undo record, no deletion). The slot must have been empty.
HOST_API void RestoreReference(ReferenceMaker* maker, int i, ReferenceTarget* target);
}  // namespace host
