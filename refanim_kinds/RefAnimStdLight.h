// The record of a light object: for a standard light its switches, light
// type, decay type and projector map; for every light its exclusion list,
// the viewports that look through it and the name of its target node. It
// does not keep the whole light: after a reload it writes the settings the
// user changed into the reloaded light and takes all others from it.
//
// References: 0 the light, 1 the projector map (a real dependency only
// while the user's map is kept). The light stays a real dependency while
// its exclusion list is the user's, so that the list can be copied from it.
#pragma once

#include <cstdint>
#include <memory>

#include "INodeTab.h"
#include "refanim/RefAnim.h"

class ExclList;
class GenLight;
class LightObject;

constexpr Class_ID REFANIM_STDLIGHT_CLASS_ID(0xB0011, 0);

// Override bits: the fourteen switches share their bit with the state bit
// that keeps their value.
constexpr std::uint32_t STDLIGHT_ON = 0x1;
constexpr std::uint32_t STDLIGHT_SHADOW = 0x2;
constexpr std::uint32_t STDLIGHT_USE_GLOBAL = 0x4;
constexpr std::uint32_t STDLIGHT_USE_NEAR_ATTEN = 0x8;
constexpr std::uint32_t STDLIGHT_SHOW_NEAR_ATTEN = 0x10;
constexpr std::uint32_t STDLIGHT_USE_FAR_ATTEN = 0x20;
constexpr std::uint32_t STDLIGHT_SHOW_FAR_ATTEN = 0x40;
constexpr std::uint32_t STDLIGHT_SHOW_CONE = 0x80;
constexpr std::uint32_t STDLIGHT_OVERSHOOT = 0x100;
constexpr std::uint32_t STDLIGHT_RECT_SPOT = 0x200;
constexpr std::uint32_t STDLIGHT_AFFECT_DIFFUSE = 0x400;
constexpr std::uint32_t STDLIGHT_AFFECT_SPECULAR = 0x800;
constexpr std::uint32_t STDLIGHT_AMBIENT_ONLY = 0x1000;
constexpr std::uint32_t STDLIGHT_PROJECTOR = 0x2000;
constexpr std::uint32_t STDLIGHT_TYPE = 0x4000;
constexpr std::uint32_t STDLIGHT_DECAY = 0x8000;
constexpr std::uint32_t STDLIGHT_PROJ_MAP = 0x10000;
constexpr std::uint32_t STDLIGHT_EXCLUSION = 0x20000;

class RefAnimStdLight : public RefAnim {
 public:
  ~RefAnimStdLight() override;

  Class_ID ClassID() override { return REFANIM_STDLIGHT_CLASS_ID; }
  int NumRefs() override { return 2; }
  RefTargetHandle GetReference(int i) override;
  // Setting the light refills the exclusion copy unless the user's list is
  // kept: a loaded or cloned record compares against the light it has.
  void SetReference(int i, RefTargetHandle rtarg) override;
  // Chunk 41 (the base chunks), 42 override bits, 43 state bits, 44 light
  // and decay type, 46 standard, 47 target name (when kept), 48 viewports.
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  // The base, then standard, Capture and the target name.
  void SetAnim(ReferenceTarget* anim) override;
  void Collect(Animatable* root) override;
  // The exclusion test of Collect alone.
  void CollectListsOfLeavingNodes() override;
  void Override(Animatable* root) override;
  BOOL KeepsModifiedAnim() override { return FALSE; }
  WStr GetTypeName() override;

  std::uint32_t GetOverrideBits() const { return overrideBits_; }
  std::uint32_t GetStateBits() const { return stateBits_; }
  int GetLightType() const { return lightType_; }
  int GetDecayType() const { return decayType_; }
  ReferenceTarget* GetProjectorMap() const { return projMap_; }
  const WStr* GetTargetName() const { return targetName_.get(); }
  std::uint8_t GetViewportMask() const { return viewportMask_; }
  const INodeTab& GetExclusionNodes() const { return exclNodes_; }
  std::uint8_t GetExclusionFlags() const { return exclFlags_; }

 private:
  // The switches, types and projector map (standard lights), then the
  // exclusion list.
  void Capture();
  void CaptureSettings();
  void CaptureExclusion(LightObject* light);
  void ExclusionTest(LightObject* light);
  // Whether the light's list has the flags and nodes of the exclusion copy.
  bool ListMatchesCopy(ExclList* list) const;
  // Whether an earlier collect of this merge recorded the user's list and
  // the list is the file's again, as the copy has it.
  bool ListIsTheFilesAgain();
  void SwitchTest(GenLight* light);
  void UseGlobalTest(GenLight* light);
  void ProjectorTest(GenLight* light);
  void MarkSetting(std::uint32_t bit, BOOL undoable);
  void SetProjectorMapRef(ReferenceTarget* map);
  void WriteSettings(GenLight* found);

  std::uint32_t overrideBits_ = 0;
  std::uint32_t stateBits_ = 0;
  int lightType_ = 0;
  int decayType_ = 0;
  ReferenceTarget* projMap_ = nullptr;
  std::uint8_t exclFlags_ = 0;
  // What the collect that found the list changed turned on, while the
  // exclusion copy it compared with is still the light's file list (bits
  // kExclOverrideByCollect and the rest in the source); 0 otherwise.
  std::uint8_t exclByCollect_ = 0;
  INodeTab exclNodes_;
  std::unique_ptr<WStr> targetName_;
  int standard_ = 0;
  std::uint8_t viewportMask_ = 0;
};

void* CreateRefAnimStdLightObject(BOOL loading);
