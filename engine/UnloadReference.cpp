#include "engine/UnloadReference.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Control.h"
#include "CreateInstance.h"
#include "StdObjects.h"
#include "Hold.h"
#include "Interface.h"
#include "MaxScript.h"
#include "NotifyCodes.h"
#include "PFInterfaces.h"
#include "RefMessages.h"
#include "SuperClassIds.h"
#include "core/EmptyController.h"
#include "core/FreedUsersChildren.h"
#include "core/KeepAlive.h"
#include "core/LiveAnim.h"
#include "core/NodePipeline.h"
#include "core/OperationState.h"
#include "core/OwnNodeDeletion.h"
#include "core/OwnNodeLinks.h"
#include "core/PlaceholderMakers.h"
#include "core/ReferenceTransfer.h"
#include "core/Settings.h"
#include "core/VantorelNotifyCodes.h"
#include "core/WaitCursor.h"
#include "engine/ErrorReports.h"
#include "engine/HelperWatch.h"
#include "engine/OperationBracket.h"
#include "engine/UsersChildrenAwaitingLoad.h"
#include "engine/OperationGuard.h"
#include "engine/ReferenceLayers.h"
#include "engine/SceneSaveState.h"
#include "engine/VantorelHelper.h"
#include "engine/WriteStandInController.h"
#include "model/NodeListRecords.h"
#include "model/RefMaterial.h"
#include "model/RefNode.h"
#include "refanim/LocDepPass.h"

namespace {

constexpr DWORD kParticleSourceClassA = 0x50320c9a;
constexpr DWORD kParticleEventClassB = 0x1eb34300;
constexpr int kObjectRef = 1;
constexpr int kMaterialRef = 3;
constexpr int kTransformRef = 0;
constexpr const MCHAR* kUnloadUndoName = L"VTU";

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Nodes lightened in place, with the transform each had before anything
// was deleted.
struct ShellList {
  INodeTab nodes;
  std::vector<Matrix3> transforms;
  std::unordered_set<INode*> members;

  void Add(INode* node, const Matrix3& tm) {
    nodes.Append(node);
    transforms.push_back(tm);
    members.insert(node);
  }
  // The stand-in's transform acts below the parent the node stays under:
  // the node's world transform in that parent's terms, the parent's taken
  // from before anything was deleted when it is lightened in place too.
  Matrix3 TransformBelowParent(INode* node, const Matrix3& world) const {
    INode* parent = node->GetParentNode();
    if (!parent || parent->IsRootNode()) return world;
    Matrix3 parentWorld = parent->GetNodeTM(0);
    if (members.count(parent))
      for (int i = 0; i < nodes.Count(); ++i)
        if (nodes[i] == parent) parentWorld = transforms[static_cast<std::size_t>(i)];
    return world * Inverse(parentWorld);
  }
  void Remove(INode* node) {
    if (!members.erase(node)) return;
    for (int i = nodes.Count() - 1; i >= 0; --i) {
      if (nodes[i] != node) continue;
      nodes.Delete(i, 1);
      transforms.erase(transforms.begin() + i);
    }
  }
};

// The shells an unload makes while the host deletes the nodes: nodes
// lightened in place get one when the host deletes them all the same; nodes
// whose transform controller cannot be swapped get one only when the host
// really deletes them, so that a node the host keeps keeps its record and
// its dependents. The shells made for those are listed with the old nodes.
struct UnloadShells {
  ShellList inPlace;
  ShellList swapped;
  struct Made {
    AnimHandle old;
    AnimHandle shell;
  };
  std::vector<Made> made;
};

// What the unload's handlers of its deletion work with: the shells it
// makes, the reference whose nodes it deletes and those nodes (by handle: a
// user's callback may delete the helper or any node meanwhile).
struct UnloadDeletion {
  UnloadShells& shells;
  AnimHandle helper;
  std::vector<AnimHandle> nodes;
  // A dismiss's unload: no record links a freed node back.
  bool dismissing;
};

// Reference messages stay off for the life of a scope, however it ends.
class RefMsgsOff {
 public:
  RefMsgsOff() { DisableRefMsgs(); }
  ~RefMsgsOff() { EnableRefMsgs(); }
  RefMsgsOff(const RefMsgsOff&) = delete;
  RefMsgsOff& operator=(const RefMsgsOff&) = delete;
};

// A new node of the old node's name whose placeholder object and
// EmptyController stand for it; the old node's dependents move over.
INode* MakeShellNode(INode* old, const Matrix3& tm) {
  Interface* ip = GetCOREInterface();
  WStr name(old->GetName());
  INode* shell = ip->CreateObjectNode(CreateStandInObject(GetNodeBaseObject(old)), name.data());
  // The creation is announced, and a handler may have deleted the new node:
  // the node cannot be let go of, and the deletion that asked for it stops.
  if (!shell) throw MAXException(WStr(L"The stand-in node for ") + name + L" was deleted as it was made", 0);
  auto* controller = new EmptyController(tm);
  shell->SetTMController(controller);
  controller->NotifyDependents(FOREVER, PART_TM, REFMSG_CHANGE, NOTIFY_ALL, TRUE);
  TransferDependentRefs(old, shell, FALSE);
  return shell;
}

// The undo state of an unload: resumed when it was suspended, a nested
// hold when it was holding; put back on every path (a failure cancels
// the nested hold).
class UnloadHold {
 public:
  void Begin() {
    if (theHold.IsSuspended()) {
      theHold.Resume();
      resumed_ = true;
    }
    if (theHold.Holding()) {
      theHold.Begin();
      nested_ = true;
    }
  }
  void Accept() {
    if (nested_) theHold.Accept(kUnloadUndoName);
    nested_ = false;
    Resuspend();
  }
  ~UnloadHold() {
    if (nested_) theHold.Cancel();
    Resuspend();
  }

