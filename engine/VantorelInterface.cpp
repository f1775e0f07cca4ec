/*
 * Publishes the global "Vantorel" core interface. Its static functions add, count, list, reload,
 * reset, merge and remove reference helpers by their 0-based position among the scene's helper
 * nodes, open or query the manager window, and read or write global settings. The constructor
 * declares every function and property with its arguments. _dispatch_fn unpacks each call and
 * routes it to the free functions below, and the operations that change the scene sit behind the
 * running-operation guard. The batch operations track nodes by anim handle or recheck the scene,
 * because one helper's operation can delete other helpers' nodes.
 */
#include "engine/VantorelInterface.h"

#include <unordered_set>
#include <vector>

#include "Interface.h"
#include "core/NameUtils.h"
#include "core/NodeCollections.h"
#include "core/OperationState.h"
#include "core/PathUtils.h"
#include "core/ScriptRunner.h"
#include "core/Settings.h"
#include "core/StringLoader.h"
#include "engine/AboutDialog.h"
#include "engine/AdvancedReset.h"
#include "engine/DuplicateReferences.h"
#include "engine/ErrorReports.h"
#include "engine/HelperOperations.h"
#include "engine/HelperWatch.h"
#include "engine/LoadReference.h"
#include "engine/ManagerRefresh.h"
#include "engine/OperationBracket.h"
#include "engine/OperationGuard.h"
#include "engine/ReferenceFileDialog.h"
#include "engine/TestActionHooks.h"
#include "engine/VantorelHelper.h"

namespace {

constexpr int kLastFileDirKey = 137;  // "LastFileDir"
constexpr const MCHAR* kBrowseTitle = L"Select One or More Reference Files";
// The manager window is driven by script: these scripts open it, destroy its dialog and read
// whether it is open.
constexpr const MCHAR* kOpenManagerScript = L"OpenVantorelManager()";
constexpr const MCHAR* kCloseManagerScript = L"DestroyDialog Vantorel_Manager";
constexpr const MCHAR* kManagerOpenScript = L"Vantorel_Manager.open";

// The one instance, registered as a core interface from module load to
// unload.
VantorelInterface theVantorelInterface;

// A missing array argument (null i_tab) reads as a lasting empty table, so the batch operation
// sees no index at all.
const Tab<int>& IndexTab(FPParams* p, int k) {
  static const Tab<int> empty;
  const Tab<int>* tab = p->params[k].i_tab;
  return tab ? *tab : empty;
}

// Out-of-range indices, negative ones included, give null instead of reading outside the table.
INode* HelperNodeAt(const INodeTab& nodes, int index) {
  return index >= 0 && index < nodes.Count() ? nodes[index] : nullptr;
}

// GetString may give null; that becomes an empty WStr so the settings calls always get a string.
WStr SettingKey(int id) {
  const MCHAR* key = GetString(id);
  return WStr(key ? key : L"");
}

}  // namespace

VantorelInterface* GetVantorelInterface() { return &theVantorelInterface; }

