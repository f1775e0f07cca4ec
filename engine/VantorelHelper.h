// The scene helper object that stands for one reference: one external .max
// file, its optional proxy, and everything a load of that file brought into
// the scene. It owns the parameter block "VantorelHelper_Parameters", the
// records of the referenced nodes and materials, the layers that came with
// the file, the names of referenced nodes the user deleted, and the small
// bookkeeping the records call on it.
//
// Reference slots are computed from the current table sizes on every call
// (N RefNodes, M RefMaterials, L RefLayers): 0 the parameter block, 1 the
// scene material library while a merge runs, 2..2+N-1 the RefNodes,
// 2+N..2+N+M-1 the RefMaterials, then the layers of the RefLayers. The
// tables, not the indices, are the lasting identity of a slot.
//
// While a reference that is not persisted is unloaded, saved or
// duplicated, only the records that carry overrides are real dependencies
// of the helper, so the host leaves everything else out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Hold.h"
#include "INode.h"
#include "Layer.h"
#include "Mtl.h"
#include "Notify.h"
#include "Object.h"
#include "ParamBlock2.h"
#include "SceneEvents.h"
#include "Tab.h"
#include "WStr.h"
#include "core/StringTabUtils.h"
#include "engine/PreviousSettings.h"
#include "engine/VantorelHelperInterface.h"
#include "refanim/ReferenceServices.h"

class RefAnim;
class RefBase;
class RefNode;
class RefMaterial;
class VantorelHelper;

constexpr Class_ID VANTORELHELPER_CLASS_ID(0x8663dfa5, 0x3f273879);

// The helper's parameters by id.
constexpr ParamID VH_ACTIVE = 0;
constexpr ParamID VH_FILE_NAME = 1;
constexpr ParamID VH_PROXY_FILE_NAME = 2;
constexpr ParamID VH_USE_PROXY_IN_VIEWPORT = 3;
constexpr ParamID VH_USE_PROXY_IN_RENDER = 4;
constexpr ParamID VH_USE_NAME_PREFIX = 5;
constexpr ParamID VH_PERSIST_REF = 6;
constexpr ParamID VH_RELOAD_IF_CHANGED = 7;
constexpr ParamID VH_SELECTED_IN_MANAGER = 8;
constexpr ParamID VH_OTHER = 9;
constexpr ParamID VH_HIDE_DUPLICATED_NAMES_WARNING = 10;
constexpr ParamID VH_OVERLAY = 11;
constexpr ParamID VH_PERSIST_RELOAD_TYPE = 12;

// PersistReloadType values.
constexpr int VH_RELOAD_TYPE_ALWAYS = 0;
constexpr int VH_RELOAD_TYPE_IF_CHANGED = 1;
constexpr int VH_RELOAD_TYPE_MANUALLY = 2;

// The block description of the helper's class (block id 0, automatic
// construction into reference 0).
ParamBlockDesc2* GetVantorelHelperParamBlockDesc();

// A layer that came with the reference.
struct RefLayer {
  ILayer* layer = nullptr;  // a reference of the helper
  WStr name;
};

// A layer rename made by the name prefix.
struct RenamedLayer {
  WStr oldName;
  WStr newName;
  int full = 0;
};

// A node-material editor node of one of the reference's items, kept with a
// saved scene whose reference content stays out of the file, so that the
// open can show the item the reference loads again in its place. The item
// is named as the reference's records name it: the record table it is
// under (0 nodes, 1 materials), the entry there, and the record's path.
struct SlateNodeOfItem {
  int viewIndex = 0;
  float x = 0.0f;
  float y = 0.0f;
  int selected = 0;
  int ownerTable = 0;
  int ownerIndex = 0;
  std::vector<WStr> pathNames;
  std::vector<int> pathNumbers;
  // Not saved: the view at viewIndex once the file is open, known by
  // handle from then on, as a user's code run by the load may delete
  // views and the later ones then move up.
  AnimHandle viewHandle = 0;
};

// The helper's node-event callback; only group changes concern it.
class NodeCallback : public INodeEventCallback {
 public:
  explicit NodeCallback(VantorelHelper* helper) : helper_(helper) {}
  void GroupChanged(NodeKeyTab& nodes) override;
  VantorelHelper* GetHelper() const { return helper_; }