 private:
  void Resuspend() {
    if (resumed_) theHold.Suspend();
    resumed_ = false;
  }
  bool resumed_ = false;
  bool nested_ = false;
};

// The host moves the children of a node it deletes below the node's parent
// in the node's terms: a node of the reference moved so, before its own
// deletion, carries along the nodes of the user's (or of another
// reference) below it, which that deletion then frees where they stand,
// shifted by the offset of the node deleted first. Such a node is one the
// unload did not free beforehand: a reset of the links dropped the records
// that list it, or a user's callback linked it there as the unload freed
// the listed ones. A callback's link below a node being deleted is freed
// as it is made.
bool HoldsOthersBelow(const INodeTab& nodes, VantorelHelper* helper) {
  for (INode* node : nodes)
    for (int c = 0; c < node->NumberOfChildren(); ++c) {
      RefNode* childRecord = GetRefNodeFromAnim(node->GetChildNode(c));
      if (!childRecord || childRecord->GetOwner() != helper) return true;
    }
  return false;
}

// Each node goes before its ancestors among those deleted, so that none of
// them is moved in its parent's terms. The order among the others is kept.
void PutDescendantsFirst(INodeTab& nodes) {
  std::vector<std::pair<int, INode*>> byDepth;
  byDepth.reserve(static_cast<std::size_t>(nodes.Count()));
  for (INode* node : nodes) {
    int depth = 0;
    for (INode* up = node->GetParentNode(); up && !up->IsRootNode(); up = up->GetParentNode()) ++depth;
    byDepth.emplace_back(-depth, node);
  }
  std::stable_sort(byDepth.begin(), byDepth.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (int i = 0; i < nodes.Count(); ++i) nodes[i] = byDepth[static_cast<std::size_t>(i)].second;
}

void PrintUnloadTimes(double collect, double remove, double total) {
  WStr text;
  text.printf(L"\nVT Collect Time: %f\nVT Delete Time: %f\nVT Total Unloading Time: %f", collect, remove, total);
  ListenerPrint(text);
}

}  // namespace

void RememberOverrides(VantorelHelper* helper) {
  // A record's Collect may adopt a node (TextPlus elements, CAT nodes): the
  // new record is appended to the table being walked, and remembered too.
  // It may also make nodes (placeholders), which is broadcast: the helper
  // is looked up again before each record.
  const HelperWatch watch(helper);
  const LocDepPass pass;
  ForEachRecordWatched(watch, helper->RefMaterials(), [](RefMaterial* record) { record->RememberOverrides(); });
  ForEachRecordWatched(watch, helper->RefNodes(), [](RefNode* record) { record->RememberOverrides(); });
  ApplyLayerPrefix(helper, helper->GetNamePrefix());
  watch.Check();
  helper->AdvanceCollectGeneration();
}

BOOL CanLightenNode(INode* node) {
  Object* object = node ? node->GetObjectRef() : nullptr;
  if (!object) return FALSE;
  Object* base = GetNodeBaseObject(node);
  if (!base) base = object;
  const SClass_ID sc = base->SuperClassID();
  const Class_ID cid = base->ClassID();
  if (sc == GEOMOBJECT_CLASS_ID && cid.PartA() == kParticleSourceClassA) return FALSE;
  if (sc == HELPER_CLASS_ID && (IPFActionList::IsAction(node) || cid.PartB() == kParticleEventClassB)) return FALSE;
  return TRUE;
}

void LightenNode(INode* node, const Matrix3& transform, StandInMoves moves) {
  if (IsSaveAsMergedMode()) {
    // The file holds plain content: a dummy and a plain transform.
    {
      RefMsgsOff off;
      if (CanLightenNode(node))
        node->ReplaceReference(kObjectRef, static_cast<Object*>(CreateInstance(HELPER_CLASS_ID, DUMMY_CLASS_ID)));
      node->ReplaceReference(kTransformRef, static_cast<Control*>(CreateInstance(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID)));
    }
    Matrix3 tm = transform;
    node->SetNodeTM(0, tm);
    return;
  }
  {
    RefMsgsOff off;
    if (CanLightenNode(node)) node->ReplaceReference(kObjectRef, CreateStandInObject(GetNodeBaseObject(node)));
    Control* standIn = moves == StandInMoves::kTaken ? new WriteStandInController(transform)
                                                     : new EmptyController(transform);
    node->ReplaceReference(kTransformRef, standIn);
    node->ReplaceReference(kMaterialRef, nullptr);
  }
  if (GetOperationPhase() == VT_PHASE_UNLOAD && node->Selected()) GetCOREInterface()->DeSelectNode(node);
}

// The unload freed the user's children its records list before it deleted
// anything, each at its transform relative to the parent as it is, which the
// next load links back to. A node of the user's own still below a node
// about to go was linked there by a user's callback meanwhile, in world
// terms, and no record lists it below that node (one its record lists goes
// in the node's terms, as the unload freed it): it goes to the scene's root
// where it stands, as it would from the user's own deletion of its parent.
// Moved in its parent's terms instead, it would shift by its parent's
// offset. Nodes of this reference keep the unload's rule (a load links them
// back in their parent's terms). So does a node of another reference that
// the unload freed; one still below the node was linked there by a user's
// callback meanwhile, and goes to the root where it stands as a node of the
// user's does: its record takes that move as the user's, as it took the
// link. Most nodes have no children, or only referenced ones: those cost a
// look-up each.
// deletion.nodes: the handles of the nodes the unload deletes. A node
// among them may have lost its record already (freed once a link the
// unload made let its last holder go); a node the list lacks is one of the
// unload's by its record.
void FreeUsersChildrenOfDeletedNode(INode* node, const UnloadDeletion& deletion) {
  const AnimHandle helper = deletion.helper;
  const std::vector<AnimHandle>& deleting = deletion.nodes;
  if (node->NumberOfChildren() == 0) return;
  // A deletion of another reference's node (a user's callback's) moves its
  // children as the user's deletion does.
  RefNode* record = GetRefNodeFromAnim(node);
  auto* owner = dynamic_cast<VantorelHelper*>(Animatable::GetAnimByHandle(helper));
  if (!owner) return;
  if (record ? record->GetOwner() != owner
             : std::find(deleting.begin(), deleting.end(), Animatable::GetHandleByAnim(node)) == deleting.end())
    return;
  std::vector<AnimHandle> users;
  std::vector<AnimHandle> others;
  for (int c = 0; c < node->NumberOfChildren(); ++c) {
    INode* child = node->GetChildNode(c);
    if (!child) continue;
    RefNode* childRecord = GetRefNodeFromAnim(child);
    if (childRecord && childRecord->GetOwner() != owner)
      others.push_back(Animatable::GetHandleByAnim(child));
    else if (!GetRefBaseFromAnim(child))
      users.push_back(Animatable::GetHandleByAnim(child));
  }
  if (users.empty() && others.empty()) return;
  // Each unlink is broadcast: a node deleted or moved meanwhile is left.
  // The node may have left the scene already (a callback of its leaving
  // linked the child): the child goes to the scene's root, not to the root
  // of the node's own tree.
  const AnimHandle nodeHandle = Animatable::GetHandleByAnim(node);
  for (AnimHandle handle : users) {
    auto* child = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle));
    if (!child || Animatable::GetAnimByHandle(nodeHandle) != node || child->GetParentNode() != node) continue;
    // A child the record still keeps was linked back below the node by a
    // user's callback after the unload freed it: it is freed again as the
    // unload freed it, for the load to link it back. A dismiss keeps no
    // record to link it back.
    RefNode* keeper = GetRefNodeFromAnim(node);
    const bool kept =
        !deletion.dismissing && GetOperationPhase() == VT_PHASE_UNLOAD && keeper && keeper->ListsChild(child);
    if (kept) NoteFreedUsersChild(child);
    {
      const OwnNodeLinkScope own(child);
      GetCOREInterface()->GetRootNode()->AttachChild(child, kept ? FALSE : TRUE);
    }
  }
  for (AnimHandle handle : others) {
    auto* child = dynamic_cast<INode*>(Animatable::GetAnimByHandle(handle));
    if (!child || Animatable::GetAnimByHandle(nodeHandle) != node || child->GetParentNode() != node) continue;
    GetCOREInterface()->GetRootNode()->AttachChild(child, TRUE);
  }
}

