// The record of a camera object: six switches of a standard camera, the
// viewports that look through the camera and the name of its target node.
// It does not keep the whole camera: after a reload it writes the switches
// the user changed into the reloaded camera and gives the viewports back.
#pragma once

#include <cstdint>
#include <memory>

#include "refanim/RefAnim.h"

class GenCamera;

constexpr Class_ID REFANIM_CAM_CLASS_ID(0xB002C, 0);

// The switches: one bit each in the override bits and the state bits.
constexpr std::uint8_t CAM_ORTHO = 1;
constexpr std::uint8_t CAM_TARGETED = 2;
constexpr std::uint8_t CAM_SHOW_CONE = 4;
constexpr std::uint8_t CAM_SHOW_HORIZON = 8;
constexpr std::uint8_t CAM_SHOW_RANGES = 16;
constexpr std::uint8_t CAM_MANUAL_CLIP = 32;

class RefAnimCam : public RefAnim {
 public:
  Class_ID ClassID() override { return REFANIM_CAM_CLASS_ID; }
  // Setting the camera re-reads its switches (standard cameras) and the
  // target name: after SetAnim and when a scene file gives it back.
  void SetReference(int i, RefTargetHandle rtarg) override;
  // Chunk 41 (the base chunks), 42 override and state bits, 43 viewports.
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  BOOL KeepsModifiedAnim() override { return FALSE; }
  WStr GetTypeName() override;

  std::uint8_t GetOverrideBits() const { return overrideBits_; }
  std::uint8_t GetStateBits() const { return stateBits_; }
  const WStr* GetTargetName() const { return targetName_.get(); }
  int IsStandard() const { return standard_; }
  std::uint8_t GetViewportMask() const { return viewportMask_; }

 private:
  void ReadSwitches(GenCamera* cam);
  void SwitchTest(GenCamera* cam);

  std::uint8_t overrideBits_ = 0;
  std::uint8_t stateBits_ = 0;
  std::unique_ptr<WStr> targetName_;
  int standard_ = 0;
  std::uint8_t viewportMask_ = 0;
};

void* CreateRefAnimCamObject(BOOL loading);
