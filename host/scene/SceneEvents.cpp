#include "SceneEvents.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "INode.h"

namespace {

using NodeEventNamespace::NodeKey;
using host::NodeEventKind;

constexpr int kKinds = static_cast<int>(NodeEventKind::Count);

// The keys already queued for one kind: a key is queued for every node a
// deletion, merge or change touches. Keys are animatable handles, which
// count up from 1 and are never reused, so the set is a bit per handle in
// pages made as handles come: a test and a set in place per key, no
// hashing and no table to grow and fill again.
class QueuedKeys {
 public:
  // True when key was not in the set yet.
  bool Insert(NodeKey key) {
    const auto page = static_cast<std::size_t>(key >> kPageBits);
    if (page >= pages_.size()) pages_.resize(page + 1);
    std::unique_ptr<Page>& bits = pages_[page];
    if (!bits) bits = std::make_unique<Page>();  // all clear
    const auto at = static_cast<std::size_t>(key & (kPageKeys - 1));
    std::uint64_t& word = (*bits)[at / 64];
    const std::uint64_t mask = std::uint64_t{1} << (at % 64);
    if (word & mask) return false;
    word |= mask;
    return true;
  }

 private:
  static constexpr unsigned kPageBits = 12;
  static constexpr std::size_t kPageKeys = std::size_t{1} << kPageBits;
  using Page = std::array<std::uint64_t, kPageKeys / 64>;
  std::vector<std::unique_ptr<Page>> pages_;
};

// The events of one kind waiting for one callback.
struct PendingKind {
  bool fired = false;
  std::vector<NodeKey> keys;
  QueuedKeys seen;

  void Add(NodeKey key) {
    fired = true;
    if (key != 0 && seen.Insert(key)) keys.push_back(key);
  }
};

struct Registration {
  CallbackKey key = 0;
  INodeEventCallback* cb = nullptr;
  bool materialEvents = false;
  std::array<PendingKind, kKinds> pending;

  bool HasPending() const {
    for (const PendingKind& p : pending)
      if (p.fired) return true;
    return false;
  }
};

void Call(INodeEventCallback* cb, NodeEventKind kind, NodeKeyTab& keys) {
  switch (kind) {
    case NodeEventKind::Added: cb->Added(keys); break;
    case NodeEventKind::Deleted: cb->Deleted(keys); break;
    case NodeEventKind::LinkChanged: cb->LinkChanged(keys); break;
    case NodeEventKind::LayerChanged: cb->LayerChanged(keys); break;
    case NodeEventKind::GroupChanged: cb->GroupChanged(keys); break;
    case NodeEventKind::ModelStructured: cb->ModelStructured(keys); break;
    case NodeEventKind::MaterialStructured: cb->MaterialStructured(keys); break;
    case NodeEventKind::ControllerStructured: cb->ControllerStructured(keys); break;
    case NodeEventKind::NameChanged: cb->NameChanged(keys); break;
    case NodeEventKind::WireColorChanged: cb->WireColorChanged(keys); break;
    case NodeEventKind::DisplayPropertiesChanged: cb->DisplayPropertiesChanged(keys); break;
    case NodeEventKind::RenderPropertiesChanged: cb->RenderPropertiesChanged(keys); break;
    case NodeEventKind::UserPropertiesChanged: cb->UserPropertiesChanged(keys); break;
    case NodeEventKind::HideChanged: cb->HideChanged(keys); break;
    case NodeEventKind::FreezeChanged: cb->FreezeChanged(keys); break;
    case NodeEventKind::SelectionChanged: cb->SelectionChanged(keys); break;
    case NodeEventKind::Count: break;
  }
}

class SceneEventManager : public ISceneEventManager {
 public:
  CallbackKey RegisterCallback(INodeEventCallback* cb, BOOL /*polling*/, DWORD /*delay*/,
                               BOOL materialEvents) override {
    if (!cb) return 0;
    auto reg = std::make_unique<Registration>();
    reg->key = nextKey_++;
    reg->cb = cb;
    reg->materialEvents = materialEvents != FALSE;
    regs_.push_back(std::move(reg));
    return regs_.back()->key;
  }

  void UnRegisterCallback(CallbackKey key) override {
    for (size_t i = 0; i < regs_.size(); ++i) {
      if (regs_[i]->key == key) {
        regs_.erase(regs_.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
    }
  }

  INodeEventCallback* GetCallbackByKey(CallbackKey key) override {
    Registration* r = Find(key);
    return r ? r->cb : nullptr;
  }

  Registration* Find(CallbackKey key) {
    for (auto& r : regs_)
      if (r->key == key) return r.get();
    return nullptr;
  }

  void Queue(NodeEventKind kind, INode* node) {
    NodeKey key = node ? Animatable::GetHandleByAnim(node) : 0;
    for (auto& r : regs_) {
      if (kind == NodeEventKind::MaterialStructured && !r->materialEvents) continue;
      r->pending[static_cast<int>(kind)].Add(key);
    }
  }

  void Deliver() {
    // Take every batch out first: events queued by the callbacks wait for
    // the next delivery point.
    struct Batch {
      CallbackKey key;
      std::array<PendingKind, kKinds> pending;
    };
    std::vector<Batch> batches;
    for (auto& r : regs_) {
      if (!r->HasPending()) continue;
      batches.push_back(Batch{r->key, std::move(r->pending)});
      r->pending = {};
    }
    for (Batch& b : batches) {
      Registration* r = Find(b.key);
      if (!r) continue;
      r->cb->CallbackBegin();
      for (int k = 0; k < kKinds; ++k) {
        if (!b.pending[k].fired) continue;
        r = Find(b.key);
        if (!r) break;
        NodeKeyTab keys;
        for (NodeKey key : b.pending[k].keys) keys.Append(key);
        Call(r->cb, static_cast<NodeEventKind>(k), keys);
      }
      r = Find(b.key);
      if (r) r->cb->CallbackEnd();
    }
  }

  int NumPending() const {
    int n = 0;
    for (auto& r : regs_)
      if (r->HasPending()) ++n;
    return n;
  }

  void ClearPending() {
    for (auto& r : regs_) r->pending = {};
  }

  void Reset() { regs_.clear(); }

 private:
  std::vector<std::unique_ptr<Registration>> regs_;
  CallbackKey nextKey_ = 1;
};

SceneEventManager& Manager() {
  static SceneEventManager* m = new SceneEventManager();  // lives as long as the process
  return *m;
}

}  // namespace

ISceneEventManager* GetISceneEventManager() { return &Manager(); }

namespace host {

void QueueNodeEvent(NodeEventKind kind, INode* node) { Manager().Queue(kind, node); }
void DeliverPendingNodeEvents() { Manager().Deliver(); }
int NumCallbacksWithPendingEvents() { return Manager().NumPending(); }
void ClearPendingNodeEvents() { Manager().ClearPending(); }
void ResetSceneEventManager() { Manager().Reset(); }

}  // namespace host
