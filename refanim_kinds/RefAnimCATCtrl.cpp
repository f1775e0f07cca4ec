/*
 * Records the transform of one CAT rig part's controller and, after a reload, writes a changed
 * transform back into the new rig's controller. SetAnim and Override both take the controller's
 * transform into recordedTM_ and then call RunRigOverride, which finds the rig's record in the
 * live table and re-applies it. Collect compares a fresh read with recordedTM_ and sets
 * tmModified_ on the first difference; Override tests that mark to choose between writing the
 * recorded transform and re-reading it. Save and Load keep recordedTM_ and tmModified_ in one
 * fixed-size chunk after the base chunk.
 */
#include "refanim_kinds/RefAnimCATCtrl.h"

#include <cstring>

#include "Control.h"
#include "INode.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "SceneIO.h"
#include "SuperClassIds.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "core/ValueUtils.h"
#include "model/RefNode.h"
#include "refanim_kinds/CATCalls.h"
#include "refanim/ReferenceServices.h"
#include "refanim_kinds/KindChunks.h"
#include "refanim_kinds/RefAnimCAT.h"

namespace {

constexpr int kTypeNameString = 76;
// A transform record: twelve floats row by row, then the flags word.
constexpr size_t kMatrixBytes = 52;
// 56 bytes in all: 48 bytes of floats, the 4-byte flags word and then the 4-byte changed mark.
constexpr size_t kTransformChunkBytes = kMatrixBytes + sizeof(std::int32_t);

// Rows 0 to 3 go out as x, y, z each, so row 3 lands at floats 9 to 11. memcpy puts no alignment
// demand on the output buffer.
void PutMatrix(const Matrix3& m, unsigned char* out) {
  float values[12];
  for (int r = 0; r < 4; ++r) {
    Point3 row = m.GetRow(r);
    values[r * 3] = row.x;
    values[r * 3 + 1] = row.y;
    values[r * 3 + 2] = row.z;
  }
  std::memcpy(out, values, sizeof values);
  // The ident flags are stored too, so that GetMatrix can give them back with SetIdentFlags
  // instead of keeping the constructor's flags.
  const DWORD flags = m.GetIdentFlags();
  std::memcpy(out + sizeof values, &flags, sizeof flags);
}

// The reverse of PutMatrix: it needs at least 52 readable bytes in the same layout.
Matrix3 GetMatrix(const unsigned char* in) {
  float values[12];
  std::memcpy(values, in, sizeof values);
  DWORD flags = 0;
  std::memcpy(&flags, in + sizeof values, sizeof flags);
  Matrix3 m(Point3(values[0], values[1], values[2]), Point3(values[3], values[4], values[5]),
            Point3(values[6], values[7], values[8]), Point3(values[9], values[10], values[11]));
  m.SetIdentFlags(flags);
  return m;
}

}  // namespace

// The argument is ignored; the new record starts with tmModified_ at 0.
void* CreateRefAnimCATCtrlObject(BOOL) { return static_cast<RefAnim*>(new RefAnimCATCtrl); }

// Falls back to the class name when the string table gives null for the entry.
WStr RefAnimCATCtrl::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimCATCtrl");
}

// Gives identity when the control lacks the transform interface or the call fails, so a caller
// never gets a matrix the call did not fill.
Matrix3 RefAnimCATCtrl::ReadTransform(Animatable* control) {
  Matrix3 m;
  if (!cat::CallMatrix(cat::GetInterface(control, cat::kTransformInterface), cat::kGetTransform, m))
    return GetIdentityMatrix();
  return m;
}

void RefAnimCATCtrl::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  if (!GetAnim()) return;
  // This read becomes the baseline that Collect compares against.
  recordedTM_ = ReadTransform(GetAnim());
  RunRigOverride();
}

