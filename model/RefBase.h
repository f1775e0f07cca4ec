// The record that every referenced scene node and material carries. It
// references its item (slot 0) and owns the RefAnim records of the item's
// animatables (slots 1..n, in creation order, entries may be empty); it puts
// itself into the item's property list so that any animatable leads back to
// it, keeps a picture of the item's sub-anim tree, and runs the collect,
// apply, update and reset passes over its records.
//
// Invariants:
// - NumRefs is 1 + the number of table entries; a subclass numbers its own
//   slots from RefBase::NumRefs on.
// - every record in the table has this RefBase as its owner pointer; a
//   record that leaves a slot loses it.
// - a record answers REF_STOP to every message, so no message travels past it.
// - while a reference that is not persisted is unloaded, saved or
//   duplicated, the item and the records without an override are held
//   weakly, so the host leaves them out of the file or the copy.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

#include "FunctionPublishing.h"
#include "INodeTab.h"
#include "MAXException.h"
#include "Notify.h"
#include "ReferenceTarget.h"
#include "RemapDir.h"
#include "Tab.h"
#include "WStr.h"
#include "core/ClassRegistry.h"
#include "core/SceneChunks.h"
#include "core/StringTabUtils.h"
#include "model/RefSubAnim.h"
#include "refanim/RefAnimOwner.h"
#include "refanim/RefPath.h"
#include "refanim/ReferenceServices.h"

class RefAnim;
class ReferenceServices;
class SpareRefAnims;
struct RefPathFilter;
struct ChangedRefAnimsWalk;
class ChangedRefAnims;
struct RefPathItem;

constexpr Class_ID REFBASE_CLASS_ID(0x8663dfa6, 0x3f273883);
// The stamp written as chunk 0 of every record.
constexpr float REFBASE_FILE_STAMP = 10701.0f;

// The function-published face of a RefBase ("RefBase" in scripts).
class RefBaseInterface : public FPMixinInterface {
 public:
  FPInterfaceDesc* GetDesc() override;
  // fid 0 NumRefAnims, fid 1 GetRefAnim (plain int index, null outside the
  // table); any other id answers FPS_NO_SUCH_FUNCTION.
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;

  virtual int NumRefAnims() = 0;
  // Null for an index below 0 or not below the count.
  virtual ReferenceTarget* GetRefAnim(int index) = 0;
};

class RefBase : public ReferenceTarget, public RefAnimOwner, public RefBaseInterface {
 public:
  // The flag has no effect: a record is the same however it is made.
  explicit RefBase(BOOL loading = FALSE);
  // Unregisters the operation-end handler, drops every reference (which
  // also takes the marker out of the item's property list) and frees the
  // recorded tree.
  ~RefBase() override;

  // --- Host interface ---
  FPInterface* GetInterface(Interface_ID id) override;
  using ReferenceTarget::GetInterface;
  SClass_ID SuperClassID() override { return REFBASE_SUPER_CLASS_ID; }
  Class_ID ClassID() override { return REFBASE_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override;
  // No slot of a plain record moves when targets are swapped.
  BOOL CanTransferReference(int i) override { return FALSE; }
  int NumRefs() override;
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  // Records stay out of upward dependent walks: they never count as users
  // of an animatable.
  int DoEnumDependentsImpl(DependentEnumProc* dep) override { return 0; }
  // Bookkeeping, not a user of what it references: the plug-in's own
  // dependency searches pass over makers that answer FALSE here.
  BOOL IsRefMaker() override { return FALSE; }
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  BOOL HoldsForUse(ReferenceTarget* rtarg) override;
  // Structure-change handling; REF_STOP in every case.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  // Clones only the records that carry an override; the others stay empty
  // entries of the same table size. Owner, target and tree are not copied.
  void BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) override;

  // --- Record-lookup marker (AnimProperty, through RefAnimOwner) ---
  // The record's life follows the host's references, never the item's
  // property list.
  BOOL DontDelete() override { return TRUE; }
  DWORD ID() override { return APROP_REFBASE; }

  // --- RefAnimOwner ---
  RefBase* AsRefBase() override { return this; }
  ReferenceTarget* AsRefTarget() override { return this; }

  // --- Published interface ---
  int NumRefAnims() override { return RefAnims.Count(); }
  ReferenceTarget* GetRefAnim(int index) override;

