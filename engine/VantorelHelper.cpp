// The helper object: construction and destruction with their registrations,
// the computed reference slots, the real-dependency rule, cloning and the
// bookkeeping the records call on the helper. Its scene chunks are in
// VantorelHelperChunks.cpp, its parameter block description in
// VantorelHelperParams.cpp.
#include "engine/VantorelHelper.h"

#include <typeinfo>

#include "DependentIterator.h"
#include "Interface.h"
#include "NotifyCodes.h"
#include "RemapDir.h"
#include "core/ClassDescriptors.h"
#include "core/DependencySearch.h"
#include "core/ExactTypeCast.h"
#include "core/InterfaceDescriptors.h"
#include "core/OperationState.h"
#include "core/ReferenceTransfer.h"
#include "core/StringLoader.h"
#include "engine/DeletedNameRestore.h"
#include "engine/DuplicatedNames.h"
#include "engine/EngineNotifications.h"
#include "engine/HelperRenamesDuringOperation.h"
#include "engine/HelperWatch.h"
#include "engine/LoadingStack.h"
#include "engine/ManagerRefresh.h"
#include "engine/MergeReferenceFile.h"
#include "model/RefMaterial.h"
#include "model/RefNode.h"
#include "model/VantorelRefMessages.h"
#include "refanim/RefAnim.h"

namespace {

constexpr int kClassNameString = 3;  // "VantorelHelper"

Tab<VantorelHelper*> allHelpers;
Tab<VantorelHelper*> pendingHelpers;

void RemoveFirst(Tab<VantorelHelper*>& tab, VantorelHelper* helper) {
  for (int i = 0; i < tab.Count(); ++i) {
    if (tab[i] == helper) {
      tab.Delete(i, 1);
      return;
    }
  }
}

}  // namespace

Tab<VantorelHelper*>& GetAllHelpers() { return allHelpers; }
Tab<VantorelHelper*>& GetPendingHelpers() { return pendingHelpers; }

// ------------------------------------------------------------ construction

VantorelHelper::VantorelHelper(BOOL loading) {
  if (loading) {
    // One registration serves every helper the loader builds for a file.
    if (pendingHelpers.Count() == 0) {
      RegisterNotification(&OnPostOpenReload, nullptr, NOTIFY_FILE_POST_OPEN);
      RegisterNotification(&OnPostOpenReload, nullptr, VT_HOST_NOTIFY_MERGE_DONE);
    }
    pendingHelpers.Append(this);
    pendingReadDepth_ = GetNestedMergeDepth();
  } else {
    // Naming the description keeps it linked wherever the helper is.
    if (GetVantorelHelperParamBlockDesc()) GetVantorelHelperDesc()->MakeAutoParamBlocks(this);
  }
  if (ISceneEventManager* events = GetISceneEventManager()) {
    nodeCallback_ = new NodeCallback(this);
    nodeCallbackKey_ = events->RegisterCallback(nodeCallback_, FALSE, 0, FALSE);
  }
  RegisterNotification(&OnHelperLayerDeleted, this, NOTIFY_LAYER_PRE_DELETE);
  if (!AreEngineNotificationsRegistered()) RegisterEngineNotifications();
  allHelpers.Append(this);
}

VantorelHelper::~VantorelHelper() {
  DeleteAllRefsFromMe();
  RemoveFirst(allHelpers, this);
  // A helper destroyed before the post-open decision must never be reached
  // by it.
  int pendingBefore = pendingHelpers.Count();
  RemoveFirst(pendingHelpers, this);
  if (pendingBefore > 0 && pendingHelpers.Count() == 0) {
    UnRegisterNotification(&OnPostOpenReload, nullptr, NOTIFY_FILE_POST_OPEN);
    UnRegisterNotification(&OnPostOpenReload, nullptr, VT_HOST_NOTIFY_MERGE_DONE);
  }
  if (nodeCallback_) {
    if (ISceneEventManager* events = GetISceneEventManager()) events->UnRegisterCallback(nodeCallbackKey_);
    delete nodeCallback_;
    nodeCallback_ = nullptr;
  }
  UnRegisterNotification(&OnHelperLayerDeleted, this, NOTIFY_LAYER_PRE_DELETE);
  ClearStringTab(nodesToDelete_);
  for (RefLayer* layer : refLayers_) delete layer;
  for (RenamedLayer* renamed : renamedLayers_) delete renamed;
  refLayers_.ZeroCount();
  renamedLayers_.ZeroCount();
  refNodes_.ZeroCount();
  refMaterials_.ZeroCount();
  refAnimQueue_.ZeroCount();
}

