/*
 * Keeps a rig's animation layers as references behind one parameter block and answers the layer
 * root interface through Dispatch. Dispatch sends calls to AppendLayer and RemoveLayer, or reads
 * and writes the block's three integers. Appending and removing resize the slot vector around
 * ReplaceReference, with restore records placed so that undo and redo resize in the opposite order
 * to the reference change. They then announce the structure change and add or drop that layer's
 * value in every layered transform of every dependent rig. Only the layer count is saved here;
 * Load makes that many empty slots, because SetReference only fills slots that already exist.
 */
#include "CATLayerRoot.h"

#include "CATAnimLayer.h"
#include "CATFunctionInterface.h"
#include "CATLayerTrans.h"
#include "CATParentTrans.h"
#include "DependentIterator.h"
#include "ChunkIO.h"
#include "FunctionRestore.h"
#include "ParamBlock2.h"
#include "PluginLoader.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

// The block is reference 0 and layer i is reference i + 1; for example, layer 2 is reference 3.
constexpr int kParamsRef = 0;
constexpr int kFirstLayerRef = 1;
constexpr USHORT kLayerCountChunk = 0x0100;
// A rig read from a file holds at most this many layers.
constexpr int kMaxLayers = 4096;

// A function-local static, so the descriptor is built on first use; the creator passes the loading
// flag through.
host::StdClassDesc& RootDesc() {
  static host::StdClassDesc desc(
      REF_TARGET_CLASS_ID, CAT_LAYER_ROOT_CLASS_ID, L"CAT Layer Root", L"CAT",
      [](BOOL loading) -> void* { return static_cast<Animatable*>(new CATLayerRoot(loading != FALSE)); }, false);
  return desc;
}

// The block is auto-constructed into reference kParamsRef; "selectedLayer" defaults to 0 and
// "soloLayer" to -1.
ParamBlockDesc2& RootParams() {
  // clang-format off
  static ParamBlockDesc2 params(0, L"CATLayerRootParams", 0, &RootDesc(), P_AUTO_CONSTRUCT, kParamsRef,
      catroot_index_a, L"selectedLayer", TYPE_INT, 0, 0, p_default, 0, p_end,
      catroot_index_b, L"soloLayer", TYPE_INT, 0, 0, p_default, -1, p_end,
      catroot_track_display, L"trackDisplay", TYPE_INT, 0, 0, p_default, 0, p_end,
      p_end);
  // clang-format on
  return params;
}

}  // namespace

// The interface forwards every call to Dispatch on this object. A loading root makes no block
// here; it receives one later through SetReference.
CATLayerRoot::CATLayerRoot(bool loading)
    : interface_(std::make_unique<CATFunctionInterface>(
          CAT_LAYER_ROOT_INTERFACE, [this](FunctionID f, FPValue& r, FPParams& p) { return Dispatch(f, r, p); })) {
  if (!loading) RootDesc().MakeAutoParamBlocks(this);
}

CATLayerRoot::~CATLayerRoot() = default;

FPInterface* CATLayerRoot::GetInterface(Interface_ID id) {
  return id == CAT_LAYER_ROOT_INTERFACE ? interface_.get() : ReferenceTarget::GetInterface(id);
}

// Any index past the block is a layer slot; an out-of-range one yields null through GetLayer.
RefTargetHandle CATLayerRoot::GetReference(int i) {
  if (i == kParamsRef) return params_;
  return GetLayer(i - kFirstLayerRef);
}

// A layer index beyond the current slots is ignored, so the slots must be sized before references
// arrive.
void CATLayerRoot::SetReference(int i, RefTargetHandle rtarg) {
  if (i == kParamsRef) {
    params_ = dynamic_cast<IParamBlock2*>(rtarg);
    return;
  }
  const int l = i - kFirstLayerRef;
  if (l >= 0 && l < NumLayers()) layers_[static_cast<size_t>(l)] = dynamic_cast<CATAnimLayer*>(rtarg);
}

