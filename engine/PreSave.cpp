#include "engine/PreSave.h"

#include <chrono>
#include <exception>

#include "Control.h"
#include "Interface.h"
#include "MaxScript.h"
#include "SuperClassIds.h"
#include "WindowRegistry.h"
#include "core/EmptyController.h"
#include "core/ErrorReport.h"
#include "core/LastSavedPath.h"
#include "core/NodeCollections.h"
#include "core/NodePipeline.h"
#include "core/OperationState.h"
#include "core/PathUtils.h"
#include "core/PlaceholderMakers.h"
#include "core/RefHolder.h"
#include "core/ReferenceTransfer.h"
#include "core/Settings.h"
#include "core/StringLoader.h"
#include "core/WaitCursor.h"
#include "core/EmptyBaseObject.h"
#include "core/EmptyShape.h"
#include "engine/HelperSnapshot.h"
#include "engine/HelperWatch.h"
#include "engine/OperationBracket.h"
#include "engine/OperationGuard.h"
#include "engine/ReferenceLayers.h"
#include "engine/RenderProxySwap.h"
#include "engine/SceneSaveState.h"
#include "engine/SlateEditorState.h"
#include "engine/UnloadReference.h"
#include "engine/VantorelHelper.h"
#include "model/NodeListRecords.h"
#include "model/RefNode.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kTemporaryEntryString = 7;  // "VTTXR"
constexpr const MCHAR* kHolderNodeName = L"VTHN";
constexpr const MCHAR* kHolderGoneText = L"The save's temporary entry or its holder node was deleted during the save";
constexpr const MCHAR* kWorkbenchTitle = L"Animation Workbench";
constexpr const MCHAR* kWorkbenchTrackSetScript =
    L"wb=TrackViewNodes.selection_set_manager.MZWB_Track_Set;for i=wb.numsubs to 1 by -1 do "
    L"deleteTrackViewController wb wb[i].controller;";
constexpr int kTransformRef = 0;
constexpr int kObjectRef = 1;
constexpr int kMaterialRef = 3;
constexpr int kPartsPerLightenedNode = 3;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

struct LightenEntry {
  INode* node;
  Matrix3 transform;
  AnimHandle handle = Animatable::GetHandleByAnim(node);
};

// Render mode stays on for the life of a scope.
class RenderModeOn {
 public:
  RenderModeOn() { SetRenderMode(TRUE); }
  ~RenderModeOn() { SetRenderMode(FALSE); }
  RenderModeOn(const RenderModeOn&) = delete;
  RenderModeOn& operator=(const RenderModeOn&) = delete;
};

// A node the plug-in turned into a shell: its transform is an
// EmptyController or its base object a placeholder.
bool IsShellNode(INode* node) {
  Control* controller = node->GetTMController();
  if (controller && controller->ClassID() == EMPTY_CONTROLLER_CLASS_ID) return true;
  Object* base = GetNodeBaseObject(node);
  return base && (base->ClassID() == EMPTY_BASE_OBJECT_CLASS_ID || base->ClassID() == EMPTY_SHAPE_CLASS_ID);
}

void DropLeftHelpers(INode* mainRoot) {
  Tab<VantorelHelper*>& helpers = GetAllHelpers();
  for (int i = helpers.Count() - 1; i >= 0; --i) {
    INode* root = helpers[i]->GetHelperSceneRoot();
    if (!root || root != mainRoot) helpers.Delete(i, 1);
  }
}

void CreateTemporaryEntry(SceneSaveState& s, INode* mainRoot) {
  Interface* ip = GetCOREInterface();
  const MCHAR* entryName = GetString(kTemporaryEntryString);
  const int index = mainRoot->AddNewXRefFile(entryName ? entryName : L"VTTXR", FALSE, TRUE);
  s.holdingRoot = mainRoot->GetXRefTree(index);
  s.holdingRootHandle = Animatable::GetHandleByAnim(s.holdingRoot);
  auto* holder = new RefHolder();
  const AnimHandle holderHandle = Animatable::GetHandleByAnim(holder);
  // The node's creation is broadcast, and a user's callback may delete it
  // (and its holder with it) or the entry at once: the node is found again
  // through its holder, and nothing is taken out of the scene without both.
  ip->CreateObjectNode(holder, kHolderNodeName);
  INode* node = Animatable::GetAnimByHandle(holderHandle) == holder ? NodeOfObject(holder) : nullptr;
  if (node) {
    s.holder = holder;
    s.holderNode = node;
    s.holderNodeHandle = Animatable::GetHandleByAnim(node);
  }
  INode* holding = s.LiveHoldingRoot();
  if (!node || !holding) {
    // A holder node left outside the entry would be written to the file.
    ReleaseTemporarySaveEntry();
    throw MAXException(kHolderGoneText, 0);
  }
  holding->AttachChild(node, FALSE);
}

