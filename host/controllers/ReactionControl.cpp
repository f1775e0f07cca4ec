/*
 * Implements the reactor controllers: a value picked from stored entries according to the current
 * value of a float driver controller. ReactionDriverLink holds the driver as its one reference and
 * passes only its change messages on. ReactionSet stores items of entries, each a driver state
 * plus a Point3 value, and replaces its whole table on every edit so undo and redo restore full
 * copies. ReactionControl holds the link as reference 0 and the set as reference 1; its GetValue
 * and SetValue both use the entry of the first item whose state is nearest the driver's value.
 */
#include "ReactionControl.h"

#include <cmath>
#include <memory>

#include "ChunkIO.h"
#include "FunctionRestore.h"
#include "PluginLoader.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "RotationValue.h"
#include "StdClassDesc.h"

namespace {

// Class ids of the helper reference targets registered next to the five reactor classes.
constexpr Class_ID kDriverLinkClassID(0x717D7D20, 0x124C173B);
constexpr Class_ID kReactionSetClassID(0x717D7D21, 0x124C173B);
constexpr USHORT kTypeCodeChunk = 0x0100;
constexpr USHORT kItemChunk = 0x0110;   // starts an item
constexpr USHORT kEntryChunk = 0x0111;  // an entry of the item started last
constexpr int kMaxItems = 4096;

// One row per reactor class: its class id, the superclass that fixes the value type, and its
// display name.
struct ReactionClass {
  Class_ID cid;
  SClass_ID sc;
  const MCHAR* name;
};

const ReactionClass kClasses[] = {
    {FLOAT_REACTION_CLASS_ID, CTRL_FLOAT_CLASS_ID, L"Float Reactor"},
    {POINT3_REACTION_CLASS_ID, CTRL_POINT3_CLASS_ID, L"Point3 Reactor"},
    {POSITION_REACTION_CLASS_ID, CTRL_POSITION_CLASS_ID, L"Position Reactor"},
    {ROTATION_REACTION_CLASS_ID, CTRL_ROTATION_CLASS_ID, L"Rotation Reactor"},
    {SCALE_REACTION_CLASS_ID, CTRL_SCALE_CLASS_ID, L"Scale Reactor"},
};

const ReactionClass* ClassOf(const Class_ID& cid) {
  for (const ReactionClass& c : kClasses)
    if (c.cid == cid) return &c;
  return nullptr;
}

// On-disk layout of one entry, written and read as a single value chunk.
struct EntryRecord {
  float state;
  Point3 value;
};

}  // namespace

// ------------------------------------------------------------ driver link

Class_ID ReactionDriverLink::ClassID() { return kDriverLinkClassID; }

void ReactionDriverLink::SetReference(int i, RefTargetHandle rtarg) {
  if (i == 0) driver_ = dynamic_cast<Control*>(rtarg);
}

// Only the driver's changes reach the controller; every other message is stopped here.
RefResult ReactionDriverLink::NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage message, BOOL) {
  return message == REFMSG_CHANGE ? REF_SUCCEED : REF_STOP;
}

RefTargetHandle ReactionDriverLink::Clone(RemapDir& remap) {
  auto* c = new ReactionDriverLink;
  remap.AddEntry(this, c);
  // The clone reacts to the same driver unless the driver is copied too.
  host::ReferenceFollowingCopy(c, 0, driver_, remap);
  BaseClone(this, c, remap);
  return c;
}

// ------------------------------------------------------------ reaction set

Class_ID ReactionSet::ClassID() { return kReactionSetClassID; }

// Both edits and their undo and redo records go through this method, so every change of the table
// notifies the dependents.
void ReactionSet::Apply(const std::vector<std::vector<Entry>>& items) {
  items_ = items;
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
}

// An item index equal to NumItems() starts a new item. For example, AddEntry(0, s, v) on an empty
// set creates item 0 holding one entry. A full set or a full item returns FALSE.
BOOL ReactionSet::AddEntry(int item, float state, const Point3& value) {
  if (item < 0 || item > NumItems() || item >= kMaxItems) return FALSE;
  if (item < NumItems() && static_cast<int>(items_[static_cast<size_t>(item)].size()) >= kMaxEntries) return FALSE;
  auto before = items_;
  auto after = items_;
  if (item == NumItems()) after.emplace_back();
  after[static_cast<size_t>(item)].push_back(Entry{state, value});
  host::PutRestore(
      this, [this, before] { Apply(before); }, [this, after] { Apply(after); });
  Apply(after);
  return TRUE;
}

BOOL ReactionSet::SetEntryValue(int item, int entry, const Point3& value) {
  if (item < 0 || item >= NumItems()) return FALSE;
  if (entry < 0 || entry >= static_cast<int>(items_[static_cast<size_t>(item)].size())) return FALSE;
  auto before = items_;
  auto after = items_;
  after[static_cast<size_t>(item)][static_cast<size_t>(entry)].value = value;
  host::PutRestore(
      this, [this, before] { Apply(before); }, [this, after] { Apply(after); });
  Apply(after);
  return TRUE;
}

