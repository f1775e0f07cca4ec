#include "refanim/RefAnimListCtrl.h"

#include <algorithm>
#include <string>
#include <utility>

#include "Hold.h"
#include "ListControl.h"
#include "MaxScript.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "core/ClassTests.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "core/ValueRestore.h"
#include "refanim/ListCtrlRestore.h"
#include "refanim/ListEditsDuringUndo.h"
#include "refanim/RefAnimOwner.h"
#include "refanim/RefPath.h"
#include "refanim/SubAnimPaths.h"

namespace {

constexpr int kTypeNameString = 20;

constexpr USHORT kActiveChunk = 42;
constexpr USHORT kActiveNameChunk = 43;
constexpr USHORT kRenamedCountChunk = 44;
constexpr USHORT kRenamedChunk = 45;
constexpr USHORT kDeletedCountChunk = 46;
constexpr USHORT kDeletedChunk = 47;
constexpr USHORT kAddedCountChunk = 48;
constexpr USHORT kAddedChunk = 49;
constexpr USHORT kMonitoredCountChunk = 50;
constexpr USHORT kMonitoredChunk = 51;
constexpr USHORT kNameSubChunk = 0;
constexpr USHORT kIndexSubChunk = 1;
constexpr USHORT kNewNameSubChunk = 2;

// A count read from a file only sizes a reservation: entries are appended
// as their chunks arrive, so a damaged count can cost nothing.
constexpr int kMaxReserve = 1024;

IOResult WriteInt(ISave* isave, USHORT id, int value) {
  ULONG written = 0;
  isave->BeginChunk(id);
  IOResult res = isave->Write(&value, sizeof value, &written);
  isave->EndChunk();
  return res;
}

IOResult WriteText(ISave* isave, USHORT id, const WStr& text) {
  isave->BeginChunk(id);
  IOResult res = isave->WriteWString(text.data());
  isave->EndChunk();
  return res;
}

IOResult ReadInt(ILoad* iload, int& value) {
  ULONG read = 0;
  return iload->Read(&value, sizeof value, &read);
}

// Reads the next sub-chunk of the open chunk with read(iload); a missing
// sub-chunk is a damaged record.
template <class Fn>
IOResult ReadSubChunk(ILoad* iload, Fn read) {
  IOResult res = iload->OpenChunk();
  if (res != IO_OK) return res == IO_END ? IO_ERROR : res;
  res = read(iload);
  IOResult closed = iload->CloseChunk();
  return res == IO_OK ? closed : res;
}

// The name and index sub-chunks that every kind of entry starts with.
IOResult WriteNameAndIndex(ISave* isave, const WStr& name, int index) {
  IOResult res = WriteText(isave, kNameSubChunk, name);
  IOResult indexRes = WriteInt(isave, kIndexSubChunk, index);
  return res != IO_OK ? res : indexRes;
}

IOResult ReadNameAndIndex(ILoad* iload, WStr& name, int& index) {
  IOResult res = ReadSubChunk(iload, [&name](ILoad* l) { return l->ReadWStringChunk(name); });
  if (res == IO_OK) res = ReadSubChunk(iload, [&index](ILoad* l) { return ReadInt(l, index); });
  return res;
}

template <class T>
void Reserve(std::vector<T>& table, int count) {
  table.clear();
  if (count > 0) table.reserve(static_cast<size_t>(std::min(count, kMaxReserve)));
}

std::wstring Number(long long n) { return std::to_wstring(n); }

}  // namespace

// The undo of the item tables in steps. The host undoes and redoes a change
// of an inserted controller's slot by the slot's number, on the tables as
// they then stand, so the tables must stand as they stood when the slot
// changed: a table record covers table changes only (Begin before them,
// Put after them), never a slot change. It then only moves controllers
// between slots; the slots' own records take them and let them go.
class ListTablesUndo {
 public:
  explicit ListTablesUndo(RefAnimListCtrl* record) : record_(record) {}
  ~ListTablesUndo() { delete pending_; }
  ListTablesUndo(const ListTablesUndo&) = delete;
  ListTablesUndo& operator=(const ListTablesUndo&) = delete;

  // Notes the tables as they stand, while the host holds.
  void Begin() {
    delete pending_;
    pending_ = theHold.Holding() ? new ListCtrlRestore(record_) : nullptr;
  }
  // Puts the tables noted by Begin as the undo of the changes since, which
  // its redo gives again.
  void Put() {
    if (!pending_) return;
    pending_->TakeChangedTables();
    theHold.Put(pending_);
    pending_ = nullptr;
  }

 private:
  RefAnimListCtrl* record_;
  ListCtrlRestore* pending_ = nullptr;
};

namespace {

long long HandleOf(ReferenceTarget* target) { return target ? static_cast<long long>(target->GetHandle()) : 0; }

}  // namespace

RefAnimListCtrl::~RefAnimListCtrl() {
  DeleteAllRefsFromMe();
  activeSetByUser_ = 0;
  tables_ = ListCtrlTables();
}

IListControl* RefAnimListCtrl::ListOf(Animatable* anim) {
  return anim ? dynamic_cast<IListControl*>(anim->GetInterface(LIST_CONTROLLER_INTERFACE_ID)) : nullptr;
}

// ---- references ----

BOOL RefAnimListCtrl::CanTransferReference(int i) {
  if (i <= 0) return RefAnim::CanTransferReference(i);
  return i == kLastSubRef ? FALSE : TRUE;
}

