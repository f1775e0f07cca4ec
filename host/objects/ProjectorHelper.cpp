/*
 * Defines and registers the projector helper class and its one parameter block description. The
 * class description and the block description are function-local statics, built on first use. The
 * helper keeps the block in slot 0 and the map in slot 1. Registration runs at static
 * initialisation and again on demand, with a guard so it happens once.
 */
#include "ProjectorHelper.h"

#include "PluginLoader.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// One channel, the first, until the user adds more.
constexpr int kDefaultChannelCount = 1;
constexpr int kDefaultChannel = 1;

host::StdClassDesc& ProjectorDesc() {
  static host::StdClassDesc desc(HELPER_CLASS_ID, PROJECTOR_HELPER_CLASS_ID, L"Projector", L"Standard",
                                 [](BOOL loading) -> void* { return new ProjectorHelper(loading); });
  return desc;
}

// The map parameter is P_OWNERS_REF, so its value lives in the helper's PROJECTOR_MAP_REF slot
// rather than in the block. The block description names ProjectorDesc(), which builds the class
// description first.
ParamBlockDesc2& ProjectorBlockDesc() {
  // clang-format off
  static ParamBlockDesc2* desc = new ParamBlockDesc2(0, L"ProjectorParameters", 0, &ProjectorDesc(),
      P_AUTO_CONSTRUCT, PROJECTOR_BLOCK_REF,
      projector_map, L"map", TYPE_TEXMAP, P_OWNERS_REF, 0, p_refno, PROJECTOR_MAP_REF, p_end,
      projector_label, L"label", TYPE_STRING, 0, 0, p_default, L"", p_end,
      projector_tiling, L"tiling", TYPE_POINT2, 0, 0, p_default, Point2(1.0f, 1.0f), p_end,
      projector_clip_plane, L"clipPlane", TYPE_POINT4, 0, 0, p_default, Point4{0.0f, 0.0f, 1.0f, 0.0f}, p_end,
      projector_projection, L"projection", TYPE_MATRIX3, 0, 0, p_end,
      projector_channels, L"channels", TYPE_INT_TAB, kDefaultChannelCount, P_VARIABLE_SIZE, 0,
          p_default, kDefaultChannel, p_end,
      p_end);
  // clang-format on
  return *desc;
}

}  // namespace

// Only a new helper gets auto-made blocks, so a load or a clone never makes a block that would
// then be replaced.
ProjectorHelper::ProjectorHelper(BOOL loading) {
  if (!loading) ProjectorDesc().MakeAutoParamBlocks(this);
}

RefTargetHandle ProjectorHelper::GetReference(int i) {
  if (i == PROJECTOR_BLOCK_REF) return pblock_;
  return i == PROJECTOR_MAP_REF ? map_ : nullptr;
}

void ProjectorHelper::SetReference(int i, RefTargetHandle rtarg) {
  if (i == PROJECTOR_BLOCK_REF) pblock_ = dynamic_cast<IParamBlock2*>(rtarg);
  // The slot holds a map only: a file or a caller may name anything.
  if (i == PROJECTOR_MAP_REF) map_ = rtarg && rtarg->SuperClassID() == TEXMAP_CLASS_ID ? rtarg : nullptr;
}

Animatable* ProjectorHelper::SubAnim(int i) { return i == 0 ? pblock_ : nullptr; }

WStr ProjectorHelper::SubAnimName(int i, bool) { return i == 0 ? WStr(L"Parameters") : WStr(); }

RefTargetHandle ProjectorHelper::Clone(RemapDir& remap) {
  // TRUE skips the auto block, because the slot is filled just below with the remapped copy of
  // this block.
  auto* copy = new ProjectorHelper(TRUE);
  remap.AddEntry(this, copy);
  copy->ReplaceReference(PROJECTOR_BLOCK_REF, remap.CloneRef(pblock_));
  copy->ReplaceReference(PROJECTOR_MAP_REF, remap.CloneRef(map_));
  BaseClone(this, copy, remap);
  return copy;
}

namespace host {

// The block description is built before the class is registered, so the class already has its
// block when the host registers it.
void RegisterProjectorHelperClass() {
  static bool done = false;
  if (done) return;
  done = true;
  ProjectorBlockDesc();
  RegisterHostClass(&ProjectorDesc());
}

}  // namespace host

namespace {
// Runs the registration when the library's statics are initialised.
const bool g_registered = (host::RegisterProjectorHelperClass(), true);
}  // namespace
