#include "engine/LoadReference.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "FileTimes.h"
#include "Hold.h"
#include "Interface.h"
#include "MaxScript.h"
#include "MtlLib.h"
#include "NotifyCodes.h"
#include "SceneFile.h"
#include "core/DependencySearch.h"
#include "core/ErrorReport.h"
#include "core/KeepAlive.h"
#include "core/LiveAnim.h"
#include "core/NameUtils.h"
#include "core/NodeCollections.h"
#include "core/OperationState.h"
#include "core/OwnNodeDeletion.h"
#include "core/OwnNodeLinks.h"
#include "core/Settings.h"
#include "core/VantorelNotifyCodes.h"
#include "core/WaitCursor.h"
#include "engine/CheckedMaster.h"
#include "engine/DuplicatedNames.h"
#include "engine/ErrorReports.h"
#include "engine/HelperWatch.h"
#include "engine/HelperOperations.h"
#include "engine/MergeReferenceFile.h"
#include "engine/MergedLayer.h"
#include "engine/OperationBracket.h"
#include "engine/OperationGuard.h"
#include "engine/PointerMap.h"
#include "engine/RenderProxySwap.h"
#include "engine/RecordsByName.h"
#include "engine/ReferenceLayers.h"
#include "engine/UnloadReference.h"
#include "engine/VantorelHelper.h"
#include "model/RefMaterial.h"
#include "model/RefNode.h"
#include "model/VantorelRefMessages.h"
#include "refanim/RefAnim.h"

namespace {

// Most renames a merged material's name may take to become unique.
constexpr int kMaxUniqueNameTries = 100000;
// The scene's default layer, which the merged nodes on it leave out of the
// reference's layers (made once: every merged node is compared with it).
const WStr kDefaultLayerName(L"0");

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// A node list the load keeps while host notifications add and delete
// nodes. Each member maps to the place of its live entry; a removal only
// forgets the member (its entry stays, dead, until the list is read whole),
// so any number of deletions costs time in proportion to their number, and
// a node made at the address of a deleted one is a new entry at the end.
class TrackedNodes {
 public:
  void Add(INode* node) {
    if (!node || !members_.emplace(node, entries_.Count())) return;
    entries_.Append(node);
  }
  void Remove(INode* node) {
    if (members_.erase(node)) dirty_ = true;
  }
  bool Contains(INode* node) const { return members_.contains(node); }
  void Rebuild(const INodeTab& from) {
    entries_.ZeroCount();
    members_.clear();
    dirty_ = false;
    entries_.Resize(from.Count());
    members_.reserve(static_cast<size_t>(from.Count()));
    for (INode* node : from) Add(node);
  }
  // Walk by place while nodes come and go: entries appended meanwhile are
  // reached, removed ones answer null.
  int Size() const { return entries_.Count(); }
  INode* LiveAt(int i) const {
    INode* node = entries_[i];
    const int* place = members_.find(node);
    return place && *place == i ? node : nullptr;
  }
  // The live nodes in the order they came.
  const INodeTab& Nodes() {
    if (!dirty_) return entries_;
    INodeTab live;
    for (int i = 0; i < entries_.Count(); ++i)
      if (INode* node = LiveAt(i)) live.Append(node);
    Rebuild(live);
    return entries_;
  }

 private:
  INodeTab entries_;
  PointerMap<INode, int> members_;
  bool dirty_ = false;
};

// A node the user linked below a node that is not in the scene now (its
// reference is unloaded, or loads after this one, as when a scene opens)
// still hangs below its parent in the file. Its transform is the user's,
// relative to the parent the user chose: when the load deletes that file
// parent, the node goes to the scene's root with its transform as it is, as
// the unload of the chosen parent's reference leaves it. Kept in world terms
// round the file's parent, it would move once more with every load. So does
// a node the user moved that its file puts below a node the user deleted
// (the file changed since): the load puts the user's transform back below
// that parent.
void FreeChildrenLinkedElsewhere(TrackedNodes& doomed) {
  for (int i = 0; i < doomed.Size(); ++i) {
    INode* node = doomed.LiveAt(i);
    if (!node) continue;
    const AnimHandle nodeHandle = Animatable::GetHandleByAnim(node);
    RefNode* nodeRecord = GetRefNodeFromAnim(node);
    std::vector<AnimHandle> freed;
    for (int c = 0; c < node->NumberOfChildren(); ++c) {
      INode* child = node->GetChildNode(c);
      RefNode* record = child ? GetRefNodeFromAnim(child) : nullptr;
      if (!record) continue;
      if (record->IsOverridden(REFNODE_OVR_PARENT)) {
        ReferenceTarget* chosen = record->GetParent();
        if (chosen && (chosen == node || chosen == nodeRecord)) continue;
      } else if (!record->KeepsUsersTransform()) {
        continue;
      }
      freed.push_back(Animatable::GetHandleByAnim(child));
    }
    // Each unlink is broadcast: a child deleted or moved meanwhile is left.
    for (AnimHandle handle : freed) {
      auto* child = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle));
      if (child && Animatable::GetAnimByHandle(nodeHandle) == node && child->GetParentNode() == node) {
        const OwnNodeLinkScope own(child);
        child->Detach(0, FALSE);
      }
    }
  }
}

// The load's layer records with a lookup by layer and by node.
struct MergedLayers {
  MergedLayerTab records;
  std::unordered_map<ILayer*, MergedLayer*> byLayer;
  PointerMap<INode, MergedLayer*> byNode;
  bool nodesDeleted = false;

