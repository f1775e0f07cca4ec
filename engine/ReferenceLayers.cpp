#include "engine/ReferenceLayers.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "DependentIterator.h"
#include "Hold.h"
#include "Interface.h"
#include "core/LiveAnim.h"
#include "core/NameUtils.h"
#include "core/OperationState.h"
#include "engine/HelperWatch.h"
#include "engine/MergeReferenceFile.h"
#include "engine/NamePrefixSwitchRestore.h"
#include "engine/OperationGuard.h"
#include "engine/VantorelHelper.h"
#include "model/RefMaterial.h"
#include "model/RefNode.h"

namespace {

// A layer kept by handle: each deletion and each change of the current
// layer is broadcast, and a handler may delete any layer (with a reference
// removed, its layers go too).
struct LayerByHandle {
  explicit LayerByHandle(ILayer* l) : layer(l), handle(Animatable::GetHandleByAnim(l)) {}
  ILayer* Live() const { return layer && Animatable::GetAnimByHandle(handle) == layer ? layer : nullptr; }
  ILayer* layer;
  AnimHandle handle;
};

ILayerManager* LayerManager() { return GetCOREInterface()->GetLayerManager(); }

int LayerSlot(VantorelHelper* helper, int k) {
  return 2 + helper->RefNodes().Count() + helper->RefMaterials().Count() + k;
}

// prefix + "_" + name, or the name alone without a prefix.
WStr WantedName(const WStr& prefix, const WStr& name) {
  if (prefix.Length() == 0) return name;
  WStr wanted = prefix;
  wanted += L"_";
  wanted += name;
  return wanted;
}

RenamedLayer* FindRenamedLayer(VantorelHelper* helper, const WStr& oldName) {
  for (RenamedLayer* renamed : helper->RenamedLayers())
    if (renamed && renamed->oldName == oldName) return renamed;
  return nullptr;
}

// The layer's nodes through its layer-properties interface; none for a
// layer that does not answer it.
void LayerNodes(ILayer* layer, INodeTab& nodes) {
  if (!layer) return;
  auto* props = dynamic_cast<ILayerProperties*>(layer->GetInterface(LAYERPROPERTIES_INTERFACE));
  if (props) props->Nodes(nodes);
}

bool AnswersLayerProperties(ILayer* layer) {
  return layer && layer->GetInterface(LAYERPROPERTIES_INTERFACE) != nullptr;
}

// The node record takes its node's current layer as its layer override.
void NoteLayerOverride(RefNode* record) { record->CollectLayer(); }

// The scene's layer of the name, made when there is none.
ILayer* LayerNamed(const WStr& name) {
  ILayerManager* manager = LayerManager();
  ILayer* layer = manager->GetLayer(name);
  return layer ? layer : manager->CreateLayer(name);
}

// Each move is announced (node layer changed): a handler may delete nodes,
// the layer, or the helper with its records. The nodes are found again by
// handle before each move, a target layer a handler deleted (once it was
// left empty) is made again under its name, as the nodes still want it, and
// the moves stop with the helper. Answers the layer the nodes went to.
ILayer* MoveOwnNodes(VantorelHelper* helper, const INodeTab& nodes, ILayer* to, const WStr& name) {
  const HelperWatch watch(helper);
  LayerByHandle target(to);
  std::vector<AnimHandle> handles;
  handles.reserve(static_cast<size_t>(nodes.Count()));
  for (INode* node : nodes) handles.push_back(Animatable::GetHandleByAnim(node));
  for (size_t i = 0; i < handles.size(); ++i) {
    auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handles[i]));
    if (!node || watch.Gone()) continue;
    RefNode* record = GetRefNodeFromAnim(node);
    if (!record || record->GetOwner() != helper) continue;
    if (!target.Live()) target = LayerByHandle(LayerNamed(name));
    if (!target.Live()) return nullptr;
    target.layer->AddToLayer(node);
    if (watch.Gone() || Animatable::GetAnimByHandle(handles[i]) != node) continue;
    record = GetRefNodeFromAnim(node);
    if (record && record->IsLayerOverridden()) NoteLayerOverride(record);
  }
  return target.Live();
}

