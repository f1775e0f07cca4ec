#include "refanim/RefAnim.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "INode.h"
#include "RemapDir.h"
#include "core/FlagRestore.h"
#include "core/InterfaceDescriptors.h"
#include "core/OperationState.h"
#include "core/SharedStrings.h"
#include "core/StringLoader.h"
#include "core/StringTabUtils.h"
#include "refanim/RefAnimOwner.h"
#include "refanim/ReferenceServices.h"
#include "refanim/ReplacementPrimitives.h"

namespace {

constexpr Class_ID kRefNodeClassID(0x8663dfa6, 0x3f273884);
// A count read from a file only sizes a reservation; entries are appended as
// their chunks arrive, so a damaged count can cost nothing.
constexpr int kMaxReserve = 1024;

IOResult WriteChunk(ISave* isave, USHORT id, const void* data, ULONG size) {
  ULONG written = 0;
  isave->BeginChunk(id);
  IOResult res = isave->Write(data, size, &written);
  isave->EndChunk();
  return res;
}

IOResult ReadInt(ILoad* iload, int& value) {
  ULONG read = 0;
  return iload->Read(&value, sizeof value, &read);
}

// The number of places (a power of two) of the tables of names and paths a
// load met last (below).
constexpr unsigned kRecentPlaces = 64;

// The tables a record's path is read into before it is kept as a shared
// path (which copies them). Opening a file loads every record one after the
// other, so one set is kept from record to record and its room reused
// instead of allocating and freeing three blocks per record. A load that
// finds the set in use takes tables of its own.
//
// The set also keeps the shared names and paths its loads met, one in each
// place of two small tables picked by a cheap key: the records of one file
// walk a handful of paths node after node, so an item or a path read is
// mostly the one in its place and is found without hashing it among all
// shared copies. Shared copies are never changed or freed, so these cannot
// go stale.
struct PathReadTables {
  Tab<WStr*> path;
  Tab<int> numbers;
  WStr item;
  bool inUse = false;
  WStr* recentNames[kRecentPlaces] = {};
  const RefAnimPath* recentPaths[kRecentPlaces] = {};

  // The shared copy of the item just read.
  WStr* SharedItem() {
    const int length = item.Length();
    const MCHAR* text = item.data();
    const unsigned key = length == 0 ? 0u
                                     : static_cast<unsigned>(length) * 31u + static_cast<unsigned>(text[0]) * 7u +
                                           static_cast<unsigned>(text[length - 1]);
    WStr*& place = recentNames[key & (kRecentPlaces - 1)];
    if (place && *place == item) return place;
    place = SharedString(item);
    return place;
  }
  // The kept copy of the path read.
  const RefAnimPath* SharedPath() {
    const int count = path.Count();
    unsigned key = static_cast<unsigned>(count);
    if (count > 0) {
      key = key * 31u + static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(path[count - 1]) >> 4);
      key = key * 31u + static_cast<unsigned>(numbers.Count() == count ? numbers[count - 1] : -1);
    }
    const RefAnimPath*& place = recentPaths[(key ^ (key >> 7)) & (kRecentPlaces - 1)];
    if (place && Same(place->names, path) && Same(place->numbers, numbers)) return place;
    place = SharedRefAnimPath(path, numbers);
    return place;
  }
  template <typename T>
  static bool Same(const Tab<T>& a, const Tab<T>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
};

PathReadTables& SharedPathReadTables() {
  thread_local PathReadTables tables;
  return tables;
}

}  // namespace

RefAnim::RefAnim() = default;

RefAnim::~RefAnim() {
  // Mostly the animatable went first and its slot is empty (links left
  // without a slot go with the maker's own end).
  if (anim_) DeleteAllRefsFromMe();
  ClearPath();
}

// The path's items are shared copies (core/SharedStrings.h): emptying the
// path frees nothing.
void RefAnim::ClearPath() { path_ = EmptyRefAnimPath(); }

