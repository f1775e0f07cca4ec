/*
 * Implements the Checker texture map, a Texmap whose two colours, tiling and two sub-map slots all
 * live in one parameter block. Its class and block descriptors are built once on first use. The
 * constructor makes the block, which is the map's only reference. Every getter and setter goes
 * through that block and first checks that the block exists and that the slot index is 0 or 1.
 * Validity combines the block's parameter intervals with the sub-maps' intervals. SetSubTexmap
 * uses Reaches to turn away any map that would make a reference cycle.
 */
#include "Checker.h"

#include <unordered_set>
#include <vector>

#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// Tiling default and range given to the block descriptor; GetTiling also returns the default when
// there is no block.
constexpr double kDefaultTiling = 1.0;
constexpr double kMinTiling = 0.01;
constexpr double kMaxTiling = 1000.0;

// The descriptor is a function-local static, so it is built on the first call, and the block
// descriptor and the registration both use the same object.
host::StdClassDesc& CheckerDesc() {
  static host::StdClassDesc desc(TEXMAP_CLASS_ID, CHECKER_TEX_CLASS_ID, L"Checker", L"Maps",
                                 [](BOOL) -> void* { return static_cast<ReferenceTarget*>(new Checker()); });
  return desc;
}

// The block descriptor is built on first call and points back at CheckerDesc. The map slots are
// TYPE_TEXMAP with P_SUBANIM, so the maps show as sub-anims of the block, not of the Checker.
ParamBlockDesc2& CheckerBlockDesc() {
  // clang-format off
  static ParamBlockDesc2* desc = new ParamBlockDesc2(
      0, L"CheckerParameters", 0, &CheckerDesc(), P_AUTO_CONSTRUCT, 0,
      checker_color1, L"color1", TYPE_RGBA, P_ANIMATABLE, 0, p_default, Point3(0.0f, 0.0f, 0.0f), p_end,
      checker_color2, L"color2", TYPE_RGBA, P_ANIMATABLE, 0, p_default, Point3(1.0f, 1.0f, 1.0f), p_end,
      checker_tiling, L"tiling", TYPE_FLOAT, P_ANIMATABLE, 0, p_default, kDefaultTiling,
          p_range, kMinTiling, kMaxTiling, p_end,
      checker_map1, L"map1", TYPE_TEXMAP, P_SUBANIM, 0, p_end,
      checker_map2, L"map2", TYPE_TEXMAP, P_SUBANIM, 0, p_end,
      p_end);
  // clang-format on
  return *desc;
}

// Index 0 selects the first parameter and any other value the second, so callers check IsMapSlot
// before they call.
ParamID ColorParam(int i) { return i == 0 ? checker_color1 : checker_color2; }
ParamID MapParam(int i) { return i == 0 ? checker_map1 : checker_map2; }

bool IsMapSlot(int i) { return i >= 0 && i < Checker::kNumMaps; }

// Whether target is from or is reached from it through references.
bool Reaches(ReferenceMaker* from, ReferenceTarget* target) {
  // A depth-first walk over references. seen holds every maker already pushed, so shared or cyclic
  // links are visited once: with A->B and B->A, the walk from A stops after two pops.
  std::vector<ReferenceMaker*> open{from};
  std::unordered_set<ReferenceMaker*> seen{from};
  while (!open.empty()) {
    ReferenceMaker* maker = open.back();
    open.pop_back();
    // The test runs on pop, so from == target returns true at once.
    if (maker == target) return true;
    for (int i = 0; i < maker->NumRefs(); ++i)
      if (ReferenceTarget* next = maker->GetReference(i); next && seen.insert(next).second) open.push_back(next);
  }
  return false;
}

}  // namespace

// Going through ReplaceReference makes SetReference store the new block in pblock_.
Checker::Checker() { ReplaceReference(kBlockRef, CreateParameterBlock2(&CheckerBlockDesc(), this)); }

Checker::~Checker() { DeleteAllRefsFromMe(); }

Color Checker::GetColor(int i, TimeValue t) {
  // With no block or a bad index, the result is the default Color().
  return pblock_ && IsMapSlot(i) ? pblock_->GetColor(ColorParam(i), t) : Color();
}

