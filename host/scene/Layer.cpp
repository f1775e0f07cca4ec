/*
 * Keeps each scene layer in one reference slot of the manager, in order, with layer "0" at index 0
 * (made by ResetLayers). Creating a layer appends a slot and, under a hold, records a
 * LayerCreateRestore. Deleting broadcasts first and then checks again. A layer finds its nodes by
 * walking its dependents rather than keeping a list. Parent and child links are plain pointers
 * that SetParentLayer, UnlinkParentRaw and the destructor keep matched on both sides. Save and
 * Load carry only the name and the hidden and frozen flags.
 */
#include "Layer.h"

#include <algorithm>

#include "DependentIterator.h"
#include "Hold.h"
#include "HostChunks.h"
#include "INode.h"
#include "Interface.h"
#include "NotifyCodes.h"
#include "RefGraph.h"

namespace {

// Chunk IDs of a layer's saved data; Load skips chunks with any other ID.
constexpr USHORT kChunkLayerName = 0x0100;
constexpr USHORT kChunkLayerFlags = 0x0110;

// Passing the layer being renamed as except lets a rename to its own current name through.
bool NameTaken(const MSTR& name, ILayer* except) {
  ILayerManager* lm = GetCOREInterface()->GetLayerManager();
  ILayer* other = lm->GetLayer(name);
  return other && other != except;
}

ILayerManager* SceneLayers() { return GetCOREInterface()->GetLayerManager(); }

// Undo of a layer's creation: undo deletes the layer again, as the manager
// deletes one (announced; a layer that still holds nodes or child layers
// stays, and a current layer first gives its place to layer "0"); redo puts
// the same layer back. The record keeps the layer in memory while it lives,
// and names it by handle too, so a layer freed behind its back is left alone.
class LayerCreateRestore : public RestoreObj {
 public:
  // The pin keeps the layer in memory after DeleteLayer drops the manager's reference, so redo can
  // add the same object back.
  explicit LayerCreateRestore(ILayer* layer) : layer_(layer), handle_(layer->GetHandle()) { host::PinAnim(layer); }
  ~LayerCreateRestore() override { host::UnpinAnim(Layer()); }
  void Restore(int) override {
    ILayer* layer = Layer();
    ILayerManager* lm = SceneLayers();
    // A current layer is first handed to layer "0" because DeleteLayer refuses the current layer;
    // a layer with nodes or child layers is still refused there.
    if (!layer || lm->GetLayerIndex(layer) < 0) return;
    if (lm->GetCurrentLayer() == layer) lm->SetCurrentLayer(lm->GetLayer(0));
    lm->DeleteLayer(layer->GetName());
  }
  void Redo() override {
    ILayer* layer = Layer();
    // AddLayer still refuses the layer if another layer has taken its name since.
    if (layer && SceneLayers()->GetLayerIndex(layer) < 0) SceneLayers()->AddLayer(layer);
  }
  MSTR Description() override { return MSTR(L"Create Layer"); }

 private:
  // Resolves by handle and pointer together, so a record whose layer was freed sees null.
  ILayer* Layer() const { return static_cast<ILayer*>(host::RefGraph::Lookup(handle_, layer_)); }
  ILayer* layer_;
  AnimHandle handle_;
};

}  // namespace

class ILayer::Properties : public ILayerProperties {
 public:
  explicit Properties(ILayer* layer) : layer_(layer) {}
  FPInterfaceDesc* GetDesc() override {
    static FPInterfaceDesc* desc =
        new FPInterfaceDesc(LAYERPROPERTIES_INTERFACE, L"ILayerProperties", 0, nullptr, FP_MIXIN, p_end);
    return desc;
  }
  void Nodes(INodeTab& nodes) override { layer_->GetNodes(nodes); }

 private:
  ILayer* layer_;
};

// props_ is owned by the layer and deleted in the destructor.
ILayer::ILayer() : props_(new Properties(this)) {}

ILayer::~ILayer() {
  // Detaches from the parent and orphans the children, so no layer keeps a pointer to this one.
  UnlinkParentRaw();
  for (ILayer* c : children_) c->parent_ = nullptr;
  children_.clear();
  delete props_;
}

bool ILayer::SetName(const MSTR& name) {
  // The check is on the current name, so layer "0" can never be renamed, and no other layer can
  // take that name while layer "0" is in the scene.
  if (name.isNull() || name_ == L"0" || NameTaken(name, this)) return false;
  name_ = name;
  return true;
}