// The merge filed its nodes under the layers they came on before the
// records put back the user's layers: a node the user put on a layer of
// his own (its record keeps the layer override) stays there, and so does a
// node that no longer lies on the merged layer. Only the nodes that still
// follow the file's layer go to the layer of the wanted name.
bool FollowsMergedLayer(const MergedLayer* record, INode* node) {
  if (!node || node->GetLayer() != record->layer) return false;
  RefNode* nodeRecord = GetRefNodeFromAnim(node);
  return !nodeRecord || !nodeRecord->IsLayerOverridden();
}

// A merged layer record as the pass found it before its first call out:
// its layer and nodes by handle. Each deletion of a layer and each move of
// a node is announced, and a handler may delete the record's layer (once
// empty), its nodes, or the helper.
struct HeldMergedLayer {
  explicit HeldMergedLayer(MergedLayer* r) : record(r), layer(r ? r->layer : nullptr) {}
  // The record's layer, forgotten by the record once deleted.
  ILayer* Live() {
    if (record && record->layer && !layer.Live()) record->layer = nullptr;
    return record ? record->layer : nullptr;
  }
  void TakeNodes() {
    if (!record) return;
    nodes.reserve(static_cast<size_t>(record->nodes.Count()));
    for (INode* node : record->nodes) nodes.push_back(Animatable::GetHandleByAnim(node));
  }
  void Use(ILayer* to) {
    record->layer = to;
    layer = LayerByHandle(to);
  }
  MergedLayer* record;
  LayerByHandle layer;
  std::vector<AnimHandle> nodes;
};

// Moves the record's nodes that still follow its layer to the layer to,
// of the wanted name, and answers where they went. A node deleted
// meanwhile is skipped; a target a handler deleted (once it was left
// empty) is made again under its name, as the nodes still want it; the
// moves stop with the helper.
LayerByHandle MoveFollowingNodes(const HelperWatch& watch, HeldMergedLayer& held, ILayer* to, const WStr& name) {
  LayerByHandle target(to);
  for (AnimHandle handle : held.nodes) {
    if (watch.Gone() || !held.Live()) break;
    auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle));
    if (!FollowsMergedLayer(held.record, node)) continue;
    if (!target.Live()) target = LayerByHandle(LayerNamed(name));
    if (!target.Live()) break;
    target.layer->AddToLayer(node);
  }
  return target;
}

// Whether another reference holds the layer: as one of its own layers, or
// as the layer the user put one of its nodes on. Such a layer keeps its
// name: that node may be out of the scene (its reference unloaded), and
// would come back on the renamed layer.
bool IsSharedWithOtherHelper(VantorelHelper* helper, ILayer* layer) {
  DependentIterator it(layer);
  while (ReferenceMaker* maker = it.Next()) {
    auto* other = dynamic_cast<VantorelHelper*>(maker);
    if (other && other != helper) return true;
    auto* record = dynamic_cast<RefNode*>(maker);
    if (record && record->GetOwner() != helper) return true;
  }
  return false;
}