// Normal mode, items 1 to 4 for one referenced node of a reference that is
// not persisted.
void PlanNode(SceneSaveState& s, RefNode* record, INode* mainRoot, std::vector<LightenEntry>& lighten) {
  INode* node = record->GetNode();
  INode* parent = node ? node->GetParentNode() : nullptr;
  if (!parent) return;
  if (record->IsOverridden(REFNODE_OVR_CHILDREN)) {
    // A child out of the scene (a redo took it out without a word to the
    // record) stays out: relinked for the write, it would be back after it.
    for (INode* child : record->GetChildren())
      if (child && child->GetParentNode()) s.relinks.push_back({child, node, mainRoot, true});
  }
  RefNode* parentRecord = GetRefNodeFromAnim(parent);
  const bool parentLightened =
      parentRecord && parentRecord->IsObjectShared() && HasReplaceableTransform(parent);
  if (record->IsObjectShared()) {
    if (HasReplaceableTransform(node)) {
      Matrix3 tm = node->GetNodeTM(0);
      bool world = true;
      ReferenceTarget* recorded = record->GetParent();
      const bool parentShared = parentRecord && parentRecord->IsObjectShared();
      if (!parentShared && recorded && recorded->SuperClassID() == BASENODE_CLASS_ID) {
        tm = tm * Inverse(static_cast<INode*>(recorded)->GetNodeTM(0));
        world = false;
      }
      if (!record->IsModifiersLocked()) lighten.push_back({node, tm});
      if (world) s.relinks.push_back({node, parent, mainRoot});
      return;
    }
    s.auxNodes.emplace_back(node);
  }
  // Below a referenced parent the node leaves the file with it, unless the
  // parent's reference is persisted: its nodes are written, and this node's
  // tree with them.
  const bool parentWritten = parentRecord && parentRecord->IsPersistRef();
  if (!parentRecord || parentLightened || parentWritten) s.relinks.push_back({node, parent, s.holdingRoot});
}

// A node of a persisted reference is written, with the user's nodes below
// it; one the user linked below a node of a reference that is not
// persisted would leave the file with that parent, and take the user's
// nodes below it along. It is written at the scene's root; its record's
// parent links it back when that reference loads. Only the user's link
// puts a node below another reference's node.
void PlanWrittenNode(SceneSaveState& s, RefNode* record, INode* mainRoot) {
  if (!record->IsOverridden(REFNODE_OVR_PARENT)) return;
  INode* node = record->GetNode();
  INode* parent = node ? node->GetParentNode() : nullptr;
  RefNode* parentRecord = parent ? GetRefNodeFromAnim(parent) : nullptr;
  if (parentRecord && !parentRecord->IsPersistRef()) s.relinks.push_back({node, parent, mainRoot});
}

void Lighten(SceneSaveState& s, const std::vector<LightenEntry>& lighten) {
  if (lighten.empty()) return;
  // The parts taken off the nodes live only in the holder.
  if (!s.LiveHolderNode()) throw MAXException(kHolderGoneText, 0);
  const int count = s.holder->NumRefs();
  s.holder->SetNumRefs(count + kPartsPerLightenedNode * static_cast<int>(lighten.size()));
  for (std::size_t j = 0; j < lighten.size(); ++j) {
    INode* node = lighten[j].node;
    if (!NodeStillExists(node, lighten[j].handle)) continue;
    NodeWithData data;
    data.node = node;
    data.nodeHandle = Animatable::GetHandleByAnim(node);
    data.transform = dynamic_cast<Control*>(node->GetReference(kTransformRef));
    data.object = dynamic_cast<Object*>(node->GetReference(kObjectRef));
    data.material = dynamic_cast<Mtl*>(node->GetReference(kMaterialRef));
    const int at = count + kPartsPerLightenedNode * static_cast<int>(j);
    s.holder->ReplaceReference(at, data.transform);
    s.holder->ReplaceReference(at + 1, data.object);
    s.holder->ReplaceReference(at + 2, data.material);
    // Outside the merged mode the stand-ins take a move: a user's handler
    // of the write's start after the plug-in's own finds the node so.
    if (s.saveAsMerged) {
      LightenNode(node, lighten[j].transform);
    } else {
      LightenNode(node, lighten[j].transform, StandInMoves::kTaken);
      ReferenceTarget* standIn = node->GetReference(kObjectRef);
      if (standIn != data.object) data.standInObject = Animatable::GetHandleByAnim(standIn);
    }
    s.lightened.push_back(data);
  }
}