  // --- The record's own virtual interface ---
  virtual BOOL IsRefAnimInScope(RefAnim* record, int resetFlags) { return TRUE; }
  // Re-collects a pending structure change, collects every record, and
  // re-collects again when a change arrived meanwhile.
  virtual void Collect();
  virtual void StoreProperties() {}
  // Runs RefAnim::Override on every record, records appended during the
  // pass included.
  virtual void ApplyOverrides();
  // The same pass from entry first on: the entries before it are left as
  // they are, but for those of changedBefore (when given), which are
  // re-applied in their table order first.
  void ApplyOverridesFrom(int first, const ChangedRefAnims* changedBefore = nullptr);
  // Moves the record to a freshly merged item: drops the records without an
  // override, re-applies the others, then records the rest anew.
  virtual void Update(ReferenceTarget* newTarget);
  // Collect when an item is referenced.
  virtual void RememberOverrides();
  virtual void RestoreAfterSave() {}
  virtual void ResetOverrides(int resetFlags);
  virtual void ApplyNamePrefix(WStr prefix) {}
  // The owner's name prefix; empty without an owner.
  virtual WStr GetNamePrefix();
  ReferenceTarget* GetTarget() override { return Target; }
  ReferenceServices* GetOwner() override { return Owner; }
  // TRUE when some record carries an override flag.
  virtual BOOL HasOverrides();
  // TRUE when the owner lives outside the main scene or a merge runs;
  // FALSE without an owner.
  virtual BOOL IsOwnerNested();
  // The animatable whose sub-anims the records' paths start below.
  virtual Animatable* GetSubAnimRoot() { return Target; }
  // Mode 1 lists every record; any other mode prints the count.
  virtual void PrintData(int mode);
  virtual WStr GetDescription();
  // Unless keep, drops the records without an override.
  virtual void DropUnusedRefAnims(BOOL keep);
  virtual WStr GetTypeName();

  // --- Other operations ---
  // Set by the creator of the record and by the owning helper when it
  // stores or replaces the record; never saved.
  void SetOwner(ReferenceServices* owner) { Owner = owner; }
  // The owner's PersistRef parameter at time 0; FALSE without an owner.
  // A save asks it for every slot of every node record: it stays inline.
  BOOL IsPersistRef() final { return Owner && Owner->IsPersistRef() ? TRUE : FALSE; }
  // TRUE when a change of the record's item may be the plug-in's own work:
  // an operation runs, and it is no load or unload of another reference
  // (core/OperationState.h). One read outside operations.
  BOOL IsOperationWorkingOnOwner() const;
  // A copy of the table (the pointers, not the records).
  Tab<RefAnim*> GetRefAnims() override { return RefAnims; }
  // Grows the table by one entry and fills it with the record, with
  // reference messages off; a null record leaves an empty entry.
  void AppendRefAnim(RefAnim* record);
  // RefAnim::CollectOwnedNodes of every record, in table order.
  void GatherRefAnimNodes(INodeTab& nodes);