FPInterface* RefAnim::GetInterface(Interface_ID id) {
  if (id == REFANIM_INTERFACE_ID) return static_cast<RefAnimInterface*>(this);
  return ReferenceTarget::GetInterface(id);
}

SClass_ID RefAnim::SuperClassID() { return REFANIM_SUPERCLASS_ID; }

void RefAnim::GetClassName(WStr& s, bool) const { s = const_cast<RefAnim*>(this)->GetTypeName(); }

BOOL RefAnim::CanTransferReference(int i) {
  if (i != 0) return TRUE;
  if (GetOperationPhase() != VT_PHASE_LOAD) return FALSE;
  if (IsReplacingAnim() && KeepsModifiedAnim()) return FALSE;
  return TRUE;
}

IOResult RefAnim::Save(ISave* isave) {
  IOResult first = IO_OK;
  auto keep = [&first](IOResult res) {
    if (first == IO_OK && res != IO_OK) first = res;
  };
  // The path is walked once, from locals: writing calls the host for every
  // chunk, and nothing the host does changes the record's path.
  const Tab<WStr*>& path = PathItems();
  const Tab<int>& numbers = PathNumbers();
  int count = path.Count();
  keep(WriteChunk(isave, REFANIM_CHUNK_PATH_COUNT, &count, sizeof count));
  for (const WStr* item : path) {
    isave->BeginChunk(REFANIM_CHUNK_PATH_ITEM);
    keep(isave->WriteWString(item ? item->data() : L""));
    isave->EndChunk();
  }
  count = numbers.Count();
  keep(WriteChunk(isave, REFANIM_CHUNK_NUMBER_COUNT, &count, sizeof count));
  for (int number : numbers) keep(WriteChunk(isave, REFANIM_CHUNK_NUMBER, &number, sizeof number));
  keep(WriteChunk(isave, REFANIM_CHUNK_FLAGS, &flags_, 1));
  keep(WriteChunk(isave, REFANIM_CHUNK_REPLACE_ALWAYS, &replaceAlways_, sizeof replaceAlways_));
  return first;
}

IOResult RefAnim::Load(ILoad* iload) {
  // The path is read into tables apart from the record's and kept once the
  // chunks end, however they end.
  // Tables of its own (made only then) for a load inside another's.
  PathReadTables& shared = SharedPathReadTables();
  std::unique_ptr<PathReadTables> own = shared.inUse ? std::make_unique<PathReadTables>() : nullptr;
  PathReadTables& tables = own ? *own : shared;
  tables.inUse = true;
  tables.path = PathItems();
  tables.numbers = PathNumbers();
  Tab<WStr*>& path = tables.path;
  Tab<int>& numbers = tables.numbers;
  struct KeepPath {
    RefAnim* record;
    PathReadTables& tables;
    ~KeepPath() {
      record->path_ = tables.SharedPath();
      tables.inUse = false;
    }
  } keepPath{this, tables};
  IOResult res;
  // One string for every item read: its room is kept from item to item.
  WStr& item = tables.item;
  while ((res = iload->OpenChunk()) == IO_OK) {
    int value = 0;
    switch (iload->CurChunkID()) {
      case REFANIM_CHUNK_PATH_COUNT:
        res = ReadInt(iload, value);
        if (res == IO_OK && value > 0) path.Resize(std::min(value, kMaxReserve));
        break;
      case REFANIM_CHUNK_PATH_ITEM:
        res = iload->ReadWStringChunk(item);
        if (res == IO_OK) path.Append(tables.SharedItem());
        break;
      case REFANIM_CHUNK_NUMBER_COUNT:
        res = ReadInt(iload, value);
        if (res == IO_OK && value > 0) numbers.Resize(std::min(value, kMaxReserve));
        break;
      case REFANIM_CHUNK_NUMBER:
        res = ReadInt(iload, value);
        if (res == IO_OK) numbers.Append(value);
        break;
      case REFANIM_CHUNK_FLAGS: {
        ULONG read = 0;
        std::uint8_t byte = 0;
        res = iload->Read(&byte, 1, &read);
        if (res == IO_OK) flags_ = byte;
        break;
      }
      case REFANIM_CHUNK_REPLACE_ALWAYS:
        res = ReadInt(iload, value);
        if (res == IO_OK) replaceAlways_ = value;
        break;
      default:
        res = LoadChunk(iload);
        break;
    }
    IOResult closed = iload->CloseChunk();
    if (res == IO_OK) res = closed;
    if (res != IO_OK) return res;
  }
  return res == IO_END ? IO_OK : res;
}

