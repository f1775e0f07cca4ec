/*
 * Keeps the static pose of one biped part and restores it after a reload. SetAnim binds the record
 * to a part controller, decides whether the part moves freely and captures its pose. Collect
 * refreshes or compares that pose before a save, and NotifyRefChanged keeps the Modified flag
 * equal to "the part has no keys" and marks the linked root record Modified. PostOverride links
 * the record to the root's RefAnimBip through reference 1 and, for a Modified part that is still
 * keyless, writes the kept rotation back, plus the position for free parts. Save and Load carry
 * rotation and position in their own chunks after the base chunk.
 */
#include "refanim_kinds/RefAnimBipCtrl.h"

#include <cmath>

#include "BipedControl.h"
#include "INode.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "refanim/SubAnimPaths.h"
#include "refanim_kinds/BipedPose.h"
#include "refanim_kinds/KindChunks.h"
#include "refanim_kinds/RefAnimBip.h"

namespace {

constexpr int kTypeNameString = 159;
constexpr int kBipedRecordRef = 1;
// Parts from this id on, with link 0, move freely: their position is theirs.
constexpr int kFirstFreePartId = 19;
constexpr float kRotationTolerance = 0.01f;

// q or -q, whichever lies in the hemisphere of reference (the same turn).
Quat Closest(const Quat& q, const Quat& reference) {
  const float dot = q.x * reference.x + q.y * reference.y + q.z * reference.z + q.w * reference.w;
  return dot < 0 ? Quat{-q.x, -q.y, -q.z, -q.w} : q;
}

// Each component may differ by at most 0.01, so w values of 0.995 and 1.0 still count as equal.
bool NearlyEqual(const Quat& a, const Quat& b) {
  return std::fabs(a.x - b.x) <= kRotationTolerance && std::fabs(a.y - b.y) <= kRotationTolerance &&
         std::fabs(a.z - b.z) <= kRotationTolerance && std::fabs(a.w - b.w) <= kRotationTolerance;
}

// A null controller counts as keyless.
bool HasKeys(ReferenceTarget* anim) { return anim && anim->NumKeys() > 0; }

}  // namespace

RefTargetHandle RefAnimBipCtrl::GetReference(int i) {
  // Every index at or below 0 maps to the base record's reference 0; indexes above 1 have no
  // target.
  if (i <= 0) return RefAnim::GetReference(0);
  return i == kBipedRecordRef ? bipedRecord_ : nullptr;
}

void RefAnimBipCtrl::SetReference(int i, RefTargetHandle rtarg) {
  if (i <= 0) RefAnim::SetReference(0, rtarg);
  else if (i == kBipedRecordRef) bipedRecord_ = rtarg;
}

RefAnimBip* RefAnimBipCtrl::GetBipedRecord() const { return dynamic_cast<RefAnimBip*>(bipedRecord_); }

void RefAnimBipCtrl::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  // Called before the owner-node check, so it happens even when the early return below is taken.
  QueuePostOverride();
  INode* node = GetOwnerNode();
  // Without an owner node there is no part to read, so the kept pose is reset to
  // default-constructed values.
  if (!node) {
    rotation_ = Quat();
    position_ = Point3();
    return;
  }
  if (auto* bip = anim ? static_cast<IBipMaster*>(anim->GetInterface(I_BIPMASTER)) : nullptr) {
    int id = 0, link = 0;
    // A part is free only when the biped knows it, its id is 19 or more and its link is 0; without
    // a biped interface the previous value stays.
    freePart_ = bip->GetIdLink(node, id, link) && id >= kFirstFreePartId && link == 0 ? 1 : 0;
  }
  // A Modified record keeps its rotation; its position is read once, only when Load found no
  // position chunk (positionRecorded_ 0), and then marked recorded.
  if (TestFlag(REFANIM_MODIFIED)) {
    if (positionRecorded_ == 1) return;
    position_ = GetBipedPartPosition(node);
    positionRecorded_ = 1;
  } else {
    rotation_ = GetBipedPartRotation(node);
    position_ = GetBipedPartPosition(node);
  }
}

void RefAnimBipCtrl::Collect(Animatable*) {
  ReferenceTarget* anim = GetAnim();
  INode* node = GetOwnerNode();
  if (!anim || !node) return;
  if (TestFlag(REFANIM_MODIFIED)) {
    rotation_ = GetBipedPartRotation(node);
    position_ = GetBipedPartPosition(node);
    return;
  }
  // A part with keys carries its pose in the biped's animation, so only keyless parts are
  // compared.
  if (HasKeys(anim)) return;
  // Sign-aligned first, so a live rotation that is the negated stored quaternion does not mark the
  // part Modified.
  const Quat r = Closest(GetBipedPartRotation(node), rotation_);
  if (!NearlyEqual(rotation_, r)) {
    SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
    rotation_ = r;
  }
  const Point3 p = GetBipedPartPosition(node);
  // Position is compared exactly, with no tolerance.
  if (p.x == position_.x && p.y == position_.y && p.z == position_.z) return;
  SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  position_ = p;
}

