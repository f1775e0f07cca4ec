// A RefAnim is the record of one animatable (controller, object, modifier,
// material, texture map, parameter block or custom attribute) below a
// referenced node or material. It belongs to exactly one RefBase, holds the
// animatable as its only reference (0), remembers where it sits below the
// owner's node or material (its sub-anim path) and keeps the override state:
// whether the user replaced, changed, added, removed, renamed or switched
// the animatable since it was merged.
//
// A record without state follows the file: after a reload it records
// whatever stands at its path. A Modified or Replaced record keeps the
// user's animatable alive (a real dependency) and puts it back in place of
// the freshly merged one.
//
// Every record answers REF_STOP to every message, so no message travels
// past a record. The plain RefAnim is a complete record (kind 0x10001);
// kinds derive from it and override the virtual operations below.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "INodeTab.h"
#include "ReferenceTarget.h"
#include "Tab.h"
#include "WStr.h"
#include "core/ClassRegistry.h"
#include "core/TakenItem.h"
#include "refanim/FoundPathNumbers.h"
#include "refanim/RefAnimInterface.h"
#include "refanim/RefAnimPath.h"

class RefBase;
class RefAnimOwner;
class RefNode;
class ReferenceServices;
class INode;
class IDerivedObject;
class ModContext;
class LocDepFlag;
class RemapDir;

// Override-state flags (the record's flag byte).
constexpr BYTE REFANIM_REPLACED = 1;
constexpr BYTE REFANIM_MODIFIED = 2;
constexpr BYTE REFANIM_LOCDEP = 4;
constexpr BYTE REFANIM_ADDED = 8;
constexpr BYTE REFANIM_REMOVED = 16;
constexpr BYTE REFANIM_RENAMED = 32;
constexpr BYTE REFANIM_TOGGLED = 64;
// The flag byte within GetFlags(): any bit set there is an edit to re-apply.
constexpr int REFANIM_OVERRIDE_FLAGS = 0xFF;

// Last-operation steps (string-table ids; 120 and 123 share one text).
constexpr int REFANIM_OP_NONE = -1;
constexpr int REFANIM_OP_OVERRIDE_LOCDEP = 118;
constexpr int REFANIM_OP_GET_ANIM_BY_PATH = 119;
constexpr int REFANIM_OP_OVERRIDE_DONE = 120;
constexpr int REFANIM_OP_PBLOCK1_PREOVERRIDE = 121;
constexpr int REFANIM_OP_PBLOCK2_PREOVERRIDE = 122;
constexpr int REFANIM_OP_DEFAULT_OVERRIDE = 123;
constexpr int REFANIM_OP_SET_ANIM = 124;

// RefAnim and every kind answer REFANIM_SUPERCLASS_ID (core/ClassRegistry.h).
constexpr Class_ID REFANIM_CLASS_ID(0x10001, 0);
constexpr int REFANIM_TYPE_NAME_STRING_ID = 210;

// Scene-file chunks of the base record. A kind with data of its own wraps
// the base chunks in REFANIM_CHUNK_BASE and writes its own from
// REFANIM_CHUNK_KIND_FIRST on, at the level of the wrapper.
constexpr USHORT REFANIM_CHUNK_PATH_COUNT = 35;
constexpr USHORT REFANIM_CHUNK_PATH_ITEM = 36;
constexpr USHORT REFANIM_CHUNK_NUMBER_COUNT = 37;
constexpr USHORT REFANIM_CHUNK_NUMBER = 38;
constexpr USHORT REFANIM_CHUNK_FLAGS = 39;
constexpr USHORT REFANIM_CHUNK_REPLACE_ALWAYS = 40;
constexpr USHORT REFANIM_CHUNK_BASE = 41;
constexpr USHORT REFANIM_CHUNK_KIND_FIRST = 42;

// The part id and interval the plug-in uses when it tells dependents that an
// animatable was put in place of another.
constexpr PartID REFANIM_NOTIFY_PART_ID = 0x800037FF;

class RefAnim : public ReferenceTarget, public RefAnimInterface {
 public:
  RefAnim();
  // Deletes all references from the record. The path's items are shared
  // copies of their text (one per distinct name for all records).
  ~RefAnim() override;