IOResult RefAnim::LoadChunk(ILoad*) { return IO_OK; }

RefTargetHandle RefAnim::Clone(RemapDir& remap) {
  auto* copy = new RefAnim;
  BaseClone(this, copy, remap);
  return copy;
}

void RefAnim::BaseClone(ReferenceTarget* from, ReferenceTarget* to, RemapDir& remap) {
  if (!from || !to || from == to) return;
  auto* src = dynamic_cast<RefAnim*>(from);
  auto* dst = dynamic_cast<RefAnim*>(to);
  if (!src || !dst) return;
  dst->path_ = src->path_;  // kept once for both
  dst->flags_ = src->flags_;
  ReferenceTarget* anim = src->anim_;
  if (!anim || !src->IsRealDependency(anim)) return;
  // A node the user put in a node parameter lives in the scene: cloning it
  // would make a node outside the scene, which the copy's reload would put
  // back in the parameter. The copy names the same node until its reload
  // points it at the copy's own node of that name.
  dst->ReplaceReference(0, anim->SuperClassID() == BASENODE_CLASS_ID ? anim : remap.CloneRef(anim));
}

// ---- anim and path ----

void RefAnim::ReplaceAnimReference(ReferenceTarget* anim) { ReplaceReference(0, anim); }

void RefAnim::SetAnim(ReferenceTarget* anim) {
  OverrideLocDep(anim);
  ReplaceAnimReference(anim);
  lastOperation_ = REFANIM_OP_SET_ANIM;
}

void RefAnim::SetPath(Tab<WStr*> path) {
  // The strings handed over are taken in as shared copies and freed; items
  // that already are shared copies (a table from GetPath) stay as they are.
  for (WStr*& item : path) {
    if (!item || IsSharedString(item)) continue;
    WStr* shared = SharedString(*item);
    delete item;
    item = shared;
  }
  AssignPath(path, PathNumbers());
}

Tab<WStr*> RefAnim::GetPath() { return PathItems(); }

void RefAnim::SetPathByNumber(Tab<int> numbers, BOOL undoable) {
  if (undoable) HoldPathByNumber();
  AssignPath(PathItems(), numbers);
}

Tab<int> RefAnim::GetPathByNumber() { return PathNumbers(); }

void RefAnim::SetFlags(int flags) { flags_ = static_cast<std::uint8_t>(flags & 0xFF); }

int RefAnim::GetFlags() { return flags_; }

void RefAnim::SetFlag(BYTE mask, BOOL on, BOOL undoable) { SetCharFlag(this, &flags_, mask, on, undoable); }

BOOL RefAnim::TestFlag(BYTE mask) { return TestCharFlag(&flags_, mask) ? TRUE : FALSE; }

void RefAnim::FinishOverride(const Tab<int>& found) {
  AssignPath(PathItems(), found);
  lastOperation_ = REFANIM_OP_OVERRIDE_DONE;
}

void RefAnim::FinishOverride(const FoundPathNumbers& found) {
  KeepFoundNumbers(found);
  lastOperation_ = REFANIM_OP_OVERRIDE_DONE;
}

void RefAnim::KeepFoundNumbers(const FoundPathNumbers& found) {
  // The same names and numbers are the same kept path: it stays.
  if (found.Equals(PathNumbers())) return;
  AssignPath(PathItems(), found.ToTab());
}

// ---- kind and owner queries ----

