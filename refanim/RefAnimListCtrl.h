// The record of a list controller. Unlike the layer record it keeps the
// user's edits of the list item by item: items of the file's list given
// another name or deleted, controllers inserted (held as references 2 and
// up), and the active item the user chose. It follows the list's messages
// to keep these tables and one monitored entry per item in step, moves the
// paths of the records below the list's items when items come or go, and
// on reload re-applies the edits to the freshly merged list in a fixed
// order (names, deletions, insertions, active item).
//
// References: 0 the list, 1 the list's last sub-anim (its weights), 2 + k
// the controller of inserted entry k.
#pragma once

#include "refanim/ListCtrlEntries.h"
#include "refanim/RefAnim.h"

class IListControl;
class ListTablesUndo;

constexpr Class_ID REFANIM_LISTCTRL_CLASS_ID(0x30008, 0);

class RefAnimListCtrl : public RefAnim {
 public:
  RefAnimListCtrl() = default;
  // Drops all references, then the tables.
  ~RefAnimListCtrl() override;

  Class_ID ClassID() override { return REFANIM_LISTCTRL_CLASS_ID; }
  // Reference 1 never moves; inserted controllers always may.
  BOOL CanTransferReference(int i) override;
  int NumRefs() override { return kFirstAddedRef + static_cast<int>(tables_.added.size()); }
  RefTargetHandle GetReference(int i) override;
  // Reference 0 also refreshes the monitored names and controllers by
  // position while no operation runs.
  void SetReference(int i, RefTargetHandle rtarg) override;
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;
  BOOL IsRealDependency(ReferenceTarget* rtarg) override;
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  void SetAnim(ReferenceTarget* anim) override;
  void Override(Animatable* root) override;
  BOOL KeepsModifiedAnim() override { return FALSE; }
  BOOL TracksSubAnim(int subNum) override;
  // The controllers of the list's items, in order, when the user inserted,
  // deleted or renamed items.
  bool NoteWrittenEdits(std::vector<AnimHandle>& written) override;
  // Each inserted controller written is a file item from now on: its entry
  // and slot go, as when the user deletes the item, and the item it
  // monitors is the file's. When the list stands as written, the renamed
  // and deleted items go too and the items are counted as the file's.
  void FollowWrittenFile(const std::vector<AnimHandle>& written) override;
  void PrintData() override;
  WStr GetDataString() override;
  WStr GetTypeName() override;

  void CollectActive(IListControl* list);
  void RebuildMonitored(IListControl* list);
  // Copies the active item and the renamed, deleted and added tables of
  // source into target (inserted controllers cloned through remap when
  // given); target's monitored entries stay.
  static void CopyListData(RefAnimListCtrl* source, RefAnimListCtrl* target, RemapDir* remap);
  // index when the item there is named name; -1 otherwise.
  static int FindListItem(IListControl* list, int index, const WStr& name);
  static bool IsPathPrefix(Tab<WStr*> names, Tab<WStr*> prefixNames, Tab<int> numbers, Tab<int> prefixNumbers);

  // Once an undo or redo in which a user's callback changed the list has
  // ended: the list's active item, where the undo's restores left it apart
  // from the record, is the user's choice, and a record whose tables keep
  // the user's edits is marked as holding them again, as the undo of an
  // earlier edit's mark may have taken it off after the callback.
  void FollowListAfterUndo();

  ListCtrlTables& Tables() { return tables_; }
  // Puts tables in place of the record's, as an undo or redo of them does:
  // the records below an item are named by the item's name, so those of an
  // item whose name the tables change take the name they give.
  void PutTables(const ListCtrlTables& tables);
  int GetActiveIndex() const { return activeIndex_; }
  const WStr& GetActiveName() const { return activeName_; }
  int GetActiveSetByUser() const { return activeSetByUser_; }
  ReferenceTarget* GetLastSubAnim() { return lastSub_; }

  static constexpr int kLastSubRef = 1;
  static constexpr int kFirstAddedRef = 2;

 private:
  IListControl* ListOf(Animatable* anim);
  void TrackNameChange();
  void TrackStructureChange();
  void CheckActiveItem();
  // The list's active item is the user's choice.
  void TakeActiveItem(IListControl* list, int active);
  // Steps 3.1 to 3.3 of a name change for monitored entry j.
  void RecordNewName(int j, const WStr& old, const WStr& cur);
  void RenamePathsBelow(int item, const WStr& oldName, const WStr& newName);
  void RenumberPathsBelow(int delta, int start, int before);
  // A file item's index among the file items the user did not delete.
  int PlaceAmongKeptItems(int fileIndex) const;
  // Makes entry position of the added table (its slot empty), then puts
  // ctrl in its slot, each as its own undo step of undo.
  void InsertAdded(int position, AddedCtrl entry, ReferenceTarget* ctrl, ListTablesUndo& undo);
  // The recorded active item moves with the items: an item inserted
  // (delta 1) or deleted (delta -1) at index at, before or at it, moves its
  // index; when it is the item deleted, the list's new active item is
  // recorded in its place, as the user's choice when the user inserted it.
  void FollowActiveItem(IListControl* list, int delta, int at);
  void DropAdded();

  ReferenceTarget* lastSub_ = nullptr;
  int activeIndex_ = 0;
  WStr activeName_;
  int activeSetByUser_ = 0;
  ListCtrlTables tables_;
};

void* CreateRefAnimListCtrlObject(BOOL loading);