namespace {

// A user's callback of an unlink deleted the record's node while the unload
// freed its children: the host moved those not freed yet to the scene's
// root where they stand. The deletion is not the user's deletion of the
// node (the load brings it back): each of them the record still lists is
// freed as the unload frees the others, in the node's terms (nodeWorld,
// where the node stood), or the load would link it back shifted by the
// node's offset. Each move is announced: each child is looked up again.
void FreeChildrenOfNodeGone(const RefNode& record, const std::vector<AnimHandle>& children, std::size_t from,
                            const Matrix3& nodeWorld, AnimHandle helper) {
  INode* root = GetCOREInterface()->GetRootNode();
  const Matrix3 toNode = Inverse(nodeWorld);
  for (std::size_t c = from; c < children.size(); ++c) {
    auto* child = dynamic_cast<INode*>(Animatable::GetAnimByHandle(children[c]));
    if (!child || child->GetParentNode() != root || !record.ListsChild(child) || IsFreedUsersChild(child)) continue;
    const Matrix3 world = child->GetNodeTM(0);
    NoteFreedUsersChild(child);
    Matrix3 tm = world * toNode;
    child->SetNodeTM(0, tm);
    child = dynamic_cast<INode*>(Animatable::GetAnimByHandle(children[c]));
    if (child) NoteUsersChildAwaitingLoad(child, helper, world);
  }
}

// The host moves the children of a node it deletes once the node's deletion
// is announced, and announces each move; a user's callback of those moves,
// or of the node's leaving the scene, may link a node of the user's below
// that node after the pre-delete handler has freed its children. The host
// takes such a late child along in its parent's terms, as the unload asked
// for the reference's own children: it is freed here as it is linked, as
// the pre-delete handler frees one. Most links the deletion announces are
// of the reference's own nodes, which cost a look-up each; the list of the
// nodes being deleted is read only for a user's node (or a node of another
// reference) linked below a node other than the root.
void OnUnloadNodeLinked(void* param, NotifyInfo* info) {
  const auto* deletion = static_cast<const UnloadDeletion*>(param);
  auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
  if (!IsAnimAlive(node)) return;
  // A node of another reference a callback links there goes as the user's
  // does; the reference's own nodes keep the unload's rule.
  if (RefBase* record = GetRefBaseFromAnim(node)) {
    auto* nodeRecord = dynamic_cast<RefNode*>(record);
    if (!nodeRecord ||
        nodeRecord->GetOwner() == dynamic_cast<VantorelHelper*>(Animatable::GetAnimByHandle(deletion->helper)))
      return;
  }
  // The parent is looked for among the nodes the unload deletes, not by its
  // record: a link the unload made before may have let the last holder of
  // that record go.
  INode* parent = node->GetParentNode();
  if (!parent || parent->IsRootNode()) return;
  const AnimHandle handle = Animatable::GetHandleByAnim(parent);
  if (std::find(deletion->nodes.begin(), deletion->nodes.end(), handle) == deletion->nodes.end()) return;
  FreeUsersChildrenOfDeletedNode(parent, *deletion);
}

}  // namespace

