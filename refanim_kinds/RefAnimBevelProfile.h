// The record of a Bevel Profile modifier. It mirrors four of the
// modifier's references: the profile curve (the modifier's reference 1, as
// the record's 1), the profile editor's data (3, as 2), the parameter block
// (0, as 3) and the helper (2, as 4). A new profile curve picked by the user
// (found at collect time) and an edit of the profile editor's data (while
// the block's profile mode is on) make the record Modified; after a reload
// it puts those two back into the master's modifier, which otherwise stays.
//
// A change reaching the record through one of the other mirrors is the
// modifier's own consequence: the modifier's change that follows it is not
// counted ("skip next").
#pragma once

#include <array>

#include "refanim/RefAnim.h"

constexpr Class_ID REFANIM_BEVELPROFILE_CLASS_ID(0x30025, 0);
constexpr USHORT REFANIM_BEVEL_CHUNK_REF1_REPLACED = 42;
constexpr USHORT REFANIM_BEVEL_CHUNK_REF3_EDITED = 43;

class RefAnimBevelProfile : public RefAnim {
 public:
  RefAnimBevelProfile() = default;
  ~RefAnimBevelProfile() override;

  Class_ID ClassID() override { return REFANIM_BEVELPROFILE_CLASS_ID; }
  BOOL CanTransferReference(int i) override { return i == 0 ? RefAnim::CanTransferReference(i) : TRUE; }
  int NumRefs() override { return 5; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  void SetAnim(ReferenceTarget* anim) override;
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  BOOL KeepsModifiedAnim() override { return FALSE; }
  WStr GetTypeName() override;

  bool IsProfileReplaced() const { return ref1Replaced_ != 0; }
  bool IsProfileEdited() const { return ref3Edited_ != 0; }

 private:
  void Mark();
  // Record references 1 to 4.
  std::array<ReferenceTarget*, 4> mirrors_{};
  int ref1Replaced_ = 0;
  int ref3Edited_ = 0;
  int skipNext_ = 0;
};

void* CreateRefAnimBevelProfileObject(BOOL loading);
