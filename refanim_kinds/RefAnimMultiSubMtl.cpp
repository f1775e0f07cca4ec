/*
 * Records a Multi/Sub-Object material's slot edits as sparse tables keyed by slot index: the slot
 * count, the sub-material of each changed slot, and per-slot ids, names and states. Reference 1 is
 * the material's first parameter block, whose change messages drive the recording. References from
 * 2 on hold the changed slots' sub-materials in the order of changes_.mtls, and cache_ mirrors the
 * block's sub-material tab so a message can tell whether a slot really changed. Each table change
 * is put on the hold as a MultiSubChangesRestore. Edits made by a callback inside an undo are
 * noted and taken again by FollowEditsAfterUndo, and Override writes the tables into the merged
 * material's block before rebinding.
 */
#include "refanim_kinds/RefAnimMultiSubMtl.h"

#include <algorithm>
#include <string>

#include "Hold.h"
#include "Mtl.h"
#include "ParamBlock2.h"
#include "RefMessages.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "refanim/RecordEditsDuringUndo.h"
#include "refanim_kinds/MultiSubChangesRestore.h"
#include "refanim_kinds/MultiSubEditsDuringUndo.h"

namespace {

// The string resource GetTypeName looks up; when the lookup gives nothing, the class name is used.
constexpr int kTypeNameString = 6;
// Override patches only an anim of this class id.
constexpr Class_ID kMultiMtlClassID(0x200, 0);
// Tab ids in the material's first block. The code reads the sub-material tab as references, the
// name tab as strings, and the state and id tabs as ints.
constexpr ParamID kSubMtlParam = 0;
constexpr ParamID kStateParam = 1;
constexpr ParamID kNameParam = 2;
constexpr ParamID kIDParam = 3;
// A count read from a file only sizes a reservation; entries are appended
// as their chunks arrive.
constexpr int kMaxReserve = 1024;

// Zero stands for an empty slot in the text output.
long long HandleOf(Animatable* anim) { return anim ? static_cast<long long>(anim->GetHandle()) : 0; }

// Writes all values into one chunk. After the first failed write the rest are skipped, but the
// chunk is still closed so the chunk nesting stays intact.
IOResult WriteInts(ISave* isave, USHORT id, std::initializer_list<int> values) {
  isave->BeginChunk(id);
  IOResult res = IO_OK;
  for (int v : values) {
    ULONG written = 0;
    if (res == IO_OK) res = isave->Write(&v, sizeof v, &written);
  }
  isave->EndChunk();
  return res;
}

// A read that reports IO_OK but delivers fewer bytes than an int becomes IO_ERROR.
IOResult ReadInt(ILoad* iload, int& value) {
  ULONG read = 0;
  IOResult res = iload->Read(&value, sizeof value, &read);
  if (res == IO_OK && read != sizeof value) return IO_ERROR;
  return res;
}

// A count from a file: a hint for a reservation, nothing more.
template <class T>
void ReserveHint(std::vector<T>& table, int count) {
  // A count of 5000 reserves at most 1024 more entries, and a zero or negative count reserves
  // none; entries are appended whatever the count said.
  if (count > 0) table.reserve(table.size() + static_cast<size_t>(std::min(count, kMaxReserve)));
}

template <class T>
T* FindSlot(std::vector<T>& table, int index) {
  for (T& e : table)
    if (e.index == index) return &e;
  return nullptr;
}

}  // namespace

RefAnimMultiSubMtl::~RefAnimMultiSubMtl() { DeleteAllRefsFromMe(); }

// ---- references ----

RefTargetHandle RefAnimMultiSubMtl::GetReference(int i) {
  if (i < 1) return GetAnim();
  if (i == 1) return pblock_;
  // Reference 2 + k is the sub-material of changes_.mtls[k]; an index past the table gives null.
  const size_t k = static_cast<size_t>(i - 2);
  return k < changes_.mtls.size() ? changes_.mtls[k].mtl : nullptr;
}