RefTargetHandle RefAnimListCtrl::GetReference(int i) {
  if (i < kLastSubRef) return RefAnim::GetReference(0);
  if (i == kLastSubRef) return lastSub_;
  const size_t k = static_cast<size_t>(i - kFirstAddedRef);
  return k < tables_.added.size() ? tables_.added[k].ctrl : nullptr;
}

void RefAnimListCtrl::SetReference(int i, RefTargetHandle rtarg) {
  if (i == kLastSubRef) {
    lastSub_ = rtarg;
    return;
  }
  if (i >= kFirstAddedRef) {
    const size_t k = static_cast<size_t>(i - kFirstAddedRef);
    if (k < tables_.added.size()) tables_.added[k].ctrl = rtarg;
    return;
  }
  RefAnim::SetReference(i, rtarg);
  if (i != 0 || !GetAnim() || GetOperationPhase() != VT_PHASE_NONE) return;
  IListControl* list = ListOf(GetAnim());
  if (!list) return;
  const int n = std::min(static_cast<int>(tables_.monitored.size()), list->GetListCount());
  for (int j = 0; j < n; ++j) {
    tables_.monitored[static_cast<size_t>(j)].name = list->GetName(j);
    tables_.monitored[static_cast<size_t>(j)].ctrl = list->GetSubCtrl(j);
  }
}

BOOL RefAnimListCtrl::IsRealDependency(ReferenceTarget* rtarg) {
  if (rtarg != GetAnim() && rtarg != lastSub_) return TRUE;
  if (TestFlag(REFANIM_REPLACED)) return RefAnim::IsRealDependency(rtarg);
  if (TestFlag(REFANIM_MODIFIED)) return FALSE;
  return RefAnim::IsRealDependency(rtarg);
}

BOOL RefAnimListCtrl::TracksSubAnim(int subNum) {
  if (subNum < 0 || subNum >= static_cast<int>(tables_.monitored.size())) return TRUE;
  return tables_.monitored[static_cast<size_t>(subNum)].addedIndex < 0 ? TRUE : FALSE;
}

// ---- a write of the list to the main file ----

bool RefAnimListCtrl::NoteWrittenEdits(std::vector<AnimHandle>& written) {
  if (TestFlag(REFANIM_REPLACED)) return false;
  if (tables_.added.empty() && tables_.deleted.empty() && tables_.renamed.empty()) return false;
  IListControl* list = ListOf(GetAnim());
  if (!list) return false;
  const int n = list->GetListCount();
  for (int j = 0; j < n; ++j) written.push_back(Animatable::GetHandleByAnim(list->GetSubCtrl(j)));
  return true;
}

void RefAnimListCtrl::FollowWrittenFile(const std::vector<AnimHandle>& written) {
  if (TestFlag(REFANIM_REPLACED)) return;
  for (AnimHandle handle : written) {
    auto& added = tables_.added;
    size_t k = 0;
    while (k < added.size() && (!added[k].ctrl || Animatable::GetHandleByAnim(added[k].ctrl) != handle)) ++k;
    if (k == added.size()) continue;
    // As a deletion of an inserted item: the slot goes first, the tables
    // change only while no slot does (see ListTablesUndo). The list still
    // holds the controller.
    ListTablesUndo undo(this);
    DeleteReference(kFirstAddedRef + static_cast<int>(k));
    undo.Begin();
    added.erase(added.begin() + static_cast<long>(k));
    for (MonitoredCtrl& m : tables_.monitored) {
      if (m.addedIndex > static_cast<int>(k))
        --m.addedIndex;
      else if (m.addedIndex == static_cast<int>(k))
        m.addedIndex = -1;
    }
    undo.Put();
  }
  // The renames and deletions name items of the list the file had, by
  // index and name. When the record's items are those written, one for
  // one, the file's list is this one: its items are counted from it and
  // nothing is left to rename or delete (a deletion kept would delete the
  // item that now stands at the deleted one's index under the same name).
  // Otherwise the list changed after the write, and the tables are left.
  auto& monitored = tables_.monitored;
  if (monitored.size() != written.size()) return;
  for (size_t j = 0; j < monitored.size(); ++j)
    if (!monitored[j].ctrl || monitored[j].addedIndex >= 0 ||
        Animatable::GetHandleByAnim(monitored[j].ctrl) != written[j])
      return;
  if (tables_.deleted.empty() && tables_.renamed.empty()) return;
  ListTablesUndo undo(this);
  undo.Begin();
  tables_.deleted.clear();
  tables_.renamed.clear();
  for (size_t j = 0; j < monitored.size(); ++j) {
    monitored[j].index = static_cast<int>(j);
    monitored[j].renamedIndex = -1;
  }
  undo.Put();
}

// ---- recording the list ----

void RefAnimListCtrl::CollectActive(IListControl* list) {
  activeIndex_ = list->GetActive();
  activeName_ = activeIndex_ < 0 || activeIndex_ >= list->GetListCount() ? WStr() : list->GetName(activeIndex_);
}

void RefAnimListCtrl::RebuildMonitored(IListControl* list) {
  tables_.monitored.clear();
  const int n = list->GetListCount();
  tables_.monitored.reserve(static_cast<size_t>(std::max(0, n)));
  for (int j = 0; j < n; ++j)
    tables_.monitored.push_back(MonitoredCtrl{list->GetName(j), j, list->GetSubCtrl(j), -1, -1});
}

