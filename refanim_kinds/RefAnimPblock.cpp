/*
 * Records the values of an older parameter block's parameters that the user set by hand, and
 * writes them into the block a reload brings. NotifyRefChanged captures each user change into
 * entries_ and puts an undo record first. Override finds the reloaded block by path and, if the
 * record is modified, applies the entries before taking that block. Save writes a count chunk and
 * then one chunk per entry; Load reads them back and uses the count only to reserve space.
 */
#include "refanim_kinds/RefAnimPblock.h"

#include <algorithm>

#include "Hold.h"
#include "MaxScript.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "core/OperationState.h"
#include "core/StringLoader.h"
#include "refanim_kinds/ParamArrayRestore.h"
#include "refanim_kinds/PblockParamRestore.h"

namespace {

constexpr int kTypeNameString = 211;
// An entry count read from a file only sizes a reservation.
constexpr int kMaxReserve = 1024;

}  // namespace

// Null unless the anim is a parameter block by superclass and the cast succeeds; every caller
// treats null as nothing to do.
IParamBlock* RefAnimPblock::Block() {
  ReferenceTarget* anim = GetAnim();
  return anim && anim->SuperClassID() == PARAMETER_BLOCK_CLASS_ID ? dynamic_cast<IParamBlock*>(anim) : nullptr;
}

RefResult RefAnimPblock::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) {
  // Changes made during plug-in operations or by undo and redo are not user edits, so they are not
  // recorded. Every path returns REF_STOP.
  if (GetOperationPhase() != VT_PHASE_NONE || IsUndoOrRedoing() || message != REFMSG_CHANGE) return REF_STOP;
  IParamBlock* block = Block();
  if (!block) return REF_STOP;
  // The flag is set before the controller check, so a change to a controlled parameter still marks
  // the record modified.
  if (!TestFlag(REFANIM_MODIFIED)) SetFlag(REFANIM_MODIFIED, TRUE, TRUE);
  int n = block->LastNotifyParamNum();
  if (n < 0 || block->GetController(n)) return REF_STOP;
  auto entry = std::find_if(entries_.begin(), entries_.end(), [n](const PblockParam& e) { return e.index == n; });
  if (entry == entries_.end()) {
    // The hold gets its record before the vector grows, so an undo sees the state without the new
    // entry.
    if (theHold.Holding()) theHold.Put(new ParamArrayRestore(this, n));
    PblockParam added;
    added.index = n;
    added.Capture(block);
    entries_.push_back(added);
  } else {
    // The entry's position is passed, which stays valid because entries are only appended, never
    // reordered.
    if (theHold.Holding()) theHold.Put(new PblockParamRestore(this, static_cast<int>(entry - entries_.begin())));
    entry->Capture(block);
  }
  return REF_STOP;
}

RefTargetHandle RefAnimPblock::Clone(RemapDir& remap) {
  auto* copy = new RefAnimPblock;
  BaseClone(this, copy, remap);
  copy->entries_ = entries_;
  return copy;
}

void RefAnimPblock::Override(Animatable* root) {
  Animatable* found = nullptr;
  Animatable* owner = nullptr;
  int subNum = -1;
  int paramIndex = -1;
  Tab<int> numbers;
  if (!GetAnimByPath(root, &found, &owner, &subNum, &paramIndex, &numbers)) return;
  if (!found || found->SuperClassID() != PARAMETER_BLOCK_CLASS_ID) return;
  auto* block = dynamic_cast<IParamBlock*>(found);
  if (!block) return;
  // Entries are applied in the order their parameters were first changed.
  if (TestFlag(REFANIM_MODIFIED))
    for (PblockParam& entry : entries_) entry.Apply(block);
  SetAnim(block);
  SetPathByNumber(numbers, FALSE);
}

IOResult RefAnimPblock::Save(ISave* isave) {
  IOResult first = IO_OK;
  // Keeps the first failure but goes on writing, so every BeginChunk still gets its EndChunk.
  auto keep = [&first](IOResult res) {
    if (first == IO_OK && res != IO_OK) first = res;
  };
  ULONG written = 0;
  isave->BeginChunk(REFANIM_CHUNK_BASE);
  keep(RefAnim::Save(isave));
  isave->EndChunk();
  int count = static_cast<int>(entries_.size());
  isave->BeginChunk(REFANIM_PBLOCK_CHUNK_COUNT);
  keep(isave->Write(&count, sizeof count, &written));
  isave->EndChunk();
  for (const PblockParam& entry : entries_) {
    isave->BeginChunk(REFANIM_PBLOCK_CHUNK_ENTRY);
    keep(isave->Write(&entry.index, sizeof entry.index, &written));
    keep(isave->Write(entry.value, sizeof entry.value, &written));
    isave->EndChunk();
  }
  return first;
}

IOResult RefAnimPblock::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    ULONG read = 0;
    switch (iload->CurChunkID()) {
      case REFANIM_CHUNK_BASE:
        res = RefAnim::Load(iload);
        break;
      case REFANIM_PBLOCK_CHUNK_COUNT: {
        int count = 0;
        res = iload->Read(&count, sizeof count, &read);
        // A negative count is damage. A count of 5000 reserves only 1024 slots, and later entries
        // simply grow the vector.
        if (res == IO_OK && count < 0) res = IO_ERROR;
        if (res == IO_OK) entries_.reserve(static_cast<size_t>(std::min(count, kMaxReserve)));
        break;
      }
      case REFANIM_PBLOCK_CHUNK_ENTRY: {
        PblockParam entry;
        res = iload->Read(&entry.index, sizeof entry.index, &read);
        if (res == IO_OK) res = iload->Read(entry.value, sizeof entry.value, &read);
        if (res == IO_OK) entries_.push_back(entry);
        break;
      }
      default:
        break;
    }
    IOResult closed = iload->CloseChunk();
    // A close failure counts only if the chunk itself was read without error.
    if (res == IO_OK) res = closed;
    if (res != IO_OK) break;
  }
  if (res == IO_END) return IO_OK;
  // After any failure, entries read so far are dropped, so a partial list is never applied.
  entries_.clear();
  return res;
}

WStr RefAnimPblock::OwnDataLines() {
  WStr text = L"\nOverridden Params: ";
  WStr item;
  for (const PblockParam& entry : entries_) {
    // Entries with indexes 2 and 7 give "2,7," with a trailing comma.
    item.printf(L"%d,", entry.index);
    text += item;
  }
  return text;
}

WStr RefAnimPblock::GetDataString() { return RefAnim::GetDataString() + OwnDataLines(); }

void RefAnimPblock::PrintData() {
  // The base prints the whole data string; the own lines follow once more.
  RefAnim::PrintData();
  // The listener writes through, so nothing is left to flush after this.
  ListenerPrint(OwnDataLines() + WStr(L"\n"));
}

WStr RefAnimPblock::GetTypeName() {
  const MCHAR* text = GetString(kTypeNameString);
  return text ? WStr(text) : WStr(L"RefAnimPblock");
}

// The loading flag is ignored; each call makes a new empty record.
void* CreateRefAnimPblockObject(BOOL) { return static_cast<Animatable*>(new RefAnimPblock); }
