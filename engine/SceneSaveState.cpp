#include "engine/SceneSaveState.h"

#include <exception>

#include "DerivedObject.h"
#include "Interface.h"
#include "RefMessages.h"
#include "core/ReferenceTransfer.h"
#include "engine/WriteStandInController.h"
#include "model/RefNode.h"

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

// A handler of the write's start that runs after the plug-in's own finds
// the node lightened: a move it made is on the stand-in transform, a
// modifier it added is on a stack over the stand-in object, and the
// restore puts the node's own parts back in their place. Both are the
// user's edits of the node: noted before that, and made again on its own
// parts once the scene is back. Other edits outlast the restore as they
// are (a material, a name, a link).
void NoteWriteHandlerEdits(SceneSaveState& s, const NodeWithData& e) {
  WriteHandlerEdit edit;
  const auto* transform = dynamic_cast<const WriteStandInController*>(e.node->GetTMController());
  if (transform && transform->Moved()) {
    edit.moved = true;
    edit.world = e.node->GetNodeTM(GetCOREInterface()->GetTime());
  }
  Object* standIn = e.standInObject ? dynamic_cast<Object*>(Animatable::GetAnimByHandle(e.standInObject)) : nullptr;
  // The node's object slot: a world-space stack on top, if any.
  auto* object = dynamic_cast<Object*>(e.node->GetReference(kObjectRef));
  if (standIn && object != standIn) {
    // Top first, through the stacks down to the stand-in.
    std::vector<Modifier*> added;
    while (object && object != standIn) {
      auto* stack = object->SuperClassID() == GEN_DERIVOB_CLASS_ID ? dynamic_cast<IDerivedObject*>(object) : nullptr;
      if (!stack) break;
      for (int i = 0; i < stack->NumModifiers(); ++i)
        if (Modifier* mod = stack->GetModifier(i)) added.push_back(mod);
      object = stack->GetObjRef();
    }
    // A stack on anything but the stand-in is not one the handler made.
    if (object == standIn)
      for (auto it = added.rbegin(); it != added.rend(); ++it) edit.modifiers.push_back(std::make_unique<KeepAlive>(*it));
  }
  if (!edit.moved && edit.modifiers.empty()) return;
  edit.node = e.nodeHandle;
  s.handlerEdits.push_back(std::move(edit));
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
    RestoreEach(s.lightened, failure, [&s](NodeWithData& e) {
      if (!NodeStillExists(e.node, e.nodeHandle)) return;
      NoteWriteHandlerEdits(s, e);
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
    // which the node's record has taken, and stays. So does a user's child
    // its parent's record let go of meanwhile (an undo took the link back).
    RestoreEach(s.relinks, failure, [](NodeToRelink& e) {
      if (!e.parent || !e.NodesExist()) return;
      if (e.holdingNode && e.child->GetParentNode() != e.holdingNode) return;
      if (e.listedChild) {
        const RefNode* record = GetRefNodeFromAnim(e.parent);
        if (record && !record->ListsChild(e.child)) return;
      }
      e.parent->AttachChild(e.child, FALSE);
    });
  }
  step = kStepLinkingRestore;
  if (failure) std::rethrow_exception(failure);
}

void ApplyWriteHandlerEdits() {
  SceneSaveState& s = GetSceneSaveState();
  if (s.handlerEdits.empty()) return;
  // Taken out of the state first: what is made here is announced, and
  // nothing is made twice.
  std::vector<WriteHandlerEdit> edits;
  edits.swap(s.handlerEdits);
  Interface* ip = GetCOREInterface();
  // A node an undo record keeps after its deletion has no parent.
  auto liveNode = [](AnimHandle handle) {
    auto* node = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle));
    return node && node->GetParentNode() ? node : nullptr;
  };
  // The file the save wrote holds the node's stand-in and records that
  // had not yet taken these edits: the scene has changes to save.
  ip->SetSaveRequiredFlag(TRUE);
  for (WriteHandlerEdit& edit : edits) {
    if (INode* node = edit.moved ? liveNode(edit.node) : nullptr) node->SetNodeTM(ip->GetTime(), edit.world);
    for (const std::unique_ptr<KeepAlive>& held : edit.modifiers) {
      INode* node = liveNode(edit.node);
      if (!node) break;
      if (auto* mod = dynamic_cast<Modifier*>(held->GetReference(0))) ip->AddModifier(*node, *mod, 0);
    }
  }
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
  s.handlerEdits.clear();
  s.holdingRoot = nullptr;
  s.holderNode = nullptr;
  s.holder = nullptr;
  s.holdingRootHandle = 0;
  s.holderNodeHandle = 0;
  s.saveAsMerged = FALSE;
  s.planned = false;
  s.workbenchSelection.clear();
  s.preSaveSeen = false;
}