void MakeAuxNodes(SceneSaveState& s) {
  Interface* ip = GetCOREInterface();
  // Each shell's creation is broadcast, and a handler may delete nodes of
  // the table (or the helper that then deletes them): an entry is read
  // only while its node exists, and by place, as the table stays put.
  for (std::size_t i = 0; i < s.auxNodes.size(); ++i) {
    if (s.auxNodes[i].auxNode) continue;
    INode* node = s.auxNodes[i].node;
    if (!NodeStillExists(node, s.auxNodes[i].nodeHandle)) continue;
    WStr name(node->GetName());
    INode* aux = ip->CreateObjectNode(CreateStandInObject(GetNodeBaseObject(node)), name.data());
    const AnimHandle auxHandle = Animatable::GetHandleByAnim(aux);
    s.auxNodes[i].auxNode = aux;
    s.auxNodes[i].auxHandle = auxHandle;
    if (!NodeStillExists(node, s.auxNodes[i].nodeHandle) || !NodeStillExists(aux, auxHandle)) continue;
    aux->SetTMController(new EmptyController(node->GetNodeTM(0)));
    TransferDependentRefs(node, aux, FALSE);
  }
}

// What an earlier post-save could not put back is put back before this
// save changes anything; what still fails stays noted and is reported.
void RestoreLeftovers(SceneSaveState& s) {
  if (!s.HasLeftovers() && !s.holdingRoot && !s.holderNode) return;
  int step = -1;
  try {
    RestoreSceneSaveTables(step);
  } catch (const MAXException& e) {
    ShowErrorReport(WStr(L"Error Restoring Scene in PreSave"), step, &e);
  } catch (...) {
    ShowErrorReport(WStr(L"Unknown Error Restoring Scene in PreSave"), step, nullptr);
  }
  ReleaseTemporarySaveEntry();
  ApplyWriteHandlerEdits();
}

}  // namespace

int HasReplaceableTransform(INode* node) {
  Control* controller = node ? node->GetTMController() : nullptr;
  if (!controller || !controller->IsReplaceable()) return FALSE;
  return node->GetBoneNodeOnOff() ? FALSE : TRUE;
}

void PrepareWorkbenchForSave() {
  SceneSaveState& s = GetSceneSaveState();
  s.workbenchSelection.clear();
  if (!FindWindow(nullptr, kWorkbenchTitle)) return;
  Interface* ip = GetCOREInterface();
  for (int i = 0; i < ip->GetSelNodeCount(); ++i)
    s.workbenchSelection.push_back(Animatable::GetHandleByAnim(ip->GetSelNode(i)));
  ExecuteMAXScriptScript(kWorkbenchTrackSetScript, MAXScript::ScriptSource::Dynamic, FALSE, nullptr, TRUE);
  ip->ClearNodeSelection(FALSE);
}