 private:
  VantorelHelper* helper_;
};

class VantorelHelper : public HelperObject, public VantorelHelperInterface, public ReferenceServices {
 public:
  // loading is TRUE when the host's scene loader builds the helper: it then
  // waits in PendingHelpers and gets its parameter block from the file.
  // Otherwise the helper makes its parameter block at once.
  explicit VantorelHelper(BOOL loading);
  ~VantorelHelper() override;

  // --- Host interface ---
  FPInterface* GetInterface(Interface_ID id) override;
  using HelperObject::GetInterface;
  SClass_ID SuperClassID() override { return HELPER_CLASS_ID; }
  Class_ID ClassID() override { return VANTORELHELPER_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override;
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override;
  WStr SubAnimName(int i, bool localized = true) override { return WStr(L"pblock"); }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return pblock_; }
  IParamBlock2* GetParamBlockByID(BlockID id) override;
  int NumRefs() override;
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  // The creation callback, bound to this helper
  // (VantorelHelperCreateCallBack.cpp).
  CreateMouseCallBack* GetCreateMouseCallBack() override;
  // The command panel opens and closes the helper's rollout
  // (VantorelHelperRollout.cpp).
  void BeginEditParams(IObjParam* ip, ULONG flags, Animatable* prev) override;
  void EndEditParams(IObjParam* ip, ULONG flags, Animatable* next) override;
  // The main and proxy files for the host's asset tools
  // (VantorelHelperAssets.cpp).
  void EnumAuxFiles(AssetEnumCallback& callback, DWORD flags) override;
  void InitNodeName(WStr& s) override;
  Interval ObjectValidity(TimeValue t) override { return FOREVER; }
  ObjectState Eval(TimeValue t) override { return ObjectState(this); }

  // --- Bookkeeping called by the records (ReferenceServices) ---
  // Queues a record for the post-override pass of the running load. The
  // queue names its records by handle: the load's later walks may replace
  // (free) a record after it queued itself.
  void AddRefAnim(RefAnim* record) override;
  Tab<AnimHandle>& GetRefAnimQueue() { return refAnimQueue_; }
  // The record of queue entry i, or null once it is gone.
  RefAnim* QueuedRefAnim(int i) const;
  // A new RefNode of node owned by this helper, stored quietly in a new
  // RefNodes entry; previous, when given, is a record without overrides of
  // the node's earlier copy whose entries the new record takes over.
  RefNode* CreateRefNode(INode* node, RefNode* previous = nullptr);
  // The same for a material.
  void CreateRefMaterial(Mtl* material);
  // Makes node (a camera or light target, a rig node) a referenced node of
  // this helper; null when it already has a record. A new name renames it
  // (with the name prefix). The name leaves NodesToDelete.
  RefNode* AddNodeAsRefNode(INode* node, const WStr* newName) override;
  // GetPrefixName() when UseNamePrefix is on, else empty.
  WStr GetNamePrefix() override;
  // The user deleted the record's node: its name goes to NodesToDelete
  // (undoable) and the RefNodes entry is emptied.
  void RememberDeletedNode(RefNode* record) override;
  // Removes every NodesToDelete entry equal to name (undoable).
  void ForgetDeletedNode(const WStr& name) override;
  WStr GetHelperNodeName();
  // The name the reference's nodes and layers carry as their prefix (when
  // UseNamePrefix is on): the helper node's name, or the one it had before
  // a user's callback renamed it during a running operation, until the
  // rename is applied (HelperRenamesDuringOperation.h).
  WStr GetPrefixName();
  // The root of the scene (main or XRef) that holds the helper's node.
  INode* GetHelperSceneRoot() override;
  INode* FindReferencedNode(const WStr& name) override;
  BOOL IsNodeOfRunningMerge(INode* node) override;
  AnimHandle GetReferenceHandle() override { return GetHandle(); }
  // The running load's look-up of the nodes its merge brought in, while it
  // pairs them with records; empty otherwise.
  void SetRunningMergeLookup(std::function<bool(INode*)> lookup) { runningMerge_ = std::move(lookup); }
  // TRUE while a merge runs, else TRUE unless the helper's node is in the
  // main scene.
  BOOL IsHelperOutsideMainScene() override;
  // The full path of the proxy file when UseProxyInViewport is on, else of
  // the main file.
  WStr GetHelperFilePath();