  ~MergedLayers() { Clear(); }
  void Clear() {
    for (MergedLayer* record : records) delete record;
    records.ZeroCount();
    byLayer.clear();
    byNode.clear();
  }
  // Each record keeps only the nodes still filed under it.
  void DropDeletedNodes() {
    if (!nodesDeleted) return;
    for (MergedLayer* record : records) {
      INodeTab kept;
      for (INode* node : record->nodes) {
        MergedLayer* const* filed = byNode.find(node);
        if (filed && *filed == record) kept.Append(node);
      }
      record->nodes = kept;
    }
    nodesDeleted = false;
  }
  MergedLayer* Find(ILayer* layer) {
    auto it = byLayer.find(layer);
    return it == byLayer.end() ? nullptr : it->second;
  }
  MergedLayer* Add(ILayer* layer, const std::unordered_set<ILayer*>& layersBefore) {
    auto* record = new MergedLayer;
    record->layer = layer;
    record->name = layer->GetName();
    record->existedBefore = layersBefore.count(layer) ? 1 : 0;
    records.Append(record);
    byLayer.emplace(layer, record);
    return record;
  }
};

// The records of the previous merge's nodes that carry no override, set
// aside while the new merge's nodes are paired: a node of one of their
// names takes the first of them not yet taken for its record (or, where
// that record cannot be renewed, its entries) instead of having them made
// again. The set keeps each record alive, as the helper's table did, until
// it is released; a record never taken goes then, as it would have gone
// before the merge.
//
// It keeps them with the host's target lock (A_LOCK_TARGET), not a
// reference: a reference would be a link made and let go in the host's
// dependency graph for every record of every reload. Its end is the one a
// reference's end would be: a record nothing references any more then is
// deleted (as the host deletes a target whose last reference goes), one
// still referenced (the helper took it back) stays, one deleted meanwhile
// is found gone by its handle and not touched.
class SpareRefNodes {
 public:
  SpareRefNodes() = default;
  ~SpareRefNodes() { Release(); }
  SpareRefNodes(const SpareRefNodes&) = delete;
  SpareRefNodes& operator=(const SpareRefNodes&) = delete;

  // Whether the record can hand its entries over: nothing of it stands for
  // a user's change and its picture of the old node is whole. A record
  // someone else has locked is left to them: the set's end would unlock it.
  static bool CanSpare(RefNode* record) {
    return record && !record->HasOverrides() && !record->GetTarget() && record->GetRecordedTree() &&
           !record->IsBusy() && !record->IsRecollectPending() && !record->TestAFlag(A_LOCK_TARGET);
  }
  void Reserve(int count) {
    records_.reserve(static_cast<size_t>(count));
    byName_.Reserve(static_cast<size_t>(count));
  }
  // Locks the record; the caller then drops its own reference.
  void Add(RefNode* record) {
    record->SetAFlag(A_LOCK_TARGET);
    records_.push_back(Animatable::GetHandleByAnim(record));
    byName_.Add(record->GetNameRef().str(), record);
  }
  // The load's one look-up of a merged node's name: where the name is
  // filed, valid until the next record is noted.
  size_t PlaceOf(const HashedName& name) const { return byName_.PlaceOf(name); }
  // The record stays locked until the set is released, taken or not.
  RefNode* TakeAt(size_t place) { return byName_.TakeAt(place); }
  // The records the load made for merged nodes of a name, kept beside the
  // spares of that name (the set neither locks nor releases them).
  void NoteMadeAt(const HashedName& name, size_t place, RefNode* record) { byName_.NoteAt(name, place, record); }
  template <class Visit>
  void ForEachMadeAt(size_t place, Visit visit) const {
    byName_.ForEachNotedAt(place, visit);
  }
  void Release() {
    // The list is emptied before the first record goes: a record's
    // deletion may run other code.
    byName_.Clear();
    std::vector<AnimHandle> records;
    records.swap(records_);
    for (AnimHandle handle : records) {
      // A handle names the record it was taken from or nothing.
      auto* record = static_cast<RefNode*>(Animatable::GetAnimByHandle(handle));
      if (!record) continue;
      record->ClearAFlag(A_LOCK_TARGET);
      record->MaybeAutoDelete();
    }
  }

 private:
  // The records by handle: one deleted meanwhile is not touched.
  std::vector<AnimHandle> records_;
  RecordsByName<RefNode> byName_;
};

// Handlers that exist only while a load runs; the registrations end with
// the load on every path.

// The name each merged node came with from the file, for the nodes a user's
// callback renamed while the host's merge announced them (a handler of the
// added-node or post-merge notification): the records know a node by its
// name in the file, so such a node still meets the record that holds the
// user's edits of it. Renames a nested reference's own load makes belong
// to that reference (its records hold them) and are left alone. Most loads
// see no rename at all: the look-up is skipped then.
class MergedNodesFileNames {
 public:
  explicit MergedNodesFileNames(AnimHandle reference) : reference_(reference) {}
  ~MergedNodesFileNames() { End(); }
  MergedNodesFileNames(const MergedNodesFileNames&) = delete;
  MergedNodesFileNames& operator=(const MergedNodesFileNames&) = delete;

  void Begin() {
    if (following_) return;
    RegisterNotification(&OnRenamed, this, NOTIFY_NODE_NAME_SET);
    following_ = true;
  }
  void End() {
    if (!following_) return;
    UnRegisterNotification(&OnRenamed, this, NOTIFY_NODE_NAME_SET);
    following_ = false;
  }
  // The node's name in the file when a callback renamed it during the
  // merge, null otherwise.
  const std::wstring* FileNameOf(INode* node) const {
    if (firstNames_.empty()) return nullptr;
    auto it = firstNames_.find(Animatable::GetHandleByAnim(node));
    return it == firstNames_.end() ? nullptr : &it->second;
  }

