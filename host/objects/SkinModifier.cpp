/*
 * Implements the Skin modifier and its per-application weight data. SkinMod keeps its bones as an
 * ordered node list in which bone i is reference i, and AddBone grows that list with an undo
 * record. Weights live in a SkinLocalData on each ModContext of the modifier. SkinSetWeight never
 * edits that data in place: it builds an edited copy and records the before and after copies for
 * undo. Load sizes the bone list from the saved count, and RegisterSkinClasses must run before the
 * host can create either class.
 */
#include "SkinModifier.h"

#include <algorithm>
#include <memory>

#include "FunctionRestore.h"
#include "LocalDataKinds.h"
#include "ModifierStack.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// Read only among the modifier's own chunks, while kPointChunk is read only inside SkinLocalData's
// chunks, so the equal values do not collide.
constexpr USHORT kBoneCountChunk = 0x0100;
constexpr USHORT kPointChunk = 0x0100;
// A loaded bone count above this (or below zero) is rejected with IO_ERROR before the bone list is
// sized.
constexpr int kMaxBones = 100000;

// The on-disk record of one assignment, written and read as raw bytes.
struct Assignment {
  int bone;
  float weight;
};
// Load splits a point chunk into records by this size, so it must stay fixed.
static_assert(sizeof(Assignment) == 8);

class SkinMod : public Modifier, public ISkin {
 public:
  Class_ID ClassID() override { return SKIN_CLASS_ID; }
  void GetClassName(WStr& s, bool) const override { s = L"Skin"; }
  void* GetInterface(ULONG id) override {
    return id == I_SKIN ? static_cast<ISkin*>(this) : Modifier::GetInterface(id);
  }
  FPInterface* GetInterface(Interface_ID id) override { return Modifier::GetInterface(id); }

  int NumRefs() override { return static_cast<int>(bones_.size()); }
  RefTargetHandle GetReference(int i) override {
    return i >= 0 && i < NumRefs() ? bones_[static_cast<size_t>(i)] : nullptr;
  }
  // Out-of-range indices and non-node targets are ignored; a null target clears the slot but keeps
  // it, so bone indices do not shift.
  void SetReference(int i, RefTargetHandle rtarg) override {
    auto* node = dynamic_cast<INode*>(rtarg);
    if (i >= 0 && i < NumRefs() && (!rtarg || node)) bones_[static_cast<size_t>(i)] = node;
  }

  int GetNumBones() override { return NumRefs(); }
  INode* GetBone(int idx) override { return static_cast<INode*>(GetReference(idx)); }
  // Null when the node has no application of this modifier, or when that application's local data
  // is not SkinLocalData.
  ISkinContextData* GetContextInterface(INode* node) override {
    ModContext* mc = ContextOn(node);
    return mc ? dynamic_cast<SkinLocalData*>(mc->localData) : nullptr;
  }

  // FindNodeModifier fills index with this modifier's position in the derived object it returns;
  // null when the node's stack does not hold this modifier.
  ModContext* ContextOn(INode* node) {
    if (!node) return nullptr;
    int index = -1;
    IDerivedObject* level = host::FindNodeModifier(*node, this, &index);
    return level ? level->GetModContext(index) : nullptr;
  }

  // The empty slot is pushed before ReplaceReference because SetReference ignores out-of-range
  // indices. The restore record goes in before the reference's own record, so undo first clears
  // the reference and then Resize drops the now-empty slot. For example, with 3 bones at is 3:
  // undo shrinks the list to 3 and redo grows it to 4 before the reference is redone.
  bool AddBone(INode* node) {
    if (!node || std::find(bones_.begin(), bones_.end(), node) != bones_.end()) return false;
    const int at = NumRefs();
    bones_.push_back(nullptr);
    host::PutRestore(
        this, [this, at] { Resize(at); }, [this, at] { Resize(at + 1); });
    ReplaceReference(at, node);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    return true;
  }

