/*
 * Implements the float layer controller and its published layer interface. The value is the base
 * layer's track plus the weight times the sum of the other unmuted tracks, and edits go to the
 * active layer's track. Reference 0 holds the weight and reference 1+i holds layer i's track;
 * sub-anims list the layers in order, with the weight last. The layer setters, AddLayer and
 * DeleteLayer each record an undo/redo pair with host::PutRestore, so a redo must change layers_,
 * tracks_ and active_ the same way the first run did. The class registers itself when the library
 * loads.
 */
#include "LayerController.h"

#include <utility>

#include "ChunkIO.h"
#include "CreateInstance.h"
#include "FunctionRestore.h"
#include "PluginLoader.h"
#include "RefMessages.h"
#include "RemapDir.h"
#include "StdClassDesc.h"

namespace {

constexpr USHORT kActiveChunk = 0x0100;
constexpr USHORT kLayerNameChunk = 0x0110;   // starts a layer
constexpr USHORT kLayerFlagsChunk = 0x0111;  // belongs to the layer started last
// Bits of the per-layer flags chunk: a muted, locked layer saves 3.
constexpr int kMuteBit = 1;
constexpr int kLockedBit = 2;

host::StdClassDesc& LayerControlDesc() {
  static host::StdClassDesc desc(
      CTRL_FLOAT_CLASS_ID, FLOAT_LAYER_CONTROL_CLASS_ID, L"Float Layer", L"Controllers",
      [](BOOL loading) -> void* { return static_cast<Animatable*>(new FloatLayerControl(loading != FALSE)); });
  return desc;
}

Control* NewFloatTrack() { return static_cast<Control*>(CreateInstance(CTRL_FLOAT_CLASS_ID, FLOAT_CONTROL_CLASS_ID)); }

// A missing controller counts as 0. Otherwise valid is passed on, so the summed value's interval
// also reflects this track.
float ValueOf(Control* c, TimeValue t, Interval& valid) {
  float v = 0.0f;
  if (c) c->GetValue(t, &v, valid, CTRL_ABSOLUTE);
  return v;
}

}  // namespace

// ------------------------------------------------------------ the interface

FPInterfaceDesc* ILayerControl::LayerInterfaceDesc() {
  // clang-format off
  static FPInterfaceDesc desc(IID_LAYER_CONTROL, L"ILayerControl", 0, nullptr, FP_MIXIN,
      LayerFn::Count, L"count", 0, TYPE_INT, 0, 0,
      LayerFn::GetActiveLayer, L"getActiveLayer", 0, TYPE_INT, 0, 0,
      LayerFn::SetActiveLayer, L"setActiveLayer", 0, TYPE_VOID, 0, 1,
        L"index", 0, TYPE_INT,
      LayerFn::GetLayerName, L"getLayerName", 0, TYPE_TSTR_BV, 0, 1,
        L"index", 0, TYPE_INT,
      LayerFn::SetLayerName, L"setLayerName", 0, TYPE_VOID, 0, 2,
        L"index", 0, TYPE_INT,
        L"name", 0, TYPE_STRING,
      LayerFn::GetLayerMute, L"getLayerMute", 0, TYPE_bool, 0, 1,
        L"index", 0, TYPE_INT,
      LayerFn::SetLayerMute, L"setLayerMute", 0, TYPE_VOID, 0, 2,
        L"index", 0, TYPE_INT,
        L"mute", 0, TYPE_bool,
      LayerFn::GetLayerLocked, L"getLayerLocked", 0, TYPE_bool, 0, 1,
        L"index", 0, TYPE_INT,
      LayerFn::SetLayerLocked, L"setLayerLocked", 0, TYPE_VOID, 0, 2,
        L"index", 0, TYPE_INT,
        L"locked", 0, TYPE_bool,
      p_end);
  // clang-format on
  return &desc;
}