 private:
  static void OnRenamed(void* param, NotifyInfo* info) {
    auto* self = static_cast<MergedNodesFileNames*>(param);
    const auto* change = info ? static_cast<const NodeNameChange*>(info->callParam) : nullptr;
    if (!change || !change->oldName || !IsAnimAlive(change->node)) return;
    if (GetWorkedReference() != self->reference_) return;
    // The first rename's old name is the file's; later ones keep it.
    self->firstNames_.try_emplace(Animatable::GetHandleByAnim(change->node), change->oldName);
  }

  AnimHandle reference_;
  bool following_ = false;
  std::unordered_map<AnimHandle, std::wstring> firstNames_;
};

// Follows the renames for one merge of the host.
class FileNamesFollowed {
 public:
  explicit FileNamesFollowed(MergedNodesFileNames& names) : names_(&names) { names_->Begin(); }
  ~FileNamesFollowed() { names_->End(); }
  FileNamesFollowed(const FileNamesFollowed&) = delete;
  FileNamesFollowed& operator=(const FileNamesFollowed&) = delete;

 private:
  MergedNodesFileNames* names_;
};

// The nodes added to the scene while the records take their merged nodes,
// by handle: the load decides later which of them the content holds.
using NodesMadeDuringLoad = std::vector<AnimHandle>;

void OnLoadNodeAdded(void* param, NotifyInfo* info) {
  if (GetNestedMergeDepth() != 0 || !info) return;
  // A handler called before this one may have deleted the node.
  auto* node = static_cast<INode*>(info->callParam);
  if (IsAnimAlive(node)) static_cast<NodesMadeDuringLoad*>(param)->push_back(Animatable::GetHandleByAnim(node));
}

void OnLoadNodeDeleted(void* param, NotifyInfo* info) {
  if (info) static_cast<TrackedNodes*>(param)->Remove(static_cast<INode*>(info->callParam));
}

// The node leaves its layer record's lookup at once and its list when the
// lists are read (MergedLayers::DropDeletedNodes): deleting many merged
// nodes stays linear.
void OnLoadMergedNodeDeleted(void* param, NotifyInfo* info) {
  auto* layers = static_cast<MergedLayers*>(param);
  auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
  if (layers->byNode.erase(node)) layers->nodesDeleted = true;
}

void OnMergedLayerDeleted(void* param, NotifyInfo* info) {
  auto* layers = static_cast<MergedLayers*>(param);
  auto* layer = info ? static_cast<ILayer*>(info->callParam) : nullptr;
  if (!layer || !layers->Find(layer)) return;
  for (int i = layers->records.Count() - 1; i >= 0; --i) {
    MergedLayer* record = layers->records[i];
    if (record->layer != layer) continue;
    for (INode* node : record->nodes) layers->byNode.erase(node);
    for (MergedLayer* other : layers->records)
      if (other->parent == record) other->parent = nullptr;
    delete record;
    layers->records.Delete(i, 1);
  }
  layers->byLayer.erase(layer);
}

// The list forgets each node the host deletes, for the life of the scope.
class DeletionsFollowed {
 public:
  explicit DeletionsFollowed(TrackedNodes& nodes) : nodes_(&nodes) {
    RegisterNotification(&OnLoadNodeDeleted, nodes_, NOTIFY_SCENE_PRE_DELETED_NODE);
  }
  ~DeletionsFollowed() { UnRegisterNotification(&OnLoadNodeDeleted, nodes_, NOTIFY_SCENE_PRE_DELETED_NODE); }
  DeletionsFollowed(const DeletionsFollowed&) = delete;
  DeletionsFollowed& operator=(const DeletionsFollowed&) = delete;

 private:
  TrackedNodes* nodes_;
};

// The registrations of one load; whatever is still registered goes when
// the load ends, however it ends.
class LoadRegistrations {
 public:
  LoadRegistrations(TrackedNodes& merged, TrackedNodes& toDelete, MergedLayers& layers, NodesMadeDuringLoad& made)
      : merged_(&merged), toDelete_(&toDelete), layers_(&layers), made_(&made) {}
  ~LoadRegistrations() {
    EndNodeHandlers();
    EndLayerHandlers();
  }
  LoadRegistrations(const LoadRegistrations&) = delete;
  LoadRegistrations& operator=(const LoadRegistrations&) = delete;

  void BeginLayerHandlers() {
    RegisterNotification(&OnMergedLayerDeleted, layers_, NOTIFY_LAYER_PRE_DELETE);
    RegisterNotification(&OnLoadMergedNodeDeleted, layers_, NOTIFY_SCENE_PRE_DELETED_NODE);
    layerHandlers_ = true;
  }
  void EndLayerHandlers() {
    if (!layerHandlers_) return;
    UnRegisterNotification(&OnMergedLayerDeleted, layers_, NOTIFY_LAYER_PRE_DELETE);
    UnRegisterNotification(&OnLoadMergedNodeDeleted, layers_, NOTIFY_SCENE_PRE_DELETED_NODE);
    layerHandlers_ = false;
  }
  void BeginNodeHandlers() {
    RegisterNotification(&OnLoadNodeDeleted, toDelete_, NOTIFY_SCENE_PRE_DELETED_NODE);
    RegisterNotification(&OnLoadNodeDeleted, merged_, NOTIFY_SCENE_PRE_DELETED_NODE);
    RegisterNotification(&OnLoadNodeAdded, made_, NOTIFY_SCENE_ADDED_NODE);
    nodeHandlers_ = true;
  }
  void EndNodeHandlers() {
    if (!nodeHandlers_) return;
    UnRegisterNotification(&OnLoadNodeDeleted, toDelete_, NOTIFY_SCENE_PRE_DELETED_NODE);
    UnRegisterNotification(&OnLoadNodeDeleted, merged_, NOTIFY_SCENE_PRE_DELETED_NODE);
    UnRegisterNotification(&OnLoadNodeAdded, made_, NOTIFY_SCENE_ADDED_NODE);
    nodeHandlers_ = false;
  }