void RefAnimListCtrl::SetAnim(ReferenceTarget* anim) {
  if (anim) {
    bool copied = false;
    Tab<RefAnim*> records;
    GetRefAnimsOfAnim(anim, records);
    for (int i = 0; i < records.Count(); ++i) {
      auto* other = dynamic_cast<RefAnimListCtrl*>(records[i]);
      if (!other || other == this || other->ClassID() != REFANIM_LISTCTRL_CLASS_ID) continue;
      if (!other->TestFlag(REFANIM_MODIFIED)) continue;
      CopyListData(other, this, nullptr);
      SetFlag(REFANIM_MODIFIED, TRUE, FALSE);
      copied = true;
      break;
    }
    if (!copied)
      if (IListControl* list = ListOf(anim)) {
        CollectActive(list);
        RebuildMonitored(list);
      }
    const int subs = anim->NumSubs();
    ReplaceReference(kLastSubRef, subs > 0 ? dynamic_cast<ReferenceTarget*>(anim->SubAnim(subs - 1)) : nullptr, TRUE);
  }
  ReplaceReference(0, anim, TRUE);
}

void RefAnimListCtrl::CopyListData(RefAnimListCtrl* source, RefAnimListCtrl* target, RemapDir* remap) {
  if (!source || !target || source == target) return;
  target->activeIndex_ = source->activeIndex_;
  target->activeSetByUser_ = source->activeSetByUser_;
  target->activeName_ = source->activeName_;
  // The target's own inserted controllers are let go first; the tables
  // change only while no slot does (see ListTablesUndo).
  for (int k = static_cast<int>(target->tables_.added.size()) - 1; k >= 0; --k)
    target->DeleteReference(kFirstAddedRef + k);
  ListTablesUndo undo(target);
  undo.Begin();
  target->tables_.renamed = source->tables_.renamed;
  target->tables_.deleted = source->tables_.deleted;
  target->tables_.added.clear();
  for (const AddedCtrl& entry : source->tables_.added)
    target->tables_.added.push_back(AddedCtrl{entry.name, entry.index, nullptr});
  undo.Put();
  for (size_t k = 0; k < source->tables_.added.size(); ++k) {
    ReferenceTarget* ctrl = source->tables_.added[k].ctrl;
    if (remap && ctrl) ctrl = remap->CloneRef(ctrl);
    target->ReplaceReference(kFirstAddedRef + static_cast<int>(k), ctrl, TRUE);
  }
}

RefTargetHandle RefAnimListCtrl::Clone(RemapDir& remap) {
  auto* copy = new RefAnimListCtrl;
  BaseClone(this, copy, remap);
  CopyListData(this, copy, &remap);
  return copy;
}

// ---- scene files ----

IOResult RefAnimListCtrl::Save(ISave* isave) {
  IOResult first = IO_OK;
  auto keep = [&first](IOResult res) {
    if (first == IO_OK && res != IO_OK) first = res;
  };
  isave->BeginChunk(REFANIM_CHUNK_BASE);
  keep(RefAnim::Save(isave));
  isave->EndChunk();
  ULONG written = 0;
  isave->BeginChunk(kActiveChunk);
  keep(isave->Write(&activeIndex_, sizeof activeIndex_, &written));
  keep(isave->Write(&activeSetByUser_, sizeof activeSetByUser_, &written));
  isave->EndChunk();
  keep(WriteText(isave, kActiveNameChunk, activeName_));
  keep(WriteInt(isave, kRenamedCountChunk, static_cast<int>(tables_.renamed.size())));
  for (const RenamedCtrl& e : tables_.renamed) {
    isave->BeginChunk(kRenamedChunk);
    keep(WriteNameAndIndex(isave, e.name, e.index));
    keep(WriteText(isave, kNewNameSubChunk, e.newName));
    isave->EndChunk();
  }
  keep(WriteInt(isave, kDeletedCountChunk, static_cast<int>(tables_.deleted.size())));
  for (const DeletedCtrl& e : tables_.deleted) {
    isave->BeginChunk(kDeletedChunk);
    keep(WriteNameAndIndex(isave, e.name, e.index));
    isave->EndChunk();
  }
  keep(WriteInt(isave, kAddedCountChunk, static_cast<int>(tables_.added.size())));
  for (const AddedCtrl& e : tables_.added) {
    isave->BeginChunk(kAddedChunk);
    keep(WriteNameAndIndex(isave, e.name, e.index));
    isave->EndChunk();
  }
  if (GetPersistRef()) {
    keep(WriteInt(isave, kMonitoredCountChunk, static_cast<int>(tables_.monitored.size())));
    for (const MonitoredCtrl& e : tables_.monitored) {
      isave->BeginChunk(kMonitoredChunk);
      keep(isave->Write(&e.index, sizeof e.index, &written));
      keep(isave->Write(&e.addedIndex, sizeof e.addedIndex, &written));
      keep(isave->Write(&e.renamedIndex, sizeof e.renamedIndex, &written));
      isave->EndChunk();
    }
  }
  return first;
}

