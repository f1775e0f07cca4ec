// The node record in a scene file: a flat list of chunks with the record's
// own data. The references (node, records, material, parent, children,
// layer, modifiers, lights, special light objects) are saved by the host;
// the count chunks let Load size the tables before the host fills them.
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <unordered_set>

#include "model/RefModifier.h"
#include "model/RefNode.h"

namespace {

// Saves and loads a scene node record as a flat run of tagged chunks. Save writes the chunks in a
// fixed order. It writes the override-dependent chunks only when IsOverridden reports their flag,
// and keeps the first write failure in a FirstIOError. ChunkWriter gathers the values of a
// multi-value chunk into a small buffer. Load hands every chunk id to one switch through
// ReadChunkLevel: count chunks resize reference tables to null slots, and modifier and edit chunks
// append new records in the order they are met. After the loop, a failed load clears the anim
// references and modifier records, and older stamps get selection-set indices deduplicated.
constexpr USHORT kStampChunk = 0x0000;
constexpr USHORT kLoadedChunk = 0x0007;
constexpr USHORT kNameChunk = 0x0008;
constexpr USHORT kFlagsChunk = 0x000A;
constexpr USHORT kOverrideNameChunk = 0x000B;
constexpr USHORT kChildCountChunk = 0x000C;
constexpr USHORT kGroupFlagsChunk = 0x000D;
constexpr USHORT kObjOffsetChunk = 0x000E;
constexpr USHORT kSkinPoseChunk = 0x000F;
constexpr USHORT kWireColorChunk = 0x0010;
constexpr USHORT kDisplayChunk = 0x0011;
constexpr USHORT kRenderChunk = 0x0012;
constexpr USHORT kUserPropsChunk = 0x0013;
constexpr USHORT kBoneChunk = 0x0014;
constexpr USHORT kWSModCountChunk = 0x0015;
constexpr USHORT kOSModCountChunk = 0x0016;
constexpr USHORT kWSModChunk = 0x0017;
constexpr USHORT kOSModChunk = 0x0018;
constexpr USHORT kWSModEmptyChunk = 0x0019;
constexpr USHORT kOSModEmptyChunk = 0x001A;
constexpr USHORT kDeletedCountChunk = 0x001C;
constexpr USHORT kDeletedChunk = 0x001D;
constexpr USHORT kRenamedCountChunk = 0x001E;
constexpr USHORT kRenamedChunk = 0x001F;
constexpr USHORT kToggledCountChunk = 0x0020;
constexpr USHORT kToggledChunk = 0x0021;
constexpr USHORT kRefAnimCountChunk = 0x0022;
constexpr USHORT kModCountsChunk = 0x0024;
constexpr USHORT kTMLocksChunk = 0x0028;
constexpr USHORT kExclLightCountChunk = 0x0029;
constexpr USHORT kNodeKindChunk = 0x002A;
constexpr USHORT kSelectionSetsChunk = 0x002B;
constexpr USHORT kExclListMiscChunk = 0x002C;

// Files stamped before this kept repeated selection-set indices.
constexpr float kSelectionSetDedupStamp = 10318.0f;
// More entries than any table of a node record can have; a larger count
// in a file is damage, never an allocation.
constexpr int kMaxEntries = 1 << 20;

// Reads exactly sizeof(T) raw bytes into value. A read that reports IO_OK but delivers fewer bytes
// becomes IO_ERROR, so a truncated chunk is never taken as a whole value.
template <class T>
IOResult ReadValue(ILoad* iload, T& value) {
  ULONG read = 0;
  IOResult r = iload->Read(&value, sizeof value, &read);
  if (r == IO_OK && read != sizeof value) return IO_ERROR;
  return r;
}

// One chunk holding a plain value, with the writer's three calls made here:
// a node record writes a dozen such chunks, and the shared writer would add
// a call of its own to each.
template <class T>
inline void PutValueChunk(ISave* isave, USHORT id, const T& value, FirstIOError& err) {
  // The value goes out as its raw bytes, so only trivially copyable types are allowed here.
  static_assert(std::is_trivially_copyable_v<T>);
  ULONG written = 0;
  isave->BeginChunk(id);
  err.Keep(isave->Write(&value, sizeof value, &written));
  isave->EndChunk();
}

// Writes several plain values into one chunk, keeping the first failure.
// The values are gathered and handed to the host in one write (or one a
// full buffer, for a long list): the chunk's bytes are the same as with a
// write per value, at a fraction of the calls.
class ChunkWriter {
 public:
  // The constructor opens the chunk and the destructor flushes and closes it. Each writer must
  // therefore go out of scope before the next chunk begins, which the braces around every writer
  // in Save ensure.
  ChunkWriter(ISave* isave, USHORT id, FirstIOError& err) : isave_(isave), err_(err) { isave_->BeginChunk(id); }
  ~ChunkWriter() {
    Flush();
    isave_->EndChunk();
  }
  // A copy would flush and end the same chunk a second time.
  ChunkWriter(const ChunkWriter&) = delete;
  ChunkWriter& operator=(const ChunkWriter&) = delete;
  template <class T>
  void Put(const T& value) {
    // A value never exceeds the buffer, so it always fits once the buffer has been flushed empty.
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= kBufferSize);
    // Values are never split across writes. With 126 bytes buffered, a 4-byte float would need 130
    // > 128, so the 126 bytes are written first and the float starts at offset 0.
    if (used_ + sizeof value > kBufferSize) Flush();
    std::memcpy(buffer_ + used_, &value, sizeof value);
    used_ += sizeof value;
  }

