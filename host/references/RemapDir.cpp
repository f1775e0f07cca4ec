#include "RemapDir.h"

RemapDir::RemapDir() = default;

RemapDir::~RemapDir() { DropProcs(); }

RefTargetHandle RemapDir::CloneRef(RefTargetHandle oldTarg) {
  if (!oldTarg) return nullptr;
  if (auto it = map_.find(oldTarg); it != map_.end()) return it->second;
  // Asked again from inside its own Clone (a reference cycle) before the
  // Clone recorded a mapping: the copy refers to the original.
  if (cloning_.count(oldTarg)) return oldTarg;
  cloning_.insert(oldTarg);
  RefTargetHandle copy = nullptr;
  try {
    copy = oldTarg->Clone(*this);
  } catch (...) {
    cloning_.erase(oldTarg);
    throw;
  }
  cloning_.erase(oldTarg);
  if (!copy) return nullptr;
  auto [it, inserted] = map_.emplace(oldTarg, copy);
  return inserted ? copy : it->second;
}

RefTargetHandle RemapDir::FindMapping(RefTargetHandle from) {
  auto it = map_.find(from);
  return it == map_.end() ? nullptr : it->second;
}

void RemapDir::AddEntry(RefTargetHandle hfrom, RefTargetHandle hto) {
  if (hfrom && hto) map_[hfrom] = hto;
}

void RemapDir::AddPostPatchProc(PostPatchProc* proc, bool toDelete) {
  if (proc) procs_.push_back({proc, toDelete});
}

void RemapDir::Backpatch() {
  // Index loop: a procedure may add others, which run in this pass too.
  for (size_t i = 0; i < procs_.size(); ++i) procs_[i].proc->Proc(*this);
  DropProcs();
}

void RemapDir::Clear() {
  map_.clear();
  DropProcs();
}

void RemapDir::DropProcs() {
  std::vector<PatchEntry> procs = std::move(procs_);
  procs_.clear();
  for (const PatchEntry& e : procs)
    if (e.toDelete) delete e.proc;
}

RemapDir& NewRemapDir(BOOL /*use_A_WORK1*/) { return *new RemapDir(); }

RefTargetHandle CloneRefHierarchy(RefTargetHandle target) {
  if (!target) return nullptr;
  RemapDir remap;
  RefTargetHandle copy = remap.CloneRef(target);
  remap.Backpatch();
  return copy;
}

void host::CloneRealReferences(ReferenceMaker* from, ReferenceMaker* to, RemapDir& remap) {
  if (!from || !to) return;
  for (int i = 0; i < from->NumRefs() && i < to->NumRefs(); ++i) {
    ReferenceTarget* t = from->GetReference(i);
    if (t && from->IsRealDependency(t)) to->ReplaceReference(i, remap.CloneRef(t));
  }
}

namespace {

// Moves a copy's slot from a shared target to that target's copy, once the
// whole graph is cloned. The copy is found again by handle: a post-patch
// procedure runs after every Clone of the operation, any of which may have
// dropped it.
class FollowCopyProc : public PostPatchProc {
 public:
  FollowCopyProc(ReferenceMaker* copy, int slot, ReferenceTarget* target)
      : copy_(copy), copyHandle_(Animatable::GetHandleByAnim(copy)), slot_(slot), target_(target) {}
  int Proc(RemapDir& remap) override {
    if (Animatable::GetAnimByHandle(copyHandle_) != copy_) return TRUE;
    if (copy_->GetReference(slot_) != target_) return TRUE;
    RefTargetHandle mapped = remap.FindMapping(target_);
    if (mapped && mapped != target_) copy_->ReplaceReference(slot_, mapped);
    return TRUE;
  }

 private:
  ReferenceMaker* copy_;
  AnimHandle copyHandle_;
  int slot_;
  ReferenceTarget* target_;
};

}  // namespace

void host::ReferenceFollowingCopy(ReferenceMaker* copy, int slot, ReferenceTarget* target, RemapDir& remap) {
  if (!copy) return;
  RefTargetHandle mapped = target ? remap.FindMapping(target) : nullptr;
  copy->ReplaceReference(slot, mapped ? mapped : target);
  if (target && !mapped) remap.AddPostPatchProc(new FollowCopyProc(copy, slot, target), true);
}