  // The collect generation: records cache their location-dependence answers
  // per generation. RememberOverrides advances it once per pass.
  int GetCollectGeneration() const override { return collectGeneration_; }
  void AdvanceCollectGeneration() { ++collectGeneration_; }

  // --- Tables ---
  int NumRefNodes() override { return refNodes_.Count(); }
  // Null for an index outside the table and for an empty entry.
  RefNode* GetRefNode(int i);
  int NumRefMaterials() override { return refMaterials_.Count(); }
  RefMaterial* GetRefMaterial(int i);
  ReferenceTarget* GetRefNodeTarget(int i) override;
  ReferenceTarget* GetRefMaterialTarget(int i) override;
  void ShowDupNames() override;
  INodeTab* GetNodes() override;
  void PrintData(int mode) override;

  // --- Reference operations (script interface, rollout buttons) ---
  int Reload() override;
  int Unload() override;
  // Refused (reported, FALSE) while the reference has no content in the
  // scene: there is nothing to keep, only the user's overrides to lose.
  int Merge() override;
  // The merge itself, whatever is loaded: a nested reference of a file
  // being loaded goes this way, its content (if any) staying as the
  // loading reference's.
  int MergeForGood();
  int Dismiss() override;
  int Reset() override;
  int Overwrite() override;
  int SaveAs(const MCHAR* fileName) override;
  // Whether path is this reference's main file.
  bool IsMainFile(const WStr& path);
  // Whether path is this reference's proxy file (and not its main file).
  bool IsProxyFile(const WStr& path);
  // Passes on to the developer test actions (engine/TestActionHooks.h).
  int Action(int index, ReferenceTarget* target) override;
  Tab<RefNode*>& RefNodes() { return refNodes_; }
  Tab<RefMaterial*>& RefMaterials() { return refMaterials_; }
  // A record that goes with the helper through a load, a save and a
  // duplicate: it carries overrides, or it is a material record whose name
  // such a record shares. Materials of one name pair with their records by
  // order, so a same-named record without overrides keeps its place.
  // A walk that asks for every material record passes the names of the
  // records with overrides, gathered once, instead of a scan per record.
  bool KeepsRecord(RefBase* record, const std::unordered_set<std::wstring>* overriddenMaterialNames = nullptr);
  std::unordered_set<std::wstring> OverriddenMaterialNames() const;
  Tab<RefLayer*>& RefLayers() { return refLayers_; }
  Tab<RenamedLayer*>& RenamedLayers() { return renamedLayers_; }
  StringTab& NodesToDelete() override { return nodesToDelete_; }

  // --- State kept for the load and unload engine ---
  IParamBlock2* GetPBlock() { return pblock_; }
  // The parameter at time 0 (0 / empty without a block).
  int GetParamInt(ParamID id);
  // The PersistRef parameter, for the records. A save asks it for every
  // reference the writer weighs: within one save it is read once and kept
  // until the block tells of a change, or the block or the save changes.
  BOOL IsPersistRef() override;
  // A save starts or ends: what the last one read of PersistRef is no
  // longer taken.
  static void StartPersistRefReads();
  // The block's value may have changed: read it again on the next question.
  void ForgetPersistRefRead() { persistRefRead_ = kPersistRefUnread; }
  WStr GetParamString(ParamID id);
  // Sets an int parameter at time 0 with the accessor disabled, so neither
  // the accessor nor the manager window reacts to the plug-in's own change.
  void SetParamIntQuietly(ParamID id, int value);
  // A refused set of Active, FileName or a proxy setting: the value the
  // block held before it is stored again, with the accessor off. Answers
  // false for another parameter.
  bool PutBackRefusedSet(ParamID id);
  BOOL IsAccessorEnabled() const { return accessorEnabled_ != 0; }
  void SetAccessorEnabled(BOOL on) { accessorEnabled_ = on ? 1 : 0; }
  // For a helper the scene loader built: the nested-merge depth of the
  // read that built it.
  int PendingReadDepth() const { return pendingReadDepth_; }
  BOOL IsLoaded() const { return loaded_ != 0; }
  // Loaded, or holding the content a kept reference's scene file brought:
  // a helper read from a scene starts unloaded, while its records keep the
  // nodes that came with the file until a reload or an unload.
  bool HasContentInScene();
  void SetLoaded(BOOL on) { loaded_ = on ? 1 : 0; }
  BOOL GetNestedSwap() const { return nestedSwap_ != 0; }
  void SetNestedSwap(BOOL on) { nestedSwap_ = on ? 1 : 0; }
  int GetCachedUseNamePrefix() const { return cachedUseNamePrefix_; }
  void SetCachedUseNamePrefix(int value) { cachedUseNamePrefix_ = value; }
  std::uint64_t GetFileTime() const { return fileTime_; }
  void SetFileTime(std::uint64_t time) { fileTime_ = time; }
  ReferenceTarget* GetMergeLibrary() { return mergeLibrary_; }
  // Written with the helper's chunks only when not empty.
  std::vector<SlateNodeOfItem>& SlateNodesOfItems() { return slateNodes_; }