// clang-format off
VantorelInterface::VantorelInterface() {
  LoadDescriptor(VANTOREL_INTERFACE_ID, L"Vantorel", 0, nullptr, FP_CORE | FP_STATIC_METHODS, p_end);
  AppendProperty(VantorelFn::GetShowDuplicatedNamesWarning, VantorelFn::SetShowDuplicatedNamesWarning,
                 L"ShowDuplicatedNamesWarning", 0, TYPE_BOOL, p_end);
  // This property and the SaveRefsAsMerged / SetSaveRefsAsMerged functions share one case each in
  // dispatch, so both names read and write the same flag.
  AppendProperty(VantorelFn::GetSaveVantorelAsMerged, VantorelFn::SetSaveVantorelAsMerged, L"SaveVantorelAsMerged", 0,
                 TYPE_BOOL, p_end);
  // Only fileName is positional; the other five are keywords whose defaults (no proxy, load,
  // active, no proxy in viewport or render) fill their slots, so dispatch reads params 0 to 5 in
  // this order.
  AppendFunction(VantorelFn::AddVantorel, L"AddVantorel", 0, TYPE_INODE, 0, 6,
                 L"fileName", 0, TYPE_STRING,
                 L"proxyFileName", 0, TYPE_STRING, f_keyArgDefault, L"",
                 L"load", 0, TYPE_BOOL, f_keyArgDefault, TRUE,
                 L"active", 0, TYPE_BOOL, f_keyArgDefault, TRUE,
                 L"proxyViewport", 0, TYPE_BOOL, f_keyArgDefault, FALSE,
                 L"proxyRender", 0, TYPE_BOOL, f_keyArgDefault, FALSE, p_end);
  AppendFunction(VantorelFn::AddVantorelDialog, L"AddVantorelDialog", 0, TYPE_VOID, 0, 0, p_end);
  AppendFunction(VantorelFn::NumVantorel, L"NumVantorel", 0, TYPE_INT, 0, 0, p_end);
  // TYPE_INDEX turns the script's 1-based index into the 0-based one that dispatch passes to
  // HelperNodeAt.
  AppendFunction(VantorelFn::GetVantorel, L"GetVantorel", 0, TYPE_INODE, 0, 1, L"index", 0, TYPE_INDEX, p_end);
  AppendFunction(VantorelFn::GetAllVantorel, L"GetAllVantorel", 0, TYPE_INODE_TAB_BV, 0, 0, p_end);
  AppendFunction(VantorelFn::RemoveAllVantorel, L"RemoveAllVantorel", 0, TYPE_VOID, 0, 0, p_end);
  AppendFunction(VantorelFn::ReloadVantorel, L"ReloadVantorel", 0, TYPE_VOID, 0, 1, L"array of indices", 0,
                 TYPE_INDEX_TAB, p_end);
  AppendFunction(VantorelFn::RemoveVantorel, L"RemoveVantorel", 0, TYPE_VOID, 0, 1, L"array of indices", 0,
                 TYPE_INDEX_TAB, p_end);
  AppendFunction(VantorelFn::ResetVantorel, L"ResetVantorel", 0, TYPE_VOID, 0, 1, L"array of indices", 0,
                 TYPE_INDEX_TAB, p_end);
  AppendFunction(VantorelFn::DuplicateVantorel, L"DuplicateVantorel", 0, TYPE_VOID, 0, 1, L"array of indices", 0,
                 TYPE_INDEX_TAB, p_end);
  AppendFunction(VantorelFn::MergeVantorel, L"MergeVantorel", 0, TYPE_VOID, 0, 1, L"array of indices", 0,
                 TYPE_INDEX_TAB, p_end);
  AppendFunction(VantorelFn::OpenManager, L"OpenManager", 0, TYPE_VOID, 0, 0, p_end);
  AppendFunction(VantorelFn::CloseManager, L"CloseManager", 0, TYPE_VOID, 0, 0, p_end);
  AppendFunction(VantorelFn::IsManagerOpen, L"IsManagerOpen", 0, TYPE_BOOL, 0, 0, p_end);
  AppendFunction(VantorelFn::About, L"About", 0, TYPE_VOID, 0, 0, p_end);
  AppendFunction(VantorelFn::PrintTimes, L"PrintTimes", 0, TYPE_VOID, 0, 1, L"state", 0, TYPE_BOOL, p_end);
  // Action does no work of its own: dispatch forwards its six arguments to the global test hook,
  // and only when one is set.
  AppendFunction(VantorelFn::Action, L"Action", 0, TYPE_VOID, 0, 6,
                 L"index", 0, TYPE_INT,
                 L"ref", 0, TYPE_REFTARG, f_keyArgDefault, static_cast<ReferenceTarget*>(nullptr),
                 L"interface", 0, TYPE_INTERFACE, f_keyArgDefault, static_cast<FPInterface*>(nullptr),
                 L"index2", 0, TYPE_INT, f_keyArgDefault, 0,
                 L"index3", 0, TYPE_INT, f_keyArgDefault, 0,
                 L"value", 0, TYPE_FLOAT, f_keyArgDefault, 0.0, p_end);
  AppendFunction(VantorelFn::MergeForNetworkRender, L"MergeForNetworkRender", 0, TYPE_BOOL, 0, 0, p_end);
  AppendFunction(VantorelFn::SetMergeForNetworkRender, L"SetMergeForNetworkRender", 0, TYPE_VOID, 0, 1, L"state", 0,
                 TYPE_BOOL, p_end);
  AppendFunction(VantorelFn::SaveRefsAsMerged, L"SaveRefsAsMerged", 0, TYPE_BOOL, 0, 0, p_end);
  AppendFunction(VantorelFn::SetSaveRefsAsMerged, L"SetSaveRefsAsMerged", 0, TYPE_VOID, 0, 1, L"state", 0, TYPE_BOOL,
                 p_end);
  // Every AdvancedReset argument is optional; an omitted bit array or table reaches AdvancedReset
  // as a null pointer.
  AppendFunction(VantorelFn::AdvancedReset, L"AdvancedReset", 0, TYPE_VOID, 0, 5,
                 L"selection", 0, TYPE_INT, f_keyArgDefault, 1,
                 L"category", 0, TYPE_BITARRAY, f_keyArgDefault, static_cast<BitArray*>(nullptr),
                 L"parameters", 0, TYPE_BITARRAY, f_keyArgDefault, static_cast<BitArray*>(nullptr),
                 L"references", 0, TYPE_INDEX_TAB, f_keyArgDefault, static_cast<Tab<int>*>(nullptr),
                 L"nodes", 0, TYPE_INODE_TAB, f_keyArgDefault, static_cast<INodeTab*>(nullptr), p_end);
}
// clang-format on