  // The remap entry is added first so that references back to this modifier map to the copy. The
  // slots are sized before ReplaceReference, which SetReference would otherwise ignore.
  RefTargetHandle Clone(RemapDir& remap) override {
    auto* m = new SkinMod;
    remap.AddEntry(this, m);
    CopyModifierState(m);
    m->bones_.assign(bones_.size(), nullptr);
    for (int i = 0; i < NumRefs(); ++i) m->ReplaceReference(i, remap.CloneRef(bones_[static_cast<size_t>(i)]));
    BaseClone(this, m, remap);
    return m;
  }

  // The bone count, so the slots exist before the host restores them.
  IOResult Save(ISave* isave) override {
    // The count chunk is still opened and closed when the base save failed; only the write is
    // skipped.
    IOResult res = Modifier::Save(isave);
    int n = NumRefs();
    ULONG w = 0;
    isave->BeginChunk(kBoneCountChunk);
    if (res == IO_OK) res = isave->Write(&n, sizeof n, &w);
    isave->EndChunk();
    return res;
  }
  IOResult Load(ILoad* iload) override {
    IOResult res;
    while ((res = iload->OpenChunk()) == IO_OK) {
      IOResult r = IO_OK;
      // LoadModifierChunk takes the base class's chunks and sets r; other chunks are matched here
      // by ID.
      if (!LoadModifierChunk(iload, r) && iload->CurChunkID() == kBoneCountChunk) {
        int n = 0;
        ULONG got = 0;
        r = iload->Read(&n, sizeof n, &got);
        if (r == IO_OK && (n < 0 || n > kMaxBones)) r = IO_ERROR;
        if (r == IO_OK) bones_.assign(static_cast<size_t>(n), nullptr);
      }
      iload->CloseChunk();
      // Each chunk is closed before an error returns, so the loader's chunk nesting stays
      // balanced.
      if (r != IO_OK) return r;
    }
    // IO_END marks the normal end of the chunk list.
    return res == IO_END ? IO_OK : res;
  }

 private:
  // Undo and redo of a bone added last: the slot goes (its reference was
  // already undone) or comes back empty (the reference is redone after).
  void Resize(int n) {
    // Shrinks only when the last slot is already empty, and by one slot at most; growth fills with
    // empty slots up to n.
    if (n < 0) return;
    if (n < NumRefs() && bones_.back() == nullptr) bones_.pop_back();
    while (NumRefs() < n) bones_.push_back(nullptr);
  }
  std::vector<INode*> bones_;
};

// The class ID is checked first, so any other modifier yields null and the host functions return
// FALSE or 0.
SkinMod* AsSkin(Modifier& mod) { return mod.ClassID() == SKIN_CLASS_ID ? dynamic_cast<SkinMod*>(&mod) : nullptr; }

}  // namespace

// An out-of-range point counts as having no assignments, so GetAssignedBone then returns -1 and
// GetBoneWeight returns 0.
int SkinLocalData::GetNumAssignedBones(int v) {
  return v >= 0 && v < GetNumPoints() ? static_cast<int>(points[static_cast<size_t>(v)].size()) : 0;
}

int SkinLocalData::GetAssignedBone(int v, int j) {
  if (j < 0 || j >= GetNumAssignedBones(v)) return -1;
  return points[static_cast<size_t>(v)][static_cast<size_t>(j)].first;
}

float SkinLocalData::GetBoneWeight(int v, int j) {
  if (j < 0 || j >= GetNumAssignedBones(v)) return 0.0f;
  return points[static_cast<size_t>(v)][static_cast<size_t>(j)].second;
}

// One chunk per point: its assignments.
IOResult SkinLocalData::Save(ISave* isave) {
  IOResult res = IO_OK;
  for (const auto& point : points) {
    isave->BeginChunk(kPointChunk);
    for (const auto& [bone, weight] : point) {
      Assignment a{bone, weight};
      ULONG n = 0;
      // After a failed write the rest are skipped, but every chunk is still begun and ended.
      if (res == IO_OK) res = isave->Write(&a, sizeof a, &n);
    }
    isave->EndChunk();
  }
  return res;
}

