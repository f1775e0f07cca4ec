// The record of an animatable that references other things (nodes, its
// parameter blocks, its path children, targets others use too). It watches
// those references, weakly, as its references 1 to n, so that a change that
// reaches the animatable through one of them is not taken for the user's
// change of the animatable. References only the animatable uses are not
// watched: their changes are changes of the animatable.
//
// The animatable can switch the tracking off and on again with
// REFMSG_ENABLE_STATE_CHANGED (part id 0 or 1). Records of more specific
// kinds derive from this one and read their own chunks in LoadChunk.
#pragma once

#include <cstdint>

#include "Tab.h"
#include "refanim/RefAnim.h"
#include "refanim_kinds/WatchedRefs.h"

constexpr Class_ID REFANIM_WITHREFS_CLASS_ID(0x30009, 0);

constexpr USHORT REFANIM_WITHREFS_CHUNK_COUNT = 42;

class RefAnimWithRefs : public RefAnim {
 public:
  RefAnimWithRefs() = default;
  ~RefAnimWithRefs() override;

  Class_ID ClassID() override { return REFANIM_WITHREFS_CLASS_ID; }
  int NumRefs() override { return 1 + watched_.Count(); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  // A count out of range is a load error.
  IOResult Load(ILoad* iload) override;
  // The base answer for the animatable; watched references are weak.
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;

  // Picks the watched references of anim (unless the record is Modified),
  // then records anim.
  void SetAnim(ReferenceTarget* anim) override;
  BOOL RepointAsNew(ReferenceTarget* anim, int kind) override;
  bool HoldsNoReference() override;
  BOOL IsGenericKind() override { return GetKind() == 0x30009 ? TRUE : FALSE; }
  WStr GetTypeName() override;

  int GetNumWatched() const { return watched_.Count(); }
  BOOL IsTrackingEnabled() const { return enabled_ ? TRUE : FALSE; }

 protected:
  // Makes the count targets at picked the watched references (references
  // 1 to count).
  void SetWatched(ReferenceTarget* const* picked, int count);
  // Drops references 1 to n and empties the table.
  void ClearWatched();

 private:
  // The flags first: they share the base record's last word.
  std::uint8_t changedByOther_ = 0;
  std::uint8_t enabled_ = 1;
  WatchedRefTable watched_;
};

// The registry's creator of the class.
void* CreateRefAnimWithRefsObject(BOOL loading);