// ------------------------------------------------------------ host interface

FPInterface* VantorelHelper::GetInterface(Interface_ID id) {
  if (id == VANTORELHELPER_INTERFACE_ID) return static_cast<VantorelHelperInterface*>(this);
  return HelperObject::GetInterface(id);
}

void VantorelHelper::GetClassName(WStr& s, bool localized) const {
  const MCHAR* name = localized ? GetString(kClassNameString) : nullptr;
  s = name ? WStr(name) : WStr(L"VantorelHelper");
}

void VantorelHelper::InitNodeName(WStr& s) {
  const MCHAR* name = GetString(kClassNameString);
  s = name ? WStr(name) : WStr(L"VantorelHelper");
}

Animatable* VantorelHelper::SubAnim(int /*i*/) { return pblock_; }

IParamBlock2* VantorelHelper::GetParamBlockByID(BlockID id) {
  return pblock_ && pblock_->ID() == id ? pblock_ : nullptr;
}

VantorelHelper::Slot VantorelHelper::SlotOf(int i, int& index) {
  index = -1;
  if (i < 0) return Slot::None;
  if (i == 0) return Slot::PBlock;
  if (i == 1) return Slot::MergeLibrary;
  i -= 2;
  if (i < refNodes_.Count()) {
    index = i;
    return Slot::RefNode;
  }
  i -= refNodes_.Count();
  if (i < refMaterials_.Count()) {
    index = i;
    return Slot::RefMaterial;
  }
  i -= refMaterials_.Count();
  if (i < refLayers_.Count()) {
    index = i;
    return Slot::Layer;
  }
  return Slot::None;
}

int VantorelHelper::NumRefs() { return 2 + refNodes_.Count() + refMaterials_.Count() + refLayers_.Count(); }

RefTargetHandle VantorelHelper::GetReference(int i) {
  int index = -1;
  switch (SlotOf(i, index)) {
    case Slot::PBlock:
      return pblock_;
    case Slot::MergeLibrary:
      return mergeLibrary_;
    case Slot::RefNode:
      return refNodes_[index];
    case Slot::RefMaterial:
      return refMaterials_[index];
    case Slot::Layer:
      return refLayers_[index] ? refLayers_[index]->layer : nullptr;
    case Slot::None:
      break;
  }
  return nullptr;
}