// An empty point chunk still adds a point with no assignments, so later points keep their indices.
// For example, a 24-byte chunk yields 3 assignments, while a 20-byte chunk fails.
IOResult SkinLocalData::Load(ILoad* iload) {
  points.clear();
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    if (iload->CurChunkID() == kPointChunk) {
      ULONG len = iload->CurChunkLength();
      if (len % sizeof(Assignment) != 0) r = IO_ERROR;
      std::vector<std::pair<int, float>> point;
      for (ULONG k = 0; r == IO_OK && k < len / sizeof(Assignment); ++k) {
        Assignment a{};
        ULONG n = 0;
        r = iload->Read(&a, sizeof a, &n);
        if (r == IO_OK) point.emplace_back(a.bone, a.weight);
      }
      // A point is appended only once all of its records are read, so a failure leaves no partial
      // point behind.
      if (r == IO_OK) points.push_back(std::move(point));
    }
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  return res == IO_END ? IO_OK : res;
}

namespace host {

BOOL SkinAddBone(Modifier& skin, INode* node) {
  SkinMod* s = AsSkin(skin);
  return s && s->AddBone(node) ? TRUE : FALSE;
}

BOOL SkinSetWeight(INode& node, Modifier& skin, int point, int bone, float weight) {
  SkinMod* s = AsSkin(skin);
  // The point bound caps the resize below, since point + 1 entries are allocated.
  if (!s || point < 0 || point > 1000000 || bone < 0 || bone >= s->GetNumBones()) return FALSE;
  ModContext* mc = s->ContextOn(&node);
  if (!mc) return FALSE;
  auto* current = dynamic_cast<SkinLocalData*>(mc->localData);
  // before snapshots the current data, or empty data when the application has none yet; after
  // starts as a copy of it.
  auto before = std::make_shared<SkinLocalData>(current ? *current : SkinLocalData());
  auto after = std::make_shared<SkinLocalData>(*before);
  // Missing points are created empty. For example, setting point 5 on data with 2 points grows the
  // list to 6, leaving points 2 to 4 with no assignments.
  if (after->points.size() <= static_cast<size_t>(point)) after->points.resize(static_cast<size_t>(point) + 1);
  auto& assigned = after->points[static_cast<size_t>(point)];
  auto it = std::find_if(assigned.begin(), assigned.end(), [bone](const auto& a) { return a.first == bone; });
  if (it != assigned.end())
    it->second = weight;
  else
    assigned.emplace_back(bone, weight);
  INode* at = &node;
  // The context is looked up again on every call, because undo and redo may run after the stack
  // changes; if the modifier is no longer on the node, nothing happens. The context gets its own
  // copy, so the shared snapshots never become its local data.
  auto apply = [s, at](const std::shared_ptr<SkinLocalData>& data) {
    if (ModContext* ctx = s->ContextOn(at)) {
      delete ctx->localData;
      ctx->localData = new SkinLocalData(*data);
      s->NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
    }
  };
  // The record is placed before the change, and the same apply is used for undo, redo and the
  // first application.
  PutRestore(
      s, [apply, before] { apply(before); }, [apply, after] { apply(after); });
  apply(after);
  return TRUE;
}

// Returns the weight of the first assignment whose bone matches, and 0 when there is no skin, no
// application or no such assignment.
float SkinGetWeight(INode& node, Modifier& skin, int point, int bone) {
  SkinMod* s = AsSkin(skin);
  ISkinContextData* data = s ? s->GetContextInterface(&node) : nullptr;
  for (int j = 0; data && j < data->GetNumAssignedBones(point); ++j)
    if (data->GetAssignedBone(point, j) == bone) return data->GetBoneWeight(point, j);
  return 0.0f;
}

void RegisterSkinClasses() {
  // Lets loading create a SkinLocalData for data saved with SKIN_LOCAL_DATA_KIND.
  RegisterLocalDataKind(SKIN_LOCAL_DATA_KIND, []() -> LocalModData* { return new SkinLocalData; });
  // The descriptor is static, so it outlives the registration call that hands out its address.
  static StdClassDesc skin(OSM_CLASS_ID, SKIN_CLASS_ID, L"Skin", L"Modifiers",
                           [](BOOL) -> void* { return new SkinMod; });
  RegisterHostClass(&skin);
}

}  // namespace host