IOResult RefAnimListCtrl::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    int count = 0;
    switch (iload->CurChunkID()) {
      case REFANIM_CHUNK_BASE:
        res = RefAnim::Load(iload);
        break;
      case kActiveChunk:
        res = ReadInt(iload, activeIndex_);
        if (res == IO_OK) res = ReadInt(iload, activeSetByUser_);
        break;
      case kActiveNameChunk:
        res = iload->ReadWStringChunk(activeName_);
        break;
      case kRenamedCountChunk:
        if ((res = ReadInt(iload, count)) == IO_OK) Reserve(tables_.renamed, count);
        break;
      case kDeletedCountChunk:
        if ((res = ReadInt(iload, count)) == IO_OK) Reserve(tables_.deleted, count);
        break;
      case kAddedCountChunk:
        if ((res = ReadInt(iload, count)) == IO_OK) Reserve(tables_.added, count);
        break;
      case kMonitoredCountChunk:
        if ((res = ReadInt(iload, count)) == IO_OK) Reserve(tables_.monitored, count);
        break;
      case kRenamedChunk: {
        RenamedCtrl e;
        res = ReadNameAndIndex(iload, e.name, e.index);
        if (res == IO_OK) res = ReadSubChunk(iload, [&e](ILoad* l) { return l->ReadWStringChunk(e.newName); });
        if (res == IO_OK) tables_.renamed.push_back(std::move(e));
        break;
      }
      case kDeletedChunk: {
        DeletedCtrl e;
        res = ReadNameAndIndex(iload, e.name, e.index);
        if (res == IO_OK) tables_.deleted.push_back(std::move(e));
        break;
      }
      case kAddedChunk: {
        AddedCtrl e;
        res = ReadNameAndIndex(iload, e.name, e.index);
        if (res == IO_OK) tables_.added.push_back(std::move(e));
        break;
      }
      case kMonitoredChunk: {
        MonitoredCtrl e;
        res = ReadInt(iload, e.index);
        if (res == IO_OK) res = ReadInt(iload, e.addedIndex);
        if (res == IO_OK) res = ReadInt(iload, e.renamedIndex);
        if (res == IO_OK) tables_.monitored.push_back(std::move(e));
        break;
      }
      default:
        break;
    }
    IOResult closed = iload->CloseChunk();
    if (res == IO_OK) res = closed;
    if (res != IO_OK) {
      tables_.renamed.clear();
      tables_.deleted.clear();
      tables_.added.clear();
      return res;
    }
  }
  return res == IO_END ? IO_OK : res;
}

// ---- following the user's edits ----

RefResult RefAnimListCtrl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID& partID,
                                            RefMessage message, BOOL) {
  if (GetOperationPhase() != VT_PHASE_NONE || !hTarget) return REF_STOP;
  if (IsUndoOrRedoing()) {
    if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED && hTarget == GetAnim()) TrackNameChange();
    return REF_STOP;
  }
  // A user's callback inside an undo or redo: the undo's restores after it
  // may change what the record takes now (see ListEditsDuringUndo.h).
  if (IsUndoOrRedoUnderWay()) NoteListEditDuringUndo(this);
  if (hTarget == GetAnim()) {
    if (message == REFMSG_CHANGE && partID == 0 && !TestFlag(REFANIM_REPLACED))
      CheckActiveItem();
    else if (message == REFMSG_NODE_NAMECHANGE)
      TrackNameChange();
    else if (message == REFMSG_SUBANIM_STRUCTURE_CHANGED)
      TrackStructureChange();
    return REF_STOP;
  }
  if (hTarget == lastSub_ && message == REFMSG_CHANGE && GetFlags() == 0) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  return REF_STOP;
}

// The active item, its name, the user's mark and the Modified flag all
// change with undo: an undone choice leaves the record as if it had not
// been made, so that the next reload keeps the file's active item.
void RefAnimListCtrl::CheckActiveItem() {
  IListControl* list = ListOf(GetAnim());
  if (!list) return;
  const int active = list->GetActive();
  if (active == activeIndex_) return;
  TakeActiveItem(list, active);
}