 private:
  TrackedNodes* merged_;
  TrackedNodes* toDelete_;
  MergedLayers* layers_;
  NodesMadeDuringLoad* made_;
  bool layerHandlers_ = false;
  bool nodeHandlers_ = false;
};

// The undo system resumed for the load's work and suspended again
// afterwards, on every path.
class HoldResume {
 public:
  HoldResume() = default;
  ~HoldResume() { Restore(); }
  HoldResume(const HoldResume&) = delete;
  HoldResume& operator=(const HoldResume&) = delete;
  void Resume() {
    if (!theHold.IsSuspended()) return;
    theHold.Resume();
    resumed_ = true;
  }
  void Restore() {
    if (!resumed_) return;
    theHold.Suspend();
    resumed_ = false;
  }

 private:
  bool resumed_ = false;
};

// Deletes the nodes still in the scene that no record of the helper holds
// (every one of them when the helper is null: it was deleted, and nothing
// of its merge stays); quiet on failure (the load's failure is being
// reported already). A node of the user's below one of them stays where it
// stands: no record links it back below a fresh node.
void DeleteLeftovers(VantorelHelper* helper, const INodeTab& nodes) {
  try {
    // One walk of the scene tells which listed nodes are still in it.
    INodeTab scene = CollectDescendantNodes(GetCOREInterface()->GetRootNode());
    std::unordered_set<INode*> inScene(scene.begin(), scene.end());
    INodeTab doomed;
    for (INode* node : nodes) {
      if (!inScene.count(node)) continue;
      RefNode* record = GetRefNodeFromAnim(node);
      if (!record || !helper || record->GetOwner() != helper) doomed.Append(node);
    }
    if (doomed.Count() > 0) DeleteOwnNodes(doomed, true, true);
  } catch (...) {
  }
}

// A failed load ends as a load does, with the undo buffer cleared: the
// clean-up of what it merged cannot be undone through a caller's open hold
// (an undo would bring back merged nodes no record holds).
void FinishFailedLoad(VantorelHelper* helper, const INodeTab& toDelete) {
  DeleteLeftovers(helper, toDelete);
  GetSystemSetting(SYSSET_CLEAR_UNDO);
}

VantorelHelper* NestedHelperOf(INode* node) {
  Object* object = node ? node->GetObjectRef() : nullptr;
  if (!object || object->ClassID() != VANTORELHELPER_CLASS_ID) return nullptr;
  return dynamic_cast<VantorelHelper*>(object);
}

void PrintLoadTimes(double mergeTime, double initTime) {
  WStr text;
  text.printf(L"\nVT Merge Time: %f\nVT Initialization Time: %f\n", mergeTime, initTime);
  ListenerPrint(text);
}

// Pairs each merged material with the first record of its name that has
// not taken a material in this load, else gives it a new record.
void MonitorMaterials(VantorelHelper* helper, const INodeTab& merged, Tab<Mtl*>& mergedMaterials) {
  std::unordered_map<std::wstring, std::vector<RefMaterial*>> byName;
  for (RefMaterial* record : helper->RefMaterials())
    if (record) byName[record->GetName().str()].push_back(record);
  std::unordered_set<RefMaterial*> taken;
  for (INode* node : merged) {
    Mtl* material = node->GetMtl();
    if (!material || GetRefMaterialFromMtl(material)) continue;
    mergedMaterials.Append(material);
    RefMaterial* match = nullptr;
    auto it = byName.find(material->GetName().str());
    if (it != byName.end()) {
      for (RefMaterial* record : it->second) {
        if (taken.insert(record).second) {
          match = record;
          break;
        }
      }
    }
    if (match)
      match->Update(material);
    else
      helper->CreateRefMaterial(material);
  }
}

// Putting a user's change back on a node (a name, a parent, a layer) is
// broadcast: a handler may delete the helper, and its records with it. The
// record at work is held until its update returns, and the helper is
// looked up again before the next record is read (HelperGoneError when it
// is gone).
// Whether the reference's content holds the node: walking up its
// dependents (through neither layers nor other nodes) meets a node of this
// merge or of the helper's records. A referenced object makes such nodes
// while the records put the user's edits back on it (a rig's IK target, a
// text's elements); a node a user's callback makes meanwhile is held by
// nothing of the reference and stays the user's.
class ContentHolderSearch : public DependentEnumProc {
 public:
  ContentHolderSearch(INode* node, VantorelHelper* helper, const TrackedNodes& merged)
      : node_(node), helper_(helper), merged_(merged) {}
  int proc(ReferenceMaker* maker) override {
    if (maker == node_) return DEP_ENUM_CONTINUE;
    const SClass_ID superClass = maker->SuperClassID();
    if (superClass == LAYER_CLASS_ID || superClass == REFBASE_SUPER_CLASS_ID) return DEP_ENUM_SKIP;
    if (superClass != BASENODE_CLASS_ID) return DEP_ENUM_CONTINUE;
    auto* holder = dynamic_cast<INode*>(maker);
    RefNode* record = holder ? GetRefNodeFromAnim(holder) : nullptr;
    if (holder && (merged_.Contains(holder) || (record && record->GetOwner() == helper_))) {
      found_ = true;
      return DEP_ENUM_HALT;
    }
    return DEP_ENUM_SKIP;
  }
  bool Found() const { return found_; }

 private:
  INode* node_;
  VantorelHelper* helper_;
  const TrackedNodes& merged_;
  bool found_ = false;
};

