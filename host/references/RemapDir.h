// One clone operation. The remap directory remembers, for each original it
// cloned, its clone, so an original reached several times is cloned once
// and every reference to it in the copied graph points at the one clone.
// Post-patch procedures run once the whole graph is cloned (Backpatch),
// when they can see every mapping.
#pragma once

#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ReferenceTarget.h"

class RemapDir;

class HOST_API PostPatchProc {
 public:
  virtual ~PostPatchProc() = default;
  virtual int Proc(RemapDir& remap) = 0;
};

class HOST_API RemapDir {
 public:
  RemapDir();
  virtual ~RemapDir();
  RemapDir(const RemapDir&) = delete;
  RemapDir& operator=(const RemapDir&) = delete;

  // The clone of oldTarg made in this operation, cloning it now (through
  // its Clone) when there is none yet. Null for null or for a target whose
  // Clone answers null. A target asked for again while its own Clone is
  // still running answers the mapping when the Clone already recorded one
  // (AddEntry), else the original itself.
  virtual RefTargetHandle CloneRef(RefTargetHandle oldTarg);
  template <class T>
  T* CloneRef(T* oldTarg) {
    return static_cast<T*>(CloneRef(static_cast<RefTargetHandle>(oldTarg)));
  }
  // The clone recorded for from, or null.
  virtual RefTargetHandle FindMapping(RefTargetHandle from);
  RefTargetHandle GetCopy(RefTargetHandle from) { return FindMapping(from); }
  // Records to as the clone of from (a Clone may do this early, before it
  // clones what it refers to, so that cycles find it).
  virtual void AddEntry(RefTargetHandle hfrom, RefTargetHandle hto);

  // Runs proc at Backpatch; with toDelete the directory deletes it after.
  virtual void AddPostPatchProc(PostPatchProc* proc, bool toDelete);
  // Runs the post-patch procedures in the order they were added (a
  // procedure may add more; they run too), once.
  virtual void Backpatch();
  // Forgets every mapping and drops the procedures not yet run.
  virtual void Clear();
  virtual void DeleteThis() { delete this; }

  int NumMappings() const { return static_cast<int>(map_.size()); }

 private:
  struct PatchEntry {
    PostPatchProc* proc;
    bool toDelete;
  };
  void DropProcs();
  std::unordered_map<RefTargetHandle, RefTargetHandle> map_;
  std::unordered_set<RefTargetHandle> cloning_;
  std::vector<PatchEntry> procs_;
};

// A new remap directory on the heap; the caller frees it with DeleteThis.
HOST_API RemapDir& NewRemapDir(BOOL use_A_WORK1 = FALSE);
// Clones target and what it really refers to in one operation (a fresh
// remap directory, CloneRef, Backpatch). Null for null or a target that
// cannot be cloned.
HOST_API RefTargetHandle CloneRefHierarchy(RefTargetHandle target);

namespace host {
// For classes of the host: to's slots get the clones (remap.CloneRef) of
// from's targets held as real dependencies; weakly held ones are not cloned
// and their slots stay empty. Slot counts must already match.
HOST_API void CloneRealReferences(ReferenceMaker* from, ReferenceMaker* to, RemapDir& remap);
// For a copy's reference to something the copy shares rather than clones
// (a node it points at): the copy's slot references target now, and when
// the same operation also copies target (a node copied along, in whatever
// order), the slot moves to that copy at Backpatch. A slot that no longer
// holds target by then is left alone.
HOST_API void ReferenceFollowingCopy(ReferenceMaker* copy, int slot, ReferenceTarget* target, RemapDir& remap);
}  // namespace host