// The renaming pass shared by a helper rename and a prefix switch.
void RenameHelperLayers(const HelperWatch& watch, const WStr& newPrefix, bool prefixSwitch) {
  VantorelHelper* helper = watch.Get();
  if (!helper) return;
  Tab<RefLayer*>& layers = helper->RefLayers();
  const int count = layers.Count();
  std::unordered_map<ILayer*, int> indexOf;
  for (int k = 0; k < count; ++k)
    if (layers[k] && layers[k]->layer) indexOf.emplace(layers[k]->layer, k);
  std::vector<int> parentOf(static_cast<size_t>(count), -1);
  for (int k = 0; k < count; ++k) {
    ILayer* layer = layers[k] ? layers[k]->layer : nullptr;
    ILayer* parent = layer ? layer->GetParentLayer() : nullptr;
    auto it = parent ? indexOf.find(parent) : indexOf.end();
    if (it != indexOf.end()) parentOf[static_cast<size_t>(k)] = it->second;
  }

  std::vector<LayerByHandle> replaced;
  for (int k = 0; k < count; ++k) {
    // A handler of a node's move to another layer may have deleted the
    // helper, and with it its layer table.
    if (watch.Gone()) return;
    RefLayer* entry = layers[k];
    if (!entry || !entry->layer) continue;
    if (!prefixSwitch && !AnswersLayerProperties(entry->layer)) continue;
    RenamedLayer* renamed = FindRenamedLayer(helper, entry->name);
    WStr name;
    if (renamed && renamed->full) {
      if (!prefixSwitch) parentOf[static_cast<size_t>(k)] = -1;
      continue;
    }
    name = WantedName(newPrefix, renamed ? renamed->newName : entry->name);
    int isNew = 1;
    const LayerByHandle former(entry->layer);
    ILayer* got = RenameRefLayer(helper, entry->layer, name, isNew);
    if (watch.Gone()) return;
    if (got && IsAnimAlive(got)) {
      replaced.push_back(former);
      helper->ReplaceReference(LayerSlot(helper, k), got, FALSE);
      if (!isNew) parentOf[static_cast<size_t>(k)] = -1;
    }
  }
  for (int k = 0; k < count; ++k) {
    int p = parentOf[static_cast<size_t>(k)];
    RefLayer* entry = layers[k];
    if (p < 0 || !entry || !entry->layer || !layers[p] || !layers[p]->layer) continue;
    if (entry->layer->GetParentLayer() != layers[p]->layer) entry->layer->SetParentLayer(layers[p]->layer);
  }
  std::unordered_set<ILayer*> seen;
  ILayerManager* manager = LayerManager();
  for (const LayerByHandle& entry : replaced) {
    // Each deletion is announced: a handler may delete other layers.
    ILayer* layer = entry.Live();
    if (!layer || !seen.insert(layer).second) continue;
    if (!LayerHasNodes(layer)) manager->DeleteLayer(layer->GetName());
  }
}

// Phase "rename" and the undo system suspended (when it was holding) for
// the life of a rename pass.
// Every rename is announced, and the user's handlers run: like any
// reference operation the pass refuses the requests that would pull its
// ground away (a reload, a removal), while a deletion of the helper's node
// goes through and ends the pass.
class RenameScope {
 public:
  RenameScope() : phase_(VT_PHASE_RENAME), suspended_(theHold.Holding() != 0) {
    if (suspended_) theHold.Suspend();
  }
  ~RenameScope() {
    if (suspended_) theHold.Resume();
  }
  RenameScope(const RenameScope&) = delete;
  RenameScope& operator=(const RenameScope&) = delete;

 private:
  OperationGuard guard_;
  OperationPhaseScope phase_;
  bool suspended_;
};

// Answers false when a handler deleted the helper on the way.
bool ApplyPrefixToRecords(const HelperWatch& watch, const WStr& prefix) {
  try {
    ForEachRecordWatched(watch, watch.Get()->RefNodes(), [&](RefNode* record) { record->ApplyNamePrefix(prefix); });
    ForEachRecordWatched(watch, watch.Get()->RefMaterials(),
                         [&](RefMaterial* record) { record->ApplyNamePrefix(prefix); });
  } catch (const HelperGoneError&) {
    return false;
  }
  return true;
}

}  // namespace

BOOL LayerHasNodes(ILayer* layer) {
  if (!layer) return FALSE;
  INodeTab nodes;
  LayerNodes(layer, nodes);
  if (nodes.Count() > 0) return TRUE;
  for (int i = 0; i < layer->GetNumOfChildLayers(); ++i)
    if (LayerHasNodes(layer->GetChildLayer(i))) return TRUE;
  return FALSE;
}