// Moves the nodes made so far that the content holds to the merged list;
// answers whether any moved. The others stay waiting: what holds a node
// may take it only after it was announced.
bool TakeNodesTheContentHolds(VantorelHelper* helper, TrackedNodes& merged, NodesMadeDuringLoad& made) {
  bool took = false;
  size_t kept = 0;
  for (AnimHandle handle : made) {
    auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle));
    if (!node || merged.Contains(node)) continue;
    ContentHolderSearch search(node, helper, merged);
    node->DoEnumDependents(&search);
    if (search.Found()) {
      merged.Add(node);
      took = true;
    } else {
      made[kept++] = handle;
    }
  }
  made.resize(kept);
  return took;
}

// A user's callback of the merge's announcements (the merge's end, a node
// added) runs before any record holds the merged nodes: a node of the
// user's own it links below one of them is told of to no record. The
// record that takes the merged node takes such children as the user's, as
// it takes a link a callback makes once it holds the node; only the record
// can keep them (the file does not hold the referenced node, and the next
// load deletes it with the children the record does not list). Children
// of the reference's own (merged, or merged to be deleted again), of other
// references, and nodes made meanwhile that the content may still claim
// are not the user's. Most nodes have no children, or only merged ones:
// those cost a look-up each.
void TakeUsersChildren(RefNode* record, const TrackedNodes& merged, const TrackedNodes& toDelete,
                       const NodesMadeDuringLoad& made) {
  INode* node = record->GetNode();
  if (!node || node->NumberOfChildren() == 0) return;
  std::vector<AnimHandle> users;
  std::vector<AnimHandle> others;
  for (int c = 0; c < node->NumberOfChildren(); ++c) {
    INode* child = node->GetChildNode(c);
    if (!child || merged.Contains(child) || toDelete.Contains(child) || IsOwnNodeLink(child)) continue;
    if (RefNode* childRecord = GetRefNodeFromAnim(child)) {
      // A node of another reference the callback linked here: taken up
      // when its record names the merged node itself, which the next load
      // deletes (the taking checks that).
      if (childRecord->GetOwner() != record->GetOwner())
        others.push_back(Animatable::GetHandleByAnim(child));
      continue;
    }
    if (GetRefBaseFromAnim(child)) continue;
    const AnimHandle handle = Animatable::GetHandleByAnim(child);
    if (std::find(made.begin(), made.end(), handle) == made.end()) users.push_back(handle);
  }
  for (AnimHandle handle : users)
    if (auto* child = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle))) record->TakeUsersChild(child);
  for (AnimHandle handle : others)
    if (auto* child = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle)))
      record->TakeOtherReferencesChild(child);
}

void MonitorNodes(const HelperWatch& watch, VantorelHelper* helper, TrackedNodes& merged, const TrackedNodes& toDelete,
                  SpareRefNodes& spares, NodesMadeDuringLoad& made, const MergedNodesFileNames& fileNames,
                  bool& duplicate) {
  RecordsByName<RefNode> byName;
  byName.Reserve(static_cast<size_t>(helper->RefNodes().Count()));
  for (RefNode* record : helper->RefNodes())
    if (record) byName.Add(record->GetNameRef().str(), record);
  // The node's name as it was when the node was reached (one buffer for
  // every node).
  std::wstring text;
  // One hold moves from matched record to matched record.
  KeepAlive hold;
  for (int i = 0;; ++i) {
    // The nodes the records' work made join once the content holds them.
    if (i >= merged.Size() && (made.empty() || !TakeNodesTheContentHolds(helper, merged, made))) break;
    INode* node = merged.LiveAt(i);
    if (!node || GetRefBaseFromAnim(node)) continue;
    if (const std::wstring* fileName = fileNames.FileNameOf(node))
      text.assign(*fileName);
    else
      text.assign(node->GetName());
    const HashedName name(text);
    RefNode* match = nullptr;
    byName.ForEach(name, [&](RefNode* record) {
      if (record->IsLoaded()) {
        duplicate = true;
        return true;
      }
      match = record;
      return false;
    });
    // The records made for earlier nodes of the name are noted beside its
    // spares: one look-up serves both.
    const size_t place = spares.PlaceOf(name);
    spares.ForEachMadeAt(place, [&](RefNode* record) {
      if (record->IsLoaded()) duplicate = true;
      return true;
    });
    if (match) {
      hold.MoveTo(match);
      match->Update(node);
      watch.Check();
      TakeUsersChildren(match, merged, toDelete, made);
    } else {
      RefNode* record = helper->CreateRefNode(node, spares.TakeAt(place));
      watch.Check();
      spares.NoteMadeAt(name, place, record);
      TakeUsersChildren(record, merged, toDelete, made);
    }
  }
}

// Each record put its node back under the user's parent as it met the node,
// while other records had not moved theirs yet: a link that would have
// closed a loop through the file's own links was held back then. Once a
// pass moves a node, a held-back link may no longer close one; the passes
// end when one moves nothing (each move leaves a node where its user put
// it, so there are at most as many passes as records).
void LinkParentsHeldBack(const HelperWatch& watch, VantorelHelper* helper) {
  for (int passes = helper->RefNodes().Count(); passes > 0; --passes) {
    bool moved = false;
    ForEachRecordWatched(watch, helper->RefNodes(), [&](RefNode* record) {
      if (record->RetryParentOverride()) moved = true;
    });
    if (!moved) return;
  }
}

// Lends the helper the load's look-up of its merged nodes for one scope;
// a helper deleted meanwhile is not touched again.
class RunningMergeScope {
 public:
  RunningMergeScope(const HelperWatch& watch, const TrackedNodes& merged) : watch_(watch) {
    if (VantorelHelper* helper = watch_.Get())
      helper->SetRunningMergeLookup([&merged](INode* node) { return merged.Contains(node); });
  }
  ~RunningMergeScope() {
    if (VantorelHelper* helper = watch_.Get()) helper->SetRunningMergeLookup(nullptr);
  }
  RunningMergeScope(const RunningMergeScope&) = delete;
  RunningMergeScope& operator=(const RunningMergeScope&) = delete;

