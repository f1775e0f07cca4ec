// The record of a CAT rig inside a referenced scene, on the transform
// controller of the rig's CAT parent node. It keeps what a user may change
// on a referenced rig without touching its bones: the animation layers
// (CATMotion walk settings and not-welded leaves included), five rig
// settings, the IK targets and up nodes created on limbs (by limb key),
// and the rig's optional node. After a reload it rebuilds the layers and
// writes back the settings the user overrode (RefAnimCATOverride.cpp).
//
// It records edits live (reference messages) and at collect, adopts into
// the reference the nodes CAT makes for the rig, and refuses additions or
// removals of bones in a referenced rig. Every record is in one global
// table from construction to destruction, so that a bone's record can run
// its rig's override (RefAnimCATCtrl).
//
// References: 0 the CAT parent controller, 1 the watched node, 2 .. 1+L
// the path nodes of the L layers, then the limb controllers. Only nodes
// other than the watched node are held strongly (the path nodes).
//
// Handlers: 67 and 69 for the record's life, its node-event callback, and
// one rename handler per node CAT added and not yet renamed; the
// destructor removes them all, so none outlives the record.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Notify.h"
#include "SceneEvents.h"
#include "core/StringTabUtils.h"
#include "refanim/RefAnim.h"
#include "refanim_kinds/CATLayer.h"
#include "refanim_kinds/CATLimb.h"

class CATNodeCallback;
class FPInterface;
class CATRenameWatch;

constexpr Class_ID REFANIM_CAT_CLASS_ID(0x3002B, 0);

// Bits of the overridden-settings word.
constexpr std::uint16_t CAT_OVR_LAYERS = 1;
constexpr std::uint16_t CAT_OVR_COLOUR_MODE = 2;
constexpr std::uint16_t CAT_OVR_CAT_MODE = 4;
constexpr std::uint16_t CAT_OVR_CAT_UNITS = 8;
constexpr std::uint16_t CAT_OVR_TRACK_DISPLAY = 16;
constexpr std::uint16_t CAT_OVR_LENGTH_AXIS = 32;
constexpr std::uint16_t CAT_OVR_OPTIONAL_NODE = 64;

// Scene-file chunks of the record (inside the record's chunk).
constexpr USHORT CAT_CHUNK_HEADER = 42;
constexpr USHORT CAT_CHUNK_LAYER = 43;
constexpr USHORT CAT_CHUNK_LIMB = 44;
constexpr USHORT CAT_CHUNK_IK_TARGET = 45;
constexpr USHORT CAT_CHUNK_UP_NODE = 46;
constexpr USHORT CAT_CHUNK_LAYER_NAME = 47;
constexpr USHORT CAT_CHUNK_LAYER_VALUES = 48;
constexpr USHORT CAT_CHUNK_LAYER_MOTION = 49;
constexpr USHORT CAT_CHUNK_BRANCH = 50;
constexpr USHORT CAT_CHUNK_BRANCH_COUNT = 51;
constexpr USHORT CAT_CHUNK_BRANCH_NAME = 52;
constexpr USHORT CAT_CHUNK_LIMB_VALUES = 53;
constexpr USHORT CAT_CHUNK_NODE_COUNTS = 54;
// Inside a layer's chunk, and only where the record rebuilds the layers
// and the weight is not a new layer's: a reader that does not know it
// skips it, and a file without it gives the new layer's weight.
constexpr USHORT CAT_CHUNK_LAYER_WEIGHT = 55;

class RefAnimCAT : public RefAnim {
 public:
  RefAnimCAT();
  ~RefAnimCAT() override;

  Class_ID ClassID() override { return REFANIM_CAT_CLASS_ID; }
  BOOL CanTransferReference(int i) override;
  int NumRefs() override;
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
  void PostOverride() override;
  BOOL KeepsModifiedAnim() override { return FALSE; }
  void PrintData() override;
  WStr GetDataString() override;
  WStr GetTypeName() override;

  // The bone-structure check of the node-event callback.
  void CheckBoneStructure();

