#include "refanim_kinds/RefAnimIndepRefs.h"

#include <algorithm>
#include <cstdint>

#include "MaxScript.h"
#include "ParamBlock2.h"
#include "RefMessages.h"
#include "SuperClassIds.h"
#include "core/DependencySearch.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "model/RefNode.h"
#include "refanim/ReferenceServices.h"
#include "refanim_kinds/WatchedRefs.h"

namespace {

constexpr int kTypeNameString = 14;
// References of this class are never independent, whatever else uses them.
constexpr Class_ID kAlwaysPrivateClassID(0x1036, 0);
// A count read from a file only sizes a reservation.
constexpr int kMaxReserve = 1024;

bool IsParamBlockOf(Animatable* anim, ReferenceTarget* r) {
  for (int k = 0; k < anim->NumParamBlocks(); ++k)
    if (anim->GetParamBlock(k) == static_cast<Animatable*>(r)) return true;
  return false;
}

bool IsSubAnimOf(Animatable* anim, ReferenceTarget* r) {
  for (int k = 0; k < anim->NumSubs(); ++k)
    if (anim->SubAnim(k) == static_cast<Animatable*>(r)) return true;
  return false;
}

}  // namespace

RefAnimIndepRefs::~RefAnimIndepRefs() {
  // The references go while the tables still answer for them.
  DeleteAllRefsFromMe();
}

RefTargetHandle RefAnimIndepRefs::GetReference(int i) { return WatchedReference(GetAnim(), watched_, i); }

void RefAnimIndepRefs::SetReference(int i, RefTargetHandle rtarg) {
  if (!StoreWatchedReference(watched_, i, rtarg)) RefAnim::SetReference(i, rtarg);
}

void RefAnimIndepRefs::ClearWatched() {
  for (int i = watched_.Count(); i >= 1; --i)
    if (watched_[i - 1]) DeleteReference(i, FALSE);
  watched_.ZeroCount();
  flags_.ZeroCount();
}

BOOL RefAnimIndepRefs::IsRealDependency(ReferenceTarget* rtarg) {
  if (!rtarg || rtarg != GetAnim()) return FALSE;
  // Replaced belongs here too: a record that holds a replacing animatable
  // must keep it, or the user's animatable is gone after a save.
  return TestFlag(REFANIM_MODIFIED | REFANIM_TOGGLED | REFANIM_LOCDEP | REFANIM_REPLACED);
}

RefTargetHandle RefAnimIndepRefs::Clone(RemapDir& remap) {
  auto* copy = new RefAnimIndepRefs;
  BaseClone(this, copy, remap);
  if (aimed_) copy->aimed_ = std::make_unique<std::vector<AimedNode>>(*aimed_);
  return copy;
}

// ---- watching the references ----

void RefAnimIndepRefs::CollectRefs() {
  ClearWatched();
  auto* anim = dynamic_cast<ReferenceMaker*>(GetAnim());
  if (!anim) return;
  const int n = anim->NumRefs();
  watched_.SetCount(n);
  flags_.SetCount(n);
  for (int j = 0; j < n; ++j) {
    watched_[j] = nullptr;
    flags_[j] = 0;
  }
  for (int j = 0; j < n; ++j) {
    ReferenceTarget* r = anim->GetReference(j);
    if (!r) continue;
    ReplaceReference(j + 1, r, FALSE);
    if (r->SuperClassID() == PARAMETER_BLOCK2_CLASS_ID) {
      if (IsParamBlockOf(anim, r)) flags_[j] = 1;
    } else if (r->SuperClassID() == BASENODE_CLASS_ID) {
      // A node lives in the scene, never inside the animatable: a look-at's
      // target moved by the user is not a change of the look-at, and a
      // reload points the animatable at the reloaded node. Asking about
      // other users of the node would make the answer depend on whether
      // the node's own record exists yet, that is on the node order.
      flags_[j] = 1;
    } else if (r->ClassID() == kAlwaysPrivateClassID) {
      continue;
    } else if (IsSubAnimOf(anim, r)) {
      flags_[j] = 1;
    }
    // The record's own watching reference is no use of the target.
    if (!flags_[j] && HasOtherDependent(r, anim, this)) flags_[j] = 1;
  }
}

BOOL RefAnimIndepRefs::RefsChanged() {
  auto* anim = dynamic_cast<ReferenceMaker*>(GetAnim());
  if (!anim) return FALSE;
  bool differ = anim->NumRefs() != watched_.Count();
  for (int j = 0; !differ && j < watched_.Count(); ++j) differ = anim->GetReference(j) != watched_[j];
  if (!differ) return FALSE;
  if (!TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  return TRUE;
}

void RefAnimIndepRefs::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  if (anim) CollectRefs();
}

void RefAnimIndepRefs::Collect(Animatable* root) {
  RefAnim::Collect(root);
  if (!GetAnim()) return;
  RefsChanged();
  NoteAimedNodes();
}

