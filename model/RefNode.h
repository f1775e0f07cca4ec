// The record of a referenced scene node. It keeps the node's name as
// merged, the node's properties as last seen, one overridden bit per kind
// of local change the user made, the objects those changes point at
// (material, parent, children, layer, lights, location-dependent object,
// special light objects) and the tracking of the node's modifier stack.
// It re-applies the user's changes to a freshly merged copy of the node.
//
// Reference layout, after the RefBase slots (b = RefBase::NumRefs()):
//   b material (only while REFNODE_OVR_MATERIAL is set), b+1 parent,
//   b+2 .. b+1+C children, b+2+C layer, then the world-space and
//   object-space modifier entries, the exclusion-list lights, the
//   location-dependent object and the special light objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Geometry.h"
#include "INode.h"
#include "Layer.h"
#include "Mtl.h"
#include "RotationValue.h"
#include "core/ExactTypeCast.h"
#include "core/FlagRestore.h"
#include "core/SparseTab.h"
#include "core/SparseWStr.h"
#include "model/NodeRecordSceneEvents.h"
#include "model/NodeSlotRestore.h"
#include "model/RefBase.h"

class Modifier;
class Modifier;
class RefModifier;
class ModDeleted;
class ModChangedName;
class ModChangedToggles;
class LightObject;

constexpr Class_ID REFNODE_CLASS_ID(0x8663dfa6, 0x3f273884);

// Overridden-flag bits.
constexpr std::uint32_t REFNODE_OBJ_SHARED = 0x1;
constexpr std::uint32_t REFNODE_OVR_NAME = 0x2;
constexpr std::uint32_t REFNODE_NAME_UNPREFIXED = 0x4;
constexpr std::uint32_t REFNODE_OVR_MATERIAL = 0x8;
constexpr std::uint32_t REFNODE_OVR_MODIFIERS = 0x10;
constexpr std::uint32_t REFNODE_FULL_OS = 0x20;
constexpr std::uint32_t REFNODE_OVR_PARENT = 0x40;
constexpr std::uint32_t REFNODE_OVR_CHILDREN = 0x80;
constexpr std::uint32_t REFNODE_OVR_GROUPING = 0x100;
constexpr std::uint32_t REFNODE_OVR_LAYER = 0x200;
constexpr std::uint32_t REFNODE_OVR_OBJECT_OFFSET_TM = 0x400;
constexpr std::uint32_t REFNODE_OVR_SKIN_POSE = 0x800;
constexpr std::uint32_t REFNODE_OVR_WIRE_COLOR = 0x1000;
constexpr std::uint32_t REFNODE_OVR_HIDDEN = 0x2000;
constexpr std::uint32_t REFNODE_OVR_FROZEN = 0x4000;
constexpr std::uint32_t REFNODE_OVR_PROPS_DISPLAY = 0x8000;
constexpr std::uint32_t REFNODE_OVR_PROPS_RENDER = 0x10000;
constexpr std::uint32_t REFNODE_OVR_PROPS_USER = 0x20000;
constexpr std::uint32_t REFNODE_OVR_PROPS_BONE = 0x40000;
constexpr std::uint32_t REFNODE_MODS_LOCKED = 0x80000;
constexpr std::uint32_t REFNODE_OVR_TM_LOCKS = 0x100000;
constexpr std::uint32_t REFNODE_OVR_EXCL_LIST = 0x200000;
constexpr std::uint32_t REFNODE_OVR_OBJ_LOC_DEP = 0x400000;
constexpr std::uint32_t REFNODE_OVR_SELECTION_SETS = 0x800000;
constexpr std::uint32_t REFNODE_OVR_EXCL_LIST_MISC = 0x1000000;

// DisplayFlags bits.
constexpr std::uint16_t REFNODE_DISP_HIDDEN = 0x1;
constexpr std::uint16_t REFNODE_DISP_FROZEN = 0x2;
constexpr std::uint16_t REFNODE_DISP_SHOW_LINKS = 0x400;
constexpr std::uint16_t REFNODE_DISP_BY_LAYER = 0x2000;
// RenderFlags bits of the three by-layer render switches.
constexpr std::uint32_t REFNODE_RENDER_BY_LAYER_BITS = 0xE0000000u;

// GroupFlags bits.
constexpr std::uint8_t REFNODE_GROUP_MEMBER = 0x1;
constexpr std::uint8_t REFNODE_GROUP_HEAD = 0x2;
constexpr std::uint8_t REFNODE_GROUP_OPEN_MEMBER = 0x4;
constexpr std::uint8_t REFNODE_GROUP_OPEN_HEAD = 0x8;