void OnUnloadNodePreDelete(void* param, NotifyInfo* info) {
  auto* deletion = static_cast<UnloadDeletion*>(param);
  UnloadShells* shells = &deletion->shells;
  auto* node = info ? static_cast<INode*>(info->callParam) : nullptr;
  if (!node) return;
  // Taken before the unlinks below call out: a user's callback may delete
  // the node meanwhile.
  const AnimHandle nodeHandle = Animatable::GetHandleByAnim(node);
  FreeUsersChildrenOfDeletedNode(node, *deletion);
  // Most unloads make no shells: the deletion of each node asks nothing more.
  if (shells->inPlace.members.empty() && shells->swapped.members.empty()) return;
  if (Animatable::GetAnimByHandle(nodeHandle) != node) return;
  if (shells->inPlace.members.count(node)) {
    shells->inPlace.Remove(node);
    MakeShellNode(node, node->GetNodeTM(0));
    return;
  }
  if (!shells->swapped.members.count(node)) return;
  // The transform from before anything was deleted: a deleted parent does
  // not keep its children's transforms.
  Matrix3 tm = node->GetNodeTM(0);
  for (int i = 0; i < shells->swapped.nodes.Count(); ++i)
    if (shells->swapped.nodes[i] == node) tm = shells->swapped.transforms[static_cast<size_t>(i)];
  shells->swapped.Remove(node);
  const AnimHandle old = Animatable::GetHandleByAnim(node);
  shells->made.push_back({old, Animatable::GetHandleByAnim(MakeShellNode(node, tm))});
}