  // ---- ReferenceTarget / Animatable ----
  using ReferenceTarget::GetInterface;
  FPInterface* GetInterface(Interface_ID id) override;
  SClass_ID SuperClassID() override;
  Class_ID ClassID() override { return REFANIM_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override;
  // Every reference but 0 may move. Reference 0 moves only during a load,
  // and then not while the replacing-anim flag is set and the record keeps
  // its modified animatable.
  BOOL CanTransferReference(int i) override;
  int NumRefs() override { return 1; }
  RefTargetHandle GetReference(int i) override { return anim_; }
  void SetReference(int i, RefTargetHandle rtarg) override { anim_ = rtarg; }
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  // TRUE when the record keeps its modified animatable, or is Replaced or
  // LocDep: only then does the record keep its animatable alive. Asked for
  // every record's slot by each save and by the collect's walks, and the
  // kinds' own answers start with it: it stays inline, and a record without
  // any of the three flags answers without asking KeepsModifiedAnim (which
  // needs the Modified flag, below).
  BOOL IsRealDependency(ReferenceTarget*) override {
    if (flags_ & (REFANIM_REPLACED | REFANIM_LOCDEP)) return TRUE;
    if (!(flags_ & REFANIM_MODIFIED)) return FALSE;
    return KeepsModifiedAnim();
  }
  // Marks the user's change; always REF_STOP.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  // Copies path, numbers and flag byte; references the remap's clone of the
  // anim only when from really depends on it. Nothing when from or to is
  // null or both are the same.
  void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) override;

