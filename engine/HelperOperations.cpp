#include "engine/HelperOperations.h"

#include <unordered_set>
#include <vector>

#include "DependentIterator.h"
#include "Hold.h"
#include "Interface.h"
#include "SceneFile.h"
#include "core/AnnouncedNodeDeletions.h"
#include "core/DependencySearch.h"
#include "core/NodeCollections.h"
#include "core/ErrorReport.h"
#include "core/OperationState.h"
#include "core/OwnNodeDeletion.h"
#include "core/StringTabUtils.h"
#include "core/WaitCursor.h"
#include "engine/CheckedMaster.h"
#include "engine/ErrorReports.h"
#include "engine/HelperWatch.h"
#include "engine/LoadReference.h"
#include "engine/MergeReferenceFile.h"
#include "engine/OperationBracket.h"
#include "engine/OperationGuard.h"
#include "engine/ReloadOnOpen.h"
#include "engine/ProxyFileAdditions.h"
#include "engine/ProxyFileNames.h"
#include "engine/ReferenceLayers.h"
#include "engine/UnloadReference.h"
#include "engine/VantorelHelper.h"
#include "engine/WrittenNames.h"
#include "model/RefMaterial.h"
#include "model/RefNode.h"
#include "model/VantorelRefMessages.h"
#include "refanim/RefAnim.h"

namespace {

constexpr int kReloadPromptMilliseconds = 2000;
constexpr int kFirstRecordSlot = 2;

// The helper's layer entries give up their layers and go; the renamed-layer
// notes go too.
void DropLayerTables(VantorelHelper* helper) {
  Tab<RefLayer*>& layers = helper->RefLayers();
  const int layerBase = kFirstRecordSlot + helper->NumRefNodes() + helper->NumRefMaterials();
  for (int k = 0; k < layers.Count(); ++k)
    if (layers[k] && layers[k]->layer) helper->DeleteReference(layerBase + k);
  for (RefLayer* layer : layers) delete layer;
  layers.ZeroCount();
  for (RenamedLayer* renamed : helper->RenamedLayers()) delete renamed;
  helper->RenamedLayers().ZeroCount();
}

// The work of a dismiss after the unload: every record goes, with the
// nodes they still name, the deleted names and the layers.
void DropEverything(VantorelHelper* helper) {
  INodeTab nodes;
  Tab<RefNode*>& refNodes = helper->RefNodes();
  for (int i = 0; i < refNodes.Count(); ++i) {
    if (!refNodes[i]) continue;
    refNodes[i]->GatherNodes(nodes);
    helper->DeleteReference(kFirstRecordSlot + i);
  }
  refNodes.ZeroCount();
  Tab<RefMaterial*>& refMaterials = helper->RefMaterials();
  for (int j = 0; j < refMaterials.Count(); ++j) {
    if (!refMaterials[j]) continue;
    refMaterials[j]->GatherRefAnimNodes(nodes);
    helper->DeleteReference(kFirstRecordSlot + j);
  }
  refMaterials.ZeroCount();
  // Dropping a record can delete a node the list names (a placeholder the
  // record owned): only nodes still in the scene are deleted.
  RemoveDeletedNodes(nodes);
  // The deletions of nodes and layers are broadcast; a handler may delete
  // the helper, which takes its tables with it.
  const HelperWatch watch(helper);
  if (nodes.Count() > 0) DeleteOwnNodes(nodes, false, false);
  if (!watch.Gone()) {
    ClearStringTab(helper->NodesToDelete());
    DeleteRefLayers(helper);
  }
  if (!watch.Gone()) DropLayerTables(helper);
  GetSystemSetting(SYSSET_CLEAR_UNDO);
}

// The name prefix is off while the nodes are written and on again after,
// whatever the write's outcome.
class PrefixOffScope {
 public:
  // The helper is watched: the save's callbacks may delete it, and then
  // there is no prefix to switch back.
  explicit PrefixOffScope(const HelperWatch& watch) : watch_(watch) {
    VantorelHelper* helper = watch_.Get();
    switched_ = helper && helper->GetParamInt(VH_USE_NAME_PREFIX) != 0;
    if (switched_) helper->GetPBlock()->SetValue(VH_USE_NAME_PREFIX, 0, FALSE);
  }
  ~PrefixOffScope() {
    if (!switched_) return;
    try {
      VantorelHelper* helper = watch_.Get();
      if (IParamBlock2* block = helper ? helper->GetPBlock() : nullptr) block->SetValue(VH_USE_NAME_PREFIX, 0, TRUE);
    } catch (...) {
    }
  }
  PrefixOffScope(const PrefixOffScope&) = delete;
  PrefixOffScope& operator=(const PrefixOffScope&) = delete;