void VantorelHelper::SetReference(int i, RefTargetHandle rtarg) {
  int index = -1;
  switch (SlotOf(i, index)) {
    case Slot::PBlock: {
      // Each slot takes its own kind only; anything else leaves it as it was.
      auto* pblock = dynamic_cast<IParamBlock2*>(rtarg);
      if (rtarg && !pblock) return;
      pblock_ = pblock;
      ForgetPersistRefRead();
      if (!pblock_) return;
      previousSettings_.Take(pblock_);
      cachedUseNamePrefix_ = pblock_->GetInt(VH_USE_NAME_PREFIX, 0);
      int reloadIfChanged = pblock_->GetInt(VH_RELOAD_IF_CHANGED, 0) ? 1 : 0;
      int reloadType = pblock_->GetInt(VH_PERSIST_RELOAD_TYPE, 0);
      // The two settings say the same thing; the older switch wins for the
      // two values it can express.
      if ((reloadType == VH_RELOAD_TYPE_ALWAYS || reloadType == VH_RELOAD_TYPE_IF_CHANGED) && reloadType != reloadIfChanged)
        SetParamIntQuietly(VH_PERSIST_RELOAD_TYPE, reloadIfChanged ? VH_RELOAD_TYPE_IF_CHANGED : VH_RELOAD_TYPE_ALWAYS);
      return;
    }
    case Slot::MergeLibrary:
      mergeLibrary_ = rtarg;
      return;
    case Slot::RefNode: {
      auto* record = ExactTypeCast<RefNode>(rtarg);
      if (rtarg && !record) return;
      RefNode*& entry = refNodes_[index];
      if (entry) entry->SetOwner(nullptr);
      entry = record;
      if (entry) entry->SetOwner(this);
      return;
    }
    case Slot::RefMaterial: {
      auto* record = dynamic_cast<RefMaterial*>(rtarg);
      if (rtarg && !record) return;
      RefMaterial*& entry = refMaterials_[index];
      if (entry) entry->SetOwner(nullptr);
      entry = record;
      if (entry) entry->SetOwner(this);
      return;
    }
    case Slot::Layer: {
      auto* layer = dynamic_cast<ILayer*>(rtarg);
      if (rtarg && !layer) return;
      if (refLayers_[index]) refLayers_[index]->layer = layer;
      return;
    }
    case Slot::None:
      return;
  }
}

std::unordered_set<std::wstring> VantorelHelper::OverriddenMaterialNames() const {
  std::unordered_set<std::wstring> names;
  for (RefMaterial* record : refMaterials_)
    if (record && record->HasOverrides()) names.insert(record->GetName().str());
  return names;
}

namespace {

// The two record classes the helper's tables hold by the thousand are told
// by their exact type, without a run-time type search; any other object is
// searched the long way, so the answers are a dynamic_cast's.
RefBase* AsRecord(ReferenceTarget* target) {
  const std::type_info& type = typeid(*target);
  if (type == typeid(RefNode)) return static_cast<RefNode*>(target);
  if (type == typeid(RefMaterial)) return static_cast<RefMaterial*>(target);
  return dynamic_cast<RefBase*>(target);
}

// A node record is no material record: nothing derives from both.
RefMaterial* AsMaterialRecord(RefBase* record) {
  const std::type_info& type = typeid(*record);
  if (type == typeid(RefMaterial)) return static_cast<RefMaterial*>(record);
  if (type == typeid(RefNode)) return nullptr;
  return dynamic_cast<RefMaterial*>(record);
}

}  // namespace

bool VantorelHelper::KeepsRecord(RefBase* record, const std::unordered_set<std::wstring>* overriddenMaterialNames) {
  if (!record) return false;
  if (record->HasOverrides()) return true;
  auto* material = AsMaterialRecord(record);
  if (!material) return false;
  if (overriddenMaterialNames) return overriddenMaterialNames->count(material->GetName().str()) > 0;
  for (RefMaterial* other : refMaterials_)
    if (other && other != material && other->HasOverrides() && other->GetName() == material->GetName()) return true;
  return false;
}

namespace {

// Counts the saves: a PersistRef read belongs to the save it was made in.
unsigned persistRefSaves = 0;

}  // namespace

void VantorelHelper::StartPersistRefReads() { ++persistRefSaves; }

BOOL VantorelHelper::IsPersistRef() {
  const int phase = GetOperationPhase();
  if (phase != VT_PHASE_PRESAVE && phase != VT_PHASE_SAVING) return GetParamInt(VH_PERSIST_REF) ? TRUE : FALSE;
  if (persistRefRead_ == kPersistRefUnread || persistRefSave_ != persistRefSaves) {
    persistRefRead_ = GetParamInt(VH_PERSIST_REF) ? TRUE : FALSE;
    persistRefSave_ = persistRefSaves;
  }
  return persistRefRead_;
}