namespace {

void HearDeletion(UnloadDeletion& deletion) {
  RegisterNotification(&OnUnloadNodePreDelete, &deletion, NOTIFY_SCENE_PRE_DELETED_NODE);
  RegisterNotification(&OnUnloadNodeLinked, &deletion, NOTIFY_NODE_LINKED);
}

void StopHearingDeletion(UnloadDeletion& deletion) {
  UnRegisterNotification(&OnUnloadNodePreDelete, &deletion, NOTIFY_SCENE_PRE_DELETED_NODE);
  UnRegisterNotification(&OnUnloadNodeLinked, &deletion, NOTIFY_NODE_LINKED);
}

}  // namespace

// After a deletion the host stopped: an old node still in the scene takes
// back its record and dependents from the shell made for it, and the shell
// goes (quietly: the unload's failure is being reported). Both are found by
// handle: a cancelled hold may have taken either away.
void PutBackKeptNodes(UnloadShells& shells) {
  const auto inScene = [](AnimHandle handle) {
    auto* node = static_cast<INode*>(Animatable::GetAnimByHandle(handle));
    return node && node->GetParentNode() ? node : nullptr;
  };
  for (const UnloadShells::Made& made : shells.made) {
    INode* old = inScene(made.old);
    INode* shell = inScene(made.shell);
    if (!old || !shell) continue;
    try {
      TransferDependentRefs(shell, old, FALSE);
      GetCOREInterface()->DeleteNode(shell, FALSE);
    } catch (...) {
    }
  }
  shells.made.clear();
}

bool HasUnfinishedUnload(VantorelHelper* helper) {
  if (!helper || helper->IsLoaded()) return false;
  // The unload deletes the nodes of unshared records, and the nodes of
  // shared ones whose transform controller cannot be swapped (a shell node
  // takes their place); the other nodes of shared ones stay in the scene
  // as shells, and locked ones as they are.
  bool unfinished = false;
  ForEachRecord(helper->RefNodes(), [&](RefNode* record) {
    INode* node = record->GetNode();
    if (!node) return;
    if (!record->IsObjectShared()) {
      unfinished = true;
    } else if (!record->IsModifiersLocked()) {
      Control* controller = node->GetTMController();
      if (controller && !controller->IsReplaceable()) unfinished = true;
    }
  });
  return unfinished;
}