// The baseline moves on every call, so each change is measured against the previous collect. Only
// the first difference sets tmModified_ and the modified flag; later ones only move the baseline.
// Example: an unchanged pose gives equal matrices, and the call returns with the mark still 0.
void RefAnimCATCtrl::Collect(Animatable*) {
  Animatable* control = GetAnim();
  if (!control) return;
  const Matrix3 old = recordedTM_;
  recordedTM_ = ReadTransform(control);
  if (tmModified_ || MatricesEqual(old, recordedTM_)) return;
  tmModified_ = 1;
  if (!TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

RefResult RefAnimCATCtrl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                           BOOL) {
  // Changes that come during an operation phase or from undo and redo are not counted as user
  // edits. Every path returns REF_STOP, so nothing is passed on.
  if (GetOperationPhase() != VT_PHASE_NONE || IsUndoOrRedoing()) return REF_STOP;
  if (!hTarget || hTarget != GetAnim()) return REF_STOP;
  if (message != REFMSG_CHANGE && message != REFMSG_SUBANIM_STRUCTURE_CHANGED) return REF_STOP;
  if (!TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  return REF_STOP;
}

// Acts only when the root is a node whose TM controller carries the CAT control interface.
void RefAnimCATCtrl::Override(Animatable* root) {
  if (!root || root->SuperClassID() != BASENODE_CLASS_ID) return;
  auto* node = static_cast<INode*>(static_cast<ReferenceTarget*>(root));
  Control* c = node->GetTMController();
  if (!c || !cat::Has(c, cat::kControlInterface)) return;
  if (tmModified_) {
    cat::SetMatrix(cat::GetInterface(c, cat::kTransformInterface), cat::kSetTransform, recordedTM_);
  } else {
    recordedTM_ = ReadTransform(c);
  }
  // The base SetAnim is called and not this class's, which would read the transform again and
  // overwrite the value just written.
  RefAnim::SetAnim(c);
  RunRigOverride();
}

void RefAnimCATCtrl::RunRigOverride() {
  FPInterface* control = cat::GetInterface(GetAnim(), cat::kControlInterface);
  if (!control) return;
  INode* catParent = cat::CallNode(control, cat::kGetCATParentNode);
  // A CAT parent that already has a record of its own is left alone.
  if (!catParent || GetRefNodeFromAnim(catParent)) return;
  // Only a CAT parent that came with the load running now can be a rig of
  // this reference still waiting for its record; any other node without a
  // record (a rig of the user's own that merely shares the name) is not.
  ReferenceServices* helper = GetHelper();
  if (!helper || !helper->IsNodeOfRunningMerge(catParent)) return;
  const WStr name(catParent->GetName());
  // The table may change while a rig's override runs: walk a copy.
  Tab<RefAnimCAT*> records = GetRefAnimCATList();
  // A record matches when its reference node belongs to the same helper and has the parent's name.
  // Only the first match is overridden.
  for (RefAnimCAT* record : records) {
    RefNode* owner = record->GetRefNode();
    if (!owner || owner->GetOwner() != helper) continue;
    if (!(owner->GetName() == name)) continue;
    record->Override(catParent);
    return;
  }
}

RefTargetHandle RefAnimCATCtrl::Clone(RemapDir& remap) {
  auto* copy = new RefAnimCATCtrl;
  BaseClone(this, copy, remap);
  copy->recordedTM_ = recordedTM_;
  copy->tmModified_ = tmModified_;
  return copy;
}

// The base data go first in their own chunk; if they fail, the transform chunk is not written.
// Only Write's result is returned, and the written count is not checked.
IOResult RefAnimCATCtrl::Save(ISave* isave) {
  isave->BeginChunk(REFANIM_CHUNK_BASE);
  IOResult res = RefAnim::Save(isave);
  isave->EndChunk();
  if (res != IO_OK) return res;
  unsigned char bytes[kTransformChunkBytes];
  PutMatrix(recordedTM_, bytes);
  const std::int32_t modified = tmModified_;
  std::memcpy(bytes + kMatrixBytes, &modified, sizeof modified);
  isave->BeginChunk(CATCTRL_CHUNK_TRANSFORM);
  ULONG written = 0;
  res = isave->Write(bytes, sizeof bytes, &written);
  isave->EndChunk();
  return res;
}

IOResult RefAnimCATCtrl::Load(ILoad* iload) {
  // Unknown chunk ids are skipped with IO_OK. When the transform read fails, recordedTM_ and
  // tmModified_ keep their previous values.
  return ReadKindChunks(iload, [this](ILoad* in, USHORT id) -> IOResult {
    switch (id) {
      case REFANIM_CHUNK_BASE:
        return RefAnim::Load(in);
      case CATCTRL_CHUNK_TRANSFORM: {
        unsigned char bytes[kTransformChunkBytes];
        ULONG read = 0;
        IOResult res = in->Read(bytes, sizeof bytes, &read);
        if (res == IO_OK) {
          recordedTM_ = GetMatrix(bytes);
          std::int32_t modified = 0;
          std::memcpy(&modified, bytes + kMatrixBytes, sizeof modified);
          tmModified_ = modified;
        }
        return res;
      }
      default:
        return IO_OK;
    }
  });
}