void RefAnimMultiSubMtl::SetReference(int i, RefTargetHandle rtarg) {
  if (i < 1) {
    RefAnim::SetReference(i, rtarg);
    return;
  }
  if (i == 1) {
    // A target that is not a parameter block clears pblock_ and leaves the cache as it was.
    pblock_ = dynamic_cast<IParamBlock2*>(rtarg);
    if (pblock_) RefillCache();
    return;
  }
  const size_t k = static_cast<size_t>(i - 2);
  // An index past the table is dropped, so each entry must exist before its reference is set; Load
  // and RecordSubMtl append the entry first.
  if (k < changes_.mtls.size()) changes_.mtls[k].mtl = dynamic_cast<Mtl*>(rtarg);
}

void RefAnimMultiSubMtl::RefillCache() {
  // Rebuilt from scratch with one entry per block slot, null for an empty slot or a non-material.
  cache_.clear();
  if (!pblock_) return;
  const int n = pblock_->Count(kSubMtlParam);
  for (int i = 0; i < n; ++i) cache_.push_back(dynamic_cast<Mtl*>(pblock_->GetReferenceTarget(kSubMtlParam, 0, i)));
}

BOOL RefAnimMultiSubMtl::IsRealDependency(ReferenceTarget* rtarg) {
  // The block is never a real dependency. Each changed sub-material is one, and the material
  // itself is one only while the record is Replaced or LocDep.
  if (!rtarg) return FALSE;
  if (rtarg == pblock_) return FALSE;
  for (const MultiSubChangedMtl& e : changes_.mtls)
    if (e.mtl == rtarg) return TRUE;
  if (rtarg == GetAnim()) return TestFlag(REFANIM_REPLACED | REFANIM_LOCDEP);
  return FALSE;
}

void RefAnimMultiSubMtl::SetAnim(ReferenceTarget* anim) {
  RefAnim::SetAnim(anim);
  if (!anim) return;
  // Reference 1 follows the new material's first block, or becomes null when the material has
  // none.
  IParamBlock2* pb = anim->NumParamBlocks() > 0 ? anim->GetParamBlock(0) : nullptr;
  ReplaceReference(1, pb);
  if (pb == pblock_ && pb) RefillCache();  // the same block: its slots may have moved on
}

// ---- the user's edits ----