 private:
  const HelperWatch& watch_;
};

void AddMaterialsToScene(const Tab<Mtl*>& materials) {
  MtlBaseLib* library = GetCOREInterface()->GetSceneMtls();
  for (Mtl* material : materials) {
    if (!material || library->FindMtl(material) >= 0) continue;
    WStr name = material->GetName();
    bool renamed = false;
    for (int tries = 0; library->FindMtlByName(name) >= 0 && tries < kMaxUniqueNameTries; ++tries) {
      IncrementNameNumber(name);
      renamed = true;
    }
    if (renamed) {
      material->SetName(name);
      material->NotifyDependents(FOREVER, 0, REFMSG_VT_MTL_UNIQUE_NAME, REFBASE_SUPER_CLASS_ID, FALSE);
    }
    library->Add(material);
  }
}

}  // namespace

WStr GetLoadFilePath(VantorelHelper* helper) {
  const bool forRender = IsRenderMode() || GetCOREInterface()->IsNetServer();
  const bool useProxy = helper->GetParamInt(forRender ? VH_USE_PROXY_IN_RENDER : VH_USE_PROXY_IN_VIEWPORT) != 0;
  return helper->GetParamString(useProxy ? VH_PROXY_FILE_NAME : VH_FILE_NAME);
}

namespace {

// Takes the records without overrides out of the helper's table; those
// that can hand their entries to the next merge's records go to spares
// (when given), the others are dropped.
void SetAsideUnkeptRefNodes(VantorelHelper* helper, SpareRefNodes* spares) {
  Tab<RefNode*>& records = helper->RefNodes();
  // The records the set holds, by place: each has no overrides (CanSpare
  // asked), and the helper letting go of one deletes nothing, so no
  // message and no user's code runs. While only such records were let go,
  // the table and their flags are as the first walk found them, and the
  // second walk does not read every record's entries again (a walk over
  // all records, each far apart in memory).
  std::vector<bool> held;
  if (spares) {
    spares->Reserve(records.Count());
    held.assign(static_cast<size_t>(records.Count()), false);
    for (int i = 0; i < records.Count(); ++i)
      if (SpareRefNodes::CanSpare(records[i])) {
        spares->Add(records[i]);
        held[static_cast<size_t>(i)] = true;
      }
  }
  bool asFound = true;
  for (int i = records.Count() - 1; i >= 0; --i) {
    if (asFound && i < static_cast<int>(held.size()) && held[static_cast<size_t>(i)]) {
      helper->DeleteReference(2 + i);
      continue;
    }
    RefNode* record = records[i];
    if (record && !record->HasOverrides()) {
      helper->DeleteReference(2 + i);
      asFound = false;
    }
  }
  int kept = 0;
  for (int i = 0; i < records.Count(); ++i)
    if (records[i]) records[kept++] = records[i];
  records.SetCount(kept);
}

}  // namespace

void ClearUnkeptRefNodes(VantorelHelper* helper) { SetAsideUnkeptRefNodes(helper, nullptr); }

void ClearUnkeptRefMaterials(VantorelHelper* helper) {
  Tab<RefMaterial*>& records = helper->RefMaterials();
  const int base = 2 + helper->RefNodes().Count();
  // Only records without overrides go, so the names gathered here hold
  // for the whole walk.
  const std::unordered_set<std::wstring> overriddenNames = helper->OverriddenMaterialNames();
  for (int i = records.Count() - 1; i >= 0; --i) {
    RefMaterial* record = records[i];
    if (record && !helper->KeepsRecord(record, &overriddenNames)) helper->DeleteReference(base + i);
  }
  int kept = 0;
  for (int i = 0; i < records.Count(); ++i)
    if (records[i]) records[kept++] = records[i];
  records.SetCount(kept);
}

void AbortLoad(VantorelHelper* helper, WStr text, const INodeTab& mergedNodes, BOOL unload, BOOL closeBracket, int step,
               const MAXException* exception) {
  WStr count;
  count.printf(L"\nMerged Nodes: %d", mergedNodes.Count());
  text += count;
  ReportReferenceError(helper, text, unload, closeBracket, step, exception);
  // The unload dealt with every node a record of the helper holds (shell
  // nodes and locked nodes carry what outside the reference depends on);
  // the rest of the merge goes.
  DeleteLeftovers(helper, mergedNodes);
}