void PreSave(void* /*param*/, NotifyInfo* info) {
  // A reference's nodes written to a file: nothing leaves that file.
  if (IsOwnSaveRunning()) return;
  const OperationGuard guard;
  GetSceneSaveState().preSaveSeen = true;
  VantorelHelper::StartPersistRefReads();
  int step = -1;
  const bool timing = GetPrintTimes() != 0;
  const Clock::time_point start = Clock::now();
  const MCHAR* path = info ? static_cast<const MCHAR*>(info->callParam) : nullptr;
  SetLastSavedPath(WStr(path ? path : L""));
  // Entries that lost their layer leave the tables before the host writes
  // the helpers' layer slots, so the saved names stay in step with them.
  PruneAllRefLayers();
  if (GetAllHelpers().Count() == 0) {
    SetOperationPhase(VT_PHASE_SAVING);
    return;
  }
  SceneSaveState& s = GetSceneSaveState();
  s.planned = false;
  Interface* ip = GetCOREInterface();
  INode* mainRoot = ip->GetRootNode();
  // The wait cursor stays while the host writes the file; the post-save
  // handler puts the arrow back.
  ShowWaitCursor();
  try {
    RestoreLeftovers(s);
    // Nothing more is taken out while an earlier save's changes are not
    // all back: their parts would be lost with the new tables.
    if (s.HasLeftovers() || s.holdingRoot)
      throw MAXException(L"The scene could not be restored after the last save", 0);
    PrepareWorkbenchForSave();
    DropLeftHelpers(mainRoot);
    step = VT_STEP_PRESAVE_CLEANED;

    s.saveAsMerged =
        (ReadMergeForNetworkRender() != 0 && IsTemporaryPath(WStr(path ? path : L""))) || GetSaveRefsAsMergedFlag();
    Tab<VantorelHelper*> helpers = GetAllHelpers();
    if (s.saveAsMerged) {
      RenderModeOn render;
      ForEachLiveHelper(helpers, [](VantorelHelper* helper) {
        if (NeedsProxySwap(helper)) helper->Reload();
      });
    }
    // Making the temporary entry's nodes and remembering the overrides are
    // broadcast: a handler may delete helpers, which are then found no more
    // (a helper that went while its overrides were remembered is skipped).
    std::vector<HelperWatch> watches;
    for (VantorelHelper* helper : GetAllHelpers()) watches.emplace_back(helper);

    SetOperationPhase(VT_PHASE_PRESAVE);
    CreateTemporaryEntry(s, mainRoot);

    std::vector<LightenEntry> lighten;
    double collectTime = 0.0;
    if (s.saveAsMerged) {
      for (INode* node : CollectHelperNodes()) s.relinks.push_back({node, node->GetParentNode(), s.holdingRoot});
      for (INode* node : CollectDescendantNodes(mainRoot))
        if (IsShellNode(node)) lighten.push_back({node, node->GetNodeTM(0)});
    } else {
      // Entries an earlier save took out and its post-save did not put back
      // go back first, so that each is noted at its place in the list.
      PutBackTakenOutExclEntries(s);
      CollectLightExclusionRefs(nullptr, &s.takenOutExclEntries);
      CollectObjectNodeListRefs(nullptr);
      CollectSelectionSetMembership();
      const Clock::time_point collectStart = Clock::now();
      for (const HelperWatch& watch : watches) {
        try {
          if (VantorelHelper* helper = watch.Get()) RememberOverrides(helper);
        } catch (const HelperGoneError&) {
        }
      }
      step = VT_STEP_PRESAVE_REMEMBERED;
      collectTime = SecondsSince(collectStart);
      for (const HelperWatch& watch : watches) {
        VantorelHelper* helper = watch.Get();
        if (!helper) continue;
        const int count = helper->RefNodes().Count();
        if (helper->IsPersistRef()) {
          for (int i = 0; i < count; ++i)
            if (RefNode* record = helper->GetRefNode(i)) PlanWrittenNode(s, record, mainRoot);
          continue;
        }
        for (int i = 0; i < count; ++i)
          if (RefNode* record = helper->GetRefNode(i)) PlanNode(s, record, mainRoot, lighten);
      }
    }

    s.planned = true;
    step = VT_STEP_PRESAVE_LOCDEP_COLLECT;
    MakeAuxNodes(s);
    step = VT_STEP_PRESAVE_LINKING;
    // Each link is broadcast: a node deleted meanwhile is not linked, and
    // nothing more goes into the temporary entry once it was deleted. A
    // node a user's callback linked elsewhere meanwhile stands where that
    // link, the user's, and its follow-up put it.
    for (std::size_t i = 0; i < s.relinks.size(); ++i) {
      const NodeToRelink& entry = s.relinks[i];
      if (entry.holdingNode && entry.holdingNode == s.holdingRoot && !s.LiveHoldingRoot())
        throw MAXException(kHolderGoneText, 0);
      if (entry.holdingNode && entry.NodesExist() && entry.child->GetParentNode() == entry.parent)
        entry.holdingNode->AttachChild(entry.child, FALSE);
    }
    step = VT_STEP_PRESAVE_LIGHTING;
    // After the broadcasts above: a user's callback they run edits the
    // nodes' own parts (a move, a modifier), which its records take and the
    // restore puts back, and not the stand-ins the restore would drop. The
    // file still gets the stand-in and the transform planned for it.
    Lighten(s, lighten);
    step = VT_STEP_PRESAVE_LINKING;
    if (timing) {
      WStr text;
      text.printf(L"\nVT Collect Time: %f\nVT PreSave Time: %f", collectTime, SecondsSince(start));
      ListenerPrint(text);
    }
    // Last, so that no handler called above puts such nodes back into the
    // views before the host writes them.
    if (!s.saveAsMerged) TakeSlateNodesOutForSave();
    s.saveStart = Clock::now();
    SetOperationPhase(VT_PHASE_SAVING);
  } catch (const MAXException& e) {
    ShowErrorReport(WStr(L"Error Saving Scene in PreSave"), step, &e);
    SetOperationPhase(VT_PHASE_NONE);
  } catch (...) {
    ShowErrorReport(WStr(L"Unknown Error Saving Scene in PreSave"), step, nullptr);
    SetOperationPhase(VT_PHASE_NONE);
  }
}