RefTargetHandle ReactionSet::Clone(RemapDir& remap) {
  auto* c = new ReactionSet;
  remap.AddEntry(this, c);
  c->typeCode_ = typeCode_;
  c->items_ = items_;
  BaseClone(this, c, remap);
  return c;
}

// Writes the type code, then for each item a count chunk followed by one chunk per entry.
IOResult ReactionSet::Save(ISave* isave) {
  IOResult res = host::WriteValueChunk(isave, kTypeCodeChunk, typeCode_);
  for (const auto& item : items_) {
    if (res != IO_OK) break;
    int count = static_cast<int>(item.size());
    res = host::WriteValueChunk(isave, kItemChunk, count);
    for (const Entry& e : item) {
      if (res != IO_OK) break;
      res = host::WriteValueChunk(isave, kEntryChunk, EntryRecord{e.state, e.value});
    }
  }
  return res;
}

IOResult ReactionSet::Load(ILoad* iload) {
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    switch (iload->CurChunkID()) {
      case kTypeCodeChunk:
        r = host::ReadValue(iload, typeCode_);
        break;
      case kItemChunk:
        // Items and entries are appended as their chunks arrive; the count
        // in the item chunk is only what the writer had.
        if (NumItems() >= kMaxItems)
          r = IO_ERROR;
        else
          items_.emplace_back();
        break;
      case kEntryChunk: {
        EntryRecord e{};
        // An entry chunk before any item chunk, or past kMaxEntries in its item, fails the load.
        if (items_.empty() || static_cast<int>(items_.back().size()) >= kMaxEntries) {
          r = IO_ERROR;
          break;
        }
        r = host::ReadValue(iload, e);
        if (r == IO_OK) items_.back().push_back(Entry{e.state, e.value});
        break;
      }
      default:
        break;
    }
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  return res == IO_END ? IO_OK : res;
}

// ------------------------------------------------------------ the controller

ReactionControl::ReactionControl(Class_ID cid, bool loading) : cid_(cid) {
  // When loading, the link and set come back through references instead.
  if (loading) return;
  ReplaceReference(0, new ReactionDriverLink);
  ReplaceReference(1, new ReactionSet);
}

SClass_ID ReactionControl::SuperClassID() {
  const ReactionClass* c = ClassOf(cid_);
  return c ? c->sc : CTRL_FLOAT_CLASS_ID;
}

void ReactionControl::GetClassName(WStr& s, bool) const {
  const ReactionClass* c = ClassOf(cid_);
  s = c ? c->name : L"Reactor";
}

RefTargetHandle ReactionControl::GetReference(int i) {
  if (i == 0) return link_;
  return i == 1 ? set_ : nullptr;
}

void ReactionControl::SetReference(int i, RefTargetHandle rtarg) {
  if (i == 0) link_ = dynamic_cast<ReactionDriverLink*>(rtarg);
  if (i == 1) set_ = dynamic_cast<ReactionSet*>(rtarg);
}

BOOL ReactionControl::SetDriver(Control* driver) {
  // Only float controllers are accepted as drivers, since EntryInForce reads a single float from
  // the driver.
  if (!link_ || !driver || driver->SuperClassID() != CTRL_FLOAT_CLASS_ID) return FALSE;
  link_->ReplaceReference(0, driver);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  return TRUE;
}

// Returns -1 when the first item has no entries. With no driver the driven value is 0. On a tie
// the earlier entry wins because the comparison is strict. For example, with states 0, 10, 20 and
// a driven value of 12, entry 1 wins (distance 2 against 8).
int ReactionControl::EntryInForce(TimeValue t) {
  if (!set_ || !set_->HasItems() || set_->Items()[0].empty()) return -1;
  float driven = 0;
  if (link_ && link_->GetDriver()) {
    Interval valid = FOREVER;
    link_->GetDriver()->GetValue(t, &driven, valid, CTRL_ABSOLUTE);
  }
  const auto& entries = set_->Items()[0];
  int best = 0;
  for (size_t i = 1; i < entries.size(); ++i)
    if (std::fabs(entries[i].state - driven) < std::fabs(entries[static_cast<size_t>(best)].state - driven))
      best = static_cast<int>(i);
  return best;
}