bool ILayer::AddToLayer(INode* node) {
  if (!node || node->IsRootNode()) return false;
  ILayer* old = node->GetLayer();
  // Returning early avoids a notification and a scene event when nothing changes.
  if (old == this) return true;
  node->SetLayerRaw(this);
  // The index is -1 when this layer is not in the manager.
  int index = GetCOREInterface()->GetLayerManager()->GetLayerIndex(this);
  NodeLayerChange change{node, old, static_cast<short>(index)};
  host::QueueNodeEvent(host::NodeEventKind::LayerChanged, node);
  // Keeps the node alive while handlers run, since they may delete it.
  host::PinScope pin(node);
  BroadcastNotification(NOTIFY_NODE_LAYER_CHANGED, &change);
  return true;
}

void ILayer::GetNodes(INodeTab& nodes) {
  std::vector<INode*> found;
  DependentIterator it(this);
  while (ReferenceMaker* m = it.Next()) {
    if (m->SuperClassID() != BASENODE_CLASS_ID) continue;
    auto* n = static_cast<INode*>(m);
    // Dependents can include the manager and nodes that have moved to another layer or left the
    // scene; only scene nodes still on this layer count.
    if (n->GetLayer() == this && n->IsInScene()) found.push_back(n);
  }
  // Dependents are newest first; the layer lists its nodes oldest first.
  for (auto r = found.rbegin(); r != found.rend(); ++r) nodes.Append(*r);
}

bool ILayer::HasNodes() {
  DependentIterator it(this);
  while (ReferenceMaker* m = it.Next()) {
    if (m->SuperClassID() != BASENODE_CLASS_ID) continue;
    auto* n = static_cast<INode*>(m);
    if (n->GetLayer() == this && n->IsInScene()) return true;
  }
  return false;
}

bool ILayer::SetParentLayer(ILayer* parent) {
  // Walks up from the new parent. For example, with A the parent of B, A->SetParentLayer(B) meets
  // A above B and is refused.
  for (ILayer* p = parent; p; p = p->parent_)
    if (p == this) return false;
  // Returns before unlinking, so the layer keeps its place among the parent's children.
  if (parent == parent_) return true;
  UnlinkParentRaw();
  parent_ = parent;
  if (parent) parent->children_.push_back(this);
  return true;
}

void ILayer::UnlinkParentRaw() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
}

ILayer* ILayer::GetChildLayer(int i) const {
  return i >= 0 && i < GetNumOfChildLayers() ? children_[static_cast<size_t>(i)] : nullptr;
}

FPInterface* ILayer::GetInterface(Interface_ID id) {
  if (id == LAYERPROPERTIES_INTERFACE) return props_;
  return ReferenceTarget::GetInterface(id);
}

IOResult ILayer::Save(ISave* isave) {
  host::WriteStringChunk(isave, kChunkLayerName, name_);
  // Bit 1 is hidden and bit 2 is frozen; a layer that is both writes 3.
  DWORD flags = (hidden_ ? 1u : 0u) | (frozen_ ? 2u : 0u);
  host::WriteValueChunk(isave, kChunkLayerFlags, flags);
  return IO_OK;
}

IOResult ILayer::Load(ILoad* iload) {
  IOResult res;
  // Reads until OpenChunk stops; only a clean IO_END counts as success.
  while ((res = iload->OpenChunk()) == IO_OK) {
    switch (iload->CurChunkID()) {
      case kChunkLayerName:
        if (iload->ReadWStringChunk(name_) != IO_OK) return IO_ERROR;
        break;
      case kChunkLayerFlags: {
        DWORD flags = 0;
        if (host::ReadValue(iload, flags) != IO_OK) return IO_ERROR;
        hidden_ = (flags & 1) != 0;
        frozen_ = (flags & 2) != 0;
        break;
      }
      default:
        break;
    }
    if (iload->CloseChunk() != IO_OK) return IO_ERROR;
  }
  return res == IO_END ? IO_OK : IO_ERROR;
}

// --- the manager -----------------------------------------------------------------

ILayerManager::ILayerManager() { ResetLayers(); }

ILayerManager::~ILayerManager() {
  // Marks each layer out of the scene before the references go, so a layer that survives through
  // other holders no longer reports itself as in the scene.
  for (ILayer* l : layers_)
    if (l) l->SetInSceneRaw(false);
  DeleteAllRefsFromMe();
}

int ILayerManager::GetLayerCount() { return static_cast<int>(layers_.size()); }

ILayer* ILayerManager::GetLayer(int i) {
  return i >= 0 && i < GetLayerCount() ? layers_[static_cast<size_t>(i)] : nullptr;
}