Animatable* CATLayerRoot::SubAnim(int i) { return GetLayer(i); }

WStr CATLayerRoot::SubAnimName(int i, bool) {
  CATAnimLayer* layer = GetLayer(i);
  return layer ? layer->GetName() : WStr();
}

// Only a change to this root's own block reacts, and only when the parameter last notified is the
// track-display switch.
RefResult CATLayerRoot::NotifyRefChanged(const Interval&, RefTargetHandle hTarget, PartID&, RefMessage message,
                                         BOOL) {
  // Undo and redo of the switch tell the parts as well, so that what
  // follows them reads the switch again.
  if (message == REFMSG_CHANGE && params_ && hTarget == params_ &&
      params_->LastNotifyParamID() == catroot_track_display) {
    for (CATParentTrans* rig : Rigs()) rig->TrackDisplayChanged();
  }
  return REF_SUCCEED;
}

// The rigs are the dependents that are CATParentTrans; a root no rig refers to has none.
std::vector<CATParentTrans*> CATLayerRoot::Rigs() {
  std::vector<CATParentTrans*> rigs;
  DependentIterator it(this);
  while (ReferenceMaker* maker = it.Next())
    if (auto* rig = dynamic_cast<CATParentTrans*>(maker)) rigs.push_back(rig);
  return rigs;
}

std::vector<CATLayerTrans*> CATLayerRoot::LayeredTransforms() {
  std::vector<CATLayerTrans*> layered;
  for (CATParentTrans* rig : Rigs())
    for (CATLayerTrans* trans : rig->GetLayeredTransforms()) layered.push_back(trans);
  return layered;
}

// New slots start null. When shrinking, callers first clear the dropped reference, as RemoveLayer
// does.
void CATLayerRoot::ResizeSlots(size_t n) { layers_.resize(n, nullptr); }

void CATLayerRoot::NotifyStructure() { NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED); }

CATAnimLayer* CATLayerRoot::AppendLayer(const WStr& name, const WStr& typeName) {
  const int type = CATAnimLayer::ParseTypeName(typeName);
  // An unknown type name returns before anything changes, so no undo record is left.
  if (type < 0) return nullptr;
  const size_t n = layers_.size();
  // The same order as the list controller: the slot exists before the
  // layer moves in, and goes after the layer left on undo.
  host::PutRestore(
      this,
      [this, n] {
        ResizeSlots(n);
        NotifyStructure();
      },
      [this, n] { ResizeSlots(n + 1); });
  ResizeSlots(n + 1);
  auto* layer = new CATAnimLayer(false, name, type);
  ReplaceReference(kFirstLayerRef + static_cast<int>(n), layer);
  // This record is put after the reference's own record, so redo announces the structure only once
  // the slot is filled again.
  host::PutRestore(
      this, [] {}, [this] { NotifyStructure(); });
  NotifyStructure();
  // Each layered transform appends its new value last, so value k keeps matching layer k.
  for (CATLayerTrans* layered : LayeredTransforms()) layered->AppendLayerValue();
  return layer;
}

// Shifts the later layers down one reference and then drops the last slot. For n = 3 and index 0:
// reference 1 gets the layer from reference 2, reference 2 gets the layer from reference 3,
// reference 3 is set to null, and the slots shrink to 2. Undo runs the records in reverse: the
// second record first regrows the slots to 3, then the references return, and the first record
// announces last.
BOOL CATLayerRoot::RemoveLayer(int index) {
  const int n = NumLayers();
  if (index < 0 || index >= n) return FALSE;
  host::PutRestore(
      this, [this] { NotifyStructure(); }, [] {});
  for (int j = index; j < n - 1; ++j) ReplaceReference(kFirstLayerRef + j, layers_[static_cast<size_t>(j + 1)]);
  ReplaceReference(kFirstLayerRef + n - 1, nullptr);
  const size_t old = static_cast<size_t>(n);
  host::PutRestore(
      this, [this, old] { ResizeSlots(old); },
      [this, old] {
        ResizeSlots(old - 1);
        NotifyStructure();
      });
  ResizeSlots(old - 1);
  NotifyStructure();
  // The same index removes the matching value from each layered transform.
  for (CATLayerTrans* layered : LayeredTransforms()) layered->RemoveLayerValue(index);
  return TRUE;
}