void PruneRefLayers(VantorelHelper* helper) {
  Tab<RefLayer*>& layers = helper->RefLayers();
  for (int k = layers.Count() - 1; k >= 0; --k) {
    RefLayer* entry = layers[k];
    if (entry && entry->layer && entry->name.Length() > 0) continue;
    if (entry && entry->layer) helper->DeleteReference(LayerSlot(helper, k), FALSE);
    delete entry;
    layers.Delete(k, 1);
  }
}

void PruneAllRefLayers() {
  for (VantorelHelper* helper : GetAllHelpers()) PruneRefLayers(helper);
}

void ApplyLayerPrefix(VantorelHelper* helper, WStr prefix) {
  for (RefLayer* entry : helper->RefLayers()) {
    if (!entry || !entry->layer) continue;
    WStr current = entry->layer->GetName();
    if (current == WantedName(prefix, entry->name)) continue;
    RenamedLayer* renamed = FindRenamedLayer(helper, entry->name);
    if (renamed && renamed->full) {
      renamed->newName = current;
      continue;
    }
    if (!renamed) {
      renamed = new RenamedLayer;
      renamed->oldName = entry->name;
      helper->RenamedLayers().Append(renamed);
    }
    WStr stripped = current;
    renamed->full = StripNamePrefix(prefix, stripped);
    renamed->newName = stripped;
  }
}

ILayer* RenameRefLayer(VantorelHelper* helper, ILayer* layer, const WStr& newName, int& isNew) {
  isNew = 1;
  ILayerManager* manager = LayerManager();
  ILayer* existing = manager->GetLayer(newName);
  INodeTab nodes;
  LayerNodes(layer, nodes);
  if (existing) {
    isNew = 0;
    return MoveOwnNodes(helper, nodes, existing, newName);
  }
  if (IsSharedWithOtherHelper(helper, layer)) {
    ILayer* created = manager->CreateLayer(newName);
    if (created && nodes.Count() > 0) return MoveOwnNodes(helper, nodes, created, newName);
    return created;
  }
  bool allOwn = true;
  for (INode* node : nodes) {
    RefNode* record = GetRefNodeFromAnim(node);
    if (!record || record->GetOwner() != helper) {
      allOwn = false;
      break;
    }
  }
  if (allOwn) {
    layer->SetName(newName);
    return nullptr;
  }
  ILayer* created = manager->CreateLayer(newName);
  return created ? MoveOwnNodes(helper, nodes, created, newName) : nullptr;
}

void ApplyHelperRename(VantorelHelper* helper, const WStr& newPrefix, const WStr& oldPrefix) {
  if (!helper->GetParamInt(VH_USE_NAME_PREFIX)) return;
  RenameScope scope;
  const HelperWatch watch(helper);
  if (!ApplyPrefixToRecords(watch, newPrefix)) return;
  ApplyLayerPrefix(helper, oldPrefix);
  RenameHelperLayers(watch, newPrefix, false);
}

void SwitchNamePrefix(VantorelHelper* helper, BOOL was, BOOL now) {
  RenameScope scope;
  WStr nodeName = helper->GetPrefixName();
  WStr oldPrefix = was ? nodeName : WStr();
  helper->SetCachedUseNamePrefix(now);
  WStr newPrefix = now ? nodeName : WStr();
  const HelperWatch watch(helper);
  if (!ApplyPrefixToRecords(watch, newPrefix)) return;
  ApplyLayerPrefix(helper, oldPrefix);
  RenameHelperLayers(watch, newPrefix, true);
}

void ApplyNamePrefixChange(VantorelHelper* helper) {
  const BOOL was = helper->GetCachedUseNamePrefix() ? TRUE : FALSE;
  const BOOL now = helper->GetParamInt(VH_USE_NAME_PREFIX) ? TRUE : FALSE;
  // The renames below stay out of the undo system; this record, put after
  // the parameter's own, undoes and redoes them with the setting.
  if (was != now && theHold.Holding()) theHold.Put(new NamePrefixSwitchRestore(helper, was, now));
  SwitchNamePrefix(helper, was, now);
}