void RefAnimMultiSubMtl::MarkSlotsChanged() {
  // A structural edit marks the record Modified so that Override writes the tables; a second mark
  // is skipped.
  if (!TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
}

void RefAnimMultiSubMtl::RestoreChanges(const MultiSubChanges& c) {
  // The snapshot's tables are taken, but not its sub-material pointers. Entry k gets whatever
  // reference 2 + k holds now, or null past the current table.
  std::vector<MultiSubChangedMtl> mtls = c.mtls;
  for (size_t k = 0; k < mtls.size(); ++k) mtls[k].mtl = k < changes_.mtls.size() ? changes_.mtls[k].mtl : nullptr;
  changes_.numMtls = c.numMtls;
  changes_.mtls = std::move(mtls);
  changes_.ids = c.ids;
  changes_.names = c.names;
  changes_.states = c.states;
}

// An already-recorded slot only swaps its reference. A new slot appends an entry and sets
// reference 1 + the new size, for example reference 4 for the third entry, which is 2 + its
// position.
void RefAnimMultiSubMtl::RecordSubMtl(int index, Mtl* m) {
  if (MultiSubChangedMtl* e = FindSlot(changes_.mtls, index)) {
    ReplaceReference(2 + static_cast<int>(e - changes_.mtls.data()), m);
    return;
  }
  MultiSubChanges before = changes_;
  changes_.mtls.push_back(MultiSubChangedMtl{nullptr, index});
  // The tables' record goes first: an undo empties the slot's reference
  // before the entry goes.
  if (theHold.Holding()) theHold.Put(new MultiSubChangesRestore(this, before, changes_, index, m));
  ReplaceReference(1 + static_cast<int>(changes_.mtls.size()), m);
  MarkSlotsChanged();
}

// Compares handles, with 0 for an empty slot; an index outside the block answers false.
bool RefAnimMultiSubMtl::ShowsOtherSubMtl(int index, AnimHandle left) {
  if (!pblock_ || index < 0 || index >= pblock_->Count(kSubMtlParam)) return false;
  ReferenceTarget* shown = pblock_->GetReferenceTarget(kSubMtlParam, 0, index);
  return (shown ? Animatable::GetHandleByAnim(shown) : 0) != left;
}

void RefAnimMultiSubMtl::RecordValue(ParamID id, int index) {
  // An index past the tab's count is ignored; every caller has checked pblock_ before this.
  if (index >= pblock_->Count(id)) return;
  MultiSubChanges before = changes_;
  bool appended = false;
  if (id == kStateParam) {
    const int state = pblock_->GetInt(id, 0, index);
    if (MultiSubChangedState* e = FindSlot(changes_.states, index)) {
      e->state = state;
    } else {
      changes_.states.push_back(MultiSubChangedState{state, index});
      appended = true;
    }
  } else if (id == kIDParam) {
    const int value = pblock_->GetInt(id, 0, index);
    if (MultiSubChangedID* e = FindSlot(changes_.ids, index)) {
      e->id = value;
    } else {
      changes_.ids.push_back(MultiSubChangedID{value, index});
      appended = true;
    }
  } else {
    const MCHAR* text = pblock_->GetStr(id, 0, index);
    WStr name = text ? WStr(text) : WStr();
    if (MultiSubChangedName* e = FindSlot(changes_.names, index)) {
      e->name = name;
    } else {
      changes_.names.push_back(MultiSubChangedName{name, index});
      appended = true;
    }
  }
  // Each value edit goes on the hold, even one that only overwrote an existing entry. Only a newly
  // appended slot marks the record Modified.
  if (theHold.Holding()) theHold.Put(new MultiSubChangesRestore(this, before, changes_));
  if (appended) MarkSlotsChanged();
}

RefResult RefAnimMultiSubMtl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                               BOOL) {
  // Only changes on the block outside any load phase are recorded.
  if (GetOperationPhase() != VT_PHASE_NONE || message != REFMSG_CHANGE || !pblock_ || hTarget != pblock_)
    return REF_STOP;
  int tab = -1;
  // The block names the tab and the index of the change; a negative answer means there is nothing
  // to record.
  const ParamID id = pblock_->LastNotifyParamID(tab);
  if (id < 0 || tab < 0) return REF_STOP;
  // An undo or redo is not the user's edit; the cache only follows it.
  if (IsUndoOrRedoing()) {
    RefillCache();
    return REF_STOP;
  }
  // A user's callback inside an undo or redo: the undo's restores after it
  // may take back what the record takes now (see RecordEditsDuringUndo.h).
  const bool duringUndo = IsUndoOrRedoUnderWay() != FALSE;
  switch (id) {
    case kSubMtlParam: {
      const int c = pblock_->Count(kSubMtlParam);
      // A new slot count is recorded and the cache is resized, padded with nulls; the reported
      // slot is still checked below.
      if (c != static_cast<int>(cache_.size())) {
        MultiSubChanges before = changes_;
        changes_.numMtls = c;
        if (theHold.Holding()) theHold.Put(new MultiSubChangesRestore(this, before, changes_));
        cache_.resize(static_cast<size_t>(c), nullptr);
        MarkSlotsChanged();
        if (duringUndo) NoteSlotDuringUndo(kSubMtlParam, -1);
      }
      // A change reported at or past the new count, for example at index 4 after the count fell to
      // 4, has no slot left to record.
      if (tab >= c) return REF_STOP;
      Mtl* m = dynamic_cast<Mtl*>(pblock_->GetReferenceTarget(kSubMtlParam, 0, tab));
      // The cache tells a new sub-material apart from a message that left the slot as it was.
      if (m == cache_[static_cast<size_t>(tab)]) return REF_STOP;
      cache_[static_cast<size_t>(tab)] = m;
      RecordSubMtl(tab, m);
      if (duringUndo) NoteSlotDuringUndo(kSubMtlParam, tab);
      break;
    }
    case kStateParam:
    case kNameParam:
    case kIDParam:
      RecordValue(id, tab);
      if (duringUndo) NoteSlotDuringUndo(id, tab);
      break;
    default:
      break;
  }
  return REF_STOP;
}