  // --- The RefAnim tree ---
  // Records the item's sub-anim tree and creates the records it lacks.
  void CreateRefAnims();
  // A new record taking its item's records from a record of the same kind
  // of item that carries no override: the entries and the recorded tree
  // move over and are pointed at the item's animatables in one walk, with
  // the same entries, in the same order, as CreateRefAnims would make.
  // Entries of any kind other than the plain one are made anew in their
  // place. FALSE (and nothing taken) when this record has entries already
  // or the item's structure is not the one recorded: the caller makes the
  // records with CreateRefAnims.
  bool AdoptRefAnims(RefBase* from);
  // One record of the kind from the factory, owned by this RefBase but not
  // referenced yet (callers append it). Null when the factory makes none or
  // one of another kind. The names and numbers are copied.
  RefAnim* CreateRefAnim(int kind, Animatable* anim, const RefPathNames& names, const RefPathNumbers& numbers,
                         int initialFlags);
  // A fresh record of the same kind, animatable and path, flags 0.
  RefAnim* RecreateRefAnim(RefAnim* record);
  RefAnim* CreateClassifiedRefAnim(Animatable* anim, Animatable* node, const RefPathNames& names,
                                   const RefPathNumbers& numbers, int initialFlags);
  void CreateRefAnimForObject(Animatable* anim, Animatable* node, const RefPathNames& names,
                              const RefPathNumbers& numbers, BOOL removeFirst);
  void CreateRefAnimsForSubTree(Animatable* anim, Animatable* parent, const RefPathNames& names,
                                const RefPathNumbers& numbers, BOOL removeFirst, BOOL recordRemoval);
  void ReplaceRefAnimsAt(Animatable* anim, const RefPathNames& names, const RefPathNumbers& numbers) override;
  // This record's RefAnim of the animatable at exactly that number path.
  RefAnim* FindRefAnim(Animatable* anim, const RefPathNumbers& numbers);
  // Drops (leaving empty entries) every record other than except whose path
  // starts with names and numbers; empty paths match every record.
  void RemoveRefAnimsUnderPath(const RefPathNames& names, const RefPathNumbers& numbers, RefAnim* except) override;
  // As RemoveRefAnimsUnderPath; answers the entry (reference number) that
  // held the record of exactly that path, 0 when none was dropped.
  int RemoveRefAnimsUnderPathKeepingEntry(const RefPathNames& names, const RefPathNumbers& numbers, RefAnim* except);
  // Fills entry with the record when it is an empty entry of the table,
  // else appends the record.
  void PutRefAnimAt(int entry, RefAnim* record);
  // Drops the records without an override and removes their entries.
  void RemoveUnusedRefAnims();
  // The same table change as RemoveUnusedRefAnims, but the records that
  // can wait (SpareRefAnims::CanSpare) go to spares instead of being
  // dropped, in table order.
  void SetAsideUnusedRefAnims(SpareRefAnims& spares);
  // CreateRefAnims for the item of an update whose records without an
  // override wait in spares: where the walk would make a new record, a
  // spare of the same path becomes what the new record would be, in the
  // new record's place (RepointEntry's rule); otherwise the record is made.
  // The table and the tree are the ones CreateRefAnims makes.
  void CreateRefAnims(SpareRefAnims& spares);
  // Whether every record could wait in spares (SpareRefAnims::CanSpare:
  // none carries an override, holds a reference or is locked) and the
  // item's tree is recorded: an update may then leave the records in their
  // entries and point them at the new item in place (RepointRefAnims).
  bool HasOnlySpareRefAnims();
  // Whether an update may leave every record in its entry beside the ones
  // that carry the user's changes, which go to changed: the item's tree
  // is recorded, no entry is empty, each changed record's Override keeps
  // out of the table (RefAnim::OverrideKeepsTable),
  // and every other record could wait in spares held by this record alone
  // (SpareRefAnims::CanWaitHeldBy). At least one record is changed.
  bool CollectChangedRefAnims(ChangedRefAnims& changed);
  // What SetAsideUnusedRefAnims does to the records out of changed before
  // their drop, in its order, without the drop: each one this record alone
  // holds lets go of the references it still holds.
  void ReleaseUnchangedRefAnims(const ChangedRefAnims& changed);
  // After the changes of changed were re-applied to the new item with the
  // other records still in their entries: the walk of the recorded tree
  // over the new item that leaves the table and the tree CreateRefAnims
  // (spares) makes from the records the set-aside leaves. A changed record
  // stays where that walk finds it on its animatable; every other entry is
  // taken at its own path as that walk takes its spare. The table then
  // holds the changed records first, in their order, and the others in
  // the walk's. FALSE where the item or the table differs from what that
  // needs: the entries the walk reached hold the new item's animatables,
  // the others are as they were, the table's order is untouched.
  // entries: the table's entries when changed was collected.
  bool RepointAroundChangedRefAnims(const ChangedRefAnims& changed, int entries);
  // Raises a MAXException: message, the record's description and the
  // caught exception's text.
  [[noreturn]] void ThrowRefAnimError(RefAnim* record, const WStr& message, const MAXException* exception);
  // The text ThrowRefAnimError raises; exceptionText may be null.
  static WStr ComposeRefAnimError(RefAnim* record, const WStr& message, const WStr* exceptionText);

  // --- Sub-anim structure changes ---
  // Compares the recorded tree with the live item, turns the differences
  // into records and records the tree again. The operation phase and Busy
  // are restored however it ends.
  void Recollect();
  // Records the tree again without touching any record.
  void RebuildSubAnimTree();
  // Registered for the plug-in's operation-ends notification while a
  // structure change that arrived during one of its operations waits.
  static void OnOperationEnd(void* param, NotifyInfo* info);

