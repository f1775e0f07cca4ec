// The record of an older parameter block below a referenced item. It keeps
// the values of the parameters the user set by hand (at most one entry per
// parameter, in the order they were first changed; parameters a controller
// drives are that controller's record's business) and writes them into
// the block a reload brings.
#pragma once

#include <vector>

#include "ParamBlock.h"
#include "refanim/RefAnim.h"
#include "refanim_kinds/PblockParam.h"

constexpr Class_ID REFANIM_PBLOCK_CLASS_ID(0x30003, 0);

constexpr USHORT REFANIM_PBLOCK_CHUNK_COUNT = 42;
constexpr USHORT REFANIM_PBLOCK_CHUNK_ENTRY = 43;

class RefAnimPblock : public RefAnim {
 public:
  RefAnimPblock() = default;
  ~RefAnimPblock() override = default;

  Class_ID ClassID() override { return REFANIM_PBLOCK_CLASS_ID; }
  BOOL CanTransferReference(int) override { return FALSE; }
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  BOOL IsRealDependency(ReferenceTarget*) override { return TestFlag(REFANIM_LOCDEP); }
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  void Override(Animatable* root) override;
  BOOL KeepsModifiedAnim() override { return FALSE; }
  void PrintData() override;
  WStr GetDataString() override;
  WStr GetTypeName() override;

  // The entries; the undo records change them through these.
  std::vector<PblockParam>& Entries() { return entries_; }

 private:
  IParamBlock* Block();
  WStr OwnDataLines();

  std::vector<PblockParam> entries_;
};

// The registry's creator of the class.
void* CreateRefAnimPblockObject(BOOL loading);