 private:
  const HelperWatch& watch_;
  bool switched_ = false;
};

// A reload unloads before it merges: when the file cannot be read, the
// unload would have thrown away content that, for a reference kept in the
// scene, exists nowhere else. The file is read and checked first; when it
// fails, the failure is reported as a failed load would be and the
// reference stays as it is (content, records, flags). What a passed check
// read stands in for the file when the merge can no longer read it
// (CheckedMaster).
bool CanReloadFrom(VantorelHelper* helper, CheckedMaster& checked) {
  if (!helper->GetParamInt(VH_ACTIVE)) return true;
  const WStr path = GetLoadFilePath(helper);
  if (path.Length() == 0 || checked.Check(path)) return true;
  const MAXException error(host::LastSceneFileError(), 0);
  ReportReferenceError(helper, WStr(L"Error Loading Reference\nThe reference keeps its content: its file cannot be read."),
                       FALSE, FALSE, -1, &error);
  return false;
}

// The helper's node, by handle, as an operation starts: a user's callback
// may delete it while the operation's unload runs. Under an undo hold the
// host keeps the deleted node, and the helper with it, for the undo: the
// helper is out of the scene, and a load into it would leave its content
// in the scene as plain nodes, reported as a success.
class HelperNodeWatch {
 public:
  explicit HelperNodeWatch(const HelperWatch& watch) {
    VantorelHelper* helper = watch.Get();
    if (INode* node = helper ? FindDependentNode(helper) : nullptr) handle_ = Animatable::GetHandleByAnim(node);
  }
  bool NodeLeftTheScene() const {
    if (handle_ == 0) return false;
    auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle_));
    return !node || !node->IsInScene();
  }

 private:
  AnimHandle handle_ = 0;
};

}  // namespace

int ReloadHelper(VantorelHelper* helper) { return helper ? helper->Reload() : 0; }

int ResetHelper(VantorelHelper* helper) { return helper ? helper->Reset() : 0; }

int MergeHelper(VantorelHelper* helper) { return helper ? helper->Merge() : 0; }

// A reload inside a running operation (the global interface's, a nested
// load's) belongs to that operation's bracket. The bracket's broadcast and
// the unload can lose the helper (deleted by code they called out to): no
// member is touched after that.
int VantorelHelper::Reload() {
  const OperationGuard guard;
  const HelperWatch watch(this);
  const BOOL opened = !IsInOperation();
  if (opened) PreProcess();
  int result = 0;
  CheckedMaster checked;
  const HelperNodeWatch node(watch);
  if (watch.Gone()) {
    const HelperGoneError gone;
    ReportReferenceError(nullptr, WStr(L"Error Reloading Reference"), FALSE, FALSE, -1, &gone);
  } else if (!CanReloadFrom(this, checked)) {
    // The file it would merge cannot be read: the reference keeps its content.
  } else {
    // An unload the host refused (a node it would not delete) has
    // reported its failure and left that node with its record: a load now
    // would pair the record with the fresh node and leave the old one in
    // the scene untracked, under the same name.
    bool unloadFailed = false;
    const BOOL wasLoaded = IsLoaded();
    UnloadReference(this, &unloadFailed);
    if (!watch.Gone() && !unloadFailed) {
      if (!node.NodeLeftTheScene()) {
        // An unload of its own frees what it unlinks; one made before
        // left the user's children waiting.
        if (!wasLoaded) NoteChildrenFreedBeforeLoad(this);
        result = LoadReference(this, &checked);
      } else {
        const HelperGoneError gone;
        ReportReferenceError(nullptr, WStr(L"Error Reloading Reference"), FALSE, FALSE, -1, &gone);
      }
    }
  }
  if (result == 1) GetCOREInterface()->DisplayTempPrompt(L"Reload Successful", kReloadPromptMilliseconds);
  if (opened) PostProcess();
  return result;
}

int VantorelHelper::Unload() { return UnloadReference(this); }

int VantorelHelper::Dismiss() { return DismissTellingUnload(nullptr); }