// Arguments are fetched through arg, which throws the host's array-index error when no parameters
// came with the call.
FPStatus ILayerControl::_dispatch_fn(FunctionID fid, TimeValue, FPValue& result, FPParams* p) {
  auto arg = [p](int i) -> FPValue& {
    if (!p) MaxSDK::ThrowArrayIndexError();
    return p->params[i];
  };
  switch (fid) {
    case LayerFn::Count:
      result.LoadInt(TYPE_INT, Count());
      return FPS_OK;
    case LayerFn::GetActiveLayer:
      result.LoadInt(TYPE_INT, GetActiveLayer());
      return FPS_OK;
    case LayerFn::SetActiveLayer:
      SetActiveLayer(arg(0).i);
      return FPS_OK;
    case LayerFn::GetLayerName:
      result.LoadString(TYPE_TSTR_BV, GetLayerName(arg(0).i));
      return FPS_OK;
    case LayerFn::SetLayerName: {
      int index = arg(0).i;
      SetLayerName(index, arg(1).GetText());
      return FPS_OK;
    }
    case LayerFn::GetLayerMute:
      // Bool results are loaded as the integers 1 and 0 under TYPE_bool.
      result.LoadInt(TYPE_bool, GetLayerMute(arg(0).i) ? 1 : 0);
      return FPS_OK;
    case LayerFn::SetLayerMute: {
      int index = arg(0).i;
      SetLayerMute(index, arg(1).i != 0);
      return FPS_OK;
    }
    case LayerFn::GetLayerLocked:
      result.LoadInt(TYPE_bool, GetLayerLocked(arg(0).i) ? 1 : 0);
      return FPS_OK;
    case LayerFn::SetLayerLocked: {
      int index = arg(0).i;
      SetLayerLocked(index, arg(1).i != 0);
      return FPS_OK;
    }
    default:
      return FPS_NO_SUCH_FUNCTION;
  }
}

// ------------------------------------------------------------ the controller

FloatLayerControl::FloatLayerControl(bool loading) {
  // A loading controller stays empty; its layers come from Load and its controllers through
  // SetReference.
  if (loading) return;
  // The weight goes in first and is set to 1 at time 0. The layer row and its empty tracks_ entry
  // must exist before reference 1 is set, because SetReference only stores into a slot whose layer
  // is Valid.
  ReplaceReference(0, NewFloatTrack());
  float one = 1.0f;
  // Guarded because weight_ may still be null at this point.
  if (weight_) weight_->SetValue(0, &one);
  layers_.push_back(Layer{WStr(L"Base Layer"), false, false});
  tracks_.push_back(nullptr);
  ReplaceReference(1, NewFloatTrack());
}

FPInterface* FloatLayerControl::GetInterface(Interface_ID id) {
  if (id == IID_LAYER_CONTROL) return static_cast<ILayerControl*>(this);
  return Control::GetInterface(id);
}

// Example: base 2, layer 1 at 3, layer 2 muted, weight 0.5 gives 2 + 0.5 * 3 = 3.5. A muted base
// adds 0 but the upper layers still count, and a null weight makes them add nothing.
void FloatLayerControl::GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method) {
  float value = 0.0f;
  float above = 0.0f;
  for (size_t i = 0; i < layers_.size(); ++i) {
    if (layers_[i].mute) continue;
    if (i == 0)
      value += ValueOf(tracks_[i], t, valid);
    else
      above += ValueOf(tracks_[i], t, valid);
  }
  value += ValueOf(weight_, t, valid) * above;
  auto* out = static_cast<float*>(val);
  *out = method == CTRL_RELATIVE ? *out + value : value;
}

void FloatLayerControl::SetValue(TimeValue t, void* val, int commit, GetSetMethod method) {
  // An active index with no track ignores the set.
  if (Control* track = GetLayerTrack(active_)) track->SetValue(t, val, commit, method);
}

RefTargetHandle FloatLayerControl::GetReference(int i) {
  if (i == 0) return weight_;
  return Valid(i - 1) ? tracks_[static_cast<size_t>(i - 1)] : nullptr;
}

// The weight and the tracks are float controllers only (a file may name
// any controller): each is read as a float.
void FloatLayerControl::SetReference(int i, RefTargetHandle rtarg) {
  if (i == 0)
    host::StoreIfKind(weight_, rtarg, CTRL_FLOAT_CLASS_ID);
  else if (Valid(i - 1))
    host::StoreIfKind(tracks_[static_cast<size_t>(i - 1)], rtarg, CTRL_FLOAT_CLASS_ID);
}

Animatable* FloatLayerControl::SubAnim(int i) {
  // Maps the sub number to its reference first, so the weight (the last sub) comes from reference
  // 0.
  int ref = SubNumToRefNum(i);
  return ref >= 0 ? GetReference(ref) : nullptr;
}

WStr FloatLayerControl::SubAnimName(int i, bool) {
  if (Valid(i)) return layers_[static_cast<size_t>(i)].name;
  // With three layers, subs 0 to 2 carry the layer names, sub 3 is "Weight", and anything else
  // answers empty.
  return i == Count() ? WStr(L"Weight") : WStr();
}

int FloatLayerControl::SubNumToRefNum(int subNum) {
  // Layer subs shift up by one reference; sub Count() is the weight at reference 0. With two
  // layers, sub 1 maps to 2 and sub 2 maps to 0.
  if (Valid(subNum)) return subNum + 1;
  return subNum == Count() ? 0 : -1;
}

BOOL FloatLayerControl::CanAssignController(int subAnim) { return SubNumToRefNum(subAnim) >= 0; }