// Without a block, every function fails, including append and remove. Setters write at time 0, and
// track display is returned as a bool.
FPStatus CATLayerRoot::Dispatch(FunctionID fid, FPValue& result, FPParams& p) {
  if (!params_) return FPS_FAIL;
  switch (fid) {
    case catlayers::kAppendLayer:
      return AppendLayer(host::CATTextArg(p, 0), host::CATTextArg(p, 1)) ? FPS_OK : FPS_FAIL;
    case catlayers::kRemoveLayer:
      return RemoveLayer(host::CATIntArg(p, 0)) ? FPS_OK : FPS_FAIL;
    case catlayers::kGetIndexA:
      result.LoadInt(TYPE_INT, params_->GetInt(catroot_index_a));
      return FPS_OK;
    case catlayers::kSetIndexA:
      params_->SetValue(catroot_index_a, 0, host::CATIntArg(p, 0));
      return FPS_OK;
    case catlayers::kGetIndexB:
      result.LoadInt(TYPE_INT, params_->GetInt(catroot_index_b));
      return FPS_OK;
    case catlayers::kSetIndexB:
      params_->SetValue(catroot_index_b, 0, host::CATIntArg(p, 0));
      return FPS_OK;
    case catlayers::kGetTrackDisplay:
      result.LoadInt(TYPE_BOOL, params_->GetInt(catroot_track_display));
      return FPS_OK;
    case catlayers::kSetTrackDisplay:
      params_->SetValue(catroot_track_display, 0, host::CATIntArg(p, 0));
      return FPS_OK;
    default:
      return FPS_NO_SUCH_FUNCTION;
  }
}

// The loading constructor makes no block. The slots are sized before ReplaceReference, since
// SetReference drops any index beyond them.
RefTargetHandle CATLayerRoot::Clone(RemapDir& remap) {
  auto* c = new CATLayerRoot(true);
  remap.AddEntry(this, c);
  c->ResizeSlots(layers_.size());
  c->ReplaceReference(kParamsRef, remap.CloneRef(params_));
  for (size_t i = 0; i < layers_.size(); ++i)
    c->ReplaceReference(kFirstLayerRef + static_cast<int>(i), remap.CloneRef(layers_[i]));
  BaseClone(this, c, remap);
  return c;
}

IOResult CATLayerRoot::Save(ISave* isave) { return host::WriteValueChunk(isave, kLayerCountChunk, NumLayers()); }

// Reads chunks until the end and skips unknown ones. ReadCount caps the count at kMaxLayers. The
// first failing chunk stops the load, and reaching IO_END counts as success.
IOResult CATLayerRoot::Load(ILoad* iload) {
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult r = IO_OK;
    if (iload->CurChunkID() == kLayerCountChunk) {
      int n = 0;
      r = host::ReadCount(iload, kMaxLayers, n);
      if (r == IO_OK) ResizeSlots(static_cast<size_t>(n));
    }
    iload->CloseChunk();
    if (r != IO_OK) return r;
  }
  return res == IO_END ? IO_OK : res;
}

namespace host {

// Repeated calls do nothing. RootParams builds the block descriptor before the class is
// registered.
void RegisterCATLayerRootClass() {
  static bool done = false;
  if (done) return;
  done = true;
  RootParams();
  RegisterHostClass(&RootDesc());
}

}  // namespace host

namespace {
// Registration runs during static initialization of this file.
const bool g_registered = (host::RegisterCATLayerRootClass(), true);
}  // namespace