// ---- a user's callback inside an undo or redo ----

void RefAnimMultiSubMtl::NoteSlotDuringUndo(ParamID param, int index) {
  if (!pblock_) return;
  MultiSubSlotNote note;
  note.record = Animatable::GetHandleByAnim(this);
  note.param = param;
  note.index = index;
  // Index -1 notes the slot count. Otherwise the note keeps the slot's sub-material handle, name
  // or int value, matching the tab's type.
  if (index < 0) {
    note.value = pblock_->Count(kSubMtlParam);
  } else if (param == kSubMtlParam) {
    ReferenceTarget* m = pblock_->GetReferenceTarget(param, 0, index);
    note.mtl = m ? Animatable::GetHandleByAnim(m) : 0;
  } else if (param == kNameParam) {
    const MCHAR* text = pblock_->GetStr(param, 0, index);
    note.name = text ? WStr(text) : WStr();
  } else {
    note.value = pblock_->GetInt(param, 0, index);
  }
  // The note is kept under the record's handle, and then the record itself is registered.
  NoteMultiSubSlot(note);
  NoteRecordEditDuringUndo(this);
}

// Whether the block still shows what the note saw. An index past the tab counts as not shown;
// pblock_ must be set.
bool RefAnimMultiSubMtl::ShowsNotedSlot(const MultiSubSlotNote& note) {
  if (note.index < 0) return pblock_->Count(kSubMtlParam) == note.value;
  if (note.index >= pblock_->Count(note.param)) return false;
  if (note.param == kSubMtlParam) {
    ReferenceTarget* m = pblock_->GetReferenceTarget(note.param, 0, note.index);
    return (m ? Animatable::GetHandleByAnim(m) : 0) == note.mtl;
  }
  if (note.param == kNameParam) {
    const MCHAR* text = pblock_->GetStr(note.param, 0, note.index);
    return (text ? WStr(text) : WStr()) == note.name;
  }
  return pblock_->GetInt(note.param, 0, note.index) == note.value;
}

// The undo's restores that ran after the callback put back the record's
// tables whole, and its mark of holding the user's edits: a slot the
// callback changed beside the undo's own is taken again, as the user's
// edits with undo off are. A slot that shows something else was set again
// by the undo's own restores, which put the record's entry back with it.
// The tables' restore keeps the sub-materials by their entries' places,
// which the callback's entry moved: each entry takes its slot's again.
void RefAnimMultiSubMtl::FollowEditsAfterUndo() {
  // Notes are taken before the null check, so they are drained for this record even when there is
  // no block.
  const std::vector<MultiSubSlotNote> notes = TakeMultiSubSlotNotes(Animatable::GetHandleByAnim(this));
  if (!pblock_) return;
  RefillCache();
  // Each changed slot's reference is first set again to what its slot shows, because the restore
  // kept sub-materials by entry position.
  for (size_t k = 0; k < changes_.mtls.size(); ++k) {
    const int index = changes_.mtls[k].index;
    if (index < 0 || index >= static_cast<int>(cache_.size())) continue;
    Mtl* shown = cache_[static_cast<size_t>(index)];
    if (changes_.mtls[k].mtl != shown) ReplaceReference(2 + static_cast<int>(k), shown);
  }
  for (const MultiSubSlotNote& note : notes) {
    // A slot that shows something else is left as the undo put it. Only a changed count goes
    // through the splice rules.
    if (!ShowsNotedSlot(note)) {
      if (note.index < 0) {
        FollowSplicedSlots(notes);
        MarkSlotsChanged();
      }
      continue;
    }
    if (note.index < 0) {
      changes_.numMtls = note.value;
    } else if (note.param == kSubMtlParam) {
      Mtl* m = dynamic_cast<Mtl*>(pblock_->GetReferenceTarget(kSubMtlParam, 0, note.index));
      const MultiSubChangedMtl* kept = FindSlot(changes_.mtls, note.index);
      // When the slot is already recorded with the same sub-material, no entry or undo record is
      // added.
      if (!kept || kept->mtl != m) RecordSubMtl(note.index, m);
    } else {
      RecordValue(note.param, note.index);
    }
    MarkSlotsChanged();
  }
}

