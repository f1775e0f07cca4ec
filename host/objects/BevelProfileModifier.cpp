/*
 * Implements the Bevel Profile modifier, the ProfileData point list it keeps in reference 3 and
 * the registration of the modifier, data and helper classes. A modifier made new (not loading)
 * gets its parameter block from the class description, plus a fresh helper and fresh data; one
 * made by the loader gets every reference from the file. Point edits record an undo before they
 * apply, and both undo and redo notify dependents. Points are saved as one raw chunk, and on load
 * they replace the current list only when the chunk has a valid size and reads without error.
 */
#include "BevelProfileModifier.h"

#include <array>

#include "FunctionRestore.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

constexpr USHORT kPointsChunk = 0x0100;
// Upper bound on the point count read from a file; a chunk that claims more than 65536 points is
// rejected.
constexpr ULONG kMaxPoints = 1u << 16;
// Set by RegisterBevelProfileClasses; until then a new modifier is built without a parameter
// block.
host::StdClassDesc* g_bevelDesc = nullptr;

class ProfileHelper : public ReferenceTarget {
 public:
  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return BEVEL_PROFILE_HELPER_CLASS_ID; }
  void GetClassName(WStr& s, bool) const override { s = L"Profile Helper"; }
  RefTargetHandle Clone(RemapDir& remap) override {
    auto* h = new ProfileHelper;
    BaseClone(this, h, remap);
    return h;
  }
};

class BevelProfile : public Modifier {
 public:
  explicit BevelProfile(BOOL loading) {
    // The loader fills all four references itself, so nothing is created here.
    if (loading) return;
    if (g_bevelDesc) g_bevelDesc->MakeAutoParamBlocks(this);
    ReplaceReference(2, new ProfileHelper);
    ReplaceReference(3, new ProfileData);
  }
  Class_ID ClassID() override { return BEVEL_PROFILE_CLASS_ID; }
  void GetClassName(WStr& s, bool) const override { s = L"Bevel Profile"; }
  int NumRefs() override { return BEVEL_PROFILE_NUM_REFS; }
  RefTargetHandle GetReference(int i) override {
    return i >= 0 && i < BEVEL_PROFILE_NUM_REFS ? refs_[static_cast<size_t>(i)] : nullptr;
  }
  void SetReference(int i, RefTargetHandle rtarg) override {
    // Slot 0 takes only a parameter block or null; any other target is ignored and the previous
    // block stays.
    if (i == 0 && rtarg && !dynamic_cast<IParamBlock2*>(rtarg)) return;
    if (i >= 0 && i < BEVEL_PROFILE_NUM_REFS) refs_[static_cast<size_t>(i)] = rtarg;
  }
  int NumSubs() override { return 1; }
  Animatable* SubAnim(int i) override { return i == 0 ? refs_[0] : nullptr; }
  WStr SubAnimName(int i, bool) override { return i == 0 ? WStr(L"Parameters") : WStr(); }
  int SubNumToRefNum(int subNum) override { return subNum == 0 ? 0 : -1; }
  int NumParamBlocks() override { return 1; }
  IParamBlock2* GetParamBlock(int i) override { return i == 0 ? dynamic_cast<IParamBlock2*>(refs_[0]) : nullptr; }
  RefTargetHandle Clone(RemapDir& remap) override {
    // Built as the loader builds it, so no block, helper or data is made only to be replaced.
    auto* m = new BevelProfile(TRUE);
    // The copy is entered before the references are cloned, so a reference that leads back to this
    // modifier resolves to m.
    remap.AddEntry(this, m);
    CopyModifierState(m);
    for (int i = 0; i < BEVEL_PROFILE_NUM_REFS; ++i)
      if (refs_[static_cast<size_t>(i)]) m->ReplaceReference(i, remap.CloneRef(refs_[static_cast<size_t>(i)]));
    BaseClone(this, m, remap);
    return m;
  }

 private:
  std::array<ReferenceTarget*, BEVEL_PROFILE_NUM_REFS> refs_{};
};

}  // namespace