int LoadReference(VantorelHelper* helper, CheckedMaster* checked) {
  const OperationGuard guard;
  const WorkedReferenceScope worked(Animatable::GetHandleByAnim(helper));
  const BOOL wasInOperation = IsInOperation();
  if (!helper || helper->IsLoaded() || !helper->GetPBlock()) return 0;
  // Every call out (broadcasts, the host's merge and deletions) may delete
  // the helper: the load goes on only while the watch finds it.
  const HelperWatch watch(helper);
  const AnimHandle helperHandle = Animatable::GetHandleByAnim(helper);
  // After an unload the host refused, the records still hold the nodes it
  // would not delete: a load would pair those records with the fresh nodes
  // and leave the old ones in the scene untracked, under the same names.
  // The unload is finished first; while the host still refuses, nothing is
  // loaded (the unload has reported why).
  if (helper->GetParamInt(VH_ACTIVE) && HasUnfinishedUnload(helper)) {
    bool unloadFailed = false;
    UnloadReference(helper, &unloadFailed);
    if (unloadFailed || watch.Gone()) return 0;
  }
  BroadcastNotification(NOTIFY_VT_LOAD_BEGIN, helper);
  if (watch.Gone()) {
    const HelperGoneError gone;
    ReportReferenceError(nullptr, L"Error Loading Reference", FALSE, FALSE, -1, &gone);
    BroadcastNotification(NOTIFY_VT_LOAD_END, nullptr);
    return 0;
  }
  if (!helper->GetParamInt(VH_ACTIVE)) {
    BroadcastNotification(NOTIFY_VT_LOAD_END, helper);
    return 0;
  }
  ShowWaitCursor();
  Interface* ip = GetCOREInterface();
  const int savedPhase = GetOperationPhase();
  SetOperationPhase(VT_PHASE_LOAD);
  const bool openedBracket = !wasInOperation;
  if (openedBracket) PreProcess();

  TrackedNodes merged;
  TrackedNodes toDelete;
  MergedLayers layers;
  Tab<Mtl*> mergedMaterials;
  bool duplicate = false;
  bool brought = false;
  int step = -1;
  double mergeTime = 0.0;
  double initTime = 0.0;
  // Why the file could not be merged when what its check read was.
  std::optional<MAXException> masterLost;
  NodesMadeDuringLoad madeDuringLoad;
  MergedNodesFileNames fileNames(helperHandle);
  LoadRegistrations registrations(merged, toDelete, layers, madeDuringLoad);
  SpareRefNodes spares;
  HoldResume hold;
  try {
    watch.Check();
    helper->SetNestedSwap(FALSE);
    SetAsideUnkeptRefNodes(helper, &spares);
    ClearUnkeptRefMaterials(helper);
    step = VT_STEP_LOAD_CLEANED;

    const WStr path = GetLoadFilePath(helper);

    std::unordered_set<ILayer*> layersBefore;
    if (ILayerManager* manager = ip->GetLayerManager()) {
      const int count = manager->GetLayerCount();
      for (int i = 1; i < count; ++i) layersBefore.insert(manager->GetLayer(i));
    }

    const bool timing = GetPrintTimes() != 0;
    Clock::time_point timer = Clock::now();
    INodeTab mergedNodes;
    int mergedFile = 0;
    try {
      const FileNamesFollowed following(fileNames);
      mergedFile = MergeReferenceFile(helper, path, mergedNodes);
    } catch (const MAXException&) {
      // The file passed its check before the unload; when it no longer
      // reads now (deleted or replaced meanwhile), what the check read
      // comes back in its place. Any other failure is the load's.
      if (!checked || watch.Gone() || mergedNodes.Count() > 0) throw;
      const MAXException lost(host::LastSceneFileError(), 0);
      const WStr* copy = checked->CopyAfterLostMerge(path);
      if (!copy) throw;
      masterLost.emplace(lost);
      const FileNamesFollowed following(fileNames);
      mergedFile = MergeReferenceFile(helper, path, mergedNodes, copy);
    }
    merged.Rebuild(mergedNodes);
    watch.Check();
    if (mergedFile == 0) {
      helper->SetFileTime(0);
    } else {
      brought = true;
      step = VT_STEP_LOAD_MERGED;
      if (timing) {
        mergeTime = SecondsSince(timer);
        timer = Clock::now();
      }
      std::uint64_t fileTime = 0;
      if (masterLost)
        fileTime = checked->FileTime();
      else
        GetFileLastWriteTime(path.data(), fileTime);
      helper->SetFileTime(fileTime);

      // Helpers of references the file holds do not stay references: their
      // content stays as this reference's content, their nodes go. The
      // content is what their records hold: they loaded it with a merge of
      // their own while this one ran. Deleting a nested helper's node is
      // announced, and a handler may delete other merged nodes (or other
      // nested helpers) meanwhile: the nested helpers' nodes are held by
      // handle, and the merged list follows the deletions.
      std::vector<AnimHandle> nestedNodes;
      for (int i = mergedNodes.Count() - 1; i >= 0; --i)
        if (NestedHelperOf(mergedNodes[i])) nestedNodes.push_back(Animatable::GetHandleByAnim(mergedNodes[i]));
      if (!nestedNodes.empty()) {
        const DeletionsFollowed followed(merged);
        for (AnimHandle handle : nestedNodes) {
          auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle));
          VantorelHelper* nested = NestedHelperOf(node);
          if (!nested) continue;
          watch.Check();
          if (!helper->GetNestedSwap() && NeedsProxySwap(nested)) helper->SetNestedSwap(TRUE);
          merged.Remove(node);
          ForEachRecord(nested->RefNodes(), [&](RefNode* record) { merged.Add(record->GetNode()); });
          nested->MergeForGood();
        }
      }
      watch.Check();
      hold.Resume();

      layers.byNode.reserve(static_cast<size_t>(merged.Nodes().Count()));
      for (INode* node : merged.Nodes()) {
        ILayer* layer = node->GetLayer();
        if (!layer || layer->GetName() == kDefaultLayerName) continue;
        MergedLayer* record = layers.Find(layer);
        if (!record) record = layers.Add(layer, layersBefore);
        record->nodes.Append(node);
        layers.byNode.emplace(node, record);
      }
      step = VT_STEP_LOAD_LAYERS_COLLECTED;
      watch.Check();
      for (int i = 0; i < layers.records.Count(); ++i) {
        MergedLayer* record = layers.records[i];
        ILayer* parent = record->layer->GetParentLayer();
        if (!parent) continue;
        if (record->existedBefore && IsDependentOf(helper, parent)) continue;
        if (layers.Find(parent)) continue;
        layers.Add(parent, layersBefore);
      }
      registrations.BeginLayerHandlers();
      step = VT_STEP_LOAD_LAYER_PARENTS_COLLECTED;
      watch.Check();

      helper->GetRefAnimQueue().ZeroCount();
      MonitorMaterials(helper, merged.Nodes(), mergedMaterials);
      step = VT_STEP_LOAD_MATERIALS_MONITORED;
      watch.Check();

      std::unordered_set<std::wstring> deletedNames;
      for (WStr* name : helper->NodesToDelete())
        if (name) deletedNames.insert(name->str());
      if (!deletedNames.empty()) {
        INodeTab keep;
        const INodeTab& all = merged.Nodes();
        for (int i = all.Count() - 1; i >= 0; --i) {
          INode* node = all[i];
          if (!deletedNames.count(std::wstring(node->GetName()))) continue;
          if (node->IsGroupHead()) node->SetGroupHead(FALSE);
          toDelete.Add(node);
        }
        for (INode* node : merged.Nodes())
          if (!toDelete.Contains(node)) keep.Append(node);
        merged.Rebuild(keep);
      }
      step = VT_STEP_LOAD_NODES_TO_DELETE_COLLECTED;
      watch.Check();

      registrations.BeginNodeHandlers();
      {
        // While the merged nodes meet their records, a record may ask
        // whether a node it finds came with this merge.
        RunningMergeScope running(watch, merged);
        MonitorNodes(watch, helper, merged, toDelete, spares, madeDuringLoad, fileNames, duplicate);
      }
      LinkParentsHeldBack(watch, helper);
      spares.Release();
      step = VT_STEP_LOAD_NODES_MONITORED;
      watch.Check();

      if (helper->GetParamInt(VH_USE_NAME_PREFIX)) {
        const WStr prefix = helper->GetPrefixName();
        ForEachRecordWatched(watch, helper->RefNodes(), [&](RefNode* record) {
          if (record->GetTarget()) record->ApplyNamePrefix(prefix);
        });
        ForEachRecordWatched(watch, helper->RefMaterials(), [&](RefMaterial* record) {
          if (record->GetTarget()) record->ApplyNamePrefix(prefix);
        });
      }
      AddMaterialsToScene(mergedMaterials);
      step = VT_STEP_LOAD_MATERIALS_ADDED;
      watch.Check();

      registrations.EndNodeHandlers();
      if (toDelete.Nodes().Count() > 0) {
        {
          DeletionsFollowed followed(toDelete);
          FreeChildrenLinkedElsewhere(toDelete);
        }
        watch.Check();
        INodeTab doomed = toDelete.Nodes();
        DeleteOwnNodes(doomed, true, true);
      }
      step = VT_STEP_LOAD_NODES_DELETED;
      watch.Check();

      registrations.EndLayerHandlers();
      layers.DropDeletedNodes();
      MonitorLayers(helper, layers.records);
      layers.Clear();

      const int queued = helper->GetRefAnimQueue().Count();
      {
        // One hold moves from record to record; a record the walks above
        // replaced after it queued itself is skipped.
        KeepAlive held;
        for (int i = 0; i < queued; ++i) {
          watch.Check();
          if (i >= helper->GetRefAnimQueue().Count()) break;
          if (RefAnim* record = helper->QueuedRefAnim(i)) {
            held.MoveTo(record);
            record->PostOverride();
          }
        }
      }
      hold.Restore();
      if (timing) initTime = SecondsSince(timer);
      step = VT_STEP_LOAD_PRELOADED;
      watch.Check();
    }
    GetSystemSetting(SYSSET_CLEAR_UNDO);
    step = VT_STEP_LOAD_UNDO_CLEARED;
    watch.Check();
    if (openedBracket) PostProcess();
    watch.Check();
    if (brought) {
      helper->SetLoaded(TRUE);
      if (timing) PrintLoadTimes(mergeTime, initTime);
      ip->ReplacePrompt(L"Reference Loaded");
    }
    SetOperationPhase(savedPhase);
    ShowArrowCursor();
    if (masterLost) {
      ReportReferenceError(
          helper,
          WStr(L"Error Loading Reference\nThe file could not be read when it was merged: the reference "
               L"keeps the content the file held when it was checked."),
          FALSE, FALSE, -1, &*masterLost);
      SetOperationPhase(savedPhase);
    }
    BroadcastNotification(NOTIFY_VT_LOAD_END, helper);
  } catch (const MAXException& e) {
    hold.Restore();
    // A copy: the report's unload adds and deletes nodes the lists follow.
    const INodeTab mergedNow = merged.Nodes();
    // A deleted helper is reported as such, whatever failed on the way.
    const HelperGoneError gone;
    const MAXException* cause = watch.Gone() ? &gone : &e;
    AbortLoad(watch.Get(), L"Error Loading Reference", mergedNow, TRUE, openedBracket && IsInOperation(), step, cause);
    FinishFailedLoad(watch.Get(), INodeTab(toDelete.Nodes()));
    // Listeners of the load broadcasts always see the pair (with no helper
    // when it was deleted), and the wait cursor does not outlive the load.
    ShowArrowCursor();
    BroadcastNotification(NOTIFY_VT_LOAD_END, watch.Get());
    return 0;
  } catch (...) {
    hold.Restore();
    const INodeTab mergedNow = merged.Nodes();
    const HelperGoneError gone;
    AbortLoad(watch.Get(), L"Error Loading Reference", mergedNow, TRUE, openedBracket && IsInOperation(), step,
              watch.Gone() ? &gone : nullptr);
    FinishFailedLoad(watch.Get(), INodeTab(toDelete.Nodes()));
    ShowArrowCursor();
    BroadcastNotification(NOTIFY_VT_LOAD_END, watch.Get());
    return 0;
  }
  if (duplicate && IsInteractive() && watch.Get() && GetShowDuplicatedNamesWarning())
    WarnDuplicatedNames(helper, merged.Nodes());
  return brought && !masterLost ? 1 : 0;
}
