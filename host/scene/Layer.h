// Layers and the layer manager. Every scene node lies on one layer (its
// reference slot 6); the scene always has layer "0", which can be neither
// renamed nor deleted. Layers are reference targets; the layer manager
// references every layer of the scene, in its order, so "the manager is
// among the layer's dependents" tells that a layer is in the scene. A layer
// taken out of the scene stays alive while something else references it
// and can be added back (ILayerManager::AddLayer).
//
// Layers have a hierarchy of their own (parent layer, child layers); like
// the node hierarchy these links are not references.
//
// Creating a layer is undoable (undo deletes it again, redo brings the
// same layer back), and so is moving a node to a layer (it is the node's
// reference); adding back, deleting and renaming layers are not.
#pragma once

#include <vector>

#include "FunctionPublishing.h"
#include "INodeTab.h"
#include "ReferenceTarget.h"

class INode;

constexpr Class_ID LAYER_CLASS(0x7E9858FE, 0x1DBA1DF0);
constexpr Class_ID LAYER_MANAGER_CLASS(0x7E9858FE, 0x1DBA1DF1);

// The layer-properties interface of a layer: its nodes.
constexpr Interface_ID LAYERPROPERTIES_INTERFACE(0x202e0798, 0x3589129b);
class HOST_API ILayerProperties : public FPMixinInterface {
 public:
  // Appends the layer's nodes that are in the scene, oldest first.
  virtual void Nodes(INodeTab& nodes) = 0;
};

class HOST_API ILayer : public ReferenceTarget {
 public:
  ILayer();
  ~ILayer() override;

  SClass_ID SuperClassID() override { return LAYER_CLASS_ID; }
  Class_ID ClassID() override { return LAYER_CLASS; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Layer"; }

  const MSTR& GetName() const { return name_; }
  // Renames; refused (false) for layer "0", an empty name, or a name
  // another layer of the scene has.
  bool SetName(const MSTR& name);

  // Moves node to this layer (its reference slot 6; undoable):
  // NOTIFY_NODE_LAYER_CHANGED {node, old layer, index of this layer}, a
  // LayerChanged scene event. False for a null or root node; a node that
  // is on this layer already changes nothing (true).
  bool AddToLayer(INode* node);
  // The scene nodes on this layer.
  void GetNodes(INodeTab& nodes);
  bool HasNodes();

  ILayer* GetParentLayer() const { return parent_; }
  // Makes parent (null: none) this layer's parent; refused when parent is
  // this layer or one of its children (no cycles).
  bool SetParentLayer(ILayer* parent);
  int GetNumOfChildLayers() const { return static_cast<int>(children_.size()); }
  ILayer* GetChildLayer(int i) const;

  // Layer display states (saved with the layer).
  bool IsHidden() const { return hidden_; }
  void Hide(bool on) { hidden_ = on; }
  bool IsFrozen() const { return frozen_; }
  void Freeze(bool on) { frozen_ = on; }

  BOOL IsInScene() const { return inScene_ ? TRUE : FALSE; }

  FPInterface* GetInterface(Interface_ID id) override;
  void* GetInterface(ULONG id) override { return ReferenceTarget::GetInterface(id); }
  BOOL IsHeldByScene() override { return inScene_ || ReferenceTarget::IsHeldByScene(); }
  // A layer is never cloned: a copy of a node stays on the same layer.
  RefTargetHandle Clone(RemapDir& remap) override { return nullptr; }
  // Messages of a layer do not travel on to its nodes' dependents.
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_STOP;
  }
  IOResult Save(ISave* isave) override;
  IOResult Load(ILoad* iload) override;

  // Host internals.
  void SetNameRaw(const MSTR& name) { name_ = name; }
  void SetInSceneRaw(bool in) { inScene_ = in; }
  void UnlinkParentRaw();

 private:
  class Properties;
  MSTR name_;
  ILayer* parent_ = nullptr;
  std::vector<ILayer*> children_;
  bool hidden_ = false;
  bool frozen_ = false;
  bool inScene_ = false;
  Properties* props_;
};

class HOST_API ILayerManager : public ReferenceTarget {
 public:
  ILayerManager();
  ~ILayerManager() override;

  SClass_ID SuperClassID() override { return REF_TARGET_CLASS_ID; }
  Class_ID ClassID() override { return LAYER_MANAGER_CLASS; }
  void GetClassName(WStr& s, bool localized = true) const override { s = L"Layer Manager"; }

  // Layers in the manager's order; layer "0" is index 0.
  int GetLayerCount();
  ILayer* GetLayer(int i);  // null outside the layers
  ILayer* GetLayer(const MSTR& name);  // exact, case-sensitive
  int GetLayerIndex(ILayer* layer);  // -1 when not in the scene
  // A new layer of that name (a unique "Layer001"-like name for none);
  // null when the name is taken or empty. Undoable under a hold.
  ILayer* CreateLayer(const MSTR& name);
  ILayer* CreateLayer();
  // Adds a layer that is not in the scene (a deleted one, or one a file
  // brought); refused when its name is taken or empty.
  bool AddLayer(ILayer* layer);
  // Deletes the layer of that name: NOTIFY_LAYER_PRE_DELETE {layer}, then
  // the manager drops it (deleted unless something else references it).
  // Refused (false) for an unknown name, layer "0", the current layer, and
  // a layer that holds nodes or has child layers.
  bool DeleteLayer(const MSTR& name);

  // New nodes go to the current layer.
  ILayer* GetCurrentLayer();
  bool SetCurrentLayer(const MSTR& name);
  bool SetCurrentLayer(ILayer* layer);

  // Merge option: with it on, a file's layer whose name the scene has but
  // whose parent differs comes in as a layer of its own (renamed); off, the
  // scene's layer of that name is used. A preference of the session, not
  // part of the scene: on at start-up, kept across reset, new and open (the
  // script LayerManager reads and writes this one value).
  bool GetDuplicateLayerWithoutSameHierarchyOnMerge() const { return dupWithoutSameHierarchy_; }
  void SetDuplicateLayerWithoutSameHierarchyOnMerge(bool on) { dupWithoutSameHierarchy_ = on; }

  // References: one slot per layer.
  int NumRefs() override { return static_cast<int>(layers_.size()); }
  RefTargetHandle GetReference(int i) override;
  void SetReference(int i, RefTargetHandle rtarg) override;
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_STOP;
  }
  BOOL IsHeldByScene() override { return TRUE; }

  // Host internals: back to layer "0" alone (current); the merge option
  // stays as it is.
  void ResetLayers();

 private:
  int AppendSlot(ILayer* layer);
  std::vector<ILayer*> layers_;
  ILayer* current_ = nullptr;
  bool dupWithoutSameHierarchy_ = true;
};