// The operations a script asks for are refused while a reference operation
// runs: the script is then a callback of that operation (OperationGuard.h).
FPStatus VantorelInterface::_dispatch_fn(FunctionID fid, TimeValue /*t*/, FPValue& result, FPParams* p) {
  // A call with no parameter block reads from an empty local one instead of null, so the functions
  // that take no arguments still run.
  FPParams none;
  if (!p) p = &none;
  switch (fid) {
    case VantorelFn::AddVantorel:
      RefuseWhileOperationRuns(L"Vantorel.AddVantorel");
      // Null strings become empty WStrs; the four BOOLs follow in declaration order: load, active,
      // proxy in viewport, proxy in render.
      result.LoadNode(AddVantorel(WStr(p->params[0].s ? p->params[0].s : L""),
                                  WStr(p->params[1].s ? p->params[1].s : L""), p->params[2].i, p->params[3].i,
                                  p->params[4].i, p->params[5].i));
      return FPS_OK;
    case VantorelFn::AddVantorelDialog:
      RefuseWhileOperationRuns(L"Vantorel.AddVantorelDialog");
      AddVantorelDialog();
      return FPS_OK;
    case VantorelFn::NumVantorel:
      // NumVantorel, GetVantorel and GetAllVantorel all read the same collection, so index i in a
      // script names the node at position i of GetAllVantorel.
      result.LoadInt(TYPE_INT, CollectHelperNodes().Count());
      return FPS_OK;
    case VantorelFn::GetVantorel: {
      const int index = p->params[0].i;
      result.LoadNode(HelperNodeAt(GetAllReferenceHelperNodes(), index));
      return FPS_OK;
    }
    case VantorelFn::GetAllVantorel:
      // The table is allocated for the by-value result type TYPE_INODE_TAB_BV.
      result.LoadNodeTab(TYPE_INODE_TAB_BV, new INodeTab(GetAllReferenceHelperNodes()));
      return FPS_OK;
    case VantorelFn::RemoveAllVantorel:
      RefuseWhileOperationRuns(L"Vantorel.RemoveAllVantorel");
      RemoveAllVantorel();
      return FPS_OK;
    case VantorelFn::ReloadVantorel:
      RefuseWhileOperationRuns(L"Vantorel.ReloadVantorel");
      ReloadVantorel(IndexTab(p, 0));
      return FPS_OK;
    case VantorelFn::RemoveVantorel:
      RefuseWhileOperationRuns(L"Vantorel.RemoveVantorel");
      RemoveVantorel(IndexTab(p, 0));
      return FPS_OK;
    case VantorelFn::ResetVantorel:
      RefuseWhileOperationRuns(L"Vantorel.ResetVantorel");
      ResetVantorel(IndexTab(p, 0));
      return FPS_OK;
    case VantorelFn::DuplicateVantorel:
      RefuseWhileOperationRuns(L"Vantorel.DuplicateVantorel");
      DuplicateVantorel(IndexTab(p, 0));
      return FPS_OK;
    case VantorelFn::MergeVantorel:
      RefuseWhileOperationRuns(L"Vantorel.MergeVantorel");
      MergeVantorel(IndexTab(p, 0));
      return FPS_OK;
    case VantorelFn::OpenManager:
      RunScript(kOpenManagerScript, FALSE, nullptr, FALSE);
      return FPS_OK;
    case VantorelFn::CloseManager:
      RunScript(kCloseManagerScript, FALSE, nullptr, FALSE);
      return FPS_OK;
    case VantorelFn::IsManagerOpen:
      result.LoadInt(TYPE_BOOL, IsManagerOpen());
      return FPS_OK;
    case VantorelFn::About:
      ShowAboutDialog();
      return FPS_OK;
    case VantorelFn::PrintTimes:
      // Any nonzero state is stored as 1.
      SetPrintTimes(p->params[0].i ? 1 : 0);
      return FPS_OK;
    case VantorelFn::Action: {
      const FPValue& value = p->params[5];
      if (auto run = GetTestActionHooks().global)
        run(p->params[0].i, p->params[1].r, p->params[2].fpi, p->params[3].i, p->params[4].i,
            value.type == TYPE_DOUBLE ? static_cast<float>(value.dbl) : value.f);
      return FPS_OK;
    }
    case VantorelFn::MergeForNetworkRender:
      result.LoadInt(TYPE_BOOL, ReadMergeForNetworkRender() ? TRUE : FALSE);
      return FPS_OK;
    case VantorelFn::SetMergeForNetworkRender:
      WriteMergeForNetworkRender(p->params[0].i);
      return FPS_OK;
    case VantorelFn::SaveRefsAsMerged:
    case VantorelFn::GetSaveVantorelAsMerged:
      result.LoadInt(TYPE_BOOL, GetSaveRefsAsMergedFlag());
      return FPS_OK;
    case VantorelFn::SetSaveRefsAsMerged:
    case VantorelFn::SetSaveVantorelAsMerged:
      SetSaveRefsAsMergedFlag(p->params[0].i);
      return FPS_OK;
    case VantorelFn::GetShowDuplicatedNamesWarning:
      result.LoadInt(TYPE_BOOL, GetShowDuplicatedNamesWarning());
      return FPS_OK;
    case VantorelFn::SetShowDuplicatedNamesWarning:
      SetShowDuplicatedNamesWarning(p->params[0].i);
      return FPS_OK;
    case VantorelFn::AdvancedReset:
      RefuseWhileOperationRuns(L"Vantorel.AdvancedReset");
      AdvancedReset(p->params[0].i, p->params[1].bits, p->params[2].bits, p->params[3].i_tab, p->params[4].n_tab);
      return FPS_OK;
    default:
      return FPS_NO_SUCH_FUNCTION;
  }
}