// A kept reference (PersistRef) holds every record for real. That is asked
// before the record's overrides: a save, which asks for every record, reads
// the parameter once and keeps the answer, and a kept reference's save then
// needs no look at the records. Neither question changes what the other
// answers, so the order gives the same answers.
BOOL VantorelHelper::IsRealDependency(ReferenceTarget* rtarg) {
  if (!InUnloadSaveOrDuplicate()) return TRUE;
  if (!rtarg || rtarg->SuperClassID() != REFBASE_SUPER_CLASS_ID) return TRUE;
  RefBase* record = AsRecord(rtarg);
  if (!record || IsPersistRef()) return TRUE;
  return KeepsRecord(record) ? TRUE : FALSE;
}

RefResult VantorelHelper::NotifyRefChanged(const Interval& changeInt, RefTargetHandle hTarget, PartID& partID,
                                           RefMessage message, BOOL propagate) {
  if (hTarget && hTarget == pblock_) {
    ForgetPersistRefRead();
    if (message == REFMSG_CHANGE) previousSettings_.Changed(pblock_, pblock_->LastNotifyParamID());
  }
  if (hTarget && hTarget == pblock_ && pblock_->LastNotifyParamID() >= 0 && accessorEnabled_) RequestManagerRefresh();
  if (hTarget && hTarget == mergeLibrary_ && message == REFMSG_SUBANIM_STRUCTURE_CHANGED) {
    // Keeps the scene material library empty while a merge runs.
    if (auto* library = dynamic_cast<MtlBaseLib*>(mergeLibrary_)) library->SetCount(0);
  }
  return REF_STOP;
}

RefTargetHandle VantorelHelper::Clone(RemapDir& remap) {
  auto* clone = new VantorelHelper(FALSE);
  clone->ReplaceReference(0, remap.CloneRef(pblock_));
  if (GetOperationPhase() != VT_PHASE_DUPLICATE) return clone;
  // A duplicate carries the records the helper keeps; the others stay
  // empty entries so the tables keep their shape.
  const int nodes = refNodes_.Count();
  clone->refNodes_.SetCount(nodes);
  for (int i = 0; i < nodes; ++i) clone->refNodes_[i] = nullptr;
  for (int i = 0; i < nodes; ++i) {
    RefNode* record = refNodes_[i];
    if (record && record->HasOverrides()) clone->ReplaceReference(2 + i, remap.CloneRef(record));
  }
  const int materials = refMaterials_.Count();
  clone->refMaterials_.SetCount(materials);
  for (int j = 0; j < materials; ++j) clone->refMaterials_[j] = nullptr;
  const std::unordered_set<std::wstring> overriddenNames = OverriddenMaterialNames();
  for (int j = 0; j < materials; ++j) {
    RefMaterial* record = refMaterials_[j];
    if (KeepsRecord(record, &overriddenNames)) clone->ReplaceReference(2 + nodes + j, remap.CloneRef(record));
  }
  ClearStringTab(clone->nodesToDelete_);
  AppendStringCopies(nodesToDelete_, clone->nodesToDelete_);
  // The copy, whose block is a clone, is the one selected in the manager.
  if (pblock_) pblock_->SetValue(VH_SELECTED_IN_MANAGER, 0, 0);
  return clone;
}

// ------------------------------------------------------------ parameters

int VantorelHelper::GetParamInt(ParamID id) { return pblock_ ? pblock_->GetInt(id, 0) : 0; }

WStr VantorelHelper::GetParamString(ParamID id) {
  const MCHAR* text = pblock_ ? pblock_->GetStr(id, 0) : nullptr;
  return text ? WStr(text) : WStr();
}

namespace {

// The accessor is off for the life of the scope and back as it was however
// the scope ends.
class AccessorOffScope {
 public:
  explicit AccessorOffScope(int& enabled) : enabled_(enabled), saved_(enabled) { enabled_ = 0; }
  ~AccessorOffScope() { enabled_ = saved_; }
  AccessorOffScope(const AccessorOffScope&) = delete;
  AccessorOffScope& operator=(const AccessorOffScope&) = delete;