 private:
  enum class Slot { None, PBlock, MergeLibrary, RefNode, RefMaterial, Layer };
  // Which table a reference index falls in, and the index inside it.
  Slot SlotOf(int i, int& index);
  // The first node among the dependents whose object reference is this helper.
  INode* FindOwnNode();
  // The RefNodes index of record (first match), -1 when it is not there.
  int FindRefNodeIndex(RefNode* record);
  // Dismiss, telling (when asked) whether its unload failed: the records
  // then still hold the nodes the host would not delete.
  int DismissTellingUnload(bool* unloadFailed);

  int cachedUseNamePrefix_ = 0;
  // PersistRef as read in the save numbered persistRefSave_.
  static constexpr int kPersistRefUnread = -1;
  int persistRefRead_ = kPersistRefUnread;
  unsigned persistRefSave_ = 0;
  CallbackKey nodeCallbackKey_ = 0;
  NodeCallback* nodeCallback_ = nullptr;
  std::uint64_t fileTime_ = 0;
  Tab<AnimHandle> refAnimQueue_;
  std::function<bool(INode*)> runningMerge_;
  int collectGeneration_ = 0;
  int loaded_ = 0;
  int pendingReadDepth_ = 0;
  int nestedSwap_ = 0;
  IParamBlock2* pblock_ = nullptr;
  Tab<RefNode*> refNodes_;
  Tab<RefMaterial*> refMaterials_;
  Tab<RefLayer*> refLayers_;
  Tab<RenamedLayer*> renamedLayers_;
  int accessorEnabled_ = 1;
  PreviousSettings previousSettings_;
  StringTab nodesToDelete_;
  ReferenceTarget* mergeLibrary_ = nullptr;
  // Where each record was last seen in RefNodes (checked on every use).
  std::unordered_map<RefNode*, int> refNodeIndex_;
  std::vector<SlateNodeOfItem> slateNodes_;
};

// Calls work(record) for each record of one of the helper's tables, by
// place, reading the count again at every step. A record's work may add
// records to the same table (a Collect that adopts a node appends to the
// RefNode table, whose storage may then move): no iterator or pointer into
// the table is held across the call, and the records added are visited in
// their turn.
template <class Record, class Work>
void ForEachRecord(Tab<Record*>& table, Work work) {
  for (int i = 0; i < table.Count(); ++i)
    if (Record* record = table[i]) work(record);
}

// The helper behind a record's owner (every record's owner is a helper);
// null for none.
inline VantorelHelper* AsVantorelHelper(ReferenceServices* owner) { return dynamic_cast<VantorelHelper*>(owner); }

// Every live helper, in order of construction.
Tab<VantorelHelper*>& GetAllHelpers();
// The helpers the scene loader built that wait for the post-open reload
// decision. A destroyed helper leaves it. Each remembers how deep in the
// host's nested merges the read that built it ran (PendingReadDepth): it
// waits for the end of that read, not of a merge nested inside it.
Tab<VantorelHelper*>& GetPendingHelpers();
// TRUE while the engine's notification table is registered.
BOOL AreEngineNotificationsRegistered();

// The registry's creator of the class.
void* CreateVantorelHelperObject(BOOL loading);