 private:
  static constexpr std::size_t kBufferSize = 128;
  void Flush() {
    // An empty buffer makes no write call, so a writer that was given no values leaves just the
    // begin and end of the chunk.
    if (used_ == 0) return;
    ULONG written = 0;
    const auto size = static_cast<ULONG>(used_);
    IOResult r = isave_->Write(buffer_, size, &written);
    // A short write counts as a failure even when the host reports IO_OK.
    if (r == IO_OK && written != size) r = IO_ERROR;
    err_.Keep(r);
    // The buffer is reset even after a failure, so later values still go out and only the first
    // error is kept.
    used_ = 0;
  }
  ISave* isave_;
  FirstIOError& err_;
  std::uint8_t buffer_[kBufferSize];
  std::size_t used_ = 0;
};

// Components go out in x, y, z, w order, the same order ChunkReader::Get(Quat) reads them.
// WriteScale writes the point before the quaternion, matching Get(ScaleValue).
void WriteQuat(ChunkWriter& w, const Quat& q) {
  w.Put(q.x);
  w.Put(q.y);
  w.Put(q.z);
  w.Put(q.w);
}
void WritePoint(ChunkWriter& w, const Point3& p) {
  w.Put(p.x);
  w.Put(p.y);
  w.Put(p.z);
}
void WriteScale(ChunkWriter& w, const ScaleValue& s) {
  WritePoint(w, s.s);
  WriteQuat(w, s.q);
}

// Reads values in order; the first failed read ends the chunk.
class ChunkReader {
 public:
  // result_ sticks at the first failure. Every later Get does nothing, so the fields after a
  // failed read keep their previous values.
  explicit ChunkReader(ILoad* iload) : iload_(iload) {}
  template <class T>
  void Get(T& value) {
    if (result_ == IO_OK) result_ = ReadValue(iload_, value);
  }
  // These non-template overloads are preferred over the template for an exact type match. Point3,
  // Quat and ScaleValue are therefore read component by component, mirroring the writers above.
  void Get(Point3& p) {
    Get(p.x);
    Get(p.y);
    Get(p.z);
  }
  void Get(Quat& q) {
    Get(q.x);
    Get(q.y);
    Get(q.z);
    Get(q.w);
  }
  void Get(ScaleValue& s) {
    Get(s.s);
    Get(s.q);
  }
  IOResult Result() const { return result_; }

 private:
  ILoad* iload_;
  IOResult result_ = IO_OK;
};