int VantorelHelper::DismissTellingUnload(bool* unloadFailedOut) {
  if (unloadFailedOut) *unloadFailedOut = false;
  const OperationGuard guard;
  const WorkedReferenceScope worked(Animatable::GetHandleByAnim(this));
  const HelperWatch watch(this);
  const bool ownsBracket = !IsInOperation();
  const int savedPhase = GetOperationPhase();
  try {
    SetOperationPhase(VT_PHASE_DISMISS);
    if (ownsBracket) PreProcess();
    // A helper deleted meanwhile took its records with it.
    if (watch.Gone()) throw HelperGoneError();
    bool unloadFailed = false;
    UnloadReference(this, &unloadFailed);
    if (unloadFailedOut) *unloadFailedOut = unloadFailed;
    // A failed unload has reported its failure. The records still hold the
    // nodes the host would not delete: they stay, so that no node is left
    // in the scene without its record and a later dismiss or load can
    // finish the work.
    if (watch.Gone() || unloadFailed) {
      if (ownsBracket) PostProcess();
      SetOperationPhase(savedPhase);
      ShowArrowCursor();
      return FALSE;
    }
    // The unload put the arrow back; dropping the records and deleting
    // their nodes takes a while too.
    ShowWaitCursor();
    DropEverything(this);
    if (ownsBracket) PostProcess();
    SetOperationPhase(savedPhase);
    ShowArrowCursor();
    return TRUE;
  } catch (const MAXException& e) {
    ReportReferenceError(watch.Get(), WStr(L"Error Dismissing Reference"), FALSE, ownsBracket && IsInOperation(), -1,
                         &e);
  } catch (...) {
    ReportReferenceError(watch.Get(), WStr(L"Unknown Error Dismissing Reference"), FALSE,
                         ownsBracket && IsInOperation(), -1, nullptr);
  }
  // A failed dismiss does not leave the wait cursor behind it.
  ShowArrowCursor();
  return FALSE;
}

int VantorelHelper::Reset() {
  const OperationGuard guard;
  const HelperWatch watch(this);
  // The dismiss drops the content with every override: as for a reload,
  // a file that cannot be read refuses the reset before anything goes.
  CheckedMaster checked;
  if (!CanReloadFrom(this, checked)) return 0;
  // As for a reload: when the dismiss's unload was refused, the records
  // still hold what the host kept, and nothing is loaded over it.
  const HelperNodeWatch node(watch);
  bool unloadFailed = false;
  DismissTellingUnload(&unloadFailed);
  if (watch.Gone() || unloadFailed) return 0;
  if (node.NodeLeftTheScene()) {
    const HelperGoneError gone;
    ReportReferenceError(nullptr, WStr(L"Error Loading Reference"), FALSE, FALSE, -1, &gone);
    return 0;
  }
  return LoadReference(this, &checked);
}

int VantorelHelper::Merge() {
  if (!HasContentInScene()) {
    const OperationGuard guard;
    ShowErrorReport(WStr(L"Error Merging Reference\nThe reference is not loaded: there is nothing to merge."), -1,
                    nullptr);
    return FALSE;
  }
  return MergeForGood();
}

namespace {

// A node of the merged reference below a node of another reference.
struct ChildOfOtherReference {
  AnimHandle child;
  AnimHandle parent;
};

// Such a node's place below its parent is kept by its own record, which the
// merge drops; the parent's record keeps its plain children instead.
std::vector<ChildOfOtherReference> ChildrenOfOtherReferences(VantorelHelper* helper) {
  std::vector<ChildOfOtherReference> found;
  for (int i = 0; i < helper->RefNodes().Count(); ++i) {
    RefNode* record = helper->RefNodes()[i];
    INode* node = record ? record->GetNode() : nullptr;
    INode* parent = node ? node->GetParentNode() : nullptr;
    if (!parent || parent->IsRootNode()) continue;
    RefNode* parentRecord = GetRefNodeFromAnim(parent);
    if (!parentRecord || parentRecord->GetOwner() == helper) continue;
    found.push_back({Animatable::GetHandleByAnim(node), Animatable::GetHandleByAnim(parent)});
  }
  return found;
}

// A record of another reference that keeps a merged node's record as its
// parent keeps the node itself instead: the merged record is then let go,
// and with it the mark that makes the node a referenced one.
void PointParentsAtNodes(VantorelHelper* helper) {
  for (int i = 0; i < helper->RefNodes().Count(); ++i) {
    RefNode* record = helper->RefNodes()[i];
    INode* node = record ? record->GetNode() : nullptr;
    if (!node) continue;
    std::vector<RefNode*> keepers;
    DependentIterator it(record);
    while (ReferenceMaker* dep = it.Next()) {
      auto* keeper = dynamic_cast<RefNode*>(dep);
      if (keeper && keeper->GetParent() == record) keepers.push_back(keeper);
    }
    for (RefNode* keeper : keepers) keeper->ReplaceReference(keeper->ParentRefIndex(), node);
  }
}

// After the merge, with the operation over: the parent's record hears of
// the child as of any node the user links below it.
void HandOverToParents(const std::vector<ChildOfOtherReference>& children) {
  for (const ChildOfOtherReference& link : children) {
    auto* child = dynamic_cast<INode*>(Animatable::GetAnimByHandle(link.child));
    auto* parent = dynamic_cast<INode*>(Animatable::GetAnimByHandle(link.parent));
    if (child && parent && child->GetParentNode() == parent)
      parent->NotifyDependents(FOREVER, reinterpret_cast<PartID>(child), REFMSG_VT_CHILD_LINKED, NOTIFY_ALL, FALSE);
  }
}

}  // namespace

