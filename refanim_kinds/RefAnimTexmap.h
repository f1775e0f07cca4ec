// The record of a texture map: its name and the low byte of its effects
// channel id. Two map classes report edits that make the whole map the
// user's. After a reload it gives the newly merged map the user's name and
// id.
#pragma once

#include <cstdint>

#include "refanim/RefAnim.h"

constexpr Class_ID REFANIM_TEXMAP_CLASS_ID(0x3001B, 0);

constexpr USHORT REFANIM_TEXMAP_CHUNK_NAME = 42;
constexpr USHORT REFANIM_TEXMAP_CHUNK_ID = 43;

// The message with which the map class (0x7F9A7B9D, 0x6FCDF00D) tells that
// the user edited it.
constexpr RefMessage REFMSG_TEXMAP_EDITED = 0x13664851;

class RefAnimTexmap : public RefAnim {
 public:
  Class_ID ClassID() override { return REFANIM_TEXMAP_CLASS_ID; }
  IOResult Save(ISave* isave) override;
  // Stops at the first chunk whose reading fails and answers that result.
  IOResult Load(ILoad* iload) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;

  void SetAnim(ReferenceTarget* anim) override;
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  BOOL KeepsModifiedAnim() override { return FALSE; }
  WStr GetTypeName() override;

  const WStr& GetName() const { return name_; }
  std::uint8_t GetGBufID() const { return id_; }

 private:
  WStr name_;
  std::uint8_t id_ = 0;
};

// The registry's creator of the class.
void* CreateRefAnimTexmapObject(BOOL loading);