void ReactionControl::GetValue(TimeValue t, void* val, Interval&, GetSetMethod method) {
  int entry = EntryInForce(t);
  // With no entry the value is Point3's default; float uses only x.
  Point3 v = entry >= 0 ? set_->Items()[0][static_cast<size_t>(entry)].value : Point3();
  switch (SuperClassID()) {
    case CTRL_FLOAT_CLASS_ID: {
      auto* out = static_cast<float*>(val);
      *out = method == CTRL_RELATIVE ? *out + v.x : v.x;
      break;
    }
    case CTRL_POINT3_CLASS_ID:
      *static_cast<Point3*>(val) = method == CTRL_RELATIVE ? *static_cast<Point3*>(val) + v : v;
      break;
    case CTRL_POSITION_CLASS_ID:
      if (method == CTRL_RELATIVE) {
        auto* m = static_cast<Matrix3*>(val);
        // Relative position moves the matrix's translation by the value.
        m->SetTrans(m->GetTrans() + v);
      } else {
        *static_cast<Point3*>(val) = v;
      }
      break;
    case CTRL_ROTATION_CLASS_ID:
      // The value is read as XYZ Euler angles. Relative rotation and relative scale leave the
      // incoming value untouched.
      if (method == CTRL_ABSOLUTE) *static_cast<Quat*>(val) = RotationValue(v, RotationValue::kXYZ).ToQuat();
      break;
    default:
      // Scale falls back to (1,1,1) when no entry exists.
      if (method == CTRL_ABSOLUTE) *static_cast<ScaleValue*>(val) = ScaleValue(entry >= 0 ? v : Point3(1, 1, 1));
      break;
  }
}

void ReactionControl::SetValue(TimeValue t, void* val, int, GetSetMethod method) {
  // Relative sets are ignored.
  if (method != CTRL_ABSOLUTE || !set_) return;
  Point3 v;
  switch (SuperClassID()) {
    case CTRL_FLOAT_CLASS_ID:
      v.x = *static_cast<float*>(val);
      break;
    case CTRL_POINT3_CLASS_ID:
    case CTRL_POSITION_CLASS_ID:
      v = *static_cast<Point3*>(val);
      break;
    case CTRL_ROTATION_CLASS_ID:
      v = RotationValue(*static_cast<Quat*>(val)).ToXYZEuler();
      break;
    default:
      v = static_cast<ScaleValue*>(val)->s;
      break;
  }
  int entry = EntryInForce(t);
  // The first set adds an entry at the driver's current value. Later sets overwrite the nearest
  // entry's value and never move any entry's state.
  if (entry < 0) {
    float driven = 0;
    Interval valid = FOREVER;
    if (link_ && link_->GetDriver()) link_->GetDriver()->GetValue(t, &driven, valid, CTRL_ABSOLUTE);
    set_->AddEntry(0, driven, v);
  } else {
    set_->SetEntryValue(0, entry, v);
  }
}

RefResult ReactionControl::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                            BOOL) {
  if (message != REFMSG_CHANGE) return REF_STOP;
  // Changes from the set, or from the link when the type code is not kMultipleReactions, pass on
  // unchanged.
  if (hTarget != link_ || !set_ || set_->GetTypeCode() != ReactionSet::kMultipleReactions) return REF_SUCCEED;
  // Every item answers the driver in turn: the dependents hear the change
  // and then one update per entry of the first item, and a last one.
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  // For example, with 3 entries in the first item, dependents hear one change and then four
  // updates. REF_STOP follows because the dependents have already been told.
  for (int i = 0; i <= set_->FirstItemEntryCount(); ++i) NotifyDependents(FOREVER, PART_ALL, REFMSG_REACTION_UPDATE);
  return REF_STOP;
}

RefTargetHandle ReactionControl::Clone(RemapDir& remap) {
  auto* c = new ReactionControl(cid_, true);
  remap.AddEntry(this, c);
  // Link and set are copied through the remap, so the copied link decides whether the clone
  // follows the same driver.
  c->ReplaceReference(0, remap.CloneRef(link_));
  c->ReplaceReference(1, remap.CloneRef(set_));
  BaseClone(this, c, remap);
  return c;
}

namespace host {

void RegisterReactionClasses() {
  // Static storage keeps the descriptors alive; a repeated call returns at once.
  static std::vector<std::unique_ptr<StdClassDesc>> descs;
  if (!descs.empty()) return;
  for (const ReactionClass& c : kClasses) {
    Class_ID cid = c.cid;
    descs.push_back(std::make_unique<StdClassDesc>(c.sc, cid, c.name, L"Controllers", [cid](BOOL loading) -> void* {
      return static_cast<Animatable*>(new ReactionControl(cid, loading != FALSE));
    }));
    RegisterHostClass(descs.back().get());
  }
  descs.push_back(std::make_unique<StdClassDesc>(
      REF_TARGET_CLASS_ID, kDriverLinkClassID, L"Reaction Driver", L"",
      [](BOOL) -> void* { return static_cast<Animatable*>(new ReactionDriverLink); }, false));
  RegisterHostClass(descs.back().get());
  descs.push_back(std::make_unique<StdClassDesc>(
      REF_TARGET_CLASS_ID, kReactionSetClassID, L"Reactions", L"",
      [](BOOL) -> void* { return static_cast<Animatable*>(new ReactionSet); }, false));
  RegisterHostClass(descs.back().get());
}

}  // namespace host

namespace {
// Registers the reactor classes during static initialization of the library.
const bool g_registered = (host::RegisterReactionClasses(), true);
}  // namespace