int VantorelHelper::MergeForGood() {
  const OperationGuard guard;
  // Only this reference's records go: another reference's node that a
  // user's callback edits meanwhile keeps the edit.
  const WorkedReferenceScope worked(Animatable::GetHandleByAnim(this));
  const int savedPhase = GetOperationPhase();
  std::vector<ChildOfOtherReference> handedOver;
  try {
    handedOver = ChildrenOfOtherReferences(this);
    SetOperationPhase(VT_PHASE_MERGE);
    PointParentsAtNodes(this);
    for (int i = 0; i < refNodes_.Count(); ++i)
      if (refNodes_[i]) DeleteReference(kFirstRecordSlot + i);
    refNodes_.ZeroCount();
    for (int j = 0; j < refMaterials_.Count(); ++j)
      if (refMaterials_[j]) DeleteReference(kFirstRecordSlot + j);
    refMaterials_.ZeroCount();
    for (int k = 0; k < refLayers_.Count(); ++k)
      if (refLayers_[k] && refLayers_[k]->layer) DeleteReference(kFirstRecordSlot + k);
    PruneRefLayers(this);
    // Deleting the node frees this helper when nothing else holds it: no
    // member is touched after it.
    if (INode* node = FindDependentNode(this)) {
      const NodeDeletionCallScope call;
      GetCOREInterface()->DeleteNode(node, FALSE);
    }
  } catch (const MAXException& e) {
    SetOperationPhase(savedPhase);
    ShowErrorReport(WStr(L"Error Merging Reference"), -1, &e);
    return FALSE;
  } catch (...) {
    SetOperationPhase(savedPhase);
    ShowErrorReport(WStr(L"Unknown Error Merging Reference"), -1, nullptr);
    return FALSE;
  }
  SetOperationPhase(savedPhase);
  HandOverToParents(handedOver);
  GetSystemSetting(SYSSET_CLEAR_UNDO);
  return TRUE;
}

namespace {

// Ends a write at a point no undo goes back past when the flag it watches
// is set by then, however the write ends. Made before the prefix's scope,
// it ends after the prefix is on again, so no entry of its switch is left
// to take it off. It touches no helper: one a callback deleted is not read.
class UndoEndScope {
 public:
  explicit UndoEndScope(const bool& end) : end_(end) {}
  ~UndoEndScope() {
    if (end_) GetSystemSetting(SYSSET_CLEAR_UNDO);
  }
  UndoEndScope(const UndoEndScope&) = delete;
  UndoEndScope& operator=(const UndoEndScope&) = delete;

 private:
  const bool& end_;
};

// The user's nodes that the records' animatables hold (see
// RefAnim::CollectNodesToWrite), appended to the nodes a write takes, each
// once and none that is already one of the reference's.
void AppendNodesRecordsHold(VantorelHelper* helper, INodeTab& nodes) {
  INodeTab held;
  auto collect = [&held](RefBase* owner) {
    const Tab<RefAnim*> records = owner->GetRefAnims();
    for (int i = 0; i < records.Count(); ++i)
      // A record without a flag follows the file: it holds nothing of the
      // user's.
      if (records[i] && records[i]->FlagBits() != 0) records[i]->CollectNodesToWrite(held);
  };
  for (RefNode* record : helper->RefNodes())
    if (record && record->GetNode()) collect(record);
  for (RefMaterial* record : helper->RefMaterials())
    if (record && record->GetMaterial()) collect(record);
  if (held.Count() == 0) return;
  std::unordered_set<INode*> listed(nodes.begin(), nodes.end());
  for (INode* node : held)
    if (node && !GetRefNodeFromAnim(node) && listed.insert(node).second) nodes.Append(node);
}

}  // namespace

