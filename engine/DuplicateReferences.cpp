#include "engine/DuplicateReferences.h"

#include <unordered_set>
#include <vector>

#include "Interface.h"
#include "core/ErrorReport.h"
#include "core/NodeCollections.h"
#include "core/OperationState.h"
#include "engine/ManagerRefresh.h"
#include "engine/OperationGuard.h"
#include "engine/UnloadReference.h"
#include "engine/VantorelHelper.h"
#include "engine/VantorelInterface.h"
#include "model/RefMaterial.h"
#include "model/RefNode.h"
#include "refanim/RefAnim.h"

namespace {

// The helpers at the valid positions, each once, in the order first named.
std::vector<VantorelHelper*> ChosenHelpers(const Tab<int>& indices, const INodeTab& helperNodes) {
  std::vector<VantorelHelper*> helpers;
  std::unordered_set<VantorelHelper*> seen;
  for (int index : indices) {
    if (index < 0 || index >= helperNodes.Count()) continue;
    VantorelHelper* helper = GetHelperOfNode(helperNodes[index]);
    if (helper && seen.insert(helper).second) helpers.push_back(helper);
  }
  return helpers;
}

void AppendOnce(INodeTab& nodes, std::unordered_set<INode*>& listed, INode* node) {
  if (node && listed.insert(node).second) nodes.Append(node);
}

// Puts back what remembering the overrides and gathering the nodes took
// away (placeholders for shared nodes, kept loaded flags).
void RestoreRecordsAfterCopy(VantorelHelper* helper) {
  ForEachRecord(helper->RefNodes(), [](RefNode* record) { record->RestoreAfterSave(); });
}

void ReleasePostDuplicateList() {
  Tab<RefAnim*>& list = GetPostDuplicateList();
  Tab<RefAnim*> pending = list;
  list.ZeroCount();
  for (RefAnim* record : pending)
    if (record) record->ReleaseTempState();
}

}  // namespace

void DuplicateVantorel(const Tab<int>& indices) {
  const OperationGuard guard;
  std::vector<VantorelHelper*> copies;
  {
    OperationPhaseScope phase(VT_PHASE_DUPLICATE);
    const INodeTab helperNodes = CollectHelperNodes();
    GetPostDuplicateList().ZeroCount();
    const std::vector<VantorelHelper*> helpers = ChosenHelpers(indices, helperNodes);
    bool failed = false;
    WStr failure;
    MAXException hostError(L"", 0);
    bool hostErrorKept = false;
    try {
      for (VantorelHelper* helper : helpers) RememberOverrides(helper);
      INodeTab toClone;
      std::unordered_set<INode*> listed;
      for (INode* node : helperNodes) {
        VantorelHelper* helper = GetHelperOfNode(node);
        bool chosen = false;
        for (VantorelHelper* h : helpers) chosen = chosen || h == helper;
        if (!chosen) continue;
        AppendOnce(toClone, listed, node);
        INodeTab gathered;
        ForEachRecord(helper->RefNodes(), [&](RefNode* record) { record->GatherNodes(gathered); });
        ForEachRecord(helper->RefMaterials(), [&](RefMaterial* record) { record->GatherRefAnimNodes(gathered); });
        for (INode* n : gathered) AppendOnce(toClone, listed, n);
      }
      if (toClone.Count() > 0) {
        Point3 offset(0, 0, 0);
        INodeTab result;
        GetCOREInterface()->CloneNodes(toClone, offset, false, NODE_COPY, nullptr, &result);
        std::unordered_set<VantorelHelper*> found;
        for (INode* clone : result) {
          VantorelHelper* copy = GetHelperOfNode(clone);
          if (copy && found.insert(copy).second) copies.push_back(copy);
        }
      }
    } catch (const MAXException& e) {
      failed = true;
      failure = WStr(L"Error Duplicating Reference");
      hostError = e;
      hostErrorKept = true;
    } catch (...) {
      failed = true;
      failure = WStr(L"Unknown Error Duplicating Reference");
    }
    // The originals get back what the copy took, whatever happened.
    for (VantorelHelper* helper : helpers) {
      try {
        RestoreRecordsAfterCopy(helper);
      } catch (...) {
      }
    }
    ReleasePostDuplicateList();
    if (failed) {
      copies.clear();
      ShowErrorReport(failure, -1, hostErrorKept ? &hostError : nullptr);
    }
  }
  for (VantorelHelper* copy : copies) copy->Reload();
  RequestManagerRefresh();
}