  // ---- the record's own virtual operations ----
  // OverrideLocDep(anim) first, then reference 0 becomes anim; last op 124.
  virtual void SetAnim(ReferenceTarget* anim);
  // Defined here: the records' own walks read it for every record, and the
  // compiler can then call it directly where the class is known.
  virtual ReferenceTarget* GetAnim() { return anim_; }
  // Takes the strings over: each is replaced by the shared copy of its text
  // and freed (items that already are shared copies stay).
  virtual void SetPath(Tab<WStr*> path);
  // A copy of the table; the strings are shared copies, never to be changed
  // or freed by the caller.
  virtual Tab<WStr*> GetPath();
  virtual void SetPathByNumber(Tab<int> numbers, BOOL undoable);
  virtual Tab<int> GetPathByNumber();
  // Without undo.
  virtual void SetFlags(int flags);
  virtual int GetFlags();
  // The flag byte as GetFlags answers it, without the virtual call, for
  // walks that read it for every record.
  std::uint8_t FlagBits() const { return flags_; }
  // Sets or clears the mask bits, with an undo record when undoable and
  // the host holds.
  virtual void SetFlag(BYTE mask, BOOL on, BOOL undoable);
  virtual BOOL TestFlag(BYTE mask);
  // State before unload, save or duplicate.
  virtual void Collect(Animatable* root);
  // Nodes that the record's animatable lists (a light's exclusion list)
  // are about to leave the scene with an unload, before this record's own
  // collect has seen the list: the record takes the list as it stands for
  // the user's, as that collect would, so that it keeps the animatable, and
  // the notes the leaving nodes' records keep on it, across its own
  // reloads, and so that the unload's collect of those nodes' records finds
  // the user's list kept whatever the order of the records. Kinds without
  // node lists do nothing.
  virtual void CollectListsOfLeavingNodes() {}
  // An undo or redo in which a user's callback changed what the record
  // follows has ended (see RecordEditsDuringUndo.h).
  virtual void FollowEditsAfterUndo() {}
  virtual void ReleaseTempState() {}
  // A write of the owner's node or material to the reference's main file
  // has just put the record's animatable in that file as it stands. What
  // the user added there and the record re-adds at every reload (an added
  // list item, attribute, ...) is in the file now too, and what the user
  // deleted there and the record deletes again is gone from it: the record
  // notes in written, by handle, what its follow needs to tell the edits
  // the file holds now. Kinds that re-apply no such edit note nothing.
  // Answers whether it noted (an empty note may be one). Asked only of
  // records with a flag set; calls out to nothing.
  virtual bool NoteWrittenEdits(std::vector<AnimHandle>& /*written*/) { return false; }
  // The write noted succeeded: what written names and the record still
  // holds as the user's addition becomes the file's, which the next reload
  // binds to instead of adding the user's once more, and a deletion the
  // file reflects is dropped, so that the next reload does not delete what
  // the written file holds in the deleted one's place. A kind changes its
  // state here the way its own live recording changes it, so that the
  // undo records kept of that recording stay in step with it.
  virtual void FollowWrittenFile(const std::vector<AnimHandle>& /*written*/) {}
  // A write of the owner's node or material to a file other than the
  // proxy is about to run. Nodes of the user's that the record's animatable
  // holds (an action inserted in a list) would go into the file only
  // through that reference, as nodes in no hierarchy, which a load of the
  // file leaves outside the scene: the record appends them to nodes, and
  // the write takes them as nodes of their own. Kinds whose animatables
  // hold no nodes append nothing. Calls out to nothing.
  virtual void CollectNodesToWrite(INodeTab& /*nodes*/) {}
  // A write of the owner's node or material to the reference's proxy file
  // is about to run. The proxy stands for the main file the records
  // describe: what the record adds at each load of either file (an
  // attribute the user added, ...) is taken off its container for the
  // write, so that a load of the proxy does not hold it twice; how to put
  // it back is appended to taken before the container is edited. Kinds
  // that add nothing take nothing.
  // Asked only of records with a flag set, with the write's phase set and
  // the undo history suspended; taking calls out (the container notifies).
  virtual void TakeAdditionsOff(std::vector<std::unique_ptr<TakenItem>>& /*taken*/) {}
  // FindAnimByPath with the record's own path, then last op 119.
  virtual BOOL GetAnimByPath(Animatable* root, Animatable** anim, Animatable** owner, int* subNum, int* paramIndex,
                             Tab<int>* numbers);
  virtual BOOL FindAnimByPath(Animatable* root, const Tab<WStr*>& path, const Tab<int>& pathNumbers, Animatable** anim,
                              Animatable** owner, int* subNum, int* paramIndex, Tab<int>* numbers);
  // Re-applies the record after a reload; root is the owner's node or
  // material.
  virtual void Override(Animatable* root);
  // Moves every reference of the recorded animatable to newAnim when the
  // record is location dependent.
  virtual void OverrideLocDep(ReferenceTarget* newAnim);
  virtual void PostOverride() {}
  // 0 keep (flags cleared), 1 drop, 2 renew as a fresh record of its kind.
  virtual int GetResetAction();
  virtual BOOL IsGenericKind();
  // A chunk the base does not know: skipped.
  virtual IOResult LoadChunk(ILoad* iload);
  // The first part of the record's Class_ID.
  virtual int GetKind();
  // Owner queries; all answer null / FALSE without owner.
  virtual ReferenceTarget* GetOwnerTarget();
  virtual RefBase* GetOwner();
  virtual RefNode* GetRefNode();
  virtual INode* GetOwnerNode();
  virtual ReferenceServices* GetHelper();
  // Another record of the same owner records anim at these numbers.
  virtual BOOL IsDuplicatePath(Animatable* anim, const Tab<int>& numbers);
  virtual int GetReplaceAlways();
  virtual void SetReplaceAlways(int replaceAlways);
  virtual void OverrideModifier(Animatable* root, IDerivedObject* derivObj, ModContext* mc);
  virtual ModContext* GetModContext(Animatable* root);
  virtual IDerivedObject* WrapModifierWithLocalData(Animatable* root, ModContext** mc);
  virtual IDerivedObject* WrapModifier(Animatable* root);
  virtual void CollectOwnedNodes(INodeTab& nodes) {}
  virtual void ReanchorToParent();
  virtual void PropagateModified();
  virtual RefNode* AdoptNode(INode* node, WStr* name);
  virtual void UnmarkDeletedNode(WStr* name);
  virtual void MarkUserModified();
  virtual void QueuePostOverride();
  virtual int GetCollectGeneration();
  virtual void AttachLocDepFlag(Animatable* anim, LocDepFlag* flag);
  virtual LocDepFlag* GetLocDepFlag(Animatable* anim);
  virtual BOOL IsLocationDependent(Animatable* anim);
  // Replacement primitives: move references from one animatable to another.
  virtual void ReplaceAnim(ReferenceTarget* oldAnim, ReferenceTarget* newAnim);
  virtual void ReplaceAnimRecursive(ReferenceTarget* oldAnim, ReferenceTarget* newAnim, ReferenceMaker* parent);
  virtual void TransferAnim(ReferenceTarget* oldAnim, ReferenceTarget* newAnim);
  virtual void ReplaceAnimAndSubs(ReferenceTarget* found, ReferenceTarget* recorded);
  virtual void ReplaceRefAndNotify(ReferenceMaker* maker, ReferenceTarget* target, int index);
  virtual void ReplaceAnimKeepCustAttribs(Animatable* oldAnim, Animatable* newAnim);
  virtual void HoldPathByNumber();
  // The owner's "Persist in scene" setting; FALSE without owner.
  virtual BOOL GetPersistRef();
  virtual BOOL CanReplace(ReferenceTarget* target, Animatable* parent);
  virtual BOOL IsIgnoredChange(PartID partID);
  // A modified plain record keeps the user's whole animatable. A kind never
  // answers TRUE without the Modified flag (IsRealDependency relies on it).
  virtual BOOL KeepsModifiedAnim();
  // Whether path children below this record get records of their own.
  virtual BOOL TracksSubAnim(int subNum);
  // A reload re-uses a record of kind that has no state and holds no
  // reference: the record becomes what a new record of that kind made for
  // anim would be (path, flags and replace-always are the caller's) and
  // answers TRUE. FALSE, with nothing changed, where the kind cannot: a new
  // record takes the place.
  virtual BOOL RepointAsNew(ReferenceTarget* /*anim*/, int /*kind*/) { return FALSE; }
  // Whether every reference the record answers (NumRefs, GetReference) is
  // empty: nothing it still holds could tell a new record of its kind from
  // it. A reload asks it of each entry it re-uses; the kinds that re-use
  // themselves answer from their members.
  virtual bool HoldsNoReference();
  // Whether Override, with the record's flags as they are, leaves the
  // owner's table alone: it neither reads nor changes the table or another
  // record of the owner (nothing appended, dropped or looked up there). A
  // reload's update may then re-apply the record while the owner's records
  // without a change stay in their entries. The plain record answers for
  // itself only: a kind must answer for its own Override.
  virtual bool OverrideKeepsTable();
  // Whether the record's flags are flag alone (Modified or LocDep: the
  // states whose Override the kinds answer OverrideKeepsTable for).
  bool HasOnlyFlag(BYTE flag) const { return flags_ == flag; }
  virtual void ModStackChanged() {}
  virtual void PrintData();
  virtual WStr GetDataString();
  virtual int GetLastOperation() { return lastOperation_; }
  virtual void SetOperationStamp(int stamp) { operationStamp_ = stamp; }
  virtual int GetOperationStamp() { return operationStamp_; }
  virtual WStr GetTypeName();