RefTargetHandle ProfileData::Clone(RemapDir& remap) {
  auto* d = new ProfileData;
  remap.AddEntry(this, d);
  d->points_ = points_;
  BaseClone(this, d, remap);
  return d;
}

// Each restore lambda holds its own copy of the point list, so undo and redo do not depend on the
// caller's vector.
void ProfileData::SetPoints(const std::vector<Point3>& points) {
  std::vector<Point3> before = points_;
  auto apply = [this](const std::vector<Point3>& p) {
    points_ = p;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  };
  // The restore is recorded before the change is applied; undo reapplies the old points and redo
  // reapplies the new ones, and each notifies dependents.
  host::PutRestore(
      this, [apply, before] { apply(before); }, [apply, points] { apply(points); });
  apply(points);
}

IOResult ProfileData::Save(ISave* isave) {
  ULONG n = 0;
  isave->BeginChunk(kPointsChunk);
  // Points go out as raw bytes, one Point3 after another: two points write 2 * sizeof(Point3)
  // bytes, and an empty list writes an empty chunk.
  IOResult res = isave->Write(points_.data(), static_cast<ULONG>(points_.size() * sizeof(Point3)), &n);
  isave->EndChunk();
  return res;
}

IOResult ProfileData::Load(ILoad* iload) {
  IOResult res;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    if (iload->CurChunkID() == kPointsChunk) {
      ULONG len = iload->CurChunkLength();
      // The length must hold whole Point3 values and at most kMaxPoints of them; for example, a
      // length of one and a half points fails.
      if (len % sizeof(Point3) != 0 || len / sizeof(Point3) > kMaxPoints) {
        r = IO_ERROR;
      } else {
        std::vector<Point3> points(len / sizeof(Point3));
        ULONG n = 0;
        // An empty chunk gives an empty list without a Read.
        if (!points.empty()) r = iload->Read(points.data(), len, &n);
        // A failed read leaves the previous points, or the two default points, in place.
        if (r == IO_OK) points_ = std::move(points);
      }
    }
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  // IO_END is the normal end of the chunk list.
  return res == IO_END ? IO_OK : res;
}

namespace host {

BOOL PickBevelProfileCurve(Modifier& mod, ReferenceTarget* curve) {
  if (mod.ClassID() != BEVEL_PROFILE_CLASS_ID) return FALSE;
  // The picked curve replaces whatever reference 1 held, and dependents are then told of the
  // change.
  mod.ReplaceReference(1, curve);
  mod.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  return TRUE;
}

ProfileData* GetBevelProfileData(Modifier& mod) {
  if (mod.ClassID() != BEVEL_PROFILE_CLASS_ID) return nullptr;
  // Null if slot 3 is empty or holds something other than ProfileData.
  return dynamic_cast<ProfileData*>(mod.GetReference(3));
}

void RegisterBevelProfileClasses() {
  static StdClassDesc bevel(OSM_CLASS_ID, BEVEL_PROFILE_CLASS_ID, L"Bevel Profile", L"Modifiers",
                            [](BOOL loading) -> void* { return new BevelProfile(loading); });
  static StdClassDesc data(
      REF_TARGET_CLASS_ID, BEVEL_PROFILE_DATA_CLASS_ID, L"Profile Data", L"",
      [](BOOL) -> void* { return new ProfileData; }, false);
  static StdClassDesc helper(
      REF_TARGET_CLASS_ID, BEVEL_PROFILE_HELPER_CLASS_ID, L"Profile Helper", L"",
      [](BOOL) -> void* { return new ProfileHelper; }, false);
  // Published before the block description is built; constructors use it to make their blocks.
  g_bevelDesc = &bevel;
  // clang-format off
  static ParamBlockDesc2 params(0, L"BevelProfileParameters", 0, &bevel, P_AUTO_CONSTRUCT, 0,
      BEVEL_PROFILE_MODE_PARAM, L"profileMode", TYPE_INT, 0, 0, p_default, 1, p_end,
      p_end);
  // clang-format on
  for (ClassDesc* d :
       {static_cast<ClassDesc*>(&bevel), static_cast<ClassDesc*>(&data), static_cast<ClassDesc*>(&helper)})
    RegisterHostClass(d);
}

}  // namespace host