  // State readers (tests, subclasses, the engine).
  RefSubAnim* GetRecordedTree() { return RecordedTree; }
  BOOL IsBusy() const { return Busy != 0; }
  BOOL IsOperationEndArmed() const { return OperationEndArmed != 0; }
  BOOL IsRecollectPending() const { return RecollectPending != 0; }
  void SetRecollectPending(BOOL on) { RecollectPending = on ? 1 : 0; }

 protected:
  // Ends a Busy span on every exit path.
  class BusyScope {
   public:
    explicit BusyScope(RefBase* owner) : owner_(owner) { owner_->Busy = 1; }
    ~BusyScope() { owner_->Busy = 0; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    RefBase* owner_;
  };
  // Spans a new record taking its first item: the walk that makes the
  // record's entries records the tree, so taking the item does not walk it
  // a first time.
  class FirstItemScope {
   public:
    explicit FirstItemScope(RefBase* owner) : owner_(owner) { owner_->TakingFirstItem = 1; }
    ~FirstItemScope() { owner_->TakingFirstItem = 0; }
    FirstItemScope(const FirstItemScope&) = delete;
    FirstItemScope& operator=(const FirstItemScope&) = delete;

   private:
    RefBase* owner_;
  };

  // The chunks every record writes: the stamp first, the entry count last;
  // a subclass writes its own chunks between the two.
  void SaveStampChunk(ISave* isave, FirstIOError& err);
  void SaveRefAnimCountChunk(ISave* isave, FirstIOError& err);
  // Reads a record's chunks: the stamp and the entry count here, every other
  // id through readOwn (skipped when there is none). A failure empties the
  // table and is returned.
  IOResult LoadRecordChunks(ILoad* iload, const std::function<IOResult(USHORT id)>& readOwn);
  // Frees the recorded tree, starts a new one at the sub-anim root and hands
  // each path child of the root to visit (root, child, its item name, its
  // index). Without a root the old tree stays and nothing is visited.
  void RestartRecordedTree(const std::function<void(Animatable*, Animatable*, const WStr&, int)>& visit);
  // names and numbers are the path of anim; the walk extends them in place
  // for each level below and leaves them as they were.
  void WalkLevel(Animatable* anim, Animatable* parent, RefSubAnim* parentNode, RefPathNames& names,
                 RefPathNumbers& numbers, int subIndex);
  void CompareSubAnimTree(RefSubAnim* node, Animatable* parent, const RefPathNames& names,
                          const RefPathNumbers& numbers, int subIndex);
  void RecordSubAnimLevel(Animatable* anim, Animatable* parent, RefSubAnim* parentNode, int subIndex, int depth);
  // The walk of AdoptRefAnims over the records this record holds already
  // with its recorded tree (a record of the item's earlier copy that is
  // given the new item): each entry is pointed at the item's animatable of
  // its path. FALSE (every entry dropped, the tree freed) where the item is
  // not the one recorded. With inPlaceOnly, a tree of another shape is not
  // walked again and FALSE leaves the entries and the tree to the caller:
  // the entries the walk reached before it failed hold the new item's
  // animatables, the others are as they were.
  bool RepointRefAnims(bool inPlaceOnly = false);
  // The in-place walk of RepointRefAnims over root; with changed, each
  // record place is taken as RepointAroundChangedRefAnims says. Exceptions
  // end in FALSE.
  bool RepointInPlace(Animatable* root, ChangedRefAnimsWalk* changed);
  // Drops every entry and frees the recorded tree.
  void ForgetRefAnims();
  // One level of AdoptRefAnims' walk; FALSE where the item differs from the
  // recorded tree. cursor is the next entry the walk reaches.
  // With changed, a level recorded in another shape than the walk's (a
  // tree recorded again after a structure change or a load) is made anew
  // where the walk meets it (RewalkSubTree), node then being the new one.
  // (Made for each mode: the plain walk is not slowed by the other's steps,
  // and takes node as it is.)
  template <bool kAroundChanged>
  using RecordedNode = std::conditional_t<kAroundChanged, RefSubAnim*&, RefSubAnim*>;
  template <bool kAroundChanged>
  bool RepointLevel(Animatable* anim, Animatable* parent, RecordedNode<kAroundChanged> node,
                    std::vector<RefPathItem>& names, RefPathNumbers& numbers, int subIndex, int& cursor,
                    ChangedRefAnimsWalk* changed);
  // The walk's own level for anim (RewalkLevel) in place of node, which is
  // freed; FALSE (node left as it is) where an entry is not the walk's.
  bool RewalkSubTree(Animatable* anim, Animatable* parent, RefSubAnim*& node, std::vector<RefPathItem>& names,
                     RefPathNumbers& numbers, int subIndex, int& cursor, ChangedRefAnimsWalk& walk);
  // The record place of RepointAroundChangedRefAnims' walk at anim:
  // record is the changed record found there, or the next entry out of
  // the changed ones, pointed at anim (RepointEntry). FALSE where the
  // place is not the one that entry or that found record was made for.
  bool TakeEntryAroundChanged(ChangedRefAnimsWalk& walk, int& cursor, int kind, Animatable* anim,
                              std::vector<RefPathItem>& names, const RefPathNumbers& numbers, RefAnim*& record);
  // Moves the changed records to the front of the table in their order,
  // the others following in theirs; the table holds the same records, so
  // no reference changes. The table holds the changed records at their
  // places (ChangedRefAnims::HeldAtPlaces).
  void PutChangedRefAnimsFirst(const ChangedRefAnims& changed);
  // Points entry slot at anim as a new record of kind at the path would be,
  // or puts a new record in its place. numbersMatch: the caller took the
  // entry for having exactly these path numbers.
  RefAnim* RepointEntry(int slot, int kind, Animatable* anim, std::vector<RefPathItem>& names,
                        const RefPathNumbers& numbers, bool numbersMatch = false);
  // For entries whose recorded tree has another shape than the one the
  // records' walk makes (a tree recorded again after a load or a structure
  // change descends where the walk does not): the records' walk over the
  // item, pointing each entry it reaches at the item's animatable and making
  // the tree anew. FALSE (entries and tree left to the caller) where the
  // entries are not the ones the walk would make.
  // With changed, each record place is taken as RepointAroundChangedRefAnims
  // says.
  bool RewalkRefAnims(Animatable* root, ChangedRefAnimsWalk* changed = nullptr);
  // One level of RewalkRefAnims: as WalkLevel, with the next entry in place
  // of a new record.
  bool RewalkLevel(Animatable* anim, Animatable* parent, RefSubAnim* parentNode, std::vector<RefPathItem>& names,
                   RefPathNumbers& numbers, int subIndex, int& cursor, ChangedRefAnimsWalk* changed);
  // One level of CreateRefAnims(spares): every step as in WalkLevel, with
  // the path's names read only where a record compares or keeps them, and
  // FindRefAnim asked only for a path filter may hold.
  void WalkLevelWithSpares(Animatable* anim, Animatable* parent, RefSubAnim* parentNode,
                           std::vector<RefPathItem>& names, RefPathNumbers& numbers, int subIndex,
                           RefPathFilter& filter, SpareRefAnims& spares);
  // The walk's new record at the path, appended: a spare re-pointed, else
  // one made.
  RefAnim* AppendNewOrSpareRefAnim(int kind, Animatable* anim, std::vector<RefPathItem>& names,
                                   const RefPathNumbers& numbers, SpareRefAnims& spares);
  // The reference index of record in this RefBase, or -1.
  int FindRefAnimSlot(RefAnim* record);
  void ArmOperationEnd();

  ReferenceServices* Owner = nullptr;
  ReferenceTarget* Target = nullptr;
  Tab<RefAnim*> RefAnims;
  RefSubAnim* RecordedTree = nullptr;
  // Flags, one byte each: every referenced node and material has a record.
  std::uint8_t Busy = 0;
  std::uint8_t OperationEndArmed = 0;
  std::uint8_t RecollectPending = 0;
  std::uint8_t TakingFirstItem = 0;
};

// The record attached to an animatable through its marker, or null.
RefBase* GetRefBaseFromAnim(Animatable* anim);
// The static RefBase class descriptor.
ClassDesc2* GetRefBaseDesc();
// The registry's creator of the class.
void* CreateRefBaseObject(BOOL loading);
