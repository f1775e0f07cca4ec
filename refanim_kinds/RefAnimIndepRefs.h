// The record of an animatable recorded together with each of its
// references. It tells two kinds of user change apart: a change of the
// animatable's own values (Toggled: the user's animatable stays, but takes
// the new file's sub-anims, parameter blocks and shared references, which
// have records of their own) and a change of its reference set (Modified:
// the user's whole animatable is put back).
//
// References 1 to n watch the animatable's references, weakly and in the
// same order. A reference that lives on its own (one of the animatable's
// parameter blocks or sub-anims, or one another maker uses too) is
// independent: its change reaches the animatable too, and that echo is not
// taken for a change of the animatable's own values.
#pragma once

#include "Tab.h"
#include "refanim/RefAnim.h"

constexpr Class_ID REFANIM_INDEPREFS_CLASS_ID(0x30006, 0);

// Chunks of the kind, next to the wrapped base chunks.
constexpr USHORT REFANIM_INDEPREFS_CHUNK_COUNT = 42;
constexpr USHORT REFANIM_INDEPREFS_CHUNK_FLAG = 43;

class RefAnimIndepRefs : public RefAnim {
 public:
  RefAnimIndepRefs() = default;
  ~RefAnimIndepRefs() override;

  Class_ID ClassID() override { return REFANIM_INDEPREFS_CLASS_ID; }
  int NumRefs() override { return 1 + watched_.Count(); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  // A count out of range or a damaged chunk is a load error; the partly
  // read tables are emptied first.
  IOResult Load(ILoad* iload) override;
  // Only the animatable, and only while the record keeps the user's state.
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;

  void SetAnim(ReferenceTarget* anim) override;
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  void PrintData() override;
  WStr GetDataString() override;
  WStr GetTypeName() override;

  // Watches the animatable's references anew and decides for each whether
  // it lives on its own.
  void CollectRefs();
  // Marks Modified and answers TRUE when the animatable's references are no
  // longer the watched ones.
  BOOL RefsChanged();

  int GetIndependenceFlag(int i) const { return i >= 0 && i < flags_.Count() ? flags_[i] : 0; }
  int GetNumWatched() const { return watched_.Count(); }

 private:
  // Drops references 1 to n and empties both tables.
  void ClearWatched();
  // The lines of the watched references, after the base description.
  WStr WatchedText();

  Tab<ReferenceTarget*> watched_;
  Tab<int> flags_;
  int changedByOther_ = 0;
};

// The registry's creator of the class.
void* CreateRefAnimIndepRefsObject(BOOL loading);
