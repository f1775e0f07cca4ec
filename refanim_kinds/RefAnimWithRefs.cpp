#include "refanim_kinds/RefAnimWithRefs.h"

#include <algorithm>
#include <typeinfo>

#include "ParamBlock2.h"
#include "RefMessages.h"
#include "SuperClassIds.h"
#include "core/InlineBuffer.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "refanim/KindClassifier.h"
#include "refanim/SubAnimPaths.h"
#include "refanim_kinds/WatchedRefs.h"

namespace {

constexpr int kTypeNameString = 28;
// Two plain reference targets that always carry shared data.
constexpr Class_ID kSharedTargetClassA(0x18F81903, 0x19033FD2);
constexpr Class_ID kSharedTargetClassB(0x18F81902, 0x19033FD2);

bool IsParamBlockOf(Animatable* anim, ReferenceTarget* r) {
  for (int k = 0; k < anim->NumParamBlocks(); ++k)
    if (anim->GetParamBlock(k) == static_cast<Animatable*>(r)) return true;
  return false;
}

bool IsPathChildOf(Animatable* anim, ReferenceTarget* r) {
  const int n = GetNumPathSubs(anim, nullptr, -1);
  for (int j = 0; j < n; ++j)
    if (GetPathChild(anim, nullptr, j, -1) == static_cast<Animatable*>(r)) return true;
  return false;
}

// The references SetAnim picks: an animatable has a handful, kept in place.
using PickedRefs = InlineBuffer<ReferenceTarget*, 8>;

}  // namespace

RefAnimWithRefs::~RefAnimWithRefs() {
  // The references go while the table still answers for them.
  DeleteAllRefsFromMe();
}

// Slot 0 is read from the member itself: the host asks for slots in every
// reference change and deletion.
RefTargetHandle RefAnimWithRefs::GetReference(int i) { return WatchedReference(RefAnim::GetReference(0), watched_, i); }

void RefAnimWithRefs::SetReference(int i, RefTargetHandle rtarg) {
  if (!StoreWatchedReference(watched_, i, rtarg)) RefAnim::SetReference(i, rtarg);
}

BOOL RefAnimWithRefs::IsRealDependency(ReferenceTarget* rtarg) {
  if (!rtarg || rtarg != GetAnim()) return FALSE;
  return RefAnim::IsRealDependency(rtarg);
}

RefTargetHandle RefAnimWithRefs::Clone(RemapDir& remap) {
  auto* copy = new RefAnimWithRefs;
  BaseClone(this, copy, remap);
  return copy;
}

WStr RefAnimWithRefs::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimWithRefs");
}

// ---- watching the references ----

void RefAnimWithRefs::ClearWatched() {
  for (int i = watched_.Count(); i >= 1; --i)
    if (watched_[i - 1]) DeleteReference(i, FALSE);
  watched_.ZeroCount();
}

void RefAnimWithRefs::SetWatched(ReferenceTarget* const* picked, int count) {
  ClearWatched();
  watched_.SetCount(count);
  for (int j = 0; j < watched_.Count(); ++j) watched_[j] = nullptr;
  for (int j = 0; j < count; ++j) ReplaceReference(j + 1, picked[j], FALSE);
}

void RefAnimWithRefs::SetAnim(ReferenceTarget* anim) {
  if (!TestFlag(REFANIM_MODIFIED) && anim) {
    PickedRefs picked;
    for (int i = 0; i < anim->NumRefs(); ++i) {
      ReferenceTarget* r = anim->GetReference(i);
      if (!r) continue;
      const SClass_ID sc = r->SuperClassID();
      bool watch = false;
      if (sc == BASENODE_CLASS_ID)
        watch = true;
      else if (sc == PARAMETER_BLOCK2_CLASS_ID)
        watch = IsParamBlockOf(anim, r);
      else if (sc == REF_TARGET_CLASS_ID)
        watch = r->ClassID() == kSharedTargetClassA || r->ClassID() == kSharedTargetClassB;
      else
        watch = IsPathChildOf(anim, r);
      // Neither the animatable nor this record's own watching reference
      // counts as a use by someone else.
      if (!watch) watch = HasOtherDependent(r, anim, this);
      if (watch) picked.Append(r);
    }
    // The table always follows the new animatable: references left over
    // from the previous one would swallow the user's next change.
    SetWatched(picked.Data(), picked.Count());
  }
  RefAnim::SetAnim(anim);
}