// ---- the referenced nodes a kept animatable aims at ----

void RefAnimIndepRefs::NoteAimedNodes() {
  aimed_.reset();
  // Only an animatable put back whole keeps its own node references; the
  // file's animatable already names the reloaded nodes.
  if (!TestFlag(REFANIM_MODIFIED | REFANIM_REPLACED)) return;
  auto* anim = dynamic_cast<ReferenceMaker*>(GetAnim());
  ReferenceServices* helper = GetHelper();
  if (!anim || !helper) return;
  for (int j = 0; j < anim->NumRefs(); ++j) {
    ReferenceTarget* r = anim->GetReference(j);
    if (!r || r->SuperClassID() != BASENODE_CLASS_ID) continue;
    // A node of the user's own, or of another reference, outlives the
    // reload and keeps the reference as it is.
    RefNode* record = GetRefNodeFromAnim(r);
    if (!record || record->GetOwner() != helper) continue;
    if (!aimed_) aimed_ = std::make_unique<std::vector<AimedNode>>();
    aimed_->push_back({j, record->GetName()});
  }
}

void RefAnimIndepRefs::PostOverride() {
  if (!aimed_) return;
  // Each replacement tells the animatable's dependents, which may run a
  // user's code: the animatable and the reference are looked up again for
  // every slot.
  const std::vector<AimedNode> aimed = *aimed_;
  bool moved = false;
  for (const AimedNode& entry : aimed) {
    auto* anim = dynamic_cast<ReferenceMaker*>(GetAnim());
    ReferenceServices* helper = GetHelper();
    if (!anim || !helper) break;
    if (entry.slot < 0 || entry.slot >= anim->NumRefs()) continue;
    INode* node = helper->FindReferencedNode(entry.name);
    if (!node || anim->GetReference(entry.slot) == node) continue;
    // A reloaded node that depends on the animatable (the node it drives,
    // or one aimed back at it) would make the references run in a loop.
    Tab<ReferenceMaker*> above;
    CollectDependents(GetAnim(), above);
    bool loop = false;
    for (ReferenceMaker* maker : above) loop = loop || maker == node;
    if (loop) continue;
    anim->ReplaceReference(entry.slot, node);
    moved = true;
  }
  if (!moved || !GetAnim()) return;
  CollectRefs();
  GetAnim()->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

// ---- marking the user's changes ----

RefResult RefAnimIndepRefs::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                             RefMessage message, BOOL) {
  if (GetOperationPhase() != VT_PHASE_NONE || IsUndoOrRedoing()) return REF_STOP;
  if (message != REFMSG_CHANGE || IsIgnoredChange(partID)) return REF_STOP;
  if (!hTarget) return REF_STOP;
  if (hTarget == GetAnim()) {
    if (TestFlag(REFANIM_MODIFIED)) return REF_STOP;
    if (changedByOther_) {
      // The echo of an independent reference's change.
      changedByOther_ = 0;
    } else if (!RefsChanged()) {
      // Same references: the user changed the animatable's own values.
      if (!TestFlag(REFANIM_TOGGLED)) SetFlag(REFANIM_TOGGLED, TRUE, TRUE);
    }
    return REF_STOP;
  }
  for (int i = 0; i < watched_.Count(); ++i)
    if (watched_[i] == hTarget && i < flags_.Count() && flags_[i] == 1) {
      changedByOther_ = 1;
      break;
    }
  return REF_STOP;
}

// ---- re-applying after a reload ----

void RefAnimIndepRefs::Override(Animatable* root) {
  ReferenceTarget* recorded = GetAnim();
  if (!recorded) return;
  if (TestFlag(REFANIM_REPLACED) || TestFlag(REFANIM_MODIFIED)) {
    RefAnim::Override(root);
    // The nodes it aims at are reloaded by the same load, perhaps after
    // this record's node: they are looked up once every node is in place.
    if (aimed_ && !aimed_->empty()) QueuePostOverride();
    return;
  }
  Animatable* foundAnim = nullptr;
  Animatable* owner = nullptr;
  int subNum = -1;
  int paramIndex = -1;
  Tab<int> numbers;
  if (!GetAnimByPath(root, &foundAnim, &owner, &subNum, &paramIndex, &numbers) || !foundAnim) return;
  auto* found = dynamic_cast<ReferenceTarget*>(foundAnim);
  if (!found || found->ClassID() != recorded->ClassID()) return;
  if (found != recorded) {
    if (TestFlag(REFANIM_TOGGLED) && found->NumRefs() == recorded->NumRefs()) {
      // The user's animatable keeps its private references and takes the
      // file's independent ones, which have records of their own.
      for (int i = 0; i < found->NumRefs() && i < flags_.Count(); ++i) {
        if (flags_[i] != 1) continue;
        ReferenceTarget* fileRef = found->GetReference(i);
        if (fileRef)
          recorded->ReplaceReference(i, fileRef);
        else
          recorded->DeleteReference(i);
      }
      TransferAnim(found, recorded);
      CollectRefs();
    } else if (TestFlag(REFANIM_TOGGLED)) {
      ReplaceAnim(found, recorded);
    } else {
      SetAnim(found);
    }
  }
  FinishOverride(numbers);
}

