/*
 * Registers the footstep-track and footsteps classes. Each track keeps its footprint nodes in a
 * node-table parameter of its block. CATFootsteps is a list of tracks, and LayTrack adds a new
 * track, creates dummy helper nodes that use footprint controllers, places them in a line and
 * records each one in that track's table.
 */
#include "CATFootsteps.h"

#include <string>

#include "CATFootprintTrans.h"
#include "CreateInstance.h"
#include "INode.h"
#include "Interface.h"
#include "Object.h"
#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "StdClassDesc.h"
#include "StdObjects.h"

namespace {

constexpr int kParamsRef = 0;
// Distance along +Y between neighbouring footprints: footprint k sits at start.y + 20·(k−1), so
// footprint 3 is 40 units out.
constexpr float kStepLength = 20.0f;

host::StdClassDesc& TrackDesc() {
  static host::StdClassDesc desc(
      REF_TARGET_CLASS_ID, CAT_FOOTSTEP_TRACK_CLASS_ID, L"CAT Footstep Track", L"CAT",
      [](BOOL loading) -> void* { return static_cast<Animatable*>(new CATFootstepTrack(loading != FALSE)); }, false);
  return desc;
}

ParamBlockDesc2& TrackParams() {
  // clang-format off
  static ParamBlockDesc2 params(0, L"CATFootstepParams", 0, &TrackDesc(), P_AUTO_CONSTRUCT, kParamsRef,
      catstep_footprints, L"footprints", TYPE_INODE_TAB, 0, 0, 0, p_end,
      p_end);
  // clang-format on
  return params;
}

host::StdClassDesc& StepsDesc() {
  static host::StdClassDesc desc(
      REF_TARGET_CLASS_ID, CAT_FOOTSTEPS_CLASS_ID, L"CAT Footsteps", L"CAT",
      [](BOOL) -> void* { return static_cast<Animatable*>(new CATFootsteps); }, false);
  return desc;
}

}  // namespace

CATFootstepTrack::CATFootstepTrack(bool loading) {
  // A loading track gets its block later through SetReference.
  if (!loading) TrackDesc().MakeAutoParamBlocks(this);
}

RefTargetHandle CATFootstepTrack::GetReference(int i) { return i == kParamsRef ? params_ : nullptr; }

void CATFootstepTrack::SetReference(int i, RefTargetHandle rtarg) {
  if (i == kParamsRef) params_ = dynamic_cast<IParamBlock2*>(rtarg);
}

RefTargetHandle CATFootstepTrack::Clone(RemapDir& remap) {
  auto* c = new CATFootstepTrack(true);
  remap.AddEntry(this, c);
  c->ReplaceReference(kParamsRef, remap.CloneRef(params_));
  BaseClone(this, c, remap);
  return c;
}

// Tracks are numbered from 1, so sub-anim 0 is named "Track 1".
WStr CATFootsteps::SubAnimName(int i, bool) { return WStr(L"Track ") + WStr(std::to_wstring(i + 1).c_str()); }

RefTargetHandle CATFootsteps::Clone(RemapDir& remap) {
  auto* c = new CATFootsteps;
  remap.AddEntry(this, c);
  CloneEntriesTo(*c, remap);
  BaseClone(this, c, remap);
  return c;
}

INodeTab CATFootsteps::LayTrack(const WStr& prefix, int count, const Point3& start) {
  INodeTab nodes;
  auto* track = new CATFootstepTrack(false);
  // The track is added before any node is made, so it stays in the list even if no footprint can
  // be created.
  AppendEntry(track);
  IParamBlock2* pb = track->GetParamBlock(0);
  for (int k = 1; k <= count; ++k) {
    auto* obj = static_cast<Object*>(CreateInstance(HELPER_CLASS_ID, DUMMY_CLASS_ID));
    // Stops at the first helper that cannot be created, and the result then holds only the nodes
    // made before it.
    if (!obj) break;
    WStr name = prefix + WStr(std::to_wstring(k).c_str());
    INode* node = GetCOREInterface()->CreateObjectNode(obj, name.data());
    // The controller is set before the node's transform, so the placement below is made through
    // the footprint controller.
    node->SetTMController(new CATFootprintTrans);
    Matrix3 tm;
    tm.SetTrans(start + Point3(0, kStepLength * static_cast<float>(k - 1), 0));
    node->SetNodeTM(0, tm);
    ReferenceTarget* entry = node;
    // Append takes an array of targets, here just the one node.
    pb->Append(catstep_footprints, 1, &entry);
    nodes.Append(node);
  }
  return nodes;
}

namespace host {

void RegisterCATFootstepsClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  // The track's block description is created before the track class is registered.
  TrackParams();
  RegisterHostClass(&TrackDesc());
  RegisterHostClass(&StepsDesc());
}

}  // namespace host

namespace {
const bool g_registered = (host::RegisterCATFootstepsClasses(), true);
}  // namespace