int DeleteLayerIfEmpty(ILayer* layer, ILayerManager* manager) {
  if (!layer || !manager) return 0;
  const LayerByHandle self(layer);
  std::vector<LayerByHandle> children;
  for (int i = layer->GetNumOfChildLayers() - 1; i >= 0; --i) children.emplace_back(layer->GetChildLayer(i));
  // A child or the layer that a handler deleted meanwhile is gone, as
  // asked.
  for (const LayerByHandle& child : children)
    if (ILayer* live = child.Live(); live && !DeleteLayerIfEmpty(live, manager)) return 0;
  if (!self.Live()) return 1;
  if (manager->GetCurrentLayer() == layer) manager->SetCurrentLayer(WStr(L"0"));
  if (!self.Live()) return 1;
  return manager->DeleteLayer(layer->GetName()) ? 1 : 0;
}

void DeleteRefLayers(VantorelHelper* helper) {
  ILayerManager* manager = LayerManager();
  // A deletion takes the entry's layer away (notification 149), so the
  // layers are gathered first; a handler of a deletion may take others.
  std::vector<LayerByHandle> layers;
  for (RefLayer* entry : helper->RefLayers())
    if (entry && entry->layer) layers.emplace_back(entry->layer);
  for (const LayerByHandle& layer : layers)
    if (ILayer* live = layer.Live()) DeleteLayerIfEmpty(live, manager);
}

void ThrowLayerError(WStr text, MergedLayer* record, int step, const MAXException* exception) {
  if (record) {
    try {
      WStr detail;
      const auto address = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(record->layer) & 0xFFFFFFFFu);
      detail.printf(L"\nLayer Crashed: %ls (%d), existed: %d, numNodes: %d", record->name.data(),
                    static_cast<int>(address), record->existedBefore, record->nodes.Count());
      text += detail;
    } catch (...) {
      text += L"Layer Data Corrupted";
    }
  }
  ThrowWithLastOperation(text, step, exception);
}