// The callback changed the number of slots and the undo's own restore of
// the number put its slots back or took them out where they were, around
// the callback's: the number is neither the callback's nor the undo's, and
// the callback's new slots stand where the restore moved them. The record
// takes the number shown and those slots where they stand, found by the
// sub-materials the callback gave them; the other slots are the file's and
// the user's as the undo left them.
void RefAnimMultiSubMtl::FollowSplicedSlots(const std::vector<MultiSubSlotNote>& notes) {
  // The count is taken as shown. Every slot whose sub-material matches one the callback noted is
  // then recorded again in full: its sub-material and its state, name and id.
  changes_.numMtls = pblock_->Count(kSubMtlParam);
  for (int i = 0; i < static_cast<int>(cache_.size()); ++i) {
    Mtl* m = cache_[static_cast<size_t>(i)];
    const AnimHandle shown = m ? Animatable::GetHandleByAnim(m) : 0;
    const bool callbacks = shown && std::any_of(notes.begin(), notes.end(), [shown](const MultiSubSlotNote& n) {
                             return n.index >= 0 && n.param == kSubMtlParam && n.mtl == shown;
                           });
    if (!callbacks) continue;
    const MultiSubChangedMtl* kept = FindSlot(changes_.mtls, i);
    if (!kept || kept->mtl != m) RecordSubMtl(i, m);
    for (ParamID id : {kStateParam, kNameParam, kIDParam}) RecordValue(id, i);
  }
}

// ---- re-application ----

void RefAnimMultiSubMtl::Override(Animatable* root) {
  // Only a Replaced record uses the base re-insertion; a Modified record patches the merged
  // material's block instead.
  if (TestFlag(REFANIM_REPLACED)) {
    RefAnim::Override(root);
    return;
  }
  Animatable* found = nullptr;
  Animatable* owner = nullptr;
  int subNum = -1;
  int paramIndex = -1;
  Tab<int> numbers;
  if (!GetAnimByPath(root, &found, &owner, &subNum, &paramIndex, &numbers) || !found) return;
  if (found->ClassID() != kMultiMtlClassID) return;
  auto* mtl = dynamic_cast<ReferenceTarget*>(found);
  if (!mtl) return;
  // A record that is not Modified writes nothing but still rebinds.
  if (TestFlag(REFANIM_MODIFIED)) {
    IParamBlock2* b = mtl->NumParamBlocks() > 0 ? mtl->GetParamBlock(0) : nullptr;
    if (b) {
      // e bounds every write. It is the recorded count when one exists (a negative count means
      // none) and the block's own count otherwise, and entries at or past it are dropped.
      int e = b->Count(kSubMtlParam);
      if (changes_.numMtls >= 0) {
        b->SetCount(kSubMtlParam, changes_.numMtls);
        e = changes_.numMtls;
      }
      for (const MultiSubChangedMtl& c : changes_.mtls)
        if (c.index < e) b->SetValue(kSubMtlParam, 0, static_cast<ReferenceTarget*>(c.mtl), c.index);
      for (const MultiSubChangedID& c : changes_.ids)
        if (c.index < e) b->SetValue(kIDParam, 0, c.id, c.index);
      for (const MultiSubChangedName& c : changes_.names)
        if (c.index < e) b->SetValue(kNameParam, 0, c.name.data(), c.index);
      for (const MultiSubChangedState& c : changes_.states)
        if (c.index < e) b->SetValue(kStateParam, 0, c.state, c.index);
    }
  }
  // Moves reference 1 to the merged material's block and refills the cache from it.
  SetAnim(mtl);
  FinishOverride(numbers);
}

// ---- copies and files ----