 private:
  int& enabled_;
  int saved_;
};

}  // namespace

bool VantorelHelper::PutBackRefusedSet(ParamID id) {
  if (!pblock_) return false;
  const AccessorOffScope off(accessorEnabled_);
  return previousSettings_.PutBack(pblock_, id);
}

void VantorelHelper::SetParamIntQuietly(ParamID id, int value) {
  if (!pblock_) return;
  const AccessorOffScope off(accessorEnabled_);
  pblock_->SetValue(id, 0, value);
}

// ------------------------------------------------------------ tables

RefNode* VantorelHelper::GetRefNode(int i) { return i >= 0 && i < refNodes_.Count() ? refNodes_[i] : nullptr; }

RefMaterial* VantorelHelper::GetRefMaterial(int i) {
  return i >= 0 && i < refMaterials_.Count() ? refMaterials_[i] : nullptr;
}

ReferenceTarget* VantorelHelper::GetRefNodeTarget(int i) { return GetRefNode(i); }
ReferenceTarget* VantorelHelper::GetRefMaterialTarget(int i) { return GetRefMaterial(i); }

void VantorelHelper::ShowDupNames() { ShowDuplicatedNamesOf(this); }

// ------------------------------------------------------------ bookkeeping

void VantorelHelper::AddRefAnim(RefAnim* record) { refAnimQueue_.Append(Animatable::GetHandleByAnim(record)); }

RefAnim* VantorelHelper::QueuedRefAnim(int i) const {
  return static_cast<RefAnim*>(Animatable::GetAnimByHandle(refAnimQueue_[i]));
}

RefNode* VantorelHelper::CreateRefNode(INode* node, RefNode* previous) {
  // A record of the node's earlier copy becomes the new record itself where
  // it can; otherwise a new one takes its entries.
  RefNode* record = previous && previous->RenewFor(node, this) ? previous : new RefNode(node, this, previous);
  refNodes_.Append(nullptr);
  ReplaceReferenceQuietly(this, 2 + refNodes_.Count() - 1, record);
  return record;
}

void VantorelHelper::CreateRefMaterial(Mtl* material) {
  auto* record = new RefMaterial(material, this);
  refMaterials_.Append(nullptr);
  ReplaceReferenceQuietly(this, 2 + refNodes_.Count() + refMaterials_.Count() - 1, record);
}

RefNode* VantorelHelper::AddNodeAsRefNode(INode* node, const WStr* newName) {
  if (!node || GetRefNodeFromAnim(node)) return nullptr;
  RefNode* record = CreateRefNode(node);
  WStr name;
  if (newName) {
    record->SetOverridden(REFNODE_OVR_NAME, FALSE, TRUE);
    // The rename reaches every #nodeNameSet handler: one may delete this
    // helper, or the node and with it its record.
    const HelperWatch watch(this);
    const AnimHandle recordHandle = Animatable::GetHandleByAnim(record);
    record->SetName(*newName);
    if (watch.Gone()) return nullptr;
    record = dynamic_cast<RefNode*>(Animatable::GetAnimByHandle(recordHandle));
    name = *newName;
  } else {
    name = WStr(node->GetName());
  }
  RemoveStringFromTab(nodesToDelete_, name);
  node->NotifyDependents(FOREVER, 0, REFMSG_VT_NODE_ADOPTED, NOTIFY_ALL, TRUE);
  return record;
}

WStr VantorelHelper::GetNamePrefix() { return GetParamInt(VH_USE_NAME_PREFIX) ? GetPrefixName() : WStr(); }

WStr VantorelHelper::GetPrefixName() {
  const WStr* carried = NameCarriedDuringOperation(this);
  return carried ? *carried : GetHelperNodeName();
}