// ---- description ----

WStr RefAnimIndepRefs::WatchedText() {
  WStr text = L"\nanimRefs: \n";
  for (int i = 0; i < watched_.Count(); ++i) {
    // The whole address: a 64-bit pointer does not fit a 32-bit number.
    WStr line;
    line.printf(L"%lld - %d\n", static_cast<long long>(reinterpret_cast<std::intptr_t>(watched_[i])),
                i < flags_.Count() ? flags_[i] : 0);
    text += line;
  }
  return text;
}

WStr RefAnimIndepRefs::GetDataString() { return RefAnim::GetDataString() + WatchedText(); }

void RefAnimIndepRefs::PrintData() {
  // The base text holds strings from scene files: it goes out as data.
  ListenerPrint(WStr(L"\n") + RefAnim::GetDataString() + WatchedText() + WStr(L"\n"));
}

WStr RefAnimIndepRefs::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimIndepRefs");
}

// ---- scene files ----

IOResult RefAnimIndepRefs::Save(ISave* isave) {
  ULONG written = 0;
  isave->BeginChunk(REFANIM_CHUNK_BASE);
  IOResult res = RefAnim::Save(isave);
  isave->EndChunk();
  int n = watched_.Count();
  isave->BeginChunk(REFANIM_INDEPREFS_CHUNK_COUNT);
  IOResult wrote = isave->Write(&n, sizeof n, &written);
  isave->EndChunk();
  if (res == IO_OK) res = wrote;
  for (int i = 0; i < n; ++i) {
    int flag = i < flags_.Count() ? flags_[i] : 0;
    isave->BeginChunk(REFANIM_INDEPREFS_CHUNK_FLAG);
    wrote = isave->Write(&flag, sizeof flag, &written);
    isave->EndChunk();
    if (res == IO_OK) res = wrote;
  }
  if (aimed_) {
    for (const AimedNode& entry : *aimed_) {
      isave->BeginChunk(REFANIM_INDEPREFS_CHUNK_AIMED_NODE);
      wrote = isave->Write(&entry.slot, sizeof entry.slot, &written);
      if (wrote == IO_OK) wrote = isave->WriteWString(entry.name.data());
      isave->EndChunk();
      if (res == IO_OK) res = wrote;
    }
  }
  return res;
}

IOResult RefAnimIndepRefs::Load(ILoad* iload) {
  ClearWatched();
  changedByOther_ = 0;
  aimed_.reset();
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    int value = 0;
    switch (iload->CurChunkID()) {
      case REFANIM_INDEPREFS_CHUNK_AIMED_NODE: {
        res = ReadWatchedInt(iload, value);
        if (res == IO_OK && !IsWatchedCountInRange(value)) res = IO_ERROR;
        if (res == IO_OK && aimed_ && static_cast<int>(aimed_->size()) >= REFANIM_MAX_WATCHED_REFS) res = IO_ERROR;
        WStr name;
        if (res == IO_OK) res = iload->ReadWStringChunk(name);
        if (res == IO_OK) {
          if (!aimed_) aimed_ = std::make_unique<std::vector<AimedNode>>();
          aimed_->push_back({value, name});
        }
        break;
      }
      case REFANIM_CHUNK_BASE:
        res = RefAnim::Load(iload);
        break;
      case REFANIM_INDEPREFS_CHUNK_COUNT:
        res = ReadWatchedInt(iload, value);
        if (res == IO_OK && !IsWatchedCountInRange(value)) res = IO_ERROR;
        if (res == IO_OK) flags_.Resize(std::min(value, kMaxReserve));
        break;
      case REFANIM_INDEPREFS_CHUNK_FLAG:
        res = ReadWatchedInt(iload, value);
        if (res == IO_OK && flags_.Count() >= REFANIM_MAX_WATCHED_REFS) res = IO_ERROR;
        if (res == IO_OK) flags_.Append(value);
        break;
      default:
        break;
    }
    IOResult closed = iload->CloseChunk();
    if (res == IO_OK) res = closed;
    if (res != IO_OK) {
      ClearWatched();
      aimed_.reset();
      return res;
    }
  }
  if (res != IO_END) {
    ClearWatched();
    aimed_.reset();
    return res;
  }
  // The host restores references 1 to n into these slots.
  watched_.SetCount(flags_.Count());
  for (int i = 0; i < watched_.Count(); ++i) watched_[i] = nullptr;
  return IO_OK;
}

void* CreateRefAnimIndepRefsObject(BOOL) { return static_cast<Animatable*>(new RefAnimIndepRefs); }