// ------------------------------------------------------------ implementations

VantorelHelper* GetHelperOfNode(INode* node) {
  // A null node, a node with no object, or an object of another class gives null; the class id
  // test comes first, so dynamic_cast only runs on objects that report the helper's class.
  if (!node) return nullptr;
  Object* object = node->GetObjectRef();
  if (!object || object->ClassID() != VANTORELHELPER_CLASS_ID) return nullptr;
  return dynamic_cast<VantorelHelper*>(object);
}

INodeTab GetAllReferenceHelperNodes() { return CollectHelperNodes(); }

INode* AddVantorel(const WStr& fileName, const WStr& proxyFileName, BOOL load, BOOL active, BOOL proxyViewport,
                   BOOL proxyRender) {
  // Marks a reference operation as running until the function returns, so script calls arriving
  // from the broadcasts below are refused.
  const OperationGuard guard;
  Interface* ip = GetCOREInterface();
  auto* helper = new VantorelHelper(FALSE);
  // The node's creation and its layer change are broadcast; a handler may
  // delete the new node (and with it the helper) before the load, and the
  // load may lose them the same way (it reports that itself).
  const HelperWatch watch(helper);
  WStr baseName = GetFileBaseName(fileName);
  // The node is named after the file's base name, made unique by MakeUniqueHelperName; an empty
  // base name leaves the naming to the host.
  INode* node = baseName.Length() > 0 ? ip->CreateObjectNode(helper, MakeUniqueHelperName(baseName).data())
                                      : ip->CreateObjectNode(helper);
  // The node is read only while its helper lives: a handler that deleted
  // the node took the helper (its only dependent) with it.
  const AnimHandle nodeHandle = watch.Gone() ? 0 : Animatable::GetHandleByAnim(node);
  // True when creation gave no node, when the helper is gone, or when the saved handle no longer
  // leads to this node.
  auto removed = [&] { return !node || watch.Gone() || Animatable::GetAnimByHandle(nodeHandle) != node; };
  auto reportRemoved = [] {
    const HelperGoneError gone;
    ReportReferenceError(nullptr, L"Error Adding Reference", FALSE, FALSE, -1, &gone);
  };
  // The same check follows every broadcasting step: on loss the error is reported, the manager is
  // refreshed, and null is returned.
  if (removed()) {
    reportRemoved();
    RequestManagerRefresh();
    return nullptr;
  }
  // Freezing the node is broadcast too.
  node->Freeze(TRUE);
  if (removed()) {
    reportRemoved();
    RequestManagerRefresh();
    return nullptr;
  }
  ILayerManager* layers = ip->GetLayerManager();
  ILayer* current = layers ? layers->GetCurrentLayer() : nullptr;
  if (current && node->GetLayer() != current) current->AddToLayer(node);
  if (removed()) {
    reportRemoved();
    RequestManagerRefresh();
    return nullptr;
  }

  // The accessor is off while the five parameters are written, so these sets are stored without
  // its reaction, such as a reload when the file name changes.
  helper->SetAccessorEnabled(FALSE);
  if (IParamBlock2* block = helper->GetPBlock()) {
    block->SetValue(VH_ACTIVE, 0, active ? 1 : 0);
    block->SetValue(VH_FILE_NAME, 0, fileName.data());
    block->SetValue(VH_PROXY_FILE_NAME, 0, proxyFileName.data());
    block->SetValue(VH_USE_PROXY_IN_VIEWPORT, 0, proxyViewport ? 1 : 0);
    block->SetValue(VH_USE_PROXY_IN_RENDER, 0, proxyRender ? 1 : 0);
  }
  // On again before the load: a callback of the load that sets this
  // reference's Active or FileName is refused, not stored unnoticed.
  helper->SetAccessorEnabled(TRUE);
  if (load) LoadReference(helper);
  // After the load only the manager is refreshed; the caller gets null for a lost node and a node
  // otherwise.
  if (removed()) {
    RequestManagerRefresh();
    return nullptr;
  }
  RequestManagerRefresh();
  return node;
}