int VantorelHelper::SaveAs(const MCHAR* fileName) {
  if (!pblock_) return FALSE;
  INodeTab* received = GetNodes();
  if (!received) return FALSE;
  INodeTab nodes(*received);
  delete received;
  const OperationGuard guard;
  // An unloaded reference has only shells (or nothing) to write; writing
  // them would replace a real file with an empty one.
  if (!HasContentInScene() || nodes.Count() == 0) {
    ShowErrorReport(WStr(L"Error Saving Reference\nThe reference is not loaded: there is nothing to save."), -1,
                    nullptr);
    return FALSE;
  }
  const int savedPhase = GetOperationPhase();
  const WStr path(fileName ? fileName : L"");
  const HelperWatch watch(this);
  bool endUndo = false;
  const UndoEndScope undoEnd(endUndo);
  try {
    PrefixOffScope prefixOff(watch);
    // The prefix's renames ran the user's callbacks: one of them may have
    // deleted the reference, and with it this helper.
    if (watch.Gone()) {
      ShowErrorReport(WStr(L"Error Saving Reference\nThe reference was deleted before its nodes were written."), -1,
                      nullptr);
      return FALSE;
    }
    BOOL written = FALSE;
    WrittenNamesCapture names(this);
    {
      // Given before the save is announced as the plug-in's own: a save a
      // rename's callback starts is the user's, refused by the guard.
      const bool proxy = IsProxyFile(path);
      const ProxyFileNames proxyNames(watch, proxy);
      // The renames ran the user's callbacks: the additions are taken from
      // the helper as it is now, or not at all once it is gone. They go
      // back as items the undo entries of their addition do not name (a
      // modifier's application is a new one): an undo would take away
      // what is not there and a redo add it twice. Once one is taken, the
      // write, failed or not, ends at a point no undo goes back past, as a
      // reload does.
      const ProxyFileAdditions proxyAdditions(watch, proxy, endUndo);
      // The renames so far ran the user's callbacks: the nodes are taken
      // again, and a reference those took away writes nothing.
      if (!watch.Gone()) {
        received = GetNodes();
        nodes = *received;
        delete received;
      }
      if (watch.Gone() || nodes.Count() == 0) {
        ShowErrorReport(WStr(L"Error Saving Reference\nThe reference's nodes were deleted before they were written."),
                        -1, nullptr);
        return FALSE;
      }
      if (!proxy) AppendNodesRecordsHold(this, nodes);
      // The guard this holds refuses saves started from callbacks; this
      // one is the plug-in's own. No phase is set: the plug-in changes
      // nothing while the host writes, and a callback's edit meanwhile is
      // the user's (OwnSaveScope).
      const OwnSaveScope ownSave;
      written = GetCOREInterface()->SaveNodes(&nodes, path.data());
    }
    if (!written) {
      ShowErrorReport(WStr(L"Error Saving Reference\nThe file could not be written: ") + path, -1, nullptr);
      return FALSE;
    }
    // A callback of the save deleted the reference: the file stands, there
    // are no records left to follow it.
    if (watch.Gone()) return TRUE;
    if (IsMainFile(path)) {
      names.Follow();
      // The records now describe the file just written. An undo of an
      // edit made before it would put back records of the file as it was
      // (a modifier the file holds now the user's addition again, added
      // twice at the next reload; a node the file no longer has back in
      // the scene alone), which no undo can make true of the file on disk.
      // As a reload does, the write ends at a point no undo goes back past.
      endUndo = true;
    }
  } catch (const MAXException& e) {
    SetOperationPhase(savedPhase);
    ShowErrorReport(WStr(L"Error Saving Reference"), -1, &e);
    return FALSE;
  } catch (...) {
    SetOperationPhase(savedPhase);
    ShowErrorReport(WStr(L"Unknown Error Saving Reference"), -1, nullptr);
    return FALSE;
  }
  return TRUE;
}

bool VantorelHelper::IsProxyFile(const WStr& path) {
  return pblock_ && !IsMainFile(path) && IsSameFilePath(path, GetParamString(VH_PROXY_FILE_NAME));
}

bool VantorelHelper::IsMainFile(const WStr& path) {
  // The records follow the main file's names; a proxy names the same nodes
  // and is written only as a lighter copy of it.
  return pblock_ && IsSameFilePath(path, GetParamString(VH_FILE_NAME));
}

int VantorelHelper::Overwrite() {
  if (!pblock_) return FALSE;
  const WStr path = GetHelperFilePath();
  return SaveAs(path.data());
}
