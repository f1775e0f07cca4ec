/*
 * Builds the layered transform as an entry list. Entry 0 is a CATLayerWeights object and entries 1
 * onward are PRS transform controllers, one per layer. GetValue chains the layer entries in order,
 * each applied relative to the result so far. Clone copies the entries through the remap.
 */
#include "CATLayerTrans.h"

#include "CreateInstance.h"
#include "PluginLoader.h"
#include "StdClassDesc.h"

namespace {

// Entry 0 holds the weights; the layers' transforms follow.
constexpr int kFirstLayerEntry = 1;

host::StdClassDesc& WeightsDesc() {
  static host::StdClassDesc desc(
      REF_TARGET_CLASS_ID, CAT_LAYER_WEIGHTS_CLASS_ID, L"CAT Layer Weights", L"CAT",
      [](BOOL) -> void* { return static_cast<Animatable*>(new CATLayerWeights); }, false);
  return desc;
}

host::StdClassDesc& TransDesc() {
  static host::StdClassDesc desc(
      CTRL_MATRIX3_CLASS_ID, CAT_LAYER_TRANS_CLASS_ID, L"CAT Layer Transform", L"CAT",
      [](BOOL loading) -> void* { return static_cast<Animatable*>(new CATLayerTrans(loading != FALSE, 0)); },
      false);
  return desc;
}

}  // namespace

RefTargetHandle CATLayerWeights::Clone(RemapDir& remap) {
  auto* c = new CATLayerWeights;
  remap.AddEntry(this, c);
  BaseClone(this, c, remap);
  return c;
}

// A loading instance starts with no entries; they arrive from the file.
CATLayerTrans::CATLayerTrans(bool loading, int layers) {
  if (loading) return;
  AppendEntry(new CATLayerWeights);
  for (int i = 0; i < layers; ++i) AppendLayerValue();
}

void CATLayerTrans::AppendLayerValue() {
  AppendEntry(static_cast<ReferenceTarget*>(CreateInstance(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID)));
}

// Layer index k is entry k + 1; for example, layer 0 is entry 1.
void CATLayerTrans::RemoveLayerValue(int layer) { RemoveEntry(kFirstLayerEntry + layer); }

// The number is the sub-anim index, so layer 0 (sub-anim 1) is named "Layer 1".
WStr CATLayerTrans::SubAnimName(int i, bool) {
  if (i == 0) return L"Weights";
  return WStr(L"Layer ") + WStr(std::to_wstring(i).c_str());
}

// Starts from the incoming matrix for CTRL_RELATIVE, otherwise from the identity. Each later entry
// that is a Control applies its value relative to the running matrix, and the result is written
// back.
void CATLayerTrans::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
  auto* m = static_cast<Matrix3*>(val);
  Matrix3 tm = method == CTRL_RELATIVE ? *m : Matrix3();
  for (int i = kFirstLayerEntry; i < NumEntries(); ++i)
    if (auto* layer = dynamic_cast<Control*>(Entry(i))) layer->GetValue(t, &tm, valid, CTRL_RELATIVE);
  *m = tm;
}

RefTargetHandle CATLayerTrans::Clone(RemapDir& remap) {
  auto* c = new CATLayerTrans(true, 0);
  remap.AddEntry(this, c);
  CloneEntriesTo(*c, remap);
  BaseClone(this, c, remap);
  return c;
}

namespace host {

// Repeated calls do nothing; both descriptors are registered once.
void RegisterCATLayerTransClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterHostClass(&WeightsDesc());
  RegisterHostClass(&TransDesc());
}

}  // namespace host

namespace {
const bool g_registered = (host::RegisterCATLayerTransClasses(), true);
}  // namespace