void AddVantorelDialog() {
  WStr folder;
  // The browse starts in the last folder used, which is read from the settings.
  GetIniString(SettingKey(kLastFileDirKey), folder);
  StringTab chosen;
  // A cancelled browse still frees whatever the dialog put into the string table.
  if (!BrowseReferenceFile(folder, WStr(kBrowseTitle), chosen)) {
    ClearStringTab(chosen);
    return;
  }
  // Every existing helper is first unselected in the manager; new helpers keep SelectedInManager's
  // default of TRUE, so the ones added here are the ones left selected.
  for (INode* node : CollectHelperNodes()) {
    VantorelHelper* helper = GetHelperOfNode(node);
    if (helper && helper->GetPBlock()) helper->GetPBlock()->SetValue(VH_SELECTED_IN_MANAGER, 0, 0);
  }
  WStr lastDir;
  // With several files chosen, entry 0 is their folder and the others are names in it: {"scenes",
  // "a.max", "b.max"} adds scenes/a.max and scenes/b.max. A single file comes as its full path.
  if (chosen.Count() > 1) {
    const WStr& dir = *chosen[0];
    // PreProcess and PostProcess bracket the adds as one batch.
    PreProcess();
    for (int i = 1; i < chosen.Count(); ++i) {
      // The platform's separator: a folder and a name joined with "\"
      // name no file here.
      WStr path = dir;
      path += L"/";
      path += *chosen[i];
      AddVantorel(path, WStr(), TRUE, TRUE, FALSE, FALSE);
    }
    PostProcess();
    lastDir = dir;
  } else if (chosen.Count() == 1) {
    AddVantorel(*chosen[0], WStr(), TRUE, TRUE, FALSE, FALSE);
    lastDir = GetDirectoryPart(*chosen[0]);
  }
  ClearStringTab(chosen);
  // The folder of this pick becomes the start of the next browse.
  SetIniString(SettingKey(kLastFileDirKey), lastDir);
}

