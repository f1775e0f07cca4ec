#include "engine/DuplicateReferences.h"

#include <unordered_set>
#include <vector>

#include "Interface.h"
#include "NotifyCodes.h"
#include "core/ErrorReport.h"
#include "core/NodeCollections.h"
#include "core/OperationState.h"
#include "engine/CopyRepoint.h"
#include "engine/HelperWatch.h"
#include "engine/ManagerRefresh.h"
#include "engine/OperationGuard.h"
#include "engine/UnloadReference.h"
#include "engine/VantorelHelper.h"
#include "engine/VantorelInterface.h"
#include "model/RefMaterial.h"
#include "model/RefNode.h"
#include "refanim/RefAnim.h"

namespace {

// A chosen helper with its node, both watched by handle: remembering the
// overrides and the host's copy are broadcast, and a handler may delete
// helper nodes meanwhile.
struct ChosenHelper {
  ChosenHelper(VantorelHelper* helper, INode* node)
      : watch(helper), node(node), nodeHandle(Animatable::GetHandleByAnim(node)) {}
  VantorelHelper* Get() const {
    VantorelHelper* helper = watch.Get();
    return helper && Animatable::GetAnimByHandle(nodeHandle) == node ? helper : nullptr;
  }
  HelperWatch watch;
  INode* node;
  AnimHandle nodeHandle;
};

// The helpers at the valid positions, each once, in the order first named.
std::vector<ChosenHelper> ChosenHelpers(const Tab<int>& indices, const INodeTab& helperNodes) {
  std::vector<ChosenHelper> helpers;
  std::unordered_set<VantorelHelper*> seen;
  for (int index : indices) {
    if (index < 0 || index >= helperNodes.Count()) continue;
    VantorelHelper* helper = GetHelperOfNode(helperNodes[index]);
    if (helper && seen.insert(helper).second) helpers.emplace_back(helper, helperNodes[index]);
  }
  return helpers;
}

// The nodes the host deletes while it copies: the copy's result may name
// nodes a handler of its broadcasts deleted.
void OnCloneNodeDeleted(void* param, NotifyInfo* info) {
  if (info) static_cast<std::unordered_set<INode*>*>(param)->insert(static_cast<INode*>(info->callParam));
}

void AppendOnce(INodeTab& nodes, std::unordered_set<INode*>& listed, INode* node) {
  if (node && listed.insert(node).second) nodes.Append(node);
}

// Puts back what remembering the overrides and gathering the nodes took
// away (placeholders for shared nodes, kept loaded flags).
void RestoreRecordsAfterCopy(VantorelHelper* helper) {
  const HelperWatch watch(helper);
  ForEachRecordWatched(watch, helper->RefNodes(), [](RefNode* record) { record->RestoreAfterSave(); });
}

// Each record is looked up by handle when its turn comes: the clone, and
// the records released before it, may have deleted it.
void ReleasePostDuplicateList() {
  Tab<AnimHandle>& list = GetPostDuplicateList();
  Tab<AnimHandle> pending = list;
  list.ZeroCount();
  for (AnimHandle handle : pending)
    if (auto* record = dynamic_cast<RefAnim*>(Animatable::GetAnimByHandle(handle))) record->ReleaseTempState();
}

}  // namespace

void DuplicateVantorel(const Tab<int>& indices) {
  const OperationGuard guard;
  // Watched from the moment they are found: putting the originals back
  // and each copy's reload are broadcast, and may delete copies.
  // Each copy with the helper it was copied from.
  struct Copy {
    HelperWatch copy;
    HelperWatch original;
  };
  std::vector<Copy> copies;
  {
    OperationPhaseScope phase(VT_PHASE_DUPLICATE);
    const INodeTab helperNodes = CollectHelperNodes();
    GetPostDuplicateList().ZeroCount();
    const std::vector<ChosenHelper> helpers = ChosenHelpers(indices, helperNodes);
    bool failed = false;
    WStr failure;
    MAXException hostError(L"", 0);
    bool hostErrorKept = false;
    std::unordered_set<INode*> deletedWhileCopying;
    try {
      // A helper deleted meanwhile is not copied.
      for (const ChosenHelper& chosen : helpers) {
        try {
          if (VantorelHelper* helper = chosen.Get()) RememberOverrides(helper);
        } catch (const HelperGoneError&) {
        }
      }
      INodeTab toClone;
      std::unordered_set<INode*> listed;
      for (const ChosenHelper& chosen : helpers) {
        VantorelHelper* helper = chosen.Get();
        if (!helper) continue;
        AppendOnce(toClone, listed, chosen.node);
        INodeTab gathered;
        ForEachRecord(helper->RefNodes(), [&](RefNode* record) { record->GatherNodes(gathered); });
        ForEachRecord(helper->RefMaterials(), [&](RefMaterial* record) { record->GatherRefAnimNodes(gathered); });
        for (INode* n : gathered) AppendOnce(toClone, listed, n);
      }
      if (toClone.Count() > 0) {
        Point3 offset(0, 0, 0);
        INodeTab sources;
        INodeTab result;
        RegisterNotification(&OnCloneNodeDeleted, &deletedWhileCopying, NOTIFY_SCENE_PRE_DELETED_NODE);
        try {
          GetCOREInterface()->CloneNodes(toClone, offset, false, NODE_COPY, &sources, &result);
        } catch (...) {
          UnRegisterNotification(&OnCloneNodeDeleted, &deletedWhileCopying, NOTIFY_SCENE_PRE_DELETED_NODE);
          throw;
        }
        UnRegisterNotification(&OnCloneNodeDeleted, &deletedWhileCopying, NOTIFY_SCENE_PRE_DELETED_NODE);
        std::unordered_set<VantorelHelper*> found;
        for (int i = 0; i < result.Count(); ++i) {
          INode* clone = result[i];
          if (deletedWhileCopying.count(clone)) continue;
          VantorelHelper* copy = GetHelperOfNode(clone);
          VantorelHelper* original = i < sources.Count() ? GetHelperOfNode(sources[i]) : nullptr;
          if (copy && found.insert(copy).second) copies.push_back({HelperWatch(copy), HelperWatch(original)});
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
    for (const ChosenHelper& chosen : helpers) {
      try {
        if (VantorelHelper* helper = chosen.Get()) RestoreRecordsAfterCopy(helper);
      } catch (...) {
      }
    }
    ReleasePostDuplicateList();
    if (failed) {
      copies.clear();
      ShowErrorReport(failure, -1, hostErrorKept ? &hostError : nullptr);
    }
  }
  for (const Copy& made : copies) {
    VantorelHelper* copy = made.copy.Get();
    if (!copy || copy->Reload() != TRUE) continue;
    // The plug-in's own work, which the records do not take for the
    // user's edits. The reload may have run user code: both helpers are
    // looked up again.
    const OperationPhaseScope phase(VT_PHASE_DUPLICATE);
    RepointCopyAtItsOwnNodes(made.original.Get(), made.copy.Get());
  }
  RequestManagerRefresh();
}
