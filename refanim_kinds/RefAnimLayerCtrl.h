// The record of an animation layer controller. It does not follow the
// user's layer edits one by one: it remembers the layer structure of the
// controller it records (count, active layer, names and the two per-layer
// states) and marks itself Modified at the first difference the user makes.
// On reload it hands a clone of the user's whole layer controller to the
// base override, which puts it in place of the freshly merged one.
//
// The layer data is read again from the controller whenever reference 0 is
// set (creation, scene load, cloning, override), so it always describes the
// controller the record currently holds; nothing of it is saved. A record
// always replaces (GetReplaceAlways is 1, whatever the file says).
#pragma once

#include <vector>

#include "WStr.h"
#include "refanim/RefAnim.h"

class ILayerControl;

constexpr Class_ID REFANIM_LAYERCTRL_CLASS_ID(0xB0030, 0);

class RefAnimLayerCtrl : public RefAnim {
 public:
  RefAnimLayerCtrl() = default;
  ~RefAnimLayerCtrl() override = default;

  Class_ID ClassID() override { return REFANIM_LAYERCTRL_CLASS_ID; }
  // The base slot change, then, for reference 0 holding an anim, the layer
  // data of that anim.
  void SetReference(int i, RefTargetHandle rtarg) override;
  // Marks Modified on a layer added, removed or renamed, or a per-layer
  // state toggled, while no operation runs and the host is neither undoing
  // nor redoing; always REF_STOP.
  RefResult NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID, RefMessage message,
                             BOOL propagate) override;
  RefTargetHandle Clone(RemapDir& remap) override;
  // Clones the recorded controller, points its dependents at the clone and
  // records the clone, then runs the base override.
  void Override(Animatable* root) override;
  int GetReplaceAlways() override { return 1; }
  void PrintData() override;
  WStr GetTypeName() override;

  // Reads the layer data of the recorded anim; without the layer interface
  // the previous data stays.
  void CollectLayers();
  // 1 (and Modified set with undo) when the recorded anim's layer count
  // differs from the recorded one; 0 otherwise or without the interface.
  int CheckLayerCount();

  // The layer data of the last collect.
  int GetLayerCount() const { return layerCount_; }
  int GetActiveLayer() const { return activeLayer_; }
  const std::vector<WStr>& GetLayerNames() const { return names_; }
  const std::vector<int>& GetFirstLayerFlags() const { return firstFlags_; }
  const std::vector<int>& GetSecondLayerFlags() const { return secondFlags_; }

 private:
  ILayerControl* LayerInterface();
  void MarkModified();

  int layerCount_ = 0;
  int activeLayer_ = 0;
  std::vector<WStr> names_;
  std::vector<int> firstFlags_;
  std::vector<int> secondFlags_;
};

// The registry's creator of the class.
void* CreateRefAnimLayerCtrlObject(BOOL loading);