namespace {

// Applies operation to each helper named by a 0-based index into the helper node list taken at
// entry; out-of-range indices are skipped and operation's result is ignored. An empty index list
// or a scene with no helpers returns before any guard or batch is opened.
void ForEachIndexedHelper(const Tab<int>& indices, int (*operation)(VantorelHelper*)) {
  if (indices.Count() == 0) return;
  INodeTab nodes = GetAllReferenceHelperNodes();
  if (nodes.Count() == 0) return;
  const OperationGuard guard;
  // By handle: one helper's operation may delete other helpers' nodes.
  std::vector<AnimHandle> handles;
  for (INode* node : nodes) handles.push_back(Animatable::GetHandleByAnim(node));
  // A batch is opened only when no operation runs yet, so a call from inside an operation joins it
  // instead of opening a second one.
  const bool opened = !IsInOperation();
  if (opened) PreProcess();
  for (int index : indices) {
    if (index < 0 || index >= static_cast<int>(handles.size())) continue;
    // The handle of a node deleted by an earlier operation gives null, which GetHelperOfNode turns
    // into a skip.
    auto* node = static_cast<INode*>(Animatable::GetAnimByHandle(handles[static_cast<size_t>(index)]));
    if (VantorelHelper* helper = GetHelperOfNode(node)) operation(helper);
  }
  if (opened) PostProcess();
}

// Deletes the helper nodes with the removing flag raised; quiet on failure.
// A helper whose nodes the host would not all delete refuses its node's
// deletion (its unload has reported why): the others still go. One at a
// time, by handle: a helper's dismiss may delete other helpers' nodes.
void RemoveHelperNodes(INodeTab& nodes) {
  const OperationGuard guard;
  std::vector<AnimHandle> handles;
  for (INode* node : nodes) handles.push_back(Animatable::GetHandleByAnim(node));
  for (AnimHandle handle : handles) {
    auto* node = static_cast<INode*>(Animatable::GetAnimByHandle(handle));
    if (!node) continue;
    // Each deletion is tried on its own, so one node that fails does not stop the others.
    try {
      GetCOREInterface()->DeleteNode(node, FALSE);
    } catch (...) {
    }
  }
  try {
    // The redraw and the refresh that clears undo happen only when at least one node was listed.
    if (!handles.empty()) {
      GetCOREInterface()->RedrawViews(GetCOREInterface()->GetTime());
      RequestManagerRefreshAndClearUndo();
    }
  } catch (...) {
  }
  // The removing flag raised by the callers is lowered here, after every deletion has been tried.
  SetRemovingHelpers(FALSE);
}

}  // namespace

// Both run through ForEachIndexedHelper, so their indices are 0-based positions in the helper node
// list at the time of the call.
void ReloadVantorel(const Tab<int>& indices) { ForEachIndexedHelper(indices, &ReloadHelper); }
void ResetVantorel(const Tab<int>& indices) { ForEachIndexedHelper(indices, &ResetHelper); }

void RemoveVantorel(const Tab<int>& indices) {
  // The flag goes up before the nodes are gathered; if gathering throws, it is lowered and nothing
  // is deleted.
  SetRemovingHelpers(TRUE);
  INodeTab chosen;
  try {
    INodeTab nodes = GetAllReferenceHelperNodes();
    std::unordered_set<INode*> listed;
    for (int index : indices) {
      INode* node = HelperNodeAt(nodes, index);
      // Duplicate indices name a node once, in first-seen order: {2, 2, 0} removes nodes 2 and 0
      // in that order.
      if (node && listed.insert(node).second) chosen.Append(node);
    }
  } catch (...) {
    SetRemovingHelpers(FALSE);
    return;
  }
  RemoveHelperNodes(chosen);
}

void RemoveAllVantorel() {
  // As in RemoveVantorel, the flag is lowered and nothing is deleted when the node list cannot be
  // gathered.
  SetRemovingHelpers(TRUE);
  INodeTab nodes;
  try {
    nodes = GetAllReferenceHelperNodes();
  } catch (...) {
    SetRemovingHelpers(FALSE);
    return;
  }
  RemoveHelperNodes(nodes);
}

void MergeVantorel(const Tab<int>& indices) {
  if (indices.Count() == 0) return;
  const OperationGuard guard;
  INodeTab nodes = GetAllReferenceHelperNodes();
  // A merge removes its helper node (and with a cleared undo buffer frees
  // the helper): each node is taken once, and only while it is still in
  // the scene.
  std::unordered_set<INode*> listed;
  INodeTab chosen;
  for (int index : indices) {
    INode* node = HelperNodeAt(nodes, index);
    if (node && listed.insert(node).second) chosen.Append(node);
  }
  for (INode* node : chosen) {
    if (!GetAllReferenceHelperNodes().Contains(node)) continue;
    if (VantorelHelper* helper = GetHelperOfNode(node)) MergeHelper(helper);
  }
}

BOOL IsManagerOpen() {
  FPValue result;
  // A script that fails to run, or a result that is not a true boolean, gives FALSE.
  if (!RunScript(kManagerOpenScript, TRUE, &result, FALSE)) return FALSE;
  return result.type == TYPE_BOOL && result.i ? TRUE : FALSE;
}