BOOL FloatLayerControl::AssignController(Animatable* control, int subAnim) {
  int ref = SubNumToRefNum(subAnim);
  auto* c = dynamic_cast<Control*>(control);
  // Only float controllers, and only for a sub that maps to a reference.
  if (ref < 0 || !c || c->SuperClassID() != CTRL_FLOAT_CLASS_ID) return FALSE;
  // The same controller again answers TRUE with no messages.
  if (c == GetReference(ref)) return TRUE;
  ReplaceReference(ref, c);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  return TRUE;
}

Control* FloatLayerControl::GetLayerTrack(int index) {
  return Valid(index) ? tracks_[static_cast<size_t>(index)] : nullptr;
}

// The clone starts empty. It gets the layer rows and null track slots first, so each
// ReplaceReference lands in a Valid slot; the weight and every track are then cloned through
// remap.
RefTargetHandle FloatLayerControl::Clone(RemapDir& remap) {
  auto* c = new FloatLayerControl(true);
  remap.AddEntry(this, c);
  c->layers_ = layers_;
  c->tracks_.assign(tracks_.size(), nullptr);
  c->active_ = active_;
  for (int i = 0; i < NumRefs(); ++i) c->ReplaceReference(i, remap.CloneRef(GetReference(i)));
  BaseClone(this, c, remap);
  return c;
}

// Writing stops at the first failure. Each flags chunk follows its name chunk, which is how Load
// attaches flags to the right layer.
IOResult FloatLayerControl::Save(ISave* isave) {
  IOResult res = host::WriteValueChunk(isave, kActiveChunk, active_);
  for (const Layer& layer : layers_) {
    if (res != IO_OK) break;
    res = host::WriteStringChunk(isave, kLayerNameChunk, layer.name);
    int flags = (layer.mute ? kMuteBit : 0) | (layer.locked ? kLockedBit : 0);
    if (res == IO_OK) res = host::WriteValueChunk(isave, kLayerFlagsChunk, flags);
  }
  return res;
}

// Unknown chunks are skipped. Each name chunk adds a row and an empty tracks_ entry, so reference
// 1+i can later be stored for layer i.
IOResult FloatLayerControl::Load(ILoad* iload) {
  IOResult res = IO_OK;
  while ((res = iload->OpenChunk()) == IO_OK) {
    IOResult read = IO_OK;
    switch (iload->CurChunkID()) {
      case kActiveChunk:
        read = host::ReadValue(iload, active_);
        break;
      case kLayerNameChunk: {
        // Layers are appended as their chunks arrive, so the file can never
        // make the controller hold more than kMaxLayers.
        if (layers_.size() >= static_cast<size_t>(kMaxLayers)) {
          read = IO_ERROR;
          break;
        }
        WStr name;
        read = iload->ReadWStringChunk(name);
        if (read == IO_OK) {
          layers_.push_back(Layer{name, false, false});
          tracks_.push_back(nullptr);
        }
        break;
      }
      case kLayerFlagsChunk: {
        int flags = 0;
        read = host::ReadValue(iload, flags);
        // A flags chunk that arrives before any name chunk is read and dropped.
        if (read == IO_OK && !layers_.empty()) {
          layers_.back().mute = (flags & kMuteBit) != 0;
          layers_.back().locked = (flags & kLockedBit) != 0;
        }
        break;
      }
      default:
        break;
    }
    iload->CloseChunk();
    // The chunk is closed before a read error ends the load.
    if (read != IO_OK) return read;
  }
  // An active index from the file that names no layer falls back to 0.
  if (!Valid(active_)) active_ = 0;
  return res == IO_END ? IO_OK : res;
}

// ---- the layer interface ----

void FloatLayerControl::SetActiveLayer(int index) {
  // An out-of-range or unchanged index records nothing.
  if (!Valid(index) || index == active_) return;
  int old = active_;
  host::PutRestore(
      this, [this, old] { active_ = old; }, [this, index] { active_ = index; });
  active_ = index;
}

WStr FloatLayerControl::GetLayerName(int index) {
  return Valid(index) ? layers_[static_cast<size_t>(index)].name : WStr();
}

void FloatLayerControl::SetLayerName(int index, const WStr& name) {
  // Renaming to the current name records nothing.
  if (!Valid(index) || layers_[static_cast<size_t>(index)].name == name) return;
  WStr old = layers_[static_cast<size_t>(index)].name;
  auto apply = [this, index](const WStr& text) {
    // apply checks Valid again because it also runs from undo and redo, when layers_ may have
    // another size.
    if (Valid(index)) layers_[static_cast<size_t>(index)].name = text;
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
  };
  host::PutRestore(
      this, [apply, old] { apply(old); }, [apply, name] { apply(name); });
  apply(name);
}