void Checker::SetColor(int i, Color c, TimeValue t) {
  if (pblock_ && IsMapSlot(i)) pblock_->SetValue(ColorParam(i), t, c);
}

float Checker::GetTiling(TimeValue t) {
  return pblock_ ? pblock_->GetFloat(checker_tiling, t) : static_cast<float>(kDefaultTiling);
}

void Checker::SetTiling(float tiling, TimeValue t) {
  if (pblock_) pblock_->SetValue(checker_tiling, t, tiling);
}

// valid starts at FOREVER, and each GetValue narrows it to the span over which that parameter
// stays constant. c and f serve only as scratch.
Interval Checker::Validity(TimeValue t) {
  Interval valid = FOREVER;
  if (!pblock_) return valid;
  Color c;
  float f;
  pblock_->GetValue(checker_color1, t, c, valid);
  pblock_->GetValue(checker_color2, t, c, valid);
  pblock_->GetValue(checker_tiling, t, f, valid);
  // Each non-empty slot narrows the interval further by that sub-map's own validity.
  for (int i = 0; i < kNumMaps; ++i)
    if (Texmap* map = GetSubTexmap(i)) valid &= map->Validity(t);
  return valid;
}

Texmap* Checker::GetSubTexmap(int i) {
  if (!pblock_ || !IsMapSlot(i)) return nullptr;
  return dynamic_cast<Texmap*>(pblock_->GetReferenceTarget(MapParam(i)));
}

void Checker::SetSubTexmap(int i, Texmap* m) {
  // Putting the same map back returns early, so the block records no change.
  if (!pblock_ || !IsMapSlot(i) || GetSubTexmap(i) == m) return;
  // A map that holds this one would make the map its own part.
  if (m && Reaches(m, this)) return;
  // Written at time 0; the block holds the map as its own reference.
  pblock_->SetValue(MapParam(i), 0, static_cast<ReferenceTarget*>(m));
}

MSTR Checker::GetSubTexmapSlotName(int i, bool) {
  if (!IsMapSlot(i)) return MSTR();
  MSTR s;
  // Slot 0 gives "Color #1" and slot 1 "Color #2".
  s.printf(L"Color #%d", i + 1);
  return s;
}

RefTargetHandle Checker::GetReference(int i) { return i == kBlockRef ? pblock_ : nullptr; }

void Checker::SetReference(int i, RefTargetHandle rtarg) {
  if (i != kBlockRef) return;
  // Only a parameter block fits the block slot.
  auto* block = dynamic_cast<IParamBlock2*>(rtarg);
  // Null clears the pointer; a non-null target that is not a block leaves it unchanged.
  if (block || !rtarg) pblock_ = block;
}

Animatable* Checker::SubAnim(int i) {
  if (i == kBlockRef) return pblock_;
  // Sub-anims 1 and 2 map to slots 0 and 1; any other index falls outside the slots and yields
  // null.
  return GetSubTexmap(i - kFirstMapSub);
}

WStr Checker::SubAnimName(int i, bool) {
  if (i == kBlockRef) return WStr(L"Parameters");
  return GetSubTexmapSlotName(i - kFirstMapSub);
}

IParamBlock2* Checker::GetParamBlockByID(BlockID id) { return pblock_ && pblock_->ID() == id ? pblock_ : nullptr; }

// The mapping from this to m is recorded before the block is cloned. The block that m's
// constructor made is then replaced by the clone.
RefTargetHandle Checker::Clone(RemapDir& remap) {
  auto* m = new Checker();
  remap.AddEntry(this, m);
  m->ReplaceReference(kBlockRef, remap.CloneRef(pblock_));
  CopyMtlBase(m, remap);
  return m;
}

IOResult Checker::Save(ISave* isave) { return MtlBase::Save(isave); }

// Only the shared chunk is read; the block comes back as reference 0.
IOResult Checker::Load(ILoad* iload) { return LoadSharedChunkOnly(iload); }

namespace host {

void RegisterCheckerClass() {
  // The static flag makes later calls return without registering again.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterHostClass(&CheckerDesc());
}

}  // namespace host
