/*
 * Records a Bevel Profile modifier by mirroring four of its references. SetAnim fills the mirrors;
 * Collect and NotifyRefChanged turn a new profile curve or an edit of the profile data into the
 * Modified flag and two saved flags. Override writes those two references back into the modifier
 * found after a reload. Save and Load keep only the two flags beside the base record; skipNext_
 * lives only in memory.
 */
#include "refanim_kinds/RefAnimBevelProfile.h"

#include "ParamBlock2.h"
#include "RemapDir.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "refanim_kinds/KindChunks.h"

namespace {

// Override replaces nothing in a modifier of any other class.
constexpr Class_ID kBevelProfileClassID(0x7A4202D0, 0x11961722);
// Read at time 0; while it is 0, no change is counted as an edit of the profile data.
constexpr ParamID kProfileModeParam = 6;
constexpr int kTypeNameString = 25;
// Record reference of each mirrored modifier reference.
constexpr int kProfileCurve = 1;  // modifier reference 1
constexpr int kProfileData = 2;   // modifier reference 3
constexpr int kParamBlock = 3;    // modifier reference 0
constexpr int kHelper = 4;        // modifier reference 2

// The chunk is opened and closed whatever Write returns; only Write's result is passed on.
IOResult WriteInt(ISave* isave, USHORT id, int value) {
  ULONG written = 0;
  isave->BeginChunk(id);
  IOResult res = isave->Write(&value, sizeof value, &written);
  isave->EndChunk();
  return res;
}

}  // namespace

RefAnimBevelProfile::~RefAnimBevelProfile() { DeleteAllRefsFromMe(); }

// Any i up to 0 goes to the base, 1 to 4 to mirrors_[i-1]: GetReference(2) answers mirrors_[1],
// the modifier's reference 3.
RefTargetHandle RefAnimBevelProfile::GetReference(int i) {
  if (i <= 0) return RefAnim::GetReference(i);
  return i <= 4 ? mirrors_[static_cast<size_t>(i - 1)] : nullptr;
}

void RefAnimBevelProfile::SetReference(int i, RefTargetHandle rtarg) {
  if (i <= 0) {
    RefAnim::SetReference(i, rtarg);
  } else if (i <= 4) {
    mirrors_[static_cast<size_t>(i - 1)] = rtarg;
  }
}

// The parameter block mirror never counts as a real dependency, and the profile data counts only
// once it has been edited.
BOOL RefAnimBevelProfile::IsRealDependency(ReferenceTarget* rtarg) {
  if (!rtarg) return FALSE;
  if (rtarg == GetAnim()) return TRUE;
  if (rtarg == mirrors_[kProfileCurve - 1]) return TRUE;
  if (rtarg == mirrors_[kProfileData - 1]) return ref3Edited_ ? TRUE : FALSE;
  if (rtarg == mirrors_[kParamBlock - 1]) return FALSE;
  if (rtarg == mirrors_[kHelper - 1]) return TRUE;
  return FALSE;
}

// With a null anim the mirrors keep what they held.
void RefAnimBevelProfile::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  if (!anim) return;
  ReplaceReference(kProfileCurve, anim->GetReference(1));
  ReplaceReference(kProfileData, anim->GetReference(3));
  ReplaceReference(kParamBlock, anim->GetReference(0));
  ReplaceReference(kHelper, anim->GetReference(2));
}