void RefAnimListCtrl::TakeActiveItem(IListControl* list, int active) {
  // The host's redo makes the item active that the choice made, whatever
  // was chosen outside the history before the undo: so does the record's.
  SetValueWithUndo(this, activeIndex_, active, RedoGives::kChangedValue);
  if (active < 0) {
    SetValueWithUndo(this, activeName_, WStr(), RedoGives::kChangedValue);
    return;
  }
  // The undo's own changes of the list never reach here: the choice is the
  // user's, made from a callback during an undo too, or what the scene
  // shows once an undo in which a callback changed the list is over.
  if (!TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  SetValueWithUndo(this, activeSetByUser_, 1, RedoGives::kChangedValue);
  SetValueWithUndo(this, activeName_, list->GetName(active), RedoGives::kChangedValue);
}

void RefAnimListCtrl::FollowListAfterUndo() {
  if (TestFlag(REFANIM_REPLACED)) return;
  IListControl* list = ListOf(GetAnim());
  if (!list) return;
  // The host's and the record's restores of the active item go by index:
  // after a callback moved the items, the same index can name another item.
  const int active = list->GetActive();
  if (active != activeIndex_ || (active >= 0 && !(list->GetName(active) == activeName_)))
    TakeActiveItem(list, active);
  const bool holdsEdits = activeSetByUser_ == 1 || !tables_.added.empty() || !tables_.deleted.empty() ||
                          !tables_.renamed.empty();
  if (holdsEdits && !TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

void RefAnimListCtrl::PutTables(const ListCtrlTables& tables) {
  // Only an item named anew in its place: where the tables differ in their
  // count of items, the items moved, and the records below them are moved
  // by their own undo records.
  const size_t n = tables_.monitored.size() == tables.monitored.size() ? tables.monitored.size() : 0;
  for (size_t j = 0; j < n; ++j) {
    const WStr& old = tables_.monitored[j].name;
    const WStr& cur = tables.monitored[j].name;
    if (!(old == cur)) RenamePathsBelow(static_cast<int>(j), old, cur);
  }
  tables_ = tables;
}

void RefAnimListCtrl::RecordNewName(int j, const WStr& old, const WStr& cur) {
  MonitoredCtrl& entry = tables_.monitored[static_cast<size_t>(j)];
  if (entry.addedIndex >= 0) {
    if (entry.addedIndex < static_cast<int>(tables_.added.size())) {
      tables_.added[static_cast<size_t>(entry.addedIndex)].name = cur;
    } else {
      entry.addedIndex = -1;
      ListenerPrint(WStr(L"\nError overriding name in list controller. missing added ctrl item\n"));
    }
    return;
  }
  if (entry.renamedIndex >= 0) {
    if (entry.renamedIndex < static_cast<int>(tables_.renamed.size()))
      tables_.renamed[static_cast<size_t>(entry.renamedIndex)].newName = cur;
    else
      ListenerPrint(WStr(L"\nError overriding name in list controller. missing renamed ctrl item\n"));
    return;
  }
  tables_.renamed.push_back(RenamedCtrl{old, entry.index, cur});
  entry.renamedIndex = static_cast<int>(tables_.renamed.size()) - 1;
}

void RefAnimListCtrl::TrackNameChange() {
  if (TestFlag(REFANIM_REPLACED)) return;
  IListControl* list = ListOf(GetAnim());
  if (!list) return;
  int n = list->GetListCount();
  if (n != static_cast<int>(tables_.monitored.size())) {
    // While an undo or redo replays an insertion or deletion, the list
    // tells it before this record's own undo records give the tables of
    // that moment back; tracking it as a new edit would make it twice.
    if (IsUndoOrRedoing()) return;
    TrackStructureChange();
    n = std::min(n, static_cast<int>(tables_.monitored.size()));
  }
  for (int j = 0; j < n && j < static_cast<int>(tables_.monitored.size()); ++j) {
    const WStr cur = list->GetName(j);
    const WStr old = tables_.monitored[static_cast<size_t>(j)].name;
    if (cur == old) continue;
    RecordNewName(j, old, cur);
    tables_.monitored[static_cast<size_t>(j)].name = cur;
    if (j == activeIndex_) SetValueWithUndo(this, activeName_, cur);
    SetFlag(REFANIM_MODIFIED, TRUE, FALSE);
    RenamePathsBelow(j, old, cur);
  }
}

int RefAnimListCtrl::PlaceAmongKeptItems(int fileIndex) const {
  int deletedBefore = 0;
  for (const DeletedCtrl& d : tables_.deleted) deletedBefore += d.index < fileIndex ? 1 : 0;
  return fileIndex - deletedBefore;
}

void RefAnimListCtrl::InsertAdded(int position, AddedCtrl entry, ReferenceTarget* ctrl, ListTablesUndo& undo) {
  entry.ctrl = nullptr;
  tables_.added.insert(tables_.added.begin() + position, std::move(entry));
  undo.Put();
  ReplaceReference(kFirstAddedRef + position, ctrl, TRUE);
  undo.Begin();
}

void RefAnimListCtrl::TrackStructureChange() {
  if (TestFlag(REFANIM_REPLACED)) return;
  IListControl* list = ListOf(GetAnim());
  if (!list) return;
  const int a = static_cast<int>(tables_.monitored.size());
  const int c = list->GetListCount();
  auto& monitored = tables_.monitored;

  if (c == a) {
    int j = 0;
    while (j < a && list->GetSubCtrl(j) == monitored[static_cast<size_t>(j)].ctrl) ++j;
    if (j == a) {
      TrackNameChange();
      return;
    }
    // The controller of item j was replaced in place. The tables are noted
    // before the item's new name is taken, so that undoing the replacement
    // gives the item back its name along with its controller, and a reload
    // after the undo applies neither. The records below the item take its
    // new name: the record of the replacing controller, made at that name,
    // then follows them in their entries, and the tables' undo and redo
    // name them as the item is named again (the host's undo names the item
    // as before, also when the item keeps a controller put in outside the
    // history).
    ListTablesUndo undo(this);
    undo.Begin();
    const WStr cur = list->GetName(j);
    const WStr old = monitored[static_cast<size_t>(j)].name;
    Control* replacement = list->GetSubCtrl(j);
    RecordNewName(j, old, cur);
    monitored[static_cast<size_t>(j)].name = cur;
    RenamePathsBelow(j, old, cur);
    if (j == activeIndex_) SetValueWithUndo(this, activeName_, cur);
    SetFlag(REFANIM_MODIFIED, TRUE, FALSE);
    const int e = monitored[static_cast<size_t>(j)].addedIndex;
    if (e >= 0 && e < static_cast<int>(tables_.added.size())) {
      // An item the user inserted is re-inserted on reload from its slot:
      // the slot takes the replacing controller, or the reload would bring
      // back the one replaced.
      undo.Put();
      ReplaceReference(kFirstAddedRef + e, replacement, TRUE);
      undo.Begin();
    }
    // The reference change may have run other code: the entry is found by
    // its position again.
    if (j < static_cast<int>(tables_.monitored.size())) tables_.monitored[static_cast<size_t>(j)].ctrl = replacement;
    undo.Put();
    return;
  }
  if (c != a + 1 && c != a - 1) {
    if (!TestFlag(REFANIM_REPLACED)) SetFlag(REFANIM_REPLACED, TRUE, TRUE);
    return;
  }
  ListTablesUndo undo(this);
  undo.Begin();
  int f = -1;
  int delta = 0;

  if (c == a + 1) {
    delta = 1;
    for (int j = 0; j < a && f < 0; ++j)
      if (list->GetSubCtrl(j) != monitored[static_cast<size_t>(j)].ctrl) f = j;
    Control* newCtrl = list->GetSubCtrl(f >= 0 ? f : c - 1);
    if (!newCtrl) return;
    AddedCtrl added;
    MonitoredCtrl entry;
    entry.ctrl = newCtrl;
    entry.renamedIndex = -1;
    if (f < 0) {
      added.name = entry.name = list->GetName(c - 1);
      entry.index = c - 1;
      added.index = -1;
      const int p = static_cast<int>(tables_.added.size());
      InsertAdded(p, added, newCtrl, undo);
      entry.addedIndex = p;
      monitored.push_back(entry);
    } else {
      WStr name;
      GetSubAnimName(name, GetAnim(), f);
      added.name = entry.name = name;
      entry.index = f;
      const MonitoredCtrl& e = monitored[static_cast<size_t>(f)];
      int position = -1;
      if (e.addedIndex < 0) {
        // The anchor counts file items with the deleted ones taken out, as
        // the reload applies the deletions before the insertions; the
        // deletions recorded later lower it the same way.
        added.index = PlaceAmongKeptItems(e.index);
        // The reload puts each entry of one anchor in front of those of the
        // same anchor placed before it, so the table holds them in reverse
        // list order: the new item stands last before its file item, so its
        // entry goes first among its anchor's.
        position = static_cast<int>(tables_.added.size());
        for (size_t k = 0; k < tables_.added.size(); ++k)
          if (tables_.added[k].index <= added.index) {
            position = static_cast<int>(k);
            break;
          }
      } else if (e.addedIndex >= static_cast<int>(tables_.added.size())) {
        ListenerPrint(WStr(L"\nError overriding insertion of controller in list controller. AddedCtrl missing.\n"));
        entry.addedIndex = -1;
      } else {
        const AddedCtrl& neighbour = tables_.added[static_cast<size_t>(e.addedIndex)];
        added.index = neighbour.index;
        if (neighbour.index < 0)
          position = e.addedIndex;
        else
          position = std::min(e.addedIndex + 1, static_cast<int>(tables_.added.size()));
      }
      if (position >= 0) {
        const bool inFront = position < static_cast<int>(tables_.added.size());
        InsertAdded(position, added, newCtrl, undo);
        if (inFront)
          for (MonitoredCtrl& m : monitored)
            if (m.addedIndex >= position) ++m.addedIndex;
        entry.addedIndex = position;
      }
      monitored.insert(monitored.begin() + f, entry);
    }
  } else {
    delta = -1;
    int r = -1;
    for (int j = 0; j < c && r < 0; ++j)
      if (list->GetSubCtrl(j) != monitored[static_cast<size_t>(j)].ctrl) r = j;
    if (r >= 0) {
      f = r;
    } else {
      r = c;
      f = -1;
    }
    const MonitoredCtrl e = monitored[static_cast<size_t>(r)];
    ScopedRefPathNames removedNames(ExtendRefPath(GetPath(), e.name));
    Tab<int> removedNumbers = ExtendRefPath(GetPathByNumber(), r + 1);
    if (e.addedIndex >= 0 && e.addedIndex < static_cast<int>(tables_.added.size())) {
      const int k = e.addedIndex;
      undo.Put();
      DeleteReference(kFirstAddedRef + k);
      undo.Begin();
      tables_.added.erase(tables_.added.begin() + k);
      for (MonitoredCtrl& m : monitored) {
        if (m.addedIndex > k)
          --m.addedIndex;
        else if (m.addedIndex == k)
          m.addedIndex = -1;
      }
    } else if (e.addedIndex < 0) {
      WStr fileName = e.name;
      if (e.renamedIndex >= 0 && e.renamedIndex < static_cast<int>(tables_.renamed.size()))
        fileName = tables_.renamed[static_cast<size_t>(e.renamedIndex)].name;
      // Anchors are counted among the kept file items, so they are
      // compared with the removed item's place there, not its file index.
      const int place = PlaceAmongKeptItems(e.index);
      tables_.deleted.push_back(DeletedCtrl{fileName, e.index});
      for (AddedCtrl& added : tables_.added)
        if (added.index > place) --added.index;
    }
    if (e.renamedIndex >= 0 && e.renamedIndex < static_cast<int>(tables_.renamed.size())) {
      const int ri = e.renamedIndex;
      tables_.renamed.erase(tables_.renamed.begin() + ri);
      for (MonitoredCtrl& m : monitored) {
        if (m.renamedIndex > ri)
          --m.renamedIndex;
        else if (m.renamedIndex == ri)
          m.renamedIndex = -1;
      }
    }
    monitored.erase(monitored.begin() + r);
    if (RefAnimOwner* owner = GetOwnerRecord()) owner->RemoveRefAnimsUnderPath(removedNames.tab, removedNumbers, nullptr);
  }

  if (!TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  undo.Put();
  FollowActiveItem(list, delta, f >= 0 ? f : (delta > 0 ? c - 1 : c));
  if (f < 0) return;
  if (delta > 0)
    RenumberPathsBelow(1, f, a);
  else
    RenumberPathsBelow(-1, f + 1, a);
}

void RefAnimListCtrl::FollowActiveItem(IListControl* list, int delta, int at) {
  int active = activeIndex_;
  if (active < 0) return;
  if (delta > 0 && active >= at)
    ++active;
  else if (delta < 0 && active > at)
    --active;
  else if (delta < 0 && active == at)
    active = list->GetActive();  // the item the list made active in its place
  else
    return;
  // The reload deletes the file's items before it inserts the user's, so
  // the list's choice there lands on a file item: an inserted item the
  // list made active here is kept only as the user's choice.
  if (delta < 0 && active >= 0 && active < static_cast<int>(tables_.monitored.size()) &&
      tables_.monitored[static_cast<size_t>(active)].addedIndex >= 0)
    SetValueWithUndo(this, activeSetByUser_, 1, RedoGives::kChangedValue);
  SetValueWithUndo(this, activeIndex_, active, RedoGives::kChangedValue);
  SetValueWithUndo(this, activeName_, active >= 0 && active < list->GetListCount() ? list->GetName(active) : WStr(),
                   RedoGives::kChangedValue);
}

bool RefAnimListCtrl::IsPathPrefix(Tab<WStr*> names, Tab<WStr*> prefixNames, Tab<int> numbers, Tab<int> prefixNumbers) {
  if (numbers.Count() < prefixNumbers.Count() || names.Count() < prefixNames.Count()) return false;
  for (int i = 0; i < prefixNumbers.Count(); ++i)
    if (numbers[i] != prefixNumbers[i]) return false;
  for (int i = 0; i < prefixNames.Count(); ++i) {
    const WStr a = names[i] ? *names[i] : WStr();
    const WStr b = prefixNames[i] ? *prefixNames[i] : WStr();
    if (!(a == b)) return false;
  }
  return true;
}

void RefAnimListCtrl::RenamePathsBelow(int item, const WStr& oldName, const WStr& newName) {
  RefAnimOwner* owner = GetOwnerRecord();
  if (!owner) return;
  Tab<RefAnim*> records = owner->GetRefAnims();
  int self = -1;
  for (int i = 0; i < records.Count() && self < 0; ++i)
    if (records[i] == this) self = i;
  if (self < 0) return;
  const int level = GetPathSize();
  ScopedRefPathNames prefixNames(ExtendRefPath(GetPath(), oldName));
  Tab<int> prefixNumbers = ExtendRefPath(GetPathByNumber(), item + 1);
  for (int i = self + 1; i < records.Count(); ++i) {
    RefAnim* record = records[i];
    if (!record || !IsPathPrefix(record->GetPath(), prefixNames.tab, record->GetPathByNumber(), prefixNumbers))
      continue;
    record->SetPathItem(level, newName);
  }
}

void RefAnimListCtrl::RenumberPathsBelow(int delta, int start, int before) {
  RefAnimOwner* owner = GetOwnerRecord();
  if (!owner) return;
  Tab<RefAnim*> records = owner->GetRefAnims();
  int self = -1;
  for (int i = 0; i < records.Count() && self < 0; ++i)
    if (records[i] == this) self = i;
  if (self < 0) return;
  const int level = GetPathSize();
  for (int i = before - 1; i >= start; --i) {
    const int moved = i + delta;
    if (moved < 0 || moved >= static_cast<int>(tables_.monitored.size())) continue;
    ScopedRefPathNames prefixNames(ExtendRefPath(GetPath(), tables_.monitored[static_cast<size_t>(moved)].name));
    Tab<int> prefixNumbers = ExtendRefPath(GetPathByNumber(), i + 1);
    for (int k = self + 1; k < records.Count(); ++k) {
      RefAnim* record = records[k];
      if (!record) continue;
      Tab<int> numbers = record->GetPathByNumber();
      if (!IsPathPrefix(record->GetPath(), prefixNames.tab, numbers, prefixNumbers)) continue;
      numbers[level] += delta;
      record->SetPathByNumber(numbers, TRUE);
    }
  }
}

// ---- re-applying on reload ----

int RefAnimListCtrl::FindListItem(IListControl* list, int index, const WStr& name) {
  if (!list || index < 0 || index >= list->GetListCount()) return -1;
  return list->GetName(index) == name ? index : -1;
}

void RefAnimListCtrl::Override(Animatable* root) {
  if (TestFlag(REFANIM_REPLACED)) {
    RefAnim::Override(root);
    return;
  }
  Animatable* foundAnim = nullptr;
  Tab<int> numbers;
  if (!GetAnimByPath(root, &foundAnim, nullptr, nullptr, nullptr, &numbers) || !foundAnim) return;
  if (!IsListController(foundAnim)) return;
  auto* found = dynamic_cast<ReferenceTarget*>(foundAnim);
  IListControl* list = ListOf(found);
  if (!found || !list) return;

  if (!TestFlag(REFANIM_MODIFIED)) {
    SetAnim(found);
  } else if (found == GetAnim()) {
    SetFlag(REFANIM_REPLACED, TRUE, FALSE);
  } else {
    Tab<RefAnim*> others;
    GetRefAnimsOfAnim(found, others);
    RefAnimListCtrl* leader = nullptr;
    for (int i = 0; i < others.Count() && !leader; ++i) {
      auto* other = dynamic_cast<RefAnimListCtrl*>(others[i]);
      if (other && other != this && other->ClassID() == REFANIM_LISTCTRL_CLASS_ID && other->TestFlag(REFANIM_MODIFIED))
        leader = other;
    }
    if (leader) {
      CopyListData(leader, this, nullptr);
    } else {
      RebuildMonitored(list);
      auto& monitored = tables_.monitored;
      // New names.
      std::vector<int> names;
      for (size_t k = 0; k < tables_.renamed.size(); ++k)
        if (FindListItem(list, tables_.renamed[k].index, tables_.renamed[k].name) >= 0)
          names.push_back(static_cast<int>(k));
      for (int k : names) {
        const RenamedCtrl& entry = tables_.renamed[static_cast<size_t>(k)];
        list->SetName(entry.index, entry.newName);
        monitored[static_cast<size_t>(entry.index)].name = entry.newName;
        monitored[static_cast<size_t>(entry.index)].renamedIndex = k;
      }
      // Deletions, highest index first; one deletion per index.
      std::vector<int> deletions;
      for (size_t k = 0; k < tables_.deleted.size(); ++k) {
        const DeletedCtrl& entry = tables_.deleted[k];
        if (FindListItem(list, entry.index, entry.name) < 0) continue;
        bool taken = false;
        size_t at = deletions.size();
        for (size_t d = 0; d < deletions.size(); ++d) {
          const int other = tables_.deleted[static_cast<size_t>(deletions[d])].index;
          if (other == entry.index) taken = true;
          if (other < entry.index && at == deletions.size()) at = d;
        }
        if (!taken) deletions.insert(deletions.begin() + static_cast<long>(at), static_cast<int>(k));
      }
      for (int k : deletions) {
        const int index = tables_.deleted[static_cast<size_t>(k)].index;
        list->DeleteItem(index);
        if (index < static_cast<int>(monitored.size())) monitored.erase(monitored.begin() + index);
      }
      // Inserted controllers, in descending anchor order.
      for (size_t k = 0; k < tables_.added.size(); ++k) {
        const AddedCtrl& entry = tables_.added[k];
        if (!entry.ctrl) continue;
        const int idx = list->GetListCount();
        if (!found->AssignController(entry.ctrl, found->NumSubs() - 2)) continue;
        list->SetName(idx, entry.name);
        MonitoredCtrl m{entry.name, idx, entry.ctrl, static_cast<int>(k), -1};
        const int a = entry.index;
        if (a < 0 || (a >= idx && (idx == 0 || monitored[static_cast<size_t>(idx - 1)].addedIndex == -1))) {
          monitored.push_back(m);
          continue;
        }
        list->CutItem(idx);
        int n = a >= idx ? idx - 1 : a;
        while (n > 0 && monitored[static_cast<size_t>(n - 1)].addedIndex >= 0) --n;
        list->PasteItem(n);
        m.index = n;
        monitored.insert(monitored.begin() + n, m);
      }
      // The active item, when its name still stands at its index.
      if (activeSetByUser_ == 1 && activeIndex_ >= 0 && activeIndex_ < list->GetListCount() &&
          list->GetName(activeIndex_) == activeName_)
        list->SetActive(activeIndex_);
      CollectActive(list);
      for (int i = 0; i < others.Count(); ++i) {
        auto* other = dynamic_cast<RefAnimListCtrl*>(others[i]);
        if (!other || other == this || other->ClassID() != REFANIM_LISTCTRL_CLASS_ID) continue;
        if (other->TestFlag(REFANIM_MODIFIED) || other->TestFlag(REFANIM_REPLACED)) continue;
        CopyListData(this, other, nullptr);
        other->SetFlag(REFANIM_MODIFIED, TRUE, FALSE);
      }
    }
    RefAnim::SetAnim(found);
  }
  SetPathByNumber(numbers, FALSE);
}

// ---- description ----

WStr RefAnimListCtrl::GetDataString() {
  std::wstring text = RefAnim::GetDataString().data();
  text += L"\nMonitored Ctrls: ";
  for (const MonitoredCtrl& e : tables_.monitored)
    text += std::wstring(e.name.data()) + L"(" + Number(e.index) + L"), (" + Number(HandleOf(e.ctrl)) + L"), (" +
            Number(e.addedIndex) + L"), (" + Number(e.renamedIndex) + L"), ";
  text += L"\nRenamed Ctrls: ";
  for (const RenamedCtrl& e : tables_.renamed)
    text += std::wstring(e.name.data()) + L"(" + Number(e.index) + L")->" + e.newName.data() + L", ";
  text += L"\nDeleted Ctrls: ";
  for (const DeletedCtrl& e : tables_.deleted) text += std::wstring(e.name.data()) + L"(" + Number(e.index) + L"), ";
  text += L"\nAdded Ctrls: ";
  for (const AddedCtrl& e : tables_.added)
    text += std::wstring(e.name.data()) + L"(" + Number(e.index) + L"), (" + Number(HandleOf(e.ctrl)) + L"), ";
  return WStr(text.c_str());
}

void RefAnimListCtrl::PrintData() { ListenerPrint(WStr(L"\n") + GetDataString() + WStr(L"\n")); }

WStr RefAnimListCtrl::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimListCtrl");
}

void* CreateRefAnimListCtrlObject(BOOL) { return static_cast<Animatable*>(new RefAnimListCtrl); }