bool FloatLayerControl::GetLayerMute(int index) { return Valid(index) && layers_[static_cast<size_t>(index)].mute; }

void FloatLayerControl::SetLayerMute(int index, bool mute) { SetLayerFlag(index, &Layer::mute, mute, REFMSG_CHANGE); }

bool FloatLayerControl::GetLayerLocked(int index) { return Valid(index) && layers_[static_cast<size_t>(index)].locked; }

void FloatLayerControl::SetLayerLocked(int index, bool locked) {
  SetLayerFlag(index, &Layer::locked, locked, REFMSG_SUBANIM_STRUCTURE_CHANGED);
}

// The member pointer selects mute or locked. The early return guarantees the old value differs
// from on, so undo can restore it as !on.
void FloatLayerControl::SetLayerFlag(int index, bool Layer::*flag, bool on, RefMessage message) {
  if (!Valid(index) || layers_[static_cast<size_t>(index)].*flag == on) return;
  auto apply = [this, index, flag, message](bool state) {
    if (Valid(index)) layers_[static_cast<size_t>(index)].*flag = state;
    NotifyDependents(FOREVER, PART_ALL, message);
  };
  host::PutRestore(
      this, [apply, on] { apply(!on); }, [apply, on] { apply(on); });
  apply(on);
}

// ---- adding and deleting layers ----

int FloatLayerControl::AddLayer(const WStr& name) {
  const int index = Count();
  // At the limit, -1 comes back before anything is recorded.
  if (index >= kMaxLayers) return -1;
  const int oldActive = active_;
  Layer layer{name, false, false};
  auto notify = [this] {
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  };
  // Put before the reference change: undo empties the slot first (while the
  // layer still exists), then drops the layer; redo adds the layer first,
  // then fills its slot.
  host::PutRestore(
      this,
      [this, oldActive, notify] {
        layers_.pop_back();
        tracks_.pop_back();
        active_ = oldActive;
        notify();
      },
      [this, layer, index, notify] {
        layers_.push_back(layer);
        tracks_.push_back(nullptr);
        active_ = index;
        notify();
      });
  layers_.push_back(layer);
  tracks_.push_back(nullptr);
  // The row is pushed first, so Valid(index) holds when SetReference stores the new track in slot
  // index+1.
  ReplaceReference(index + 1, NewFloatTrack());
  active_ = index;
  notify();
  return index;
}

BOOL FloatLayerControl::DeleteLayer(int index) {
  // Layer 0 and any index outside the layers are refused.
  if (index <= 0 || !Valid(index)) return FALSE;
  const int count = Count();
  const int oldActive = active_;
  // The active layer keeps pointing at the same row, or at the one below it when that row is
  // deleted. With active 3 and index 1, it becomes 2; with active 1 and index 1, it becomes 0.
  const int newActive = active_ >= index ? active_ - 1 : active_;
  Layer removed = layers_[static_cast<size_t>(index)];
  // The tracks above move down one slot; the deleted track goes with the
  // first move (the others are still held by the slot above).
  for (int j = index; j < count - 1; ++j) ReplaceReference(j + 1, tracks_[static_cast<size_t>(j + 1)]);
  // The last slot is emptied while its layer still exists, since SetReference ignores a slot that
  // is no longer Valid.
  ReplaceReference(count, nullptr);
  auto notify = [this] {
    NotifyDependents(FOREVER, PART_ALL, REFMSG_SUBANIM_STRUCTURE_CHANGED);
    NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  };
  // Put after the reference changes: undo brings the layer back first (the
  // last slot exists again, empty), then the slots get their tracks back;
  // redo drops the layer once the slots moved again.
  host::PutRestore(
      this,
      [this, index, removed, oldActive, notify] {
        // The layer returns at its own index, while the empty slot goes back at the end, where the
        // reference restores refill it.
        layers_.insert(layers_.begin() + index, removed);
        tracks_.push_back(nullptr);
        active_ = oldActive;
        notify();
      },
      [this, index, newActive, notify] {
        layers_.erase(layers_.begin() + index);
        tracks_.pop_back();
        active_ = newActive;
        notify();
      });
  // The rows change only after the references have moved.
  layers_.erase(layers_.begin() + index);
  tracks_.pop_back();
  active_ = newActive;
  notify();
  return TRUE;
}

namespace host {

void RegisterLayerControlClass() {
  // The static flag makes repeated calls register the class once, whether from g_registered or
  // from callers.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterHostClass(&LayerControlDesc());
}

}  // namespace host

namespace {
// At library load, so that scene files find the class from the start.
const bool g_registered = (host::RegisterLayerControlClass(), true);
}  // namespace