RefTargetHandle RefAnimMultiSubMtl::Clone(RemapDir& remap) {
  auto* copy = new RefAnimMultiSubMtl;
  BaseClone(this, copy, remap);
  copy->changes_ = changes_;
  // Entries are copied with null pointers, then reference 2 + k is set on the copy, so the copy
  // refers to the same sub-materials rather than to remapped clones.
  for (MultiSubChangedMtl& e : copy->changes_.mtls) e.mtl = nullptr;
  for (size_t k = 0; k < changes_.mtls.size(); ++k)
    copy->ReplaceReference(2 + static_cast<int>(k), changes_.mtls[k].mtl);
  return copy;
}

// Base data comes first in its own chunk. keep retains the first failure while the remaining
// chunks are still written.
IOResult RefAnimMultiSubMtl::Save(ISave* isave) {
  isave->BeginChunk(REFANIM_CHUNK_BASE);
  IOResult res = RefAnim::Save(isave);
  isave->EndChunk();
  auto keep = [&res](IOResult r) {
    if (res == IO_OK) res = r;
  };
  if (changes_.numMtls >= 0) keep(WriteInts(isave, MULTISUB_CHUNK_NUM_MTLS, {changes_.numMtls}));
  if (!changes_.mtls.empty()) {
    // Each table is written as a count chunk followed by one chunk per entry. A sub-material entry
    // saves only its index, and the sub-material itself comes back as reference 2 + its position.
    keep(WriteInts(isave, MULTISUB_CHUNK_MTL_COUNT, {static_cast<int>(changes_.mtls.size())}));
    for (const MultiSubChangedMtl& e : changes_.mtls) keep(WriteInts(isave, MULTISUB_CHUNK_MTL, {e.index}));
  }
  if (!changes_.ids.empty()) {
    keep(WriteInts(isave, MULTISUB_CHUNK_ID_COUNT, {static_cast<int>(changes_.ids.size())}));
    for (const MultiSubChangedID& e : changes_.ids) keep(WriteInts(isave, MULTISUB_CHUNK_ID, {e.id, e.index}));
  }
  if (!changes_.names.empty()) {
    keep(WriteInts(isave, MULTISUB_CHUNK_NAME_COUNT, {static_cast<int>(changes_.names.size())}));
    for (const MultiSubChangedName& e : changes_.names) {
      // A name entry nests its string and then its index in two sub-chunks, the order
      // ReadNameEntry requires.
      isave->BeginChunk(MULTISUB_CHUNK_NAME);
      isave->BeginChunk(MULTISUB_SUBCHUNK_NAME);
      keep(isave->WriteWString(e.name.data()));
      isave->EndChunk();
      keep(WriteInts(isave, MULTISUB_SUBCHUNK_INDEX, {e.index}));
      isave->EndChunk();
    }
  }
  if (!changes_.states.empty()) {
    keep(WriteInts(isave, MULTISUB_CHUNK_STATE_COUNT, {static_cast<int>(changes_.states.size())}));
    for (const MultiSubChangedState& e : changes_.states)
      keep(WriteInts(isave, MULTISUB_CHUNK_STATE, {e.state, e.index}));
  }
  return res;
}

namespace {

// A name entry: its name sub-chunk, then its index sub-chunk, checked by id.
IOResult ReadNameEntry(ILoad* iload, MultiSubChangedName& entry) {
  // A missing sub-chunk or one with the wrong id is a load error.
  IOResult res = iload->OpenChunk();
  if (res != IO_OK) return IO_ERROR;
  if (iload->CurChunkID() != MULTISUB_SUBCHUNK_NAME) return IO_ERROR;
  res = iload->ReadWStringChunk(entry.name);
  if (res != IO_OK) return res;
  if ((res = iload->CloseChunk()) != IO_OK) return res;
  if ((res = iload->OpenChunk()) != IO_OK) return IO_ERROR;
  if (iload->CurChunkID() != MULTISUB_SUBCHUNK_INDEX) return IO_ERROR;
  if ((res = ReadInt(iload, entry.index)) != IO_OK) return res;
  return iload->CloseChunk();
}

}  // namespace