void MonitorLayers(VantorelHelper* helper, MergedLayerTab& mergedLayers) {
  int step = VT_STEP_LAYERS_CLEANED;
  MergedLayer* current = nullptr;
  try {
    ILayerManager* manager = LayerManager();
    if (mergedLayers.Count() == 0 || !manager) return;
    const WStr prefix = helper->GetNamePrefix();
    // The load's handlers of layer and node deletions have ended: from the
    // first call out on, the records' layers and nodes are found again by
    // handle, and the pass stops with the helper as the load's other steps
    // do.
    const HelperWatch watch(helper);
    std::vector<HeldMergedLayer> held;
    held.reserve(static_cast<size_t>(mergedLayers.Count()));
    for (MergedLayer* record : mergedLayers) held.emplace_back(record);
    // Only a prefix or a user's layer rename moves nodes.
    if (prefix.Length() > 0 || helper->RenamedLayers().Count() > 0)
      for (HeldMergedLayer& entry : held) entry.TakeNodes();

    std::unordered_map<ILayer*, MergedLayer*> recordOf;
    for (MergedLayer* record : mergedLayers)
      if (record && record->layer) recordOf.emplace(record->layer, record);
    for (MergedLayer* record : mergedLayers) {
      if (!record) continue;
      record->parent = nullptr;
      ILayer* parent = record->layer ? record->layer->GetParentLayer() : nullptr;
      auto it = parent ? recordOf.find(parent) : recordOf.end();
      if (it != recordOf.end()) record->parent = it->second;
    }
    // A layer serves the reference when merged nodes lie on it or on one of
    // its child layers. The nodes the user deleted are gone by now: a layer
    // the scene had that held only those stays the scene's own, so the
    // helper neither takes it nor makes a prefixed copy of it, as with a
    // layer the merge brought for them alone (deleted below).
    std::unordered_set<const MergedLayer*> serving;
    for (const MergedLayer* record : mergedLayers)
      if (record && record->nodes.Count() > 0)
        for (const MergedLayer* up = record; up && serving.insert(up).second; up = up->parent) {
        }

    for (HeldMergedLayer& entry : held) {
      watch.Check();
      MergedLayer* record = entry.record;
      current = record;
      if (!entry.Live()) continue;
      if (!record->existedBefore && !LayerHasNodes(record->layer)) {
        manager->DeleteLayer(record->layer->GetName());
        record->layer = nullptr;
        continue;
      }
      if (record->existedBefore && !serving.count(record)) {
        record->layer = nullptr;
        continue;
      }
      step = VT_STEP_LAYERS_EXISTED_CHECK;
      RenamedLayer* renamed = FindRenamedLayer(helper, record->name);
      WStr newName;
      if (renamed) {
        newName = renamed->full ? renamed->newName : WantedName(prefix, renamed->newName);
      } else if (prefix.Length() > 0) {
        newName = WantedName(prefix, record->name);
      } else {
        continue;
      }
      step = VT_STEP_LAYERS_NEW_NAME;
      ILayer* named = manager->GetLayer(newName);
      if (!record->existedBefore) {
        if (!named) {
          record->layer->SetName(newName);
        } else if (named != record->layer) {
          const LayerByHandle target = MoveFollowingNodes(watch, entry, named, newName);
          watch.Check();
          // The layer the merge brought goes only when its nodes went to
          // the layer of the wanted name; deleted by its own name, so no
          // other layer can be hit.
          if (entry.Live()) manager->DeleteLayer(record->layer->GetName());
          entry.Use(target.Live());
        }
      } else {
        entry.Use(MoveFollowingNodes(watch, entry, named ? named : manager->CreateLayer(newName), newName).Live());
      }
      step = VT_STEP_LAYERS_RENAMING;
    }
    current = nullptr;
    watch.Check();
    for (HeldMergedLayer& entry : held) entry.Live();
    step = VT_STEP_LAYERS_MONITORED;

    for (MergedLayer* record : mergedLayers) {
      if (!record || !record->layer || !record->parent || !record->parent->layer) continue;
      if (record->layer->GetParentLayer() != record->parent->layer)
        record->layer->SetParentLayer(record->parent->layer);
    }
    PruneRefLayers(helper);

    std::unordered_set<ILayer*> taken;
    for (RefLayer* entry : helper->RefLayers())
      if (entry && entry->layer) taken.insert(entry->layer);
    for (MergedLayer* record : mergedLayers) {
      current = record;
      if (!record || !record->layer || !taken.insert(record->layer).second) continue;
      auto* entry = new RefLayer;
      entry->name = record->name;
      helper->RefLayers().Append(entry);
      helper->ReplaceReference(LayerSlot(helper, helper->RefLayers().Count() - 1), record->layer, FALSE);
    }
    current = nullptr;
    step = VT_STEP_LAYERS_STORED;
  } catch (const HelperGoneError&) {
    throw;
  } catch (const MAXException& e) {
    ThrowLayerError(L"Error Monitoring Layers", current, step, &e);
  } catch (...) {
    ThrowLayerError(L"Unknown Error Monitoring Layers", current, step, nullptr);
  }
}

void OnHelperLayerDeleted(void* param, NotifyInfo* info) {
  auto* helper = static_cast<VantorelHelper*>(param);
  auto* layer = info ? static_cast<ILayer*>(info->callParam) : nullptr;
  if (!helper || !layer) return;
  Tab<RefLayer*>& layers = helper->RefLayers();
  for (int k = 0; k < layers.Count(); ++k)
    if (layers[k] && layers[k]->layer == layer) helper->DeleteReference(LayerSlot(helper, k), FALSE);
}