  // Read access for descriptions and tests.
  std::uint16_t GetOverriddenParams() const { return overriddenParams_; }
  const std::vector<CATLayer>& GetLayers() const { return layers_; }
  const std::vector<CATLimb>& GetLimbs() const { return limbs_; }
  const StringTab& GetCreatedIKTargets() const { return createdIKTargets_; }
  const StringTab& GetCreatedUpNodes() const { return createdUpNodes_; }
  int GetLayerIndexA() const { return layerIndexA_; }
  int GetLayerIndexB() const { return layerIndexB_; }
  std::uint8_t GetColourMode() const { return rigColoringMode_; }
  std::uint8_t GetCATMode() const { return catMode_; }
  float GetCATUnits() const { return catUnits_; }
  std::uint8_t GetTrackDisplay() const { return trackDisplay_; }
  std::uint8_t GetLengthAxis() const { return lengthAxis_; }
  int HasOptionalNode() const { return hasOptionalNode_; }
  int GetRigNodeCount() const { return rigNodeCount_; }
  int GetBoneCount() const { return boneCount_; }
  int IsOverrideDone() const { return overrideDone_; }
  int NumPendingRenames() const { return static_cast<int>(renameWatches_.size()); }

  // The limb key of a limb controller (hub name, "Arm"/"Leg", limb name);
  // empty for anything that is not a limb.
  static WStr GetLimbKey(Animatable* limb);
  // The nodes whose footprints hang below the rig's IK targets.
  INodeTab CollectFootprintNodes();

 private:
  friend class CATRenameWatch;
  // Reading.
  void ReadLayers(Animatable* control);
  void ReadLayer(Animatable* layer, CATLayer& record, int index);
  std::vector<CATBranch> WalkBranches(Animatable* layer);
  void ReadLimbs(Animatable* control);
  std::vector<Animatable*> WalkLimbs(Animatable* control);
  void ReadSettings(Animatable* control);
  void ReadWatchedNode(Animatable* control);
  int CountBones(const INodeTab& nodes);
  // Marking.
  void MarkModified(std::uint16_t bit);
  void CompareColourMode();
  void CompareCATMode();
  void CompareTrackDisplay();
  void CompareCATUnits();
  void CompareLengthAxis();
  void CompareLayers();
  bool LayersDiffer(Animatable* control);
  void CheckLayerCount();
  void TrackLimb(size_t limbIndex);
  void RecordLayerTransforms(INode* node);
  // Layers and limbs with their references.
  void ClearLayers();
  void ClearLimbs();
  void SetLayerCount(size_t n);
  void SetLimbCount(size_t n);
  int FirstLimbRef() const { return 2 + static_cast<int>(layers_.size()); }
  // Notifications.
  static void OnNodeAdded(void* param, NotifyInfo* info);
  static void OnNodePostDeleted(void* param, NotifyInfo* info);
  void ArmRenameWatch(INode* node);
  void DropRenameWatch(CATRenameWatch* watch);
  void DropAllRenameWatches();
  // Override (RefAnimCATOverride.cpp).
  void RecreateLimbNodes(Animatable* control);
  void RecreateLayers(Animatable* control);
  void ReapplyEarlierLayerRecords(Animatable* root);
  void WriteBranchPreset(Animatable* layer, const CATLayer& record);
  // Texts.
  WStr GetCATDataString();
  // Chunks.
  IOResult LoadLayer(ILoad* iload, CATLayer& layer);
  IOResult LoadBranch(ILoad* iload, CATBranch& branch);

  std::uint16_t overriddenParams_ = 0;
  std::vector<CATLayer> layers_;
  int layerIndexA_ = 0;
  int layerIndexB_ = 0;
  std::uint8_t rigColoringMode_ = 0;
  std::uint8_t catMode_ = 0;
  float catUnits_ = 0.0f;
  std::uint8_t trackDisplay_ = 0;
  std::uint8_t lengthAxis_ = 0;
  INode* watchedNode_ = nullptr;
  int knownLayerCount_ = 0;
  int motionLayerAdded_ = 0;
  int hasMotionLayer_ = 0;
  std::vector<CATLimb> limbs_;
  StringTab createdIKTargets_;
  StringTab createdUpNodes_;
  int hasOptionalNode_ = 0;
  int rigNodeCount_ = 0;
  int boneCount_ = 0;
  std::unique_ptr<CATNodeCallback> nodeCallback_;
  CallbackKey nodeEventKey_ = 0;
  int overrideDone_ = 0;
  int restoring_ = 0;
  std::vector<std::unique_ptr<CATRenameWatch>> renameWatches_;
};

// The live rig records, in order of construction.
Tab<RefAnimCAT*>& GetRefAnimCATList();

// The registry's creator of the class.
void* CreateRefAnimCATObject(BOOL loading);
