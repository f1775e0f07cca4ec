// The record of a material (other than the Multi/Sub-Object material): its
// name, its active texture map (the map shown in the viewport, reference
// 1) and nine of its editor and display settings, each with an override
// bit that says whether the user changed it. After a reload it writes the
// overridden settings into the newly merged material and takes every other
// setting from it; a changed active map is activated again in the load's
// second pass.
#pragma once

#include <cstdint>

#include "refanim/RefAnim.h"

class Mtl;

constexpr Class_ID REFANIM_MTL_CLASS_ID(0x3001A, 0);

// Override bits of the record, in the order of its settings.
constexpr std::uint16_t MTLOVR_SAMPLE_TYPE = 1;
constexpr std::uint16_t MTLOVR_BACKLIGHT = 2;
constexpr std::uint16_t MTLOVR_BACKGROUND = 4;
constexpr std::uint16_t MTLOVR_SAMPLE_UV_TILING = 8;
constexpr std::uint16_t MTLOVR_VIDEO_COLOR_CHECK = 16;
constexpr std::uint16_t MTLOVR_ID = 32;
constexpr std::uint16_t MTLOVR_ACTIVE_MAP = 64;
constexpr std::uint16_t MTLOVR_HARDWARE_DISPLAY = 128;
constexpr std::uint16_t MTLOVR_HD_ENABLED = 256;
constexpr std::uint16_t MTLOVR_MTL_DISPLAY = 1024;

constexpr USHORT REFANIM_MTL_CHUNK_NAME = 42;
constexpr USHORT REFANIM_MTL_CHUNK_SETTINGS = 43;

class RefAnimMtl : public RefAnim {
 public:
  RefAnimMtl() = default;
  ~RefAnimMtl() override;

  Class_ID ClassID() override { return REFANIM_MTL_CLASS_ID; }
  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override { return i < 1 ? GetAnim() : activeMap_; }
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  // Stops at the first chunk whose reading fails and answers that result.
  IOResult Load(ILoad* iload) override;
  // The active map is kept (and saved) exactly while the record is Toggled.
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;

  void SetAnim(ReferenceTarget* anim) override;
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  void PostOverride() override;
  BOOL KeepsModifiedAnim() override { return FALSE; }
  WStr GetDataString() override;
  WStr GetTypeName() override;

  std::uint16_t GetOverrideBits() const { return overrideBits_; }
  std::uint8_t GetFlagBits() const { return flagBits_; }
  std::uint8_t GetSampleType() const { return sampleType_; }
  std::uint8_t GetSampleTiling() const { return sampleTiling_; }
  std::uint8_t GetGBufID() const { return id_; }
  const WStr& GetName() const { return name_; }
  ReferenceTarget* GetActiveMap() const { return activeMap_; }
  int IsPostOverrideDone() const { return postOverrideDone_; }

 private:
  Mtl* GetMtl();
  // Every setting and the active map from mtl, without undo and without
  // touching the override bits.
  void Capture(Mtl* mtl);
  // Shows the recorded map in the viewport again (or hides the material's
  // map when none is recorded).
  void ReactivateMap();

  int postOverrideDone_ = 0;
  std::uint16_t overrideBits_ = 0;
  std::uint8_t flagBits_ = 0;
  std::uint8_t sampleType_ = 0;
  std::uint8_t sampleTiling_ = 0;
  std::uint8_t id_ = 0;
  WStr name_;
  ReferenceTarget* activeMap_ = nullptr;
  // Set while the record activates a map, so the messages that activation
  // sends do not activate it again.
  bool reactivating_ = false;
};

// The registry's creator of the class.
void* CreateRefAnimMtlObject(BOOL loading);