  // ---- owner bookkeeping (not virtual) ----
  // Set by the owning RefBase when it takes the record as one of its
  // references, cleared when it drops it. Never saved.
  void SetOwner(RefAnimOwner* owner) { owner_ = owner; }
  // The owner as this layer sees it: the same record as GetOwner().
  RefAnimOwner* GetOwnerRecord() const { return owner_; }
  // TRUE when a change of the record's animatable may be the plug-in's own
  // work: an operation runs, and it is no load or unload of another
  // reference (core/OperationState.h). One read outside operations.
  BOOL IsOperationWorkingOnOwner() const;
  void SetLastOperation(int op) { lastOperation_ = op; }
  // The record's own path and numbers, read in place (no copies).
  const Tab<WStr*>& PathItems() const { return path_->names; }
  const Tab<int>& PathNumbers() const { return path_->numbers; }
  // GetAnimByPath with the numbers found kept in numbers (no copy of them
  // is made), for the re-applying of a change, which keeps them only when
  // they differ from the record's own.
  BOOL LookUpOwnPath(Animatable* root, Animatable** anim, Animatable** owner, int* subNum, int* paramIndex,
                     FoundPathNumbers& numbers);

  // ---- RefAnimInterface ----
  int GetPathSize() override;
  void SetPathSize(int size) override;
  WStr GetPathItem(int index) override;
  void SetPathItem(int index, const WStr& item) override;
  int GetPathByNumberItem(int index) override;
  void SetPathByNumberItem(int index, int number) override;

 protected:
  // The flag byte, for kinds that set their bits through the undoable flag
  // setters themselves.
  std::uint8_t* FlagByte() { return &flags_; }
  // Replaces reference 0 (the old anim is released).
  void ReplaceAnimReference(ReferenceTarget* anim);
  // Step E of an override: the numbers found become the record's, last
  // operation 120.
  void FinishOverride(const Tab<int>& found);
  void FinishOverride(const FoundPathNumbers& found);
  // The numbers found become the record's (its path is renewed only where
  // they differ).
  void KeepFoundNumbers(const FoundPathNumbers& found);
  // Empties the path (its strings are shared copies: nothing is freed).
  void ClearPath();
  // The record's path becomes the kept copy of names and numbers.
  void AssignPath(const Tab<WStr*>& names, const Tab<int>& numbers) { path_ = SharedRefAnimPath(names, numbers); }

 private:
  RefAnimOwner* owner_ = nullptr;
  ReferenceTarget* anim_ = nullptr;
  // Names and numbers, kept once for all records with the same path.
  const RefAnimPath* path_ = EmptyRefAnimPath();
  // Only the low byte is used, tested and saved.
  std::uint8_t flags_ = 0;
  // A step id (REFANIM_OP_*, all below 32768): two bytes keep the record
  // in the allocator's next smaller block size.
  std::int16_t lastOperation_ = REFANIM_OP_NONE;
  int replaceAlways_ = 0;
  int operationStamp_ = 0;
};

// The registry's creator of the plain record class.
void* CreateRefAnimObject(BOOL loading);
