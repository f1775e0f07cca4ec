#include "engine/SceneSaveState.h"

#include <exception>

#include "Interface.h"
#include "RefMessages.h"
#include "core/ReferenceTransfer.h"

namespace {

constexpr int kTransformRef = 0;
constexpr int kObjectRef = 1;
constexpr int kMaterialRef = 3;

constexpr int kStepLightingRestore = 104;
constexpr int kStepLightingRestore2 = 117;
constexpr int kStepLinkingRestore = 105;

class RefMsgsOff {
 public:
  RefMsgsOff() { DisableRefMsgs(); }
  ~RefMsgsOff() { EnableRefMsgs(); }
  RefMsgsOff(const RefMsgsOff&) = delete;
  RefMsgsOff& operator=(const RefMsgsOff&) = delete;
};

class QuietModeOn {
 public:
  QuietModeOn() : ip_(GetCOREInterface()), was_(ip_->GetQuietMode(FALSE)) { ip_->SetQuietMode(TRUE); }
  ~QuietModeOn() { ip_->SetQuietMode(was_); }
  QuietModeOn(const QuietModeOn&) = delete;
  QuietModeOn& operator=(const QuietModeOn&) = delete;

 private:
  Interface* ip_;
  BOOL was_;
};

// Runs restore on each entry in order; the entries it put back leave the
// table, a failed one stays. The first failure is kept for the caller.
template <typename Entry, typename Restore>
void RestoreEach(std::vector<Entry>& table, std::exception_ptr& failure, Restore restore) {
  std::vector<Entry> left;
  for (Entry& entry : table) {
    try {
      restore(entry);
    } catch (...) {
      if (!failure) failure = std::current_exception();
      left.push_back(entry);
    }
  }
  table.swap(left);
}

}  // namespace

SceneSaveState& GetSceneSaveState() {
  static SceneSaveState state;
  return state;
}

BOOL IsSaveAsMergedMode() { return GetSceneSaveState().saveAsMerged; }

void RestoreSceneSaveTables(int& step) {
  SceneSaveState& s = GetSceneSaveState();
  std::exception_ptr failure;
  {
    RefMsgsOff off;
    // A node deleted meanwhile has nothing to take back: the holder's
    // parts go with the holder. A material a user's callback gave the
    // lightened node since is the user's edit, which its record has taken.
    RestoreEach(s.lightened, failure, [](NodeWithData& e) {
      if (!NodeStillExists(e.node, e.nodeHandle)) return;
      if (e.transform) e.node->ReplaceReference(kTransformRef, e.transform);
      e.node->ReplaceReference(kObjectRef, e.object);
      if (!e.node->GetReference(kMaterialRef)) e.node->ReplaceReference(kMaterialRef, e.material);
    });
  }
  step = kStepLightingRestore;
  // The shell of a node deleted meanwhile goes without handing anything
  // back; a shell deleted meanwhile took the dependents with it.
  RestoreEach(s.auxNodes, failure, [](NodeWithAuxNode& e) {
    if (!e.auxNode || !NodeStillExists(e.auxNode, e.auxHandle)) return;
    if (NodeStillExists(e.node, e.nodeHandle)) TransferDependentRefs(e.auxNode, e.node, FALSE);
    INode* aux = e.auxNode;
    e.auxNode = nullptr;
    GetCOREInterface()->DeleteNode(aux, TRUE, FALSE);
  });
  step = kStepLightingRestore2;
  {
    QuietModeOn quiet;
    // A node no longer below the node the save linked it to was linked
    // elsewhere by a user's callback since: that link is the user's edit,
    // which the node's record has taken, and stays.
    RestoreEach(s.relinks, failure, [](NodeToRelink& e) {
      if (!e.parent || !e.NodesExist()) return;
      if (e.holdingNode && e.child->GetParentNode() != e.holdingNode) return;
      e.parent->AttachChild(e.child, FALSE);
    });
  }
  step = kStepLinkingRestore;
  if (failure) std::rethrow_exception(failure);
}

void ReleaseTemporarySaveEntry() {
  SceneSaveState& s = GetSceneSaveState();
  Interface* ip = GetCOREInterface();
  if (s.holderNode) {
    INode* node = s.LiveHolderNode();
    s.holderNode = nullptr;
    s.holder = nullptr;
    s.holderNodeHandle = 0;
    if (node) ip->DeleteNode(node, TRUE, FALSE);
  }
  if (!s.holdingRoot) return;
  // An entry a user's callback deleted has nothing left to delete.
  if (INode* holding = s.LiveHoldingRoot()) {
    INode* root = ip->GetRootNode();
    for (int i = root->GetXRefFileCount() - 1; i >= 0; --i) {
      if (root->GetXRefTree(i) != holding) continue;
      // Nodes that could not be linked back stay with their entry.
      if (holding->NumberOfChildren() > 0) return;
      root->DeleteXRefFile(i);
      break;
    }
  }
  s.holdingRoot = nullptr;
  s.holdingRootHandle = 0;
}

void PutBackTakenOutExclEntries(SceneSaveState& s) {
  if (s.takenOutExclEntries.empty()) return;
  // Taken out of the state first: the lists' dependents may run a user's
  // code, and a save from there must not put the same entries back twice.
  std::vector<TakenOutExclEntry> entries;
  entries.swap(s.takenOutExclEntries);
  PutBackExclEntries(entries);
}

void ForgetSceneSaveState() {
  SceneSaveState& s = GetSceneSaveState();
  s.takenOutExclEntries.clear();
  s.relinks.clear();
  s.lightened.clear();
  s.auxNodes.clear();
  s.holdingRoot = nullptr;
  s.holderNode = nullptr;
  s.holder = nullptr;
  s.holdingRootHandle = 0;
  s.holderNodeHandle = 0;
  s.saveAsMerged = FALSE;
  s.workbenchSelection.clear();
  s.preSaveSeen = false;
}