// A list count chunk, left out for an empty list.
void WriteCountChunk(ISave* isave, USHORT id, int count, FirstIOError& err) {
  // A count of zero or less writes no chunk. Load then never sees the chunk and leaves the
  // matching table as it was.
  if (count > 0) PutValueChunk(isave, id, count, err);
}

// The nested chunks 0, 1 (and 2) of one modifier edit record.
template <class Fill>
void WriteEditChunk(ISave* isave, USHORT id, FirstIOError& err, Fill fill) {
  // Whatever fill writes lands inside the chunk id. The nested ids 0, 1 and 2 that the callers
  // pass mark positions that ReadNested counts.
  isave->BeginChunk(id);
  fill();
  isave->EndChunk();
}

// Reads the nested chunks of an edit record in order, their ids unread.
IOResult ReadNested(ILoad* iload, const std::function<IOResult(int position)>& read) {
  // The running position, not the nested chunk's id, picks the field. The nested chunks must
  // therefore arrive in the order Save writes them.
  int position = 0;
  return ReadChunkLevel(iload, [&](USHORT) { return read(position++); });
}

}  // namespace

// The stamp chunk goes first and the special-light list last. IsPersistRef decides whether the
// modifier counts are written, and whether modifiers in the file state are saved in full.
IOResult RefNode::Save(ISave* isave) {
  FirstIOError err;
  SaveStampChunk(isave, err);
  PutValueChunk(isave, kLoadedChunk, Loaded, err);
  WriteStringChunk(isave, kNameChunk, Name, err);
  PutValueChunk(isave, kFlagsChunk, OverriddenFlags, err);
  // Without the name override no chunk is written, and on load OverrideNodeName keeps whatever it
  // held.
  if (IsOverridden(REFNODE_OVR_NAME)) WriteStringChunk(isave, kOverrideNameChunk, OverrideNodeName, err);
  WriteCountChunk(isave, kChildCountChunk, Children.Count(), err);
  if (IsOverridden(REFNODE_OVR_GROUPING)) PutValueChunk(isave, kGroupFlagsChunk, GroupFlags, err);
  if (IsOverridden(REFNODE_OVR_OBJECT_OFFSET_TM)) {
    ChunkWriter w(isave, kObjOffsetChunk, err);
    WritePoint(w, ObjOffsetPos);
    WriteQuat(w, ObjOffsetRot);
    WriteScale(w, ObjOffsetScale);
  }
  if (IsOverridden(REFNODE_OVR_SKIN_POSE)) {
    ChunkWriter w(isave, kSkinPoseChunk, err);
    WritePoint(w, SkinPosePos);
    for (float v : SkinPoseRot.v) w.Put(v);
    w.Put(SkinPoseRot.code);
    // A zero two-byte pad follows the rotation code, and Load reads and discards the same two
    // bytes so the scale that follows lines up.
    const std::uint16_t padding = 0;
    w.Put(padding);
    WriteScale(w, SkinPoseScale);
  }
  // The color is cast to a fixed 4 bytes, and Load reads it back as std::uint32_t.
  if (IsOverridden(REFNODE_OVR_WIRE_COLOR))
    PutValueChunk(isave, kWireColorChunk, static_cast<std::uint32_t>(WireColor), err);
  // One chunk carries the display state for the hidden, frozen and display-property overrides
  // together.
  if (IsOverridden(REFNODE_OVR_HIDDEN | REFNODE_OVR_FROZEN | REFNODE_OVR_PROPS_DISPLAY)) {
    ChunkWriter w(isave, kDisplayChunk, err);
    w.Put(DisplayFlags);
    w.Put(DisplayValue1);
    w.Put(DisplayValue2);
  }
  if (IsOverridden(REFNODE_OVR_PROPS_RENDER)) {
    ChunkWriter w(isave, kRenderChunk, err);
    w.Put(RenderFlags);
    for (int v : RenderInts) w.Put(v);
    for (float v : RenderFloats) w.Put(v);
  }
  if (IsOverridden(REFNODE_OVR_PROPS_USER)) WriteStringChunk(isave, kUserPropsChunk, UserPropBuffer, err);
  if (IsOverridden(REFNODE_OVR_PROPS_BONE)) {
    ChunkWriter w(isave, kBoneChunk, err);
    w.Put(BoneFlags);
    w.Put(BoneScaleType);
    w.Put(BoneAxis);
  }
  if (IsOverridden(REFNODE_OVR_TM_LOCKS)) PutValueChunk(isave, kTMLocksChunk, TMLocks, err);
  const BOOL persist = IsPersistRef();
  if (persist) {
    ChunkWriter w(isave, kModCountsChunk, err);
    w.Put(WSModCount);
    w.Put(OSModCount);
  }
  // Every slot gets exactly one chunk, full or empty, so list length and positions survive. For
  // [A, null, B] with B in the file state and no persist, the chunks are full, empty, empty, and
  // Load rebuilds three slots: A, null, and null.
  auto writeEntries = [&](const Tab<RefModifier*>& list, USHORT countId, USHORT fullId, USHORT emptyId) {
    WriteCountChunk(isave, countId, list.Count(), err);
    for (RefModifier* entry : list) {
      if (entry && (entry->State != REFMOD_STATE_FILE || persist)) {
        isave->BeginChunk(fullId);
        err.Keep(entry->Save(isave));
        isave->EndChunk();
      } else {
        isave->BeginChunk(emptyId);
        isave->EndChunk();
      }
    }
  };
  writeEntries(WSRefMods, kWSModCountChunk, kWSModChunk, kWSModEmptyChunk);
  writeEntries(OSRefMods, kOSModCountChunk, kOSModChunk, kOSModEmptyChunk);
  WriteCountChunk(isave, kDeletedCountChunk, DeletedMods.Count(), err);
  // Null records write no chunk although the count includes them. Load appends one record per
  // chunk, so a list of [d, null] comes back as one record.
  for (ModDeleted* d : DeletedMods) {
    if (!d) continue;
    WriteEditChunk(isave, kDeletedChunk, err, [&] {
      WriteStringChunk(isave, 0, d->Name, err);
      PutValueChunk(isave, 1, d->Index, err);
    });
  }
  WriteCountChunk(isave, kRenamedCountChunk, RenamedMods.Count(), err);
  for (ModChangedName* r : RenamedMods) {
    if (!r) continue;
    WriteEditChunk(isave, kRenamedChunk, err, [&] {
      WriteStringChunk(isave, 0, r->Name, err);
      PutValueChunk(isave, 1, r->Index, err);
      WriteStringChunk(isave, 2, r->NewName, err);
    });
  }
  WriteCountChunk(isave, kToggledCountChunk, ToggledMods.Count(), err);
  for (ModChangedToggles* t : ToggledMods) {
    if (!t) continue;
    WriteEditChunk(isave, kToggledChunk, err, [&] {
      WriteStringChunk(isave, 0, t->Name, err);
      PutValueChunk(isave, 1, t->Index, err);
      PutValueChunk(isave, 2, t->Toggles, err);
    });
  }
  // This count is written even when zero, unlike the lists above, so Load always resizes
  // ExclLights.
  PutValueChunk(isave, kExclLightCountChunk, ExclLights.Count(), err);
  SaveRefAnimCountChunk(isave, err);
  PutValueChunk(isave, kNodeKindChunk, NodeKind, err);
  if (IsOverridden(REFNODE_OVR_SELECTION_SETS)) {
    ChunkWriter w(isave, kSelectionSetsChunk, err);
    // The count leads the indices inside the same chunk, and Load reads that many ints after it.
    w.Put(SelectionSets.Count());
    for (int index : SelectionSets) w.Put(index);
  }
  // One list number follows per special light object.
  while (ExclListMiscLists.Count() < ExclListMiscObjects.Count()) ExclListMiscLists.Append(0);
  {
    // Padding the lists with zeros lets index k stay valid for every object. Lists beyond the
    // object count are not written, and the padding stays in the member after the save.
    ChunkWriter w(isave, kExclListMiscChunk, err);
    w.Put(ExclListMiscObjects.Count());
    for (int k = 0; k < ExclListMiscObjects.Count(); ++k) w.Put(ExclListMiscLists[k]);
  }
  // The first failed write is the save's answer, so a damaged file is
  // never taken for a good one.
  return err.Result();
}