int UnloadReference(VantorelHelper* helper, bool* failed) {
  if (failed) *failed = false;
  if (!helper) return 0;
  const OperationGuard guard;
  // Taken now: the broadcast below may delete the helper.
  const AnimHandle helperHandle = Animatable::GetHandleByAnim(helper);
  const WorkedReferenceScope worked(helperHandle);
  const BOOL wasInOperation = IsInOperation();
  const bool openedBracket = !wasInOperation;
  // Every call out (broadcasts, the host's deletions) may delete the
  // helper: the unload goes on only while the watch finds it.
  const HelperWatch watch(helper);
  BroadcastNotification(NOTIFY_VT_UNLOAD_BEGIN, helper);
  ShowWaitCursor();
  const bool timing = GetPrintTimes() != 0;
  const Clock::time_point totalStart = Clock::now();
  double collectTime = 0.0;
  double deleteTime = 0.0;
  int step = -1;
  int deleted = 0;
  const int savedPhase = GetOperationPhase();
  UnloadShells shells;
  UnloadDeletion deletion{shells, helperHandle, {}, savedPhase == VT_PHASE_DISMISS};
  bool handlerOn = false;
  try {
    UnloadHold hold;
    if (openedBracket) PreProcess();
    GetSystemSetting(SYSSET_CLEAR_UNDO);
    step = VT_STEP_UNLOAD_UNDO_CLEARED;
    watch.Check();
    SetOperationPhase(VT_PHASE_UNLOAD);
    helper->SetNestedSwap(FALSE);
    hold.Begin();
    step = VT_STEP_UNLOAD_HOLD_CHECKED;
    watch.Check();
    // Lights and objects outside the reference that list a referenced node
    // (include/exclude lists, render elements and other node lists) lose
    // it with the deletion; the node's record notes them, so the next load
    // puts the fresh node back into each list.
    CollectLightExclusionRefs(helper);
    CollectObjectNodeListRefs(helper);

    Clock::time_point timer = Clock::now();
    RememberOverrides(helper);
    step = VT_STEP_UNLOAD_REMEMBERED;
    watch.Check();
    if (timing) collectTime = SecondsSince(timer);

    // The user's own nodes linked under referenced nodes stay in the scene.
    // Each unlink is broadcast, and a user's callback may delete any node
    // or link one below another meanwhile: this comes before the nodes to
    // delete and lighten are listed, only a record whose node has children
    // of the user's is held while they go, the children are those the node
    // had before the first unlink (a node a callback links below it goes
    // when the node is deleted, where it stands), each is looked up again
    // by its handle and freed only while still below the node, and the
    // helper is looked up again after each record.
    // A load links them back in their parent's terms, so they keep their
    // transform relative to it; a dismiss drops the records that would,
    // and they stay where they stand.
    const BOOL keepWorldPosition = savedPhase == VT_PHASE_DISMISS ? TRUE : FALSE;
    {
      KeepAlive hold;
      std::vector<AnimHandle> children;
      Tab<RefNode*>& records = helper->RefNodes();
      for (int r = 0; r < records.Count(); ++r) {
        RefNode* record = records[r];
        if (!record || !record->IsOverridden(REFNODE_OVR_CHILDREN)) continue;
        INode* node = record->GetNode();
        if (!node) continue;
        hold.MoveTo(record);
        children.clear();
        for (int i = node->NumberOfChildren() - 1; i >= 0; --i) {
          INode* child = node->GetChildNode(i);
          RefNode* childRecord = GetRefNodeFromAnim(child);
          if (child && !(childRecord && childRecord->GetOwner() == helper))
            children.push_back(Animatable::GetHandleByAnim(child));
        }
        Matrix3 nodeWorld = node->GetNodeTM(0);
        for (std::size_t c = 0; c < children.size(); ++c) {
          const AnimHandle childHandle = children[c];
          auto* child = dynamic_cast<INode*>(Animatable::GetAnimByHandle(childHandle));
          node = record->GetNode();
          if (!node) {
            if (!keepWorldPosition) FreeChildrenOfNodeGone(*record, children, c, nodeWorld, deletion.helper);
            break;
          }
          nodeWorld = node->GetNodeTM(0);
          if (!child || child->GetParentNode() != node) continue;
          const Matrix3 world = child->GetNodeTM(0);
          if (!keepWorldPosition) NoteFreedUsersChild(child);
          if (keepWorldPosition && GetRefNodeFromAnim(child)) {
            // A node of another reference: no record is left to link it
            // back, so its own record takes the unlink as the user's, or
            // its next load would put it back below its file's parent.
            child->Detach(0, TRUE);
          } else {
            const OwnNodeLinkScope own(child);
            child->Detach(0, keepWorldPosition);
          }
          // The unlink is broadcast: a child deleted meanwhile awaits nothing.
          child = dynamic_cast<INode*>(Animatable::GetAnimByHandle(childHandle));
          if (!keepWorldPosition && child) NoteUsersChildAwaitingLoad(child, deletion.helper, world);
        }
        watch.Check();
      }
    }

    INodeTab toDelete;
    ForEachRecord(helper->RefNodes(), [&](RefNode* record) {
      INode* node = record->GetNode();
      if (!node) return;
      if (!record->IsObjectShared()) {
        toDelete.Append(node);
      } else if (!record->IsModifiersLocked()) {
        record->SetLoaded(FALSE);
        Matrix3 tm = node->GetNodeTM(0);
        Control* controller = node->GetTMController();
        if (!controller || controller->IsReplaceable()) {
          shells.inPlace.Add(node, tm);
        } else {
          shells.swapped.Add(node, tm);
          toDelete.Append(node);
        }
      }
    });
    step = VT_STEP_UNLOAD_LIGHTENED;
    watch.Check();

    step = VT_STEP_UNLOAD_LIGHTING;
    watch.Check();
    timer = Clock::now();
    deletion.nodes.reserve(static_cast<size_t>(toDelete.Count()));
    // Most unloads leave no node of the user's below the nodes to delete,
    // and delete them in the records' order.
    if (HoldsOthersBelow(toDelete, helper)) PutDescendantsFirst(toDelete);
    for (INode* node : toDelete) deletion.nodes.push_back(Animatable::GetHandleByAnim(node));
    HearDeletion(deletion);
    handlerOn = true;
    // The reference's own nodes go in their parents' terms, as a load
    // links their children back so; a dismiss links nothing back, and a
    // node a callback linked below one of them goes where it stands.
    if (toDelete.Count() > 0)
      deleted = static_cast<int>(DeleteOwnNodes(toDelete, deletion.dismissing, false));
    StopHearingDeletion(deletion);
    handlerOn = false;
    step = VT_STEP_UNLOAD_NODES_DELETED;
    watch.Check();
    if (timing) deleteTime = SecondsSince(timer);

    for (int i = 0; i < shells.inPlace.nodes.Count(); ++i) {
      INode* node = shells.inPlace.nodes[i];
      LightenNode(node, shells.inPlace.TransformBelowParent(node, shells.inPlace.transforms[static_cast<size_t>(i)]));
    }
    step = VT_STEP_UNLOAD_LIGHTING_NORMAL;
    watch.Check();

    hold.Accept();
    GetSystemSetting(SYSSET_CLEAR_UNDO);
    step = VT_STEP_UNLOAD_UNDO_CLEARED;
    if (openedBracket) PostProcess();
    watch.Check();
    helper->SetLoaded(FALSE);
    SetOperationPhase(savedPhase);
  } catch (const MAXException& e) {
    if (failed) *failed = true;
    if (handlerOn) StopHearingDeletion(deletion);
    PutBackKeptNodes(shells);
    // A failed unload leaves the helper unloaded, so that a load can
    // follow; a deleted helper is reported as such, whatever failed.
    VantorelHelper* live = watch.Get();
    if (live) live->SetLoaded(FALSE);
    const HelperGoneError gone;
    ReportReferenceError(live, L"Error Unloading Reference", FALSE, openedBracket && IsInOperation(), step,
                         live ? &e : &gone);
    ShowArrowCursor();
    BroadcastNotification(NOTIFY_VT_UNLOAD_END, live);
    return 0;
  } catch (...) {
    if (failed) *failed = true;
    if (handlerOn) StopHearingDeletion(deletion);
    PutBackKeptNodes(shells);
    VantorelHelper* live = watch.Get();
    if (live) live->SetLoaded(FALSE);
    const HelperGoneError gone;
    ReportReferenceError(live, L"Unknown Error Unloading Reference", FALSE, openedBracket && IsInOperation(), step,
                         live ? nullptr : &gone);
    ShowArrowCursor();
    BroadcastNotification(NOTIFY_VT_UNLOAD_END, live);
    return 0;
  }
  if (timing) PrintUnloadTimes(collectTime, deleteTime, SecondsSince(totalStart));
  ShowArrowCursor();
  BroadcastNotification(NOTIFY_VT_UNLOAD_END, watch.Get());
  return deleted;
}