// Reset flags of ResetOverrides.
constexpr int REFNODE_RESET_SKIP_KIND = 0x2;
constexpr int REFNODE_RESET_OBJECT = 0x800;
constexpr int REFNODE_RESET_MODIFIERS = 0x1000;
constexpr int REFNODE_RESET_TRANSFORM = 0x2000;
constexpr int REFNODE_RESET_MATERIAL = 0x4000;
constexpr int REFNODE_RESET_PROPERTIES = 0x8000;
constexpr int REFNODE_RESET_HIERARCHY = 0x10000;
constexpr int REFNODE_RESET_NAME = 0x20000;
constexpr int REFNODE_RESET_LAYER = 0x40000;

// Node kinds besides superclass ids.
constexpr int REFNODE_KIND_BONE = 0x28BF6E8D;
constexpr int REFNODE_KIND_INTERFACE = -253;

// A skin-pose rotation as read from the node: four numbers and how to
// read them (RotationValue's order code).
struct RefNodeRotation {
  float v[4] = {0, 0, 0, 1};
  short code = 0;
};

// The function-published face of a RefNode ("RefNode" in scripts).
class RefNodeInterface : public FPMixinInterface {
 public:
  FPInterfaceDesc* GetDesc() override;
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
  virtual int FpNumRefAnims() = 0;
  virtual ReferenceTarget* FpGetRefAnim(int index) = 0;
  virtual WStr FpGetName() = 0;
  virtual void FpSetName(const WStr& name) = 0;
};

class RefNode : public RefBase, public RefNodeInterface {
 public:
  explicit RefNode(BOOL loading = FALSE);
  // A record of node owned by owner. A failure is raised as "Error
  // Creating RefNode" with the record's description.
  RefNode(INode* node, ReferenceServices* owner);
  // The same record, made with the entries of previous (a record of the
  // node's earlier copy that carries no override) where the node has the
  // structure previous recorded: see RefBase::AdoptRefAnims.
  RefNode(INode* node, ReferenceServices* owner, RefNode* previous);
  ~RefNode() override;
  // A record is made for every referenced node and freed with the scene:
  // its storage comes from a pool of blocks of its size (core/BlockPool.h).
  static void* operator new(std::size_t bytes);
  static void operator delete(void* p, std::size_t bytes);
  // Makes this record, one of the node's earlier copy that carries no
  // override and that its owner let go of, what RefNode(node, owner, this)
  // would make: every member is set as a new record has it and the entries
  // are pointed at the node's animatables in place instead of moving to a
  // new object. FALSE, with nothing changed, where the record keeps
  // anything a new record would not have (the caller then makes a new
  // one). A failure is raised as the constructor raises it.
  bool RenewFor(INode* node, ReferenceServices* owner);

