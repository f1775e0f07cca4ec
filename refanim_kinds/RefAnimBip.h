// The record of a referenced biped, on the biped's root transform
// controller. A biped's animation lives inside the host's Biped system, so
// the record never keeps the user's controller: when the user changed the
// biped it has the biped write its animation (and its motion mixer) into
// private temporary files, keeps their bytes and saves them with the scene;
// after a reload it writes the bytes back and has the new biped load them.
// It also keeps the biped out of figure mode while it is referenced, and
// restores the current layer, the two biped settings and the mixer mode.
#pragma once

#include <memory>
#include <vector>

#include "Geometry.h"
#include "refanim/RefAnim.h"

class INode;
class IBipMaster;
class BipRedrawCallback;

constexpr Class_ID REFANIM_BIP_CLASS_ID(0x1000E, 0);

// Chunks of the record, after the base chunk.
constexpr USHORT REFANIM_BIP_CHUNK_DATA_LENGTH = 42;
constexpr USHORT REFANIM_BIP_CHUNK_DATA = 43;
constexpr USHORT REFANIM_BIP_CHUNK_LAYER = 44;
constexpr USHORT REFANIM_BIP_CHUNK_SETTINGS = 45;
constexpr USHORT REFANIM_BIP_CHUNK_ROOT_POSE = 46;
constexpr USHORT REFANIM_BIP_CHUNK_MIXER = 47;
constexpr USHORT REFANIM_BIP_CHUNK_MIXER_DATA = 48;

// The part nodes whose controller's reference 1 the record keeps, in the
// order of references 2 to 6.
constexpr int REFANIM_BIP_NUM_PART_REFS = 5;

class RefAnimBip : public RefAnim {
 public:
  RefAnimBip();
  ~RefAnimBip() override;

  Class_ID ClassID() override { return REFANIM_BIP_CLASS_ID; }
  BOOL CanTransferReference(int i) override;
  int NumRefs() override { return 2 + REFANIM_BIP_NUM_PART_REFS; }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  void SetAnim(ReferenceTarget* anim) override;
  // LocDep alone is never set on this record.
  void SetFlag(BYTE mask, BOOL on, BOOL undoable) override;
  void Collect(Animatable* root) override;
  void Override(Animatable* root) override;
  // Puts the root's own pose back where its tracks have no key.
  void PostOverride() override;
  BOOL KeepsModifiedAnim() override { return FALSE; }
  WStr GetTypeName() override;

  const std::vector<BYTE>& GetBipedData() const { return bipedData_; }
  const std::vector<BYTE>& GetMixerData() const { return mixerData_; }
  int GetActiveLayer() const { return activeLayer_; }
  int GetSetting1() const { return setting1_; }
  int GetSetting2() const { return setting2_; }
  int GetMixerRecorded() const { return mixerRecorded_; }
  int GetMixerMode() const { return mixerMode_; }
  const Point3& GetRootPosition() const { return rootPosition_; }
  const Quat& GetRootRotation() const { return rootRotation_; }
  int NumPendingCallbacks() const { return static_cast<int>(callbacks_.size()); }

  // Called by a pending redraw callback once it has run: deletes it.
  void ForgetCallback(BipRedrawCallback* callback);
  // The biped master interface of the recorded controller, or null.
  IBipMaster* BipMaster();

 private:
  void RegisterCallback(std::unique_ptr<BipRedrawCallback> callback);
  void LeaveFigureMode(IBipMaster* bip);
  void CollectFiles(IBipMaster* bip);
  // Toggled follows whether one of the root's three tracks has no key.
  void FollowRootKeys();

  ReferenceTarget* rootRef_ = nullptr;
  std::vector<BYTE> bipedData_;
  ReferenceTarget* partRefs_[REFANIM_BIP_NUM_PART_REFS] = {};
  int activeLayer_ = 0;
  int setting1_ = 0;
  int setting2_ = 0;
  Point3 rootPosition_;
  Quat rootRotation_;
  int mixerRecorded_ = 0;
  int mixerMode_ = 0;
  std::vector<BYTE> mixerData_;
  // Redraw callbacks registered and not yet run; the record owns them.
  std::vector<std::unique_ptr<BipRedrawCallback>> callbacks_;
};

// The registry's creator of the class.
void* CreateRefAnimBipObject(BOOL loading);