RefResult RefAnimBipCtrl::NotifyRefChanged(const Interval&, RefTargetHandle, PartID& partID, RefMessage message,
                                           BOOL) {
  // Changes during an operation phase, an undo or a redo, and every message other than a change,
  // are ignored.
  if (GetOperationPhase() != VT_PHASE_NONE || IsUndoOrRedoing() || message != REFMSG_CHANGE) return REF_STOP;
  // A change tagged with the record part id marks the whole biped Modified through the root
  // record.
  if (partID == REFANIM_NOTIFY_PART_ID)
    if (RefAnimBip* biped = GetBipedRecord())
      if (!biped->TestFlag(REFANIM_MODIFIED)) biped->SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  if (ReferenceTarget* anim = GetAnim()) {
    // Modified follows keylessness: adding the first key clears it, deleting the last key sets it.
    const BOOL keyless = HasKeys(anim) ? FALSE : TRUE;
    if (keyless != TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, keyless, TRUE);
  }
  return REF_STOP;
}

void RefAnimBipCtrl::Override(Animatable* root) {
  Animatable* found = nullptr;
  Animatable* owner = nullptr;
  int subNum = -1;
  int paramIndex = -1;
  Tab<int> numbers;
  if (!GetAnimByPath(root, &found, &owner, &subNum, &paramIndex, &numbers)) return;
  auto* ctrl = dynamic_cast<ReferenceTarget*>(found);
  // Only a biped part controller is accepted; any other target leaves the record unbound.
  if (!ctrl || ctrl->ClassID() != BIPED_PART_CONTROL_CLASS_ID) return;
  SetAnim(ctrl);
  FinishOverride(numbers);
}

void RefAnimBipCtrl::PostOverride() {
  ReferenceTarget* anim = GetAnim();
  auto* bip = anim ? static_cast<IBipMaster*>(anim->GetInterface(I_BIPMASTER)) : nullptr;
  // The root record is found from the biped's root part node through its transform controller's
  // records; the first RefAnimBip found wins.
  INode* rootNode = bip ? bip->GetNode(BIPED_ROOT_PART_ID, 0) : nullptr;
  Control* rootCtrl = rootNode ? rootNode->GetTMController() : nullptr;
  RefAnimBip* biped = nullptr;
  if (rootCtrl) {
    Tab<RefAnim*> records;
    GetRefAnimsOfAnim(rootCtrl, records);
    for (RefAnim* record : records)
      if (record && record->ClassID() == REFANIM_BIP_CLASS_ID) {
        biped = static_cast<RefAnimBip*>(record);
        break;
      }
  }
  if (!biped) {
    // Without a root record any old link is dropped.
    if (bipedRecord_) DeleteReference(kBipedRecordRef);
    return;
  }
  if (bipedRecord_ != biped) ReplaceReference(kBipedRecordRef, biped);
  if (!TestFlag(REFANIM_MODIFIED)) return;
  // Keys now present mean the loaded biped animation holds the pose, so the record stops being
  // Modified instead of overwriting it.
  if (HasKeys(anim)) {
    SetFlag(REFANIM_MODIFIED, FALSE, TRUE);
    return;
  }
  if (INode* node = GetOwnerNode()) {
    SetBipedPartRotation(node, rotation_);
    // Only free parts get their position back; other parts have only their rotation restored.
    if (freePart_ == 1) SetBipedPartPosition(node, position_);
  }
}

IOResult RefAnimBipCtrl::Save(ISave* isave) {
  KindChunkWriter out(isave);
  out.Base([this](ISave* s) { return RefAnim::Save(s); });
  out.Value(REFANIM_BIPCTRL_CHUNK_ROTATION, rotation_);
  out.Value(REFANIM_BIPCTRL_CHUNK_POSITION, position_);
  return out.Result();
}

IOResult RefAnimBipCtrl::Load(ILoad* iload) {
  // Cleared first so that a file without a position chunk leaves it 0 and SetAnim captures the
  // position later.
  positionRecorded_ = 0;
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    ULONG read = 0;
    switch (iload->CurChunkID()) {
      case REFANIM_CHUNK_BASE:
        res = RefAnim::Load(iload);
        break;
      case REFANIM_BIPCTRL_CHUNK_ROTATION: {
        Quat q;
        res = iload->Read(&q, sizeof q, &read);
        if (res == IO_OK) rotation_ = q;
        break;
      }
      case REFANIM_BIPCTRL_CHUNK_POSITION: {
        Point3 p;
        res = iload->Read(&p, sizeof p, &read);
        if (res == IO_OK) {
          position_ = p;
          positionRecorded_ = 1;
        }
        break;
      }
      default:
        break;
    }
    // Every opened chunk is closed; a close failure is reported only when the chunk itself was
    // read without error.
    IOResult closed = iload->CloseChunk();
    if (res == IO_OK) res = closed;
    if (res != IO_OK) break;
  }
  // IO_END from OpenChunk means the chunks ran out, which counts as success.
  return res == IO_END ? IO_OK : res;
}

RefTargetHandle RefAnimBipCtrl::Clone(RemapDir& remap) {
  auto* copy = new RefAnimBipCtrl;
  BaseClone(this, copy, remap);
  copy->rotation_ = rotation_;
  copy->position_ = position_;
  return copy;
}

WStr RefAnimBipCtrl::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  // The literal name is the fallback when the string table has no entry.
  return text ? WStr(text) : WStr(L"RefAnimBipCtrl");
}

void* CreateRefAnimBipCtrlObject(BOOL) { return static_cast<Animatable*>(new RefAnimBipCtrl); }