IOResult RefAnimMultiSubMtl::Load(ILoad* iload) {
  // Tables start empty so a load never mixes with earlier edits.
  changes_.Clear();
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    int a = 0;
    int b = 0;
    switch (iload->CurChunkID()) {
      case REFANIM_CHUNK_BASE:
        res = RefAnim::Load(iload);
        break;
      case MULTISUB_CHUNK_NUM_MTLS:
        res = ReadInt(iload, a);
        if (res == IO_OK) changes_.numMtls = a;
        break;
      case MULTISUB_CHUNK_MTL_COUNT:
        res = ReadInt(iload, a);
        if (res == IO_OK) ReserveHint(changes_.mtls, a);
        break;
      case MULTISUB_CHUNK_MTL:
        // The host fills the sub-material in when it restores reference
        // 2 + position after this load.
        res = ReadInt(iload, a);
        if (res == IO_OK) changes_.mtls.push_back(MultiSubChangedMtl{nullptr, a});
        break;
      case MULTISUB_CHUNK_ID_COUNT:
        res = ReadInt(iload, a);
        if (res == IO_OK) ReserveHint(changes_.ids, a);
        break;
      case MULTISUB_CHUNK_ID:
        res = ReadInt(iload, a);
        if (res == IO_OK) res = ReadInt(iload, b);
        if (res == IO_OK) changes_.ids.push_back(MultiSubChangedID{a, b});
        break;
      case MULTISUB_CHUNK_NAME_COUNT:
        res = ReadInt(iload, a);
        if (res == IO_OK) ReserveHint(changes_.names, a);
        break;
      case MULTISUB_CHUNK_NAME: {
        MultiSubChangedName entry;
        res = ReadNameEntry(iload, entry);
        if (res == IO_OK) changes_.names.push_back(std::move(entry));
        break;
      }
      case MULTISUB_CHUNK_STATE_COUNT:
        res = ReadInt(iload, a);
        if (res == IO_OK) ReserveHint(changes_.states, a);
        break;
      case MULTISUB_CHUNK_STATE:
        res = ReadInt(iload, a);
        if (res == IO_OK) res = ReadInt(iload, b);
        if (res == IO_OK) changes_.states.push_back(MultiSubChangedState{a, b});
        break;
      default:
        break;
    }
    if (res == IO_OK) res = iload->CloseChunk();
    if (res != IO_OK) break;
  }
  // IO_END from OpenChunk means every chunk was read. Any other stop empties the tables again and
  // reports the error.
  if (res == IO_END) return IO_OK;
  changes_.Clear();
  return res == IO_OK ? IO_ERROR : res;
}

// ---- texts ----

WStr RefAnimMultiSubMtl::GetDataString() {
  // Slot names come from the referenced file: appended as data, never used
  // as a format. A sub-material is identified by its handle.
  std::wstring text = RefAnim::GetDataString().data();
  // A negative count means no slot count was recorded, as Save and Override read it.
  text += L"\nNumMtls: " + std::to_wstring(changes_.numMtls);
  text += L"\nChanged Mtls: ";
  for (const MultiSubChangedMtl& e : changes_.mtls)
    text += std::to_wstring(HandleOf(e.mtl)) + L"(" + std::to_wstring(e.index) + L"), ";
  text += L"\nChanged IDs: ";
  for (const MultiSubChangedID& e : changes_.ids)
    text += std::to_wstring(e.id) + L"(" + std::to_wstring(e.index) + L"), ";
  text += L"\nChanged Names: ";
  for (const MultiSubChangedName& e : changes_.names)
    text += std::wstring(e.name.data()) + L"(" + std::to_wstring(e.index) + L"), ";
  text += L"\nChanged States: ";
  for (const MultiSubChangedState& e : changes_.states)
    text += std::to_wstring(e.state) + L"(" + std::to_wstring(e.index) + L"), ";
  return WStr(text.c_str());
}

WStr RefAnimMultiSubMtl::GetTypeName() {
  // Falls back to the class name when the string resource is missing.
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimMultiSubMtl");
}

// The loading flag is not used; a record is built the same way in both cases.
void* CreateRefAnimMultiSubMtlObject(BOOL) { return static_cast<Animatable*>(new RefAnimMultiSubMtl); }