  // --- Host interface ---
  FPInterface* GetInterface(Interface_ID id) override;
  using RefBase::GetInterface;
  Class_ID ClassID() override { return REFNODE_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override;
  BOOL CanTransferReference(int i) override;
  int NumRefs() override;
  RefTargetHandle GetReference(int i) override;
  void StoreModifierSlot(RefModifier*& entry, RefTargetHandle rtarg);
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  BOOL HoldsForUse(ReferenceTarget* rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;

  // --- RefBase operations ---
  BOOL IsRefAnimInScope(RefAnim* record, int resetFlags) override;
  void Collect() override;
  void StoreProperties() override;
  void ApplyOverrides() override;
  // ApplyOverrides with the records' pass from entry firstRecord on, the
  // records of changedBefore before it included (RefBase::ApplyOverridesFrom).
  void ApplyNodeOverrides(int firstRecord, const ChangedRefAnims* changedBefore = nullptr);
  void Update(ReferenceTarget* newTarget) override;
  // A node record always collects, whether its node is there or not.
  void RememberOverrides() override { Collect(); }
  void RestoreAfterSave() override;
  // Whether RestoreAfterSave would call out to the host (a placeholder goes,
  // a modifier slot is set again, an undoable flag is cleared): only such a
  // record needs holding while it restores.
  bool RestoreAfterSaveCallsOut();
  void ResetOverrides(int resetFlags) override;
  void ApplyNamePrefix(WStr prefix) override;
  // Links the node again to the parent the user gave it when the load's
  // first try could not (the link would have closed a loop through links
  // other records have changed since). Answers whether the node moved.
  bool RetryParentOverride();
  // Keeps a node of the user's own that hangs below this record's node as
  // the user's child of it (a link the record was not told of); a node with
  // a record of its own, or one listed already, changes nothing.
  void TakeUsersChild(INode* child);
  // Keeps a node of another reference that hangs below this record's node
  // and whose record names the node itself as its parent (a link made
  // before this record held the node): that record names this one
  // instead, which brings the node back at each load, and this record
  // frees it before its node goes.
  void TakeOtherReferencesChild(INode* child);
  // Whether the record keeps the node as a child of its node.
  bool ListsChild(INode* child) const;
  // Lets go of each listed child the scene does not show below this
  // record's node (an undo or redo moved it elsewhere or took it out
  // without a word to the record; see model/ChildrenTakenOutsideUndo.h).
  // A record not loaded keeps its children: they wait at the scene's root
  // for the load.
  void LetGoOfChildrenShownElsewhere();
  // Whether a record of the node's transform puts a change of the user's
  // back at each load: the transform the load gives the node is then the
  // user's, relative to the parent the node hangs below.
  bool KeepsUsersTransform() const;
  BOOL HasOverrides() override;
  void PrintData(int mode) override;
  WStr GetDescription() override;
  WStr GetTypeName() override;

  // --- Published interface ---
  int FpNumRefAnims() override { return NumRefAnims(); }
  ReferenceTarget* FpGetRefAnim(int index) override { return GetRefAnim(index); }
  WStr FpGetName() override { return GetName(); }
  void FpSetName(const WStr& name) override { SetName(name); }

  // --- Name ---
  INode* GetNode() {
    if (Target != CachedNodeOf) {
      CachedNodeOf = Target;
      // Each reload gives every record a fresh node: the cast answers a
      // node without a run-time type search.
      CachedNode = ExactTypeCast<INode>(Target);
    }
    return CachedNode;
  }
  // The name of the node in the referenced file, without name prefix.
  WStr GetName() const { return Name; }
  // The same name without a copy; it changes with the record's name.
  const WStr& GetNameRef() const { return Name; }
  // Stores the name; renames the node (with the owner's prefix) only while
  // the user has not renamed it.
  void SetName(const WStr& name);
  WStr GetOverrideNodeName() const { return OverrideNodeName; }
  // The file now names the node as given (it was written from the scene):
  // the record is found by that name from now on; the node keeps its name.
  void FollowFileName(const WStr& name) { Name = name; }
  // The file now holds mod (it was written from the scene): the entry the
  // user added for it becomes a file entry, which a reload binds to the
  // merged modifier instead of adding the user's once more.
  void FollowFileModifier(Modifier* mod);
  // The modifiers the user added that the node's entries hold now.
  void GetUserAddedModifiers(Tab<Modifier*>& mods) const;
  // The node's stack was just written to the main file: when the record
  // holds edits of the stack (modifiers added, deleted, renamed or switched
  // on or off), notes the stack's modifiers, bottom first, and answers true.
  // Calls out to nothing.
  bool NoteWrittenStack(std::vector<AnimHandle>& stack);
  // The write noted succeeded (after FollowFileModifier): when the stack
  // still stands as noted, the file holds it as it is, so the deletions,
  // renames and switches recorded against the file it replaced go (kept,
  // the next reload would apply them to the modifiers that now stand
  // where the deleted ones stood under the same names), and each file
  // entry takes its modifier's name, place and switches in the new file.
  void FollowWrittenStack(const std::vector<AnimHandle>& stack);
  // The user renamed the node (called by the engine's rename handler).
  void RecordRename(const WStr& newName);
  // An undo or redo in which a user's callback changed the node's display
  // or render switches has ended: the switches the node shows that the
  // record's copies lack are the user's (see NodePropertyEditsDuringUndo.h).
  void FollowPropertiesAfterUndo();

  // --- Flags ---
  BOOL IsOverridden(std::uint32_t mask) const { return (OverriddenFlags & mask) ? TRUE : FALSE; }
  // Inline: every collect sets several flags of every node record.
  void SetOverridden(std::uint32_t mask, BOOL on, BOOL undoable) {
    SetLongFlag(this, &OverriddenFlags, mask, on, undoable);
  }
  std::uint32_t GetOverriddenFlags() const { return OverriddenFlags; }
  BOOL IsObjectShared() const { return IsOverridden(REFNODE_OBJ_SHARED); }
  BOOL IsModifiersLocked() const { return IsOverridden(REFNODE_MODS_LOCKED); }
  BOOL IsLayerOverridden() const { return IsOverridden(REFNODE_OVR_LAYER); }
  BOOL IsLoaded() const { return Loaded != 0; }
  void SetLoaded(BOOL on) { Loaded = on ? 1 : 0; }

  // --- Scans and bookkeeping ---
  void AddExclListLight(LightObject* light);
  void AddExclListMiscLight(ReferenceTarget* object, int list);
  void AddSelectionSet(int index);
  void OnSelectionSetDeleted(int index);
  // Gathers the node (or a placeholder for it during a duplicate) and the
  // nodes the records own.
  void GatherNodes(INodeTab& nodes);

  // --- Capture and comparison ---
  void CheckObjectShared();
  BOOL IsObjectUsedElsewhere(ReferenceTarget* target);
  // Answers the node's base object when the collect read it and called
  // nothing out since (its object is no derived object), else null.
  Object* CollectObjLocDep();
  void CollectLayer();
  void CollectWireColor();
  int ComputeNodeKind();
  // The same for the node's base object, read by the caller just before.
  int ComputeNodeKindOf(INode* node, Object* base);
  // The reset category bit of the node kind, or 0.
  int GetNodeKindCategory() const;

  // --- Searches over shared pipelines ---
  void CollectRefNodesOfObject(ReferenceTarget* object, ReferenceMaker* skip, Tab<RefNode*>& list);

  // Raises the error text of a failed operation: message, the record's
  // description and the step reached (step < 0: none). The record lets go
  // of its node first.
  [[noreturn]] void ReportError(INode* item, const WStr& message, int step, const MAXException* exception);
  // Raises the update's error text when the host kept the old node: the
  // old node has taken the record back, which keeps it and its loaded
  // state from before the update.
  [[noreturn]] void ReportKeptNode(INode* fresh, BOOL wasLoaded, int step, const MAXException* exception);
  // Whether an update onto fresh may leave the records in their entries
  // (HasOnlySpareRefAnims) and point them at fresh in place: neither this
  // record nor fresh has modifiers, whose re-apply moves and makes records.
  bool CanUpdateRecordsInPlace(INode* fresh);
  // Whether an update onto fresh may leave every record in its entry
  // beside the changed ones, which go to changed (CollectChangedRefAnims):
  // no modifiers either, and no undo hold, which would record the usual
  // way's table changes.
  bool CanUpdateAroundChangedRecords(INode* fresh, ChangedRefAnims& changed);
  // Whether the record keeps no modifier entry and no edit of a modifier.
  bool HasNoModifierRecords();
  // Whether node has no modifier stack, world-space or object-space.
  static bool HasNoStack(INode* node);
  // The error text: message, the record's description (item's name when
  // that fails) and the step reached (step < 0: none).
  WStr ErrorText(INode* item, const WStr& message, int step);

  // --- Reference index functions ---
  int MaterialRefIndex() { return RefBase::NumRefs(); }
  int ParentRefIndex() { return RefBase::NumRefs() + 1; }
  int ChildRefIndex(int i) { return RefBase::NumRefs() + 2 + i; }
  int LayerRefIndex() { return RefBase::NumRefs() + 2 + Children.Count(); }
  int WSModRefIndex(int i) { return LayerRefIndex() + 1 + i; }
  int OSModRefIndex(int j) { return WSModRefIndex(WSRefMods.Count()) + j; }
  int ExclLightRefIndex(int i) { return OSModRefIndex(OSRefMods.Count()) + i; }
  int ObjLocDepRefIndex() { return ExclLightRefIndex(ExclLights.Count()); }
  int ExclListMiscRefIndex(int i) { return ObjLocDepRefIndex() + 1 + i; }
  // The number the slot of kind at place has now, or -1 when the record
  // has no such slot (any more).
  int SlotIndex(NodeSlotKind kind, int place);
  // Points the slot of kind at place at target (or empties it). Under a
  // hold the change is recorded by the record's own NodeSlotRestore, which
  // names the slot by kind and place, and the host's record, which names it
  // by a number that a change of the tracked animatables gives to another
  // slot, is kept out. The old target, left without a holder, goes as the
  // host's change would take it (delOld), with its deletion recorded.
  // relinked: as NodeSlotRestore takes it (false for a parent the record
  // changes while its node stays where it is).
  void SetSlotEntry(NodeSlotKind kind, int place, ReferenceTarget* target, BOOL delOld = TRUE,
                    bool relinked = true);

  // --- State readers (tests, the engine) ---
  // A table answered here is valid until the record's list changes.
  Mtl* GetRecordedMaterial() const { return Material; }
  ReferenceTarget* GetParent() const { return Parent; }
  const INodeTab& GetChildren() const { return Children; }
  // Makes the children list hold in instead of out, wherever it holds them
  // now (either may be null): out's entry empties; in goes to entry when
  // that is empty, else to the first empty one, else to a new one. A node
  // that has a record of its own now is no child to keep. Made for undo
  // and redo (ChildSlotRestore): records nothing itself.
  void ExchangeChild(INode* out, INode* in, int entry);
  // Points children entry k at child (or empties it). Under a hold the
  // change is recorded by the list's own record, by handles, and the
  // host's record, which names the slot by a number that a change of the
  // entries before it gives to another slot (where its undo would put the
  // child), is kept out.
  void SetChildEntry(int k, INode* child, BOOL delOld = TRUE);
  ILayer* GetRecordedLayer() const { return Layer; }
  std::uint8_t GetGroupFlags() const { return GroupFlags; }
  DWORD GetRecordedWireColor() const { return WireColor; }
  std::uint16_t GetDisplayFlags() const { return DisplayFlags; }
  std::uint32_t GetRenderFlags() const { return RenderFlags; }
  const int* GetRenderInts() const { return RenderInts; }
  const float* GetRenderFloats() const { return RenderFloats; }
  WStr GetUserPropBuffer() const { return UserPropBuffer; }
  std::uint8_t GetBoneFlags() const { return BoneFlags; }
  std::uint16_t GetTMLocks() const { return TMLocks; }
  Point3 GetObjOffsetPos() const { return ObjOffsetPos; }
  Quat GetObjOffsetRot() const { return ObjOffsetRot; }
  ScaleValue GetObjOffsetScale() const { return ObjOffsetScale; }
  Point3 GetSkinPosePos() const { return SkinPosePos; }
  RefNodeRotation GetSkinPoseRot() const { return SkinPoseRot; }
  ScaleValue GetSkinPoseScale() const { return SkinPoseScale; }
  std::uint8_t GetDisplayValue1() const { return DisplayValue1; }
  std::uint8_t GetDisplayValue2() const { return DisplayValue2; }
  std::uint8_t GetBoneScaleType() const { return BoneScaleType; }
  std::uint8_t GetBoneAxis() const { return BoneAxis; }
  BOOL GetLoadedCopy() const { return LoadedCopy != 0; }
  const Tab<LightObject*>& GetExclLights() const { return ExclLights; }
  const Tab<ReferenceTarget*>& GetExclListMiscObjects() const { return ExclListMiscObjects; }
  const Tab<int>& GetExclListMiscLists() const { return ExclListMiscLists; }
  ReferenceTarget* GetObjLocDepObject() const { return ObjLocDepObject; }
  const Tab<int>& GetSelectionSets() const { return SelectionSets; }
  int GetNodeKind() const { return NodeKind; }
  INode* GetReplacedNode() const { return ReplacedNode; }

  // Drops the node at reset, new scene, 0x49 and before a scene file opens
  // (reached through the node records' one registration, NodeRecordSceneEvents).
  static void OnSceneEvent(void* param, NotifyInfo* info);
  SceneEventLink& GetSceneEventLink() { return sceneEventLink_; }

  // ---- Modifier stack (owned by the modifier-stack work) ----
 public:
  // Recording the stack (at creation, and when the node reports changes).
  void MonitorModifiersAtCreation();
  void MonitorModifiers();
  void MonitorWSModifiers();
  void MonitorOSModifiers();
  void CheckOSStructure();
  // A change of the stack's structure met while another record puts its
  // edits back after a reload: the stack is judged once that rebuild ends,
  // not half-way through it.
  void NoteStackRebuiltByOther();
  // After another record's rebuild: takes that record's entries and edits
  // of the levels both share, as a record made after the rebuild does;
  // without a sharing record, checks the stack's structure.
  void FollowSharedStackRebuild();
  // After the adoption of a sharer's levels below the node's own levels
  // (own of them): takes out of those own levels each user's modifier the
  // shared levels hold as well.
  void DropOwnCopiesOfSharedModifiers(int own);
  void RecordModifierToggles(BOOL ws, int index);
  void RecordModifierRename(BOOL ws, int index);
  // Whether obj is the base object the node's recorded tree holds (the
  // file's, or one the record took as the user's replacement); TRUE when
  // the tree tells nothing.
  bool IsRecordedBaseObject(Object* obj);
  // Whether the record keeps obj as the base object the user gave the
  // node (a replaced record of the base object's place): a reload puts it
  // back on the node, so whatever shares it keeps sharing it.
  bool KeepsAsUsersBaseObject(Object* obj);
  // Whether the record of another node of the same reference that stands
  // on the derived object stack keeps obj, the base object below it, as
  // the one the user gave that node: each reload puts obj back into the
  // stack, which this node shares, so obj is no more the file's here than
  // there, though this record may have first seen it in the stack.
  bool SharerKeepsAsUsersBaseObject(Object* stack, Object* obj);
  void RecordBaseObject();
  // Full-pipeline mode: the whole object-space pipeline held as one entry.
  void TrackFullObject();
  void MakeFullOSEntry();
  void RecollectFullOSRefAnims();
  void MonitorFullObject();
  // Another record sharing lower levels of this pipeline: -1, or the
  // number of this node's own object-space levels above the shared one.
  int AdoptSharedModifierEdits();
  // The record of another scene node that uses obj (through derived
  // objects and modifier applications) and has modifier edits; depth
  // counts the object-space derived objects met on the way up.
  RefNode* FindSharingRefNode(ReferenceTarget* obj, ReferenceTarget* skip, int& depth);
  // Puts the user's modifier edits back on a reloaded node.
  void OverrideModifiers();
  // Wraps user-added modifiers that carry local data (Collect).
  void CollectModifiers();
  void ReReferenceModifiers();
  void LockModifiers();
  void ClearFullOSEntry();
  void ResetModifierRecords();
  // Frees every record of the five lists (no reference calls).
  void FreeModifierRecords();
  void CloneModifierRecords(RefNode* clone, RemapDir& remap);
  WStr DescribeModifierLists();
  int GetRefModState(Modifier* mod);
  static int CountStackModifiers(Object* obj);
  static IDerivedObject* CreateEmptyDerivedObject();
  static IDerivedObject* CreateEmptyWSDerivedObject();

  // The lists: one record per tracked world-space / object-space modifier
  // (top first) and the edits of file modifiers.
  const Tab<RefModifier*>& GetWSRefMods() const { return WSRefMods; }
  const Tab<RefModifier*>& GetOSRefMods() const { return OSRefMods; }
  const Tab<ModDeleted*>& GetDeletedMods() const { return DeletedMods; }
  const Tab<ModChangedName*>& GetRenamedMods() const { return RenamedMods; }
  const Tab<ModChangedToggles*>& GetToggledMods() const { return ToggledMods; }
  int GetWSModCount() const { return WSModCount; }
  int GetOSModCount() const { return OSModCount; }
  BOOL IsModMonitoringEnabled() const { return ModMonitoringEnabled != 0 ? TRUE : FALSE; }
  // Messages from the node (249) and from tracked modifiers (80, 247,
  // 645): TRUE when taken.
  BOOL HandleModifierMessage(RefTargetHandle hTarget, PartID partID, RefMessage message);
  BOOL IsBaseObjectPending() const { return BaseObjectPending != 0 ? TRUE : FALSE; }
  void SetBaseObjectPending(BOOL on) { BaseObjectPending = on ? 1 : 0; }

  // List editing (each sets the references of the slots it fills).
  void AppendWSRefMod(ReferenceTarget* target, int index, std::uint8_t state, const WStr* name);
  void AppendOSRefMod(ReferenceTarget* target, int index, std::uint8_t state, const WStr* name);
  void InsertWSRefMod(int position, ReferenceTarget* target, int index, std::uint8_t state, const WStr* name);
  void InsertOSRefMod(int position, ReferenceTarget* target, int index, std::uint8_t state, const WStr* name);
  void ReplaceWSRefMod(int position, ReferenceTarget* target, int index, std::uint8_t state, const WStr* name);
  void ReplaceOSRefMod(int position, ReferenceTarget* target, int index, std::uint8_t state, const WStr* name);
  void SetWSModReference(int position, ReferenceTarget* target);
  void SetOSModReference(int position, ReferenceTarget* target);
  void DeleteOSModReference(int position);
  // The entry releases its reference and leaves the list.
  void RemoveWSRefMod(int position);
  void RemoveOSRefMod(int position);
  // The list editing above for either list; firstSlot is the reference
  // slot of the list's first entry.
  void InsertRefMod(SparseTab<RefModifier*>& mods, int firstSlot, int position, ReferenceTarget* target, int index,
                    std::uint8_t state, const WStr* name);
  void ReplaceRefMod(SparseTab<RefModifier*>& mods, int firstSlot, int position, ReferenceTarget* target, int index,
                     std::uint8_t state, const WStr* name);
  void RemoveRefMod(SparseTab<RefModifier*>& mods, int firstSlot, int position);
  // Points a slot of the lists at target (no undo record of its own) and
  // deletes the old target when nothing else holds it.
  void SetModifierSlot(int slot, ReferenceTarget* target);
  // Undo of the lists: every slot lets go of its target / every entry's
  // target is referenced again, after the lists were replaced.
  void UnlinkModifierSlots();
  void LinkModifierSlots();
  RefAnim* CreateModifierRefAnims(Modifier* mod, int pathNumber);
  bool ShiftModifierRefAnims(RefModifier* entry, int pathNumber, int delta);
  void NotifyModStackChanged(const Tab<RefAnim*>& records);

  // Undo of the lists: one RefModsRestore per hold.
  void HoldMods();
  void CopyWSRefModsTo(Tab<RefModifier*>& table);
  void CopyOSRefModsTo(Tab<RefModifier*>& table);
  void CopyDeletedModsTo(Tab<ModDeleted*>& table);
  void CopyRenamedModsTo(Tab<ModChangedName*>& table);
  void CopyToggledModsTo(Tab<ModChangedToggles*>& table);
  void SetWSRefModsFrom(const Tab<RefModifier*>& table);
  void SetOSRefModsFrom(const Tab<RefModifier*>& table);
  void SetDeletedModsFrom(const Tab<ModDeleted*>& table);
  void SetRenamedModsFrom(const Tab<ModChangedName*>& table);
  void SetToggledModsFrom(const Tab<ModChangedToggles*>& table);
  void SetModCounts(int ws, int os);

  SparseTab<RefModifier*> WSRefMods;
  SparseTab<RefModifier*> OSRefMods;
  SparseTab<ModDeleted*> DeletedMods;
  SparseTab<ModChangedName*> RenamedMods;
  SparseTab<ModChangedToggles*> ToggledMods;
  int WSModCount = 0;
  int OSModCount = 0;
  // BaseObjectPending and ModMonitoringEnabled are one-byte members at the
  // end of the record, packed with the others.

 protected:
  void AppendDeletedMod(const WStr& name, int index);
  // Steps of OverrideModifiers: the world-space and object-space lists
  // bound again to the live stack (names and positions by stack position).
  void RebuildWSEntries(int osCount, const Tab<WStr>& names, const Tab<int>& positions);
  void RebuildOSEntries(int ownLevels, int floor, const Tab<WStr>& names, const Tab<int>& positions);
  // A new derived object between the node and its base object.
  IDerivedObject* PutDerivedObjectOnBase();
  // CollectModifiers over one list and its stack.
  void WrapLocalData(SparseTab<RefModifier*>& list, IDerivedObject* d, bool ws);

 public:
  // ---- end Modifier stack ----

 protected:
  // Captures of one property group each.
  void CaptureMaterial();
  void CaptureObjectOffset();
  void CaptureSkinPose();
  void StoreSkinPose(INodeSkinPose* pose);
  void CaptureHidden();
  void CaptureFrozen();
  void CaptureDisplay();
  void CaptureRender();
  // CaptureDisplay of the record's own node, whose layer interface (null
  // when it has none) is read already: a capture of display and render
  // reads it once.
  void CaptureDisplay(INode* node, INodeLayerProperties* layer);
  // CaptureRender for a user's edit, each changed value with an undo
  // record whose redo gives back the value the edit gave (the host's redo
  // puts the node's back so); TRUE when a value changed.
  bool CaptureRenderWithUndo();
  void CaptureUserProps();
  void CaptureBone();
  void CaptureGroupFlags();
  void CaptureTMLocks();
  // Comparisons: capture, and set the group's bit when the value changed.
  void CompareObjectOffset();
  void CompareSkinPose();
  void CompareUserProps();
  void CompareTMLocks();
  void CommitLightScan();
  void CommitMiscLightScan();
  // Forgets the scan's notes uncommitted.
  void DropPendingScans();
  // Forgets the noted lights whose lists no longer hold node (the node the
  // record leaves at a load); see Update.
  void ForgetLightsWithout(INode* node);
  BOOL IsObjectUsedElsewhereWalk(ReferenceTarget* target, ReferenceMaker* dependent, int depth);

  // Appliers, in the order ApplyOverrides runs them.
  void OverrideName();
  void OverrideMaterial();
  void OverrideParent();
  // OverrideParent on the parent record's word that its node took its
  // children; passes that word on when the node moved.
  void FollowAttachedParent();
  void OverrideGrouping();
  void OverrideLayer();
  void OverrideObjectOffsetTM();
  void OverrideSkinPose();
  void OverrideWireColor();
  void OverrideHidden();
  void OverrideFrozen();
  void OverridePropsDisplay();
  void OverridePropsRender();
  void OverridePropsUser();
  void OverridePropsBone();
  void OverrideTMLocks();
  void OverrideExclList();
  void OverrideExclListMisc();
  void OverrideSelectionSets();
  void OverrideObjLocDep();
  // Whether every modifier of the stack level is one the record holds as
  // the user's (and it has one).
  bool IsUsersStackLevel(IDerivedObject* level);
  void OverrideChildren();

  // Whether the deletion of the record's node, announced now, is the user's.
  bool IsUsersDeletion() const;
  // Whether a change of the node (message) reaches the record although it
  // is not loaded: it is out only for a save or a copy, and a user's
  // callback makes the change.
  bool IsUsersEditWhileOut(RefMessage message);
  // The main handling of a message from the node / from another sender.
  void HandleNodeMessage(PartID& partID, RefMessage message);
  void HandleOtherMessage(RefTargetHandle hTarget, PartID& partID, RefMessage message);
  // A child this record lists that its unload freed in the node's terms,
  // which a user's callback has just linked: put where it stood below the
  // record's node (see core/FreedUsersChildren.h).
  void PlaceFreedChild(INode* child);
  // A child the host moves to the scene's root as a user's callback deletes
  // this record's node during its own load waits there in the node's terms
  // for the next load to link it back.
  void FreeChildOfNodeGoing(INode* child);
  // Sets the bit undoably when it is clear.
  void SetWhenClear(std::uint32_t mask, BOOL undoable);
  // Drops every entry of a reference table from the end.
  void DropTableRefs(int (RefNode::*index)(int), int count);
  // Steps of RenewFor: whether nothing but what a new record would not keep
  // ties the record to its old node, and the reset of every member to what
  // a new record has.
  bool CanRenewFor(INode* node);
  void ResetAsNew();
  // Whether a slot past the entries' holds anything, read from the members
  // GetReference answers them from: a record set aside through a merge
  // mostly holds nothing there any more (the old node's deletion cleared
  // its parent and children), and both steps above then skip their walks.
  bool HoldsNodeSlots() const;
  // The constructor's steps on a node: take it, name, modifiers, then the
  // entries (taken over from previous, or re-pointed when previous is this
  // record itself), made anew where they do not fit.
  void BecomeRecordOf(INode* node, ReferenceServices* owner, RefNode* previous);

  friend class PostPatchParent;

  // Pointer-sized and larger members first, then the small ones packed
  // together: the record is made once per referenced node. ResetAsNew sets
  // every one of them as a new record has it: a member added here is reset
  // there too.
  WStr Name;
  SparseWStr OverrideNodeName;
  SparseWStr UserPropBuffer;
  Mtl* Material = nullptr;
  ReferenceTarget* Parent = nullptr;
  INodeTab Children;
  ILayer* Layer = nullptr;
  ReferenceTarget* ObjLocDepObject = nullptr;
  INode* ReplacedNode = nullptr;
  // GetNode's answer for the target CachedNodeOf: a pass over the records asks
  // for the node many times. Forgotten whenever the target slot is set, so
  // an object that takes a freed one's address is looked at afresh.
  ReferenceTarget* CachedNodeOf = nullptr;
  INode* CachedNode = nullptr;
  SparseTab<LightObject*> ExclLights;
  SparseTab<LightObject*> PendingExclLights;
  SparseTab<int> SelectionSets;
  SparseTab<ReferenceTarget*> ExclListMiscObjects;
  SparseTab<ReferenceTarget*> PendingExclListMiscObjects;
  SparseTab<int> ExclListMiscLists;
  SparseTab<int> PendingExclListMiscLists;
  Point3 ObjOffsetPos;
  Quat ObjOffsetRot;
  ScaleValue ObjOffsetScale{Point3(0, 0, 0), Quat()};
  Point3 SkinPosePos;
  RefNodeRotation SkinPoseRot;
  ScaleValue SkinPoseScale{Point3(0, 0, 0), Quat()};
  int RenderInts[5] = {};
  float RenderFloats[9] = {};
  std::uint32_t RenderFlags = 0;
  int Loaded = 0;
  int LoadedCopy = 0;
  std::uint32_t OverriddenFlags = 0;
  DWORD WireColor = 0;
  int NodeKind = 0;
  std::uint16_t DisplayFlags = 0;
  std::uint16_t TMLocks = 0;
  std::uint8_t GroupFlags = 0;
  std::uint8_t DisplayValue1 = 0;
  std::uint8_t DisplayValue2 = 0;
  std::uint8_t BoneFlags = 0;
  std::uint8_t BoneScaleType = 0;
  std::uint8_t BoneAxis = 0;
  // Set by a collect that a save's preparation or a duplicate runs on a
  // loaded record, until its restore: the record stops following its node
  // for the save's write or the copy, but the node stays the reference's,
  // so what a user's callback changes on it meanwhile is the user's edit.
  std::uint8_t OutForSaveOrCopy = 0;

 public:
  std::uint8_t BaseObjectPending = 0;
  std::uint8_t ModMonitoringEnabled = 1;

 protected:
  SceneEventLink sceneEventLink_;
};

// The node record attached to anim, or null.
RefNode* GetRefNodeFromAnim(Animatable* anim);
// What a record names as its node's parent when the node stands below
// parent: the parent's record where it has one, else the node itself; null
// for none or the scene's root.
ReferenceTarget* RecordedParentOf(INode* parent);
void* CreateRefNodeObject(BOOL loading);