ILayer* ILayerManager::GetLayer(const MSTR& name) {
  for (ILayer* l : layers_)
    if (l && l->GetName() == name) return l;
  return nullptr;
}

int ILayerManager::GetLayerIndex(ILayer* layer) {
  for (size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i] == layer) return static_cast<int>(i);
  return -1;
}

int ILayerManager::AppendSlot(ILayer* layer) {
  // With the hold suspended, the reference change is not recorded; the caller records creation on
  // its own.
  host::HoldSuspendScope quiet;  // layer edits other than moving nodes are not undoable
  // The slot must exist before ReplaceReference, which fills it through SetReference.
  layers_.push_back(nullptr);
  int at = GetLayerCount() - 1;
  ReplaceReference(at, layer);
  layer->SetInSceneRaw(true);
  return at;
}

ILayer* ILayerManager::CreateLayer(const MSTR& name) {
  if (name.isNull() || GetLayer(name)) return nullptr;
  auto* layer = new ILayer();
  layer->SetNameRaw(name);
  AppendSlot(layer);
  if (theHold.Holding()) theHold.Put(new LayerCreateRestore(layer));
  return layer;
}

ILayer* ILayerManager::CreateLayer() {
  // With Layer001 and Layer002 taken, the first free name is Layer003.
  for (int n = 1;; ++n) {
    WStr name;
    name.printf(L"Layer%03d", n);
    if (!GetLayer(name)) return CreateLayer(name);
  }
}

bool ILayerManager::AddLayer(ILayer* layer) {
  if (!layer || layer->GetName().isNull() || GetLayerIndex(layer) >= 0 || GetLayer(layer->GetName())) return false;
  AppendSlot(layer);
  return true;
}

bool ILayerManager::DeleteLayer(const MSTR& name) {
  int at = -1;
  // at stays 0 for layer "0" and -1 for an unknown name; both are refused.
  for (size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i] && layers_[i]->GetName() == name) at = static_cast<int>(i);
  if (at <= 0) return false;  // unknown, or layer "0"
  ILayer* layer = layers_[static_cast<size_t>(at)];
  auto deletable = [this](ILayer* l) { return l != current_ && l->GetNumOfChildLayers() == 0 && !l->HasNodes(); };
  if (!deletable(layer)) return false;
  const AnimHandle handle = layer->GetHandle();
  BroadcastNotification(NOTIFY_LAYER_PRE_DELETE, layer);
  // A handler may have deleted the layer, put nodes on it or made it
  // current meanwhile: look it up again and ask again.
  layer = static_cast<ILayer*>(host::RefGraph::Lookup(handle, layer));
  at = layer ? GetLayerIndex(layer) : -1;
  if (at <= 0 || !deletable(layer)) return false;
  host::HoldSuspendScope quiet;  // layer edits other than moving nodes are not undoable
  layer->UnlinkParentRaw();
  layer->SetInSceneRaw(false);
  // Erasing the entry shifts each later layer down one index and one reference slot.
  DeleteReference(at);  // the layer goes unless something else holds it
  layers_.erase(layers_.begin() + at);
  return true;
}

ILayer* ILayerManager::GetCurrentLayer() { return current_; }

bool ILayerManager::SetCurrentLayer(const MSTR& name) { return SetCurrentLayer(GetLayer(name)); }

bool ILayerManager::SetCurrentLayer(ILayer* layer) {
  if (!layer || GetLayerIndex(layer) < 0) return false;
  current_ = layer;
  return true;
}

RefTargetHandle ILayerManager::GetReference(int i) { return GetLayer(i); }

void ILayerManager::SetReference(int i, RefTargetHandle rtarg) {
  // A target that is not a layer leaves the slot null.
  if (i >= 0 && i < GetLayerCount()) layers_[static_cast<size_t>(i)] = dynamic_cast<ILayer*>(rtarg);
}

void ILayerManager::ResetLayers() {
  host::HoldSuspendScope quiet;  // layer edits other than moving nodes are not undoable
  current_ = nullptr;
  // Removes from the back so the slot passed to DeleteReference is always the last one before
  // pop_back.
  while (!layers_.empty()) {
    int last = GetLayerCount() - 1;
    if (ILayer* l = layers_.back()) {
      l->UnlinkParentRaw();
      l->SetInSceneRaw(false);
    }
    DeleteReference(last);
    layers_.pop_back();
  }
  auto* zero = new ILayer();
  zero->SetNameRaw(MSTR(L"0"));
  AppendSlot(zero);
  // current_ was cleared first, so it never points at a layer that has been dropped.
  current_ = zero;
}