BOOL RefAnim::IsGenericKind() { return GetKind() == 0x10001 ? TRUE : FALSE; }

int RefAnim::GetKind() { return static_cast<int>(ClassID().PartA()); }

ReferenceTarget* RefAnim::GetOwnerTarget() { return owner_ ? owner_->AsRefTarget()->GetReference(0) : nullptr; }

RefBase* RefAnim::GetOwner() { return owner_ ? owner_->AsRefBase() : nullptr; }

RefNode* RefAnim::GetRefNode() {
  if (!owner_ || owner_->AsRefTarget()->ClassID() != kRefNodeClassID) return nullptr;
  // RefNode derives from RefBase alone, so the addresses agree.
  return reinterpret_cast<RefNode*>(owner_->AsRefBase());
}

INode* RefAnim::GetOwnerNode() {
  if (!GetRefNode()) return nullptr;
  ReferenceTarget* target = owner_->GetTarget();
  if (!target || target->SuperClassID() != BASENODE_CLASS_ID) return nullptr;
  return static_cast<INode*>(target);
}

ReferenceServices* RefAnim::GetHelper() { return owner_ ? owner_->GetOwner() : nullptr; }

int RefAnim::GetReplaceAlways() { return replaceAlways_; }

void RefAnim::SetReplaceAlways(int replaceAlways) { replaceAlways_ = replaceAlways; }

BOOL RefAnim::IsOperationWorkingOnOwner() const {
  return IsOperationWorkingOnHelper([this] { return owner_ ? owner_->GetOwner() : nullptr; });
}

BOOL RefAnim::GetPersistRef() { return owner_ ? owner_->IsPersistRef() : FALSE; }

BOOL RefAnim::KeepsModifiedAnim() { return TestCharFlag(&flags_, REFANIM_MODIFIED) ? TRUE : FALSE; }

bool RefAnim::HoldsNoReference() {
  const int count = NumRefs();
  for (int i = 0; i < count; ++i)
    if (GetReference(i)) return false;
  return true;
}

BOOL RefAnim::TracksSubAnim(int) {
  if (KeepsModifiedAnim() || TestFlag(REFANIM_REPLACED)) return FALSE;
  return TRUE;
}

WStr RefAnim::GetTypeName() {
  const MCHAR* text = GetString(REFANIM_TYPE_NAME_STRING_ID);
  return text ? WStr(text) : WStr(L"RefAnim");
}

// ---- the published interface ----

int RefAnim::GetPathSize() { return PathItems().Count(); }

void RefAnim::SetPathSize(int size) {
  if (size < 0) return;
  Tab<WStr*> path = PathItems();
  Tab<int> numbers = PathNumbers();
  int old = path.Count();
  path.SetCount(size);
  for (int i = old; i < size; ++i) path[i] = SharedString(WStr());
  numbers.SetCount(size);  // new numbers are 0
  AssignPath(path, numbers);
}

WStr RefAnim::GetPathItem(int index) {
  const Tab<WStr*>& path = PathItems();
  if (index >= path.Count()) return WStr();
  WStr* item = path[index];  // a negative index raises the table's error
  return item ? *item : WStr();
}

void RefAnim::SetPathItem(int index, const WStr& item) {
  if (index >= PathItems().Count()) return;
  // Another name is another shared copy: records that share the old one
  // keep it.
  Tab<WStr*> path = PathItems();
  path[index] = SharedString(item);  // a negative index raises the table's error
  AssignPath(path, PathNumbers());
}

int RefAnim::GetPathByNumberItem(int index) {
  if (index >= PathNumbers().Count()) return -1;
  return PathNumbers()[index];
}

void RefAnim::SetPathByNumberItem(int index, int number) {
  if (index >= PathNumbers().Count()) return;
  Tab<int> numbers = PathNumbers();
  numbers[index] = number;  // a negative index raises the table's error
  AssignPath(PathItems(), numbers);
}

void* CreateRefAnimObject(BOOL) { return static_cast<Animatable*>(new RefAnim); }