BOOL RefAnimWithRefs::RepointAsNew(ReferenceTarget* anim, int kind) {
  // The kinds deriving from this one keep more than this one knows.
  if (typeid(*this) != typeid(RefAnimWithRefs) || kind != REFANIM_KIND_WITHREFS) return FALSE;
  changedByOther_ = 0;
  enabled_ = 1;
  SetAnim(anim);
  return TRUE;
}

bool RefAnimWithRefs::HoldsNoReference() {
  // The kinds deriving from this one may answer more references.
  if (typeid(*this) != typeid(RefAnimWithRefs)) return RefAnim::HoldsNoReference();
  if (RefAnim::GetReference(0)) return false;
  for (int j = 0; j < watched_.Count(); ++j)
    if (watched_[j]) return false;
  return true;
}

// ---- marking the user's changes ----

RefResult RefAnimWithRefs::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                            RefMessage message, BOOL) {
  if (GetOperationPhase() != VT_PHASE_NONE || IsUndoOrRedoing()) return REF_STOP;
  if (!hTarget) return REF_STOP;
  if (message == REFMSG_ENABLE_STATE_CHANGED) {
    if (hTarget == GetAnim() && (partID == 0 || partID == 1)) enabled_ = static_cast<std::uint8_t>(partID);
    return REF_STOP;
  }
  if (!enabled_ || message != REFMSG_CHANGE || IsIgnoredChange(partID)) return REF_STOP;
  if (hTarget == GetAnim()) {
    if (TestFlag(REFANIM_MODIFIED)) return REF_STOP;
    if (changedByOther_)
      changedByOther_ = 0;
    else
      MarkUserModified();
    return REF_STOP;
  }
  changedByOther_ = 1;
  return REF_STOP;
}

// ---- scene files ----

IOResult RefAnimWithRefs::Save(ISave* isave) {
  ULONG written = 0;
  isave->BeginChunk(REFANIM_CHUNK_BASE);
  IOResult res = RefAnim::Save(isave);
  isave->EndChunk();
  int n = watched_.Count();
  isave->BeginChunk(REFANIM_WITHREFS_CHUNK_COUNT);
  IOResult wrote = isave->Write(&n, sizeof n, &written);
  isave->EndChunk();
  return res == IO_OK ? wrote : res;
}

IOResult RefAnimWithRefs::Load(ILoad* iload) {
  ClearWatched();
  changedByOther_ = 0;
  enabled_ = 1;
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    int value = 0;
    switch (iload->CurChunkID()) {
      case REFANIM_CHUNK_BASE:
        res = RefAnim::Load(iload);
        break;
      case REFANIM_WITHREFS_CHUNK_COUNT:
        res = ReadWatchedInt(iload, value);
        if (res == IO_OK && !IsWatchedCountInRange(value)) res = IO_ERROR;
        if (res == IO_OK) {
          // The host restores references 1 to n into these slots.
          watched_.SetCount(value);
          for (int i = 0; i < value; ++i) watched_[i] = nullptr;
        }
        break;
      default:
        res = LoadChunk(iload);
        break;
    }
    IOResult closed = iload->CloseChunk();
    if (res == IO_OK) res = closed;
    if (res != IO_OK) {
      watched_.ZeroCount();
      return res;
    }
  }
  if (res != IO_END) {
    watched_.ZeroCount();
    return res;
  }
  return IO_OK;
}

void* CreateRefAnimWithRefsObject(BOOL) { return static_cast<Animatable*>(new RefAnimWithRefs); }