// Only a curve different from the mirrored one counts; the Modified flag is set with undo, then
// the new curve is mirrored so the next collect sees no change.
void RefAnimBevelProfile::Collect(Animatable* root) {
  RefAnim::Collect(root);
  ReferenceTarget* mod = GetAnim();
  if (!mod) return;
  ReferenceTarget* curve = mod->GetReference(1);
  if (curve == mirrors_[kProfileCurve - 1]) return;
  if (!TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  ref1Replaced_ = 1;
  ReplaceReference(kProfileCurve, curve);
}

// The flag is tested first so an already Modified record adds no undo step.
void RefAnimBevelProfile::Mark() {
  if (!TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  ref3Edited_ = 1;
}

RefResult RefAnimBevelProfile::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                                RefMessage message, BOOL) {
  // Only changes outside the record's own operations and outside undo and redo are counted.
  if (GetOperationPhase() != VT_PHASE_NONE || IsUndoOrRedoing()) return REF_STOP;
  auto* pb = dynamic_cast<IParamBlock2*>(mirrors_[kParamBlock - 1]);
  // Once the data is marked edited, later changes need no tracking.
  if (!pb || pb->GetInt(kProfileModeParam, 0) == 0 || ref3Edited_) return REF_STOP;
  if (message != REFMSG_CHANGE || partID != PART_ALL || !hTarget) return REF_STOP;
  // A change of the curve, block or helper sets skipNext_, and the modifier change that follows
  // only clears it. A modifier change without such a forerunner, e.g. one from the profile editor,
  // is counted as an edit.
  if (hTarget == GetAnim()) {
    if (skipNext_) {
      skipNext_ = 0;
      return REF_STOP;
    }
    Mark();
  } else if (hTarget == mirrors_[kProfileCurve - 1] || hTarget == mirrors_[kParamBlock - 1] ||
             hTarget == mirrors_[kHelper - 1]) {
    skipNext_ = 1;
  } else if (hTarget == mirrors_[kProfileData - 1]) {
    Mark();
  }
  return REF_STOP;
}

// The curve goes back only if it was replaced and differs; the data only if edited, present, the
// modifier has at least four references and the data differs, after which its dependents are told
// of the change. The base SetAnim is used so the mirrors keep the record's values and are not
// re-read from the modifier.
void RefAnimBevelProfile::Override(Animatable* root) {
  if (TestFlag(REFANIM_REPLACED)) return;
  Animatable* found = nullptr;
  Animatable* owner = nullptr;
  int subNum = -1;
  int paramIndex = -1;
  Tab<int> numbers;
  GetAnimByPath(root, &found, &owner, &subNum, &paramIndex, &numbers);
  auto* mod = dynamic_cast<ReferenceTarget*>(found);
  if (!mod || mod->ClassID() != kBevelProfileClassID) return;
  if (TestFlag(REFANIM_MODIFIED)) {
    ReferenceTarget* curve = mirrors_[kProfileCurve - 1];
    if (ref1Replaced_ && mod->GetReference(1) != curve) mod->ReplaceReference(1, curve);
    ReferenceTarget* data = mirrors_[kProfileData - 1];
    if (ref3Edited_ && data && mod->NumRefs() >= 4 && mod->GetReference(3) != data) {
      mod->ReplaceReference(3, data);
      data->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, NOTIFY_ALL, TRUE);
    }
  }
  RefAnim::SetAnim(mod);
  FinishOverride(numbers);
}

// The replaced curve is shared with the copy, while the edited profile data is cloned through
// remap, so an edit of one copy's data does not reach the other.
RefTargetHandle RefAnimBevelProfile::Clone(RemapDir& remap) {
  auto* copy = new RefAnimBevelProfile;
  BaseClone(this, copy, remap);
  if (ref1Replaced_) {
    copy->ReplaceReference(kProfileCurve, mirrors_[kProfileCurve - 1]);
    copy->ref1Replaced_ = 1;
  }
  if (ref3Edited_) {
    if (mirrors_[kProfileData - 1]) copy->ReplaceReference(kProfileData, remap.CloneRef(mirrors_[kProfileData - 1]));
    copy->ref3Edited_ = 1;
  }
  return copy;
}

// The flags are written only if every earlier step returned IO_OK; the first failing result is
// returned.
IOResult RefAnimBevelProfile::Save(ISave* isave) {
  isave->BeginChunk(REFANIM_CHUNK_BASE);
  IOResult res = RefAnim::Save(isave);
  isave->EndChunk();
  if (res == IO_OK) res = WriteInt(isave, REFANIM_BEVEL_CHUNK_REF1_REPLACED, ref1Replaced_);
  if (res == IO_OK) res = WriteInt(isave, REFANIM_BEVEL_CHUNK_REF3_EDITED, ref3Edited_);
  return res;
}

// Chunks of unknown id are skipped; the flags are read as raw ints.
IOResult RefAnimBevelProfile::Load(ILoad* iload) {
  return ReadKindChunks(iload, [this](ILoad* in, USHORT id) -> IOResult {
    ULONG read = 0;
    switch (id) {
      case REFANIM_CHUNK_BASE:
        return RefAnim::Load(in);
      case REFANIM_BEVEL_CHUNK_REF1_REPLACED:
        return in->Read(&ref1Replaced_, sizeof ref1Replaced_, &read);
      case REFANIM_BEVEL_CHUNK_REF3_EDITED:
        return in->Read(&ref3Edited_, sizeof ref3Edited_, &read);
      default:
        return IO_OK;
    }
  });
}

WStr RefAnimBevelProfile::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimBevelProfile");
}

// Cast to Animatable* so the returned pointer is that of the Animatable base.
void* CreateRefAnimBevelProfileObject(BOOL) { return static_cast<Animatable*>(new RefAnimBevelProfile); }