// stamp starts at 0, so a record without a stamp chunk counts as older than
// kSelectionSetDedupStamp and gets deduplicated.
IOResult RefNode::Load(ILoad* iload) {
  float stamp = 0.0f;
  // Sizes the table to count with every slot null, leaving them for the host to fill with the
  // saved references.
  auto nullTable = [](auto& tab, int count) {
    tab.SetCount(count);
    for (int k = 0; k < count; ++k) tab[k] = nullptr;
  };
  IOResult res = ReadChunkLevel(iload, [&](USHORT id) -> IOResult {
    switch (id) {
      case kStampChunk:
        return ReadValue(iload, stamp);
      case kLoadedChunk:
        return ReadValue(iload, Loaded);
      case kNameChunk:
        return iload->ReadWStringChunk(Name);
      case kFlagsChunk:
        return ReadValue(iload, OverriddenFlags);
      case kOverrideNameChunk: {
        // Read through a WStr the way the chunk reader fills one.
        WStr text = OverrideNodeName;
        const IOResult r = iload->ReadWStringChunk(text);
        OverrideNodeName = text;
        return r;
      }
      case kUserPropsChunk: {
        // Read through a WStr the way the chunk reader fills one.
        WStr text = UserPropBuffer;
        const IOResult r = iload->ReadWStringChunk(text);
        UserPropBuffer = text;
        return r;
      }
      case kGroupFlagsChunk:
        return ReadValue(iload, GroupFlags);
      case kWireColorChunk: {
        // WireColor changes only when all 4 bytes were read.
        std::uint32_t color = 0;
        IOResult r = ReadValue(iload, color);
        if (r == IO_OK) WireColor = color;
        return r;
      }
      case kTMLocksChunk:
        return ReadValue(iload, TMLocks);
      case kNodeKindChunk:
        return ReadValue(iload, NodeKind);
      case kObjOffsetChunk: {
        ChunkReader r(iload);
        r.Get(ObjOffsetPos);
        r.Get(ObjOffsetRot);
        r.Get(ObjOffsetScale);
        return r.Result();
      }
      case kSkinPoseChunk: {
        ChunkReader r(iload);
        r.Get(SkinPosePos);
        for (float& v : SkinPoseRot.v) r.Get(v);
        r.Get(SkinPoseRot.code);
        std::uint16_t padding = 0;
        r.Get(padding);
        r.Get(SkinPoseScale);
        return r.Result();
      }
      case kDisplayChunk: {
        ChunkReader r(iload);
        r.Get(DisplayFlags);
        r.Get(DisplayValue1);
        r.Get(DisplayValue2);
        return r.Result();
      }
      case kRenderChunk: {
        ChunkReader r(iload);
        r.Get(RenderFlags);
        for (int& v : RenderInts) r.Get(v);
        for (float& v : RenderFloats) r.Get(v);
        return r.Result();
      }
      case kBoneChunk: {
        ChunkReader r(iload);
        r.Get(BoneFlags);
        r.Get(BoneScaleType);
        r.Get(BoneAxis);
        return r.Result();
      }
      case kModCountsChunk: {
        ChunkReader r(iload);
        r.Get(WSModCount);
        r.Get(OSModCount);
        return r.Result();
      }
      case kChildCountChunk:
      case kRefAnimCountChunk:
      case kExclLightCountChunk: {
        int count = 0;
        // One case serves three count chunks; the count is bounded by kMaxEntries before any table
        // is sized, and the id picks which table gets null slots.
        IOResult r = ReadBoundedCount(iload, count, kMaxEntries);
        if (r != IO_OK) return r;
        if (id == kChildCountChunk) nullTable(Children, count);
        if (id == kRefAnimCountChunk) nullTable(RefAnims, count);
        if (id == kExclLightCountChunk) nullTable(ExclLights, count);
        return IO_OK;
      }
      case kWSModCountChunk:
      case kOSModCountChunk:
      case kDeletedCountChunk:
      case kRenamedCountChunk:
      case kToggledCountChunk: {
        // Only reserves room; the entries follow as chunks of their own.
        int count = 0;
        // The count is checked but not kept. These lists grow only through the Append calls in the
        // cases below.
        return ReadBoundedCount(iload, count, kMaxEntries);
      }
      case kWSModChunk:
      case kOSModChunk: {
        // The entry is appended whatever its Load returns, and the chunk still reports IO_OK.
        auto* entry = new RefModifier();
        // A damaged sub-record keeps what it read, as the entry's place in
        // the list matters more than its details.
        entry->Load(iload);
        (id == kWSModChunk ? WSRefMods : OSRefMods).Append(entry);
        return IO_OK;
      }
      case kWSModEmptyChunk:
      case kOSModEmptyChunk: {
        // A null slot keeps the place of an entry saved as empty.
        RefModifier* none = nullptr;
        (id == kWSModEmptyChunk ? WSRefMods : OSRefMods).Append(none);
        return IO_OK;
      }
      case kDeletedChunk: {
        auto* d = new ModDeleted();
        // The record is appended before its fields are read, so it stays in the list even when a
        // nested read fails. That failure is returned and ends the load.
        DeletedMods.Append(d);
        return ReadNested(iload, [&](int position) -> IOResult {
          if (position == 0) return iload->ReadWStringChunk(d->Name);
          if (position == 1) return ReadValue(iload, d->Index);
          return IO_OK;
        });
      }
      case kRenamedChunk: {
        auto* r = new ModChangedName();
        RenamedMods.Append(r);
        return ReadNested(iload, [&](int position) -> IOResult {
          if (position == 0) return iload->ReadWStringChunk(r->Name);
          if (position == 1) return ReadValue(iload, r->Index);
          if (position == 2) return iload->ReadWStringChunk(r->NewName);
          return IO_OK;
        });
      }
      case kToggledChunk: {
        auto* t = new ModChangedToggles();
        ToggledMods.Append(t);
        return ReadNested(iload, [&](int position) -> IOResult {
          if (position == 0) return iload->ReadWStringChunk(t->Name);
          if (position == 1) return ReadValue(iload, t->Index);
          if (position == 2) return ReadValue(iload, t->Toggles);
          return IO_OK;
        });
      }
      case kSelectionSetsChunk: {
        int count = 0;
        IOResult r = ReadBoundedCount(iload, count, kMaxEntries);
        if (r != IO_OK) return r;
        // Clearing first makes a repeated chunk replace the indices rather than add to them.
        SelectionSets.ZeroCount();
        for (int k = 0; k < count; ++k) {
          int index = 0;
          r = ReadValue(iload, index);
          if (r != IO_OK) return r;
          SelectionSets.Append(index);
        }
        return IO_OK;
      }
      case kExclListMiscChunk: {
        int count = 0;
        IOResult r = ReadBoundedCount(iload, count, kMaxEntries);
        if (r != IO_OK) return r;
        // Objects become null slots and the list numbers are rebuilt, one per object, pairing them
        // as Save wrote them.
        nullTable(ExclListMiscObjects, count);
        ExclListMiscLists.ZeroCount();
        for (int k = 0; k < count; ++k) {
          int list = 0;
          r = ReadValue(iload, list);
          if (r != IO_OK) return r;
          ExclListMiscLists.Append(list);
        }
        return IO_OK;
      }
      default:
        // Unrecognized ids are accepted without reading.
        return IO_OK;
    }
  });
  if (res != IO_OK) {
    // On failure the anim table and modifier records are dropped, while the other fields keep
    // whatever was read.
    RefAnims.ZeroCount();
    FreeModifierRecords();
    return res;
  }
  // Keeps the first occurrence of each index in order: [3, 1, 3, 2] becomes [3, 1, 2].
  if (stamp < kSelectionSetDedupStamp) {
    Tab<int> unique;
    std::unordered_set<int> seen;
    for (int index : SelectionSets)
      if (seen.insert(index).second) unique.Append(index);
    SelectionSets = unique;
  }
  return IO_OK;
}