void VantorelHelper::RememberDeletedNode(RefNode* record) {
  const int index = FindRefNodeIndex(record);
  if (index < 0) return;
  nodesToDelete_.Append(new WStr(record->GetName()));
  // The undo record holds the one name, not a copy of the list: a step that
  // deletes many referenced nodes stays linear.
  if (theHold.Holding())
    theHold.Put(DeletedNameRestore::Appended(this, &nodesToDelete_, *nodesToDelete_[nodesToDelete_.Count() - 1],
                                             Animatable::GetHandleByAnim(record->GetNode())));
  DeleteReference(2 + index);
}

void VantorelHelper::ForgetDeletedNode(const WStr& name) {
  DeletedNameRestore* record = DeletedNameRestore::RemoveAll(this, &nodesToDelete_, name);
  if (record && theHold.Holding())
    theHold.Put(record);
  else
    delete record;
}

// The index is rebuilt only when a lookup misses or finds another record at
// the remembered place (the table was compacted or refilled meanwhile), so
// a run of lookups over an unchanged table costs one walk in all.
int VantorelHelper::FindRefNodeIndex(RefNode* record) {
  if (!record) return -1;
  auto lookup = [&]() {
    auto it = refNodeIndex_.find(record);
    if (it == refNodeIndex_.end()) return -1;
    const int i = it->second;
    return i < refNodes_.Count() && refNodes_[i] == record ? i : -1;
  };
  int index = lookup();
  if (index >= 0) return index;
  refNodeIndex_.clear();
  for (int i = 0; i < refNodes_.Count(); ++i)
    if (refNodes_[i]) refNodeIndex_.emplace(refNodes_[i], i);
  return lookup();
}

WStr VantorelHelper::GetHelperNodeName() {
  INode* node = FindDependentNode(this);
  return node ? WStr(node->GetName()) : WStr();
}

INode* VantorelHelper::FindOwnNode() {
  DependentIterator it(this);
  while (ReferenceMaker* maker = it.Next()) {
    if (maker->SuperClassID() != BASENODE_CLASS_ID) continue;
    auto* node = dynamic_cast<INode*>(maker);
    if (node && node->GetObjectRef() == this) return node;
  }
  return nullptr;
}

INode* VantorelHelper::GetHelperSceneRoot() {
  INode* node = FindOwnNode();
  if (!node) return nullptr;
  for (INode* up = node->GetParentNode(); up; up = up->GetParentNode())
    if (up->IsRootNode()) return up;
  return nullptr;
}

BOOL VantorelHelper::IsNodeOfRunningMerge(INode* node) { return node && runningMerge_ && runningMerge_(node); }

INode* VantorelHelper::FindReferencedNode(const WStr& name) {
  // The scene's name index first: without the name prefix a referenced node
  // carries its record's name. Another reference's node of that name, or a
  // prefixed name, leaves it to the walk of the records.
  if (INode* node = GetCOREInterface()->GetINodeByName(name.data())) {
    RefNode* record = GetRefNodeFromAnim(node);
    if (record && record->GetOwner() == this && record->GetNode() == node && record->GetNameRef() == name) return node;
  }
  for (RefNode* record : refNodes_)
    if (record && record->GetNode() && record->GetNameRef() == name) return record->GetNode();
  return nullptr;
}

BOOL VantorelHelper::IsHelperOutsideMainScene() {
  if (GetLoadingStack().Count() > 0) return TRUE;
  INode* root = GetHelperSceneRoot();
  return root && root == GetCOREInterface()->GetRootNode() ? FALSE : TRUE;
}

WStr VantorelHelper::GetHelperFilePath() {
  return GetParamString(GetParamInt(VH_USE_PROXY_IN_VIEWPORT) ? VH_PROXY_FILE_NAME : VH_FILE_NAME);
}

void* CreateVantorelHelperObject(BOOL loading) {
  return static_cast<Animatable*>(static_cast<ReferenceTarget*>(new VantorelHelper(loading)));
}
