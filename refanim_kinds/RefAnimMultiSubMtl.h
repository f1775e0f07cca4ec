// The record of a Multi/Sub-Object material: it watches the material's
// parameter block (its reference 1) and records, per slot, the user's new
// sub-material, material id, name and on/off state, and the slot count the
// user set. After a reload it writes exactly those into the newly merged
// material, so slots the user never touched follow the file. Modified here
// means "holds slot changes"; the material itself is not kept.
#pragma once

#include <vector>

#include "ParamBlock2.h"
#include "refanim/RefAnim.h"
#include "refanim_kinds/MultiSubChanges.h"

struct MultiSubSlotNote;

class Mtl;

constexpr Class_ID REFANIM_MULTISUBMTL_CLASS_ID(0x30020, 0);

// Chunks of the record (after the base chunks in REFANIM_CHUNK_BASE).
constexpr USHORT MULTISUB_CHUNK_NUM_MTLS = 42;
constexpr USHORT MULTISUB_CHUNK_MTL_COUNT = 43;
constexpr USHORT MULTISUB_CHUNK_MTL = 44;
constexpr USHORT MULTISUB_CHUNK_ID_COUNT = 45;
constexpr USHORT MULTISUB_CHUNK_ID = 46;
constexpr USHORT MULTISUB_CHUNK_NAME_COUNT = 47;
constexpr USHORT MULTISUB_CHUNK_NAME = 48;
constexpr USHORT MULTISUB_CHUNK_STATE_COUNT = 49;
constexpr USHORT MULTISUB_CHUNK_STATE = 50;
// The two sub-chunks of a MULTISUB_CHUNK_NAME.
constexpr USHORT MULTISUB_SUBCHUNK_NAME = 0;
constexpr USHORT MULTISUB_SUBCHUNK_INDEX = 1;

class RefAnimMultiSubMtl : public RefAnim {
 public:
  RefAnimMultiSubMtl() = default;
  ~RefAnimMultiSubMtl() override;

  Class_ID ClassID() override { return REFANIM_MULTISUBMTL_CLASS_ID; }
  // 0 the material, 1 the parameter block, 2 + k the sub-material of the
  // k-th changed-material entry.
  int NumRefs() override { return 2 + static_cast<int>(changes_.mtls.size()); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;

  void SetAnim(ReferenceTarget* anim) override;
  void Override(Animatable* root) override;
  BOOL KeepsModifiedAnim() override { return FALSE; }
  WStr GetDataString() override;
  WStr GetTypeName() override;

  const MultiSubChanges& GetChanges() const { return changes_; }
  // For the undo record: the tables become c (slot numbers, values and
  // count); sub-materials of entries that stay are kept.
  void RestoreChanges(const MultiSubChanges& c);
  // For the undo record: whether the block's slot index holds another
  // sub-material than the one of handle left.
  bool ShowsOtherSubMtl(int index, AnimHandle left);
  // For the undo record: the record stays modified, outside the undo
  // history.
  void KeepSlotsChanged() { SetFlag(REFANIM_MODIFIED, TRUE, FALSE); }
  // The slots a user's callback changed during the undo or redo that has
  // ended and that still show what it gave them are the user's.
  void FollowEditsAfterUndo() override;

 private:
  void RefillCache();
  // Appends to the tables through an undo record (when the host holds).
  void RecordSubMtl(int index, Mtl* m);
  void RecordValue(ParamID id, int index);
  void MarkSlotsChanged();
  // Notes what the block's slot index of table param (the number of slots
  // for -1) shows, changed by a user's callback during an undo or redo.
  void NoteSlotDuringUndo(ParamID param, int index);
  bool ShowsNotedSlot(const MultiSubSlotNote& note);
  void FollowSplicedSlots(const std::vector<MultiSubSlotNote>& notes);

  IParamBlock2* pblock_ = nullptr;
  std::vector<Mtl*> cache_;
  MultiSubChanges changes_;
};

// The registry's creator of the class.
void* CreateRefAnimMultiSubMtlObject(BOOL loading);
