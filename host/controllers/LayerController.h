// Animation layers on one float track: a layer controller stacks several
// layers, each with its own track (a float controller), a name and two
// per-layer states: muted (the layer adds nothing to the value) and locked
// (the layer's keys may not be edited; the host keeps it only as a state).
// Layer 0 is the base layer; every layer above it is scaled by the
// controller's weight.
//
// References: 0 the weight (a float controller), 1 + i the track of layer i.
// Sub-anims: the layer tracks in layer order, named by their layers, then
// "Weight".
//
// The controller cannot be copied by value (CanCopyAnim answers FALSE): it
// is always cloned whole. Its published layer interface (Interface_ID
// (0x434D7627, 0xA25E6E26)) is answered by GetInterface(Interface_ID).
//
// Every change is undoable while theHold is holding and tells the
// dependents: a mute toggle changes the value (REFMSG_CHANGE); a rename or
// a lock toggle changes what a track view shows
// (REFMSG_SUBANIM_STRUCTURE_CHANGED); adding or deleting a layer changes
// both (REFMSG_SUBANIM_STRUCTURE_CHANGED, then REFMSG_CHANGE). Choosing the
// active layer sends nothing.
#pragma once

#include <vector>

#include "Control.h"
#include "FunctionPublishing.h"

constexpr Class_ID FLOAT_LAYER_CONTROL_CLASS_ID(0x742D30AC, 0x37984F09);
constexpr Interface_ID IID_LAYER_CONTROL(0x434D7627, 0xA25E6E26);

// The layer interface's published functions.
namespace LayerFn {
enum : FunctionID {
  Count = 0,
  GetActiveLayer = 1,
  SetActiveLayer = 2,
  GetLayerName = 3,
  SetLayerName = 4,
  GetLayerMute = 5,
  SetLayerMute = 6,
  GetLayerLocked = 7,
  SetLayerLocked = 8,
};
}

class HOST_API ILayerControl : public FPMixinInterface {
 public:
  FPInterfaceDesc* GetDesc() override { return LayerInterfaceDesc(); }
  Interface_ID GetID() override { return IID_LAYER_CONTROL; }
  // The description every layer controller publishes (also the one its
  // class lists, so scripts find the functions).
  static FPInterfaceDesc* LayerInterfaceDesc();

  virtual int Count() = 0;
  virtual int GetActiveLayer() = 0;
  // An index outside the layers is ignored.
  virtual void SetActiveLayer(int index) = 0;
  // Empty for an index outside the layers.
  virtual WStr GetLayerName(int index) = 0;
  virtual void SetLayerName(int index, const WStr& name) = 0;
  // FALSE for an index outside the layers.
  virtual bool GetLayerMute(int index) = 0;
  virtual void SetLayerMute(int index, bool mute) = 0;
  virtual bool GetLayerLocked(int index) = 0;
  virtual void SetLayerLocked(int index, bool locked) = 0;

  // Function ids 0 to 8 (LayerFn); indices are 0-based; a missing argument
  // throws the host exception; any other id answers FPS_NO_SUCH_FUNCTION.
  FPStatus _dispatch_fn(FunctionID fid, TimeValue t, FPValue& result, FPParams* p) override;
};

class HOST_API FloatLayerControl : public Control, public ILayerControl {
 public:
  // Not loading: one layer, "Base Layer", with a fresh float track, and a
  // weight of 1. Loading: empty; the scene file fills it.
  explicit FloatLayerControl(bool loading);

  SClass_ID SuperClassID() override { return CTRL_FLOAT_CLASS_ID; }
  Class_ID ClassID() override { return FLOAT_LAYER_CONTROL_CLASS_ID; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Float Layer"; }
  BOOL CanCopyAnim() override { return FALSE; }
  using Control::GetInterface;
  FPInterface* GetInterface(Interface_ID id) override;

  // The base layer's value (when not muted) plus weight times the sum of
  // the other unmuted layers' values.
  void GetValue(TimeValue t, void* val, Interval& valid, GetSetMethod method = CTRL_ABSOLUTE) override;
  // Goes to the active layer's track.
  void SetValue(TimeValue t, void* val, int commit = 1, GetSetMethod method = CTRL_ABSOLUTE) override;

  int NumRefs() override { return 1 + static_cast<int>(tracks_.size()); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  int NumSubs() override { return 1 + static_cast<int>(tracks_.size()); }
  Animatable* SubAnim(int i) override;
  WStr SubAnimName(int i, bool localized = true) override;
  int SubNumToRefNum(int subNum) override;
  BOOL CanAssignController(int subAnim) override;
  BOOL AssignController(Animatable* control, int subAnim) override;

  RefTargetHandle Clone(RemapDir& remap) override;
  IOResult Save(ISave* isave) override;
  // A file with more layers than the host keeps (kMaxLayers) is refused
  // with IO_ERROR.
  IOResult Load(ILoad* iload) override;

  // ---- ILayerControl ----
  int Count() override { return static_cast<int>(layers_.size()); }
  int GetActiveLayer() override { return active_; }
  void SetActiveLayer(int index) override;
  WStr GetLayerName(int index) override;
  void SetLayerName(int index, const WStr& name) override;
  bool GetLayerMute(int index) override;
  void SetLayerMute(int index, bool mute) override;
  bool GetLayerLocked(int index) override;
  void SetLayerLocked(int index, bool locked) override;

  // ---- what the animation layer tools do ----
  // Appends a layer with a fresh float track; it becomes the active layer.
  // Answers its index.
  int AddLayer(const WStr& name);
  // Deletes layer index with its track. The base layer (0) cannot be
  // deleted: FALSE.
  BOOL DeleteLayer(int index);
  Control* GetLayerTrack(int index);
  Control* GetWeight() { return weight_; }

  static constexpr int kMaxLayers = 4096;

 private:
  struct Layer {
    WStr name;
    bool mute = false;
    bool locked = false;
  };
  bool Valid(int index) const { return index >= 0 && index < static_cast<int>(layers_.size()); }
  void SetLayerFlag(int index, bool Layer::*flag, bool on, RefMessage message);

  std::vector<Layer> layers_;
  // Parallel to layers_; an entry is empty only while a reference is being
  // restored.
  std::vector<Control*> tracks_;
  Control* weight_ = nullptr;
  int active_ = 0;
};

namespace host {

// Registers the float layer controller's class (once; also done when the
// host library loads).
HOST_API void RegisterLayerControlClass();

}  // namespace host
