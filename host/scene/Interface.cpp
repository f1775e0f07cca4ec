#include "Interface.h"
#include "PromptLine.h"
#include "RedrawViewsCallback.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>

#include "CommandPanel.h"
#include "Control.h"
#include "DerivedObject.h"
#include "DependentIterator.h"
#include "Hold.h"
#include "HostReset.h"
#include "IObjParam.h"
#include "Modifier.h"
#include "NamedSelSets.h"
#include "NotifyCodes.h"
#include "Object.h"
#include "PluginLoader.h"
#include "RefGraph.h"
#include "RemapDir.h"
#include "SceneNameIndex.h"
#include "SlateEditor.h"
#include "StdClassDesc.h"
#include "UIRecorder.h"

namespace {

// The compact material editor's slots: references, so a material shown in
// the editor stays alive and a deleted one leaves an empty slot.
class MeditSlots : public ReferenceTarget {
 public:
  SClass_ID SuperClassID() override { return REF_MAKER_CLASS_ID; }
  Class_ID ClassID() override { return Class_ID(0x5F2B3D8C, 0x2A0C1E72); }
  int NumRefs() override { return NUM_MEDIT_SLOTS; }
  RefTargetHandle GetReference(int i) override { return i >= 0 && i < NUM_MEDIT_SLOTS ? slots_[i] : nullptr; }
  // A slot holds a material or a map only.
  void SetReference(int i, RefTargetHandle t) override {
    if (t && !dynamic_cast<MtlBase*>(t)) return;
    if (i >= 0 && i < NUM_MEDIT_SLOTS) slots_[i] = t;
  }
  RefResult NotifyRefChanged(const Interval&, RefTargetHandle, PartID&, RefMessage, BOOL) override {
    return REF_STOP;
  }
  BOOL IsHeldByScene() override { return TRUE; }

 private:
  ReferenceTarget* slots_[NUM_MEDIT_SLOTS] = {};
};

bool Alive(INode* node, ULONG handle) {
  return node && host::FindNodeByHandle(handle) == node && host::RefGraph::IsAlive(node);
}

// Undo of a node's creation: undo takes it out of the scene, redo puts it
// back. A node left out when the entry is dropped is deleted then.
class NodeCreateRestore : public RestoreObj {
 public:
  NodeCreateRestore(INode* node, INode* parent)
      : node_(node), handle_(node->GetHandle()), parent_(parent), parentHandle_(parent->GetHandle()) {}
  ~NodeCreateRestore() override {
    if (Alive(node_, handle_) && !node_->GetParentNode()) node_->DeleteMe();
  }
  void Restore(int) override {
    if (!Alive(node_, handle_)) return;
    host::ForgetNodeInScene(node_);
    node_->UnlinkFromParentRaw();
    host::QueueNodeEvent(host::NodeEventKind::Deleted, node_);
  }
  void Redo() override {
    if (!Alive(node_, handle_) || !Alive(parent_, parentHandle_)) return;
    parent_->LinkChildRaw(node_);
    host::QueueNodeEvent(host::NodeEventKind::Added, node_);
  }
  MSTR Description() override { return MSTR(L"Create Node"); }

 private:
  INode* node_;
  ULONG handle_;
  INode* parent_;
  ULONG parentHandle_;
};

// Links kid below parent at index (-1: last) without an announcement,
// keeping its place in the world when keepWorld is set.
void LinkKeepingWorld(INode* parent, INode* kid, int index, bool keepWorld, TimeValue t) {
  Matrix3 world;
  if (keepWorld) world = kid->GetNodeTM(t);
  parent->LinkChildRaw(kid, index);
  if (keepWorld) kid->SetNodeTM(t, world);
}

// A late child goes to the node's parent, or to the scene's root once the
// node is out of the scene. Each is announced once, as a link a handler
// makes is: one a handler links below the node again is moved without a
// further announcement, so that handlers cannot keep the deletion going (the
// handler's own link put the undo record that takes it back).
void MoveLateChildren(INode* node, INode* root, TimeValue t, bool keepChildTM, std::unordered_set<AnimHandle>& moved,
                      std::vector<AnimHandle>* movedInOrder = nullptr) {
  while (host::RefGraph::IsAlive(node) && node->NumberOfChildren() > 0) {
    INode* kid = node->GetChildNode(0);
    INode* target = node->GetParentNode() ? node->GetParentNode() : root;
    if (moved.insert(Animatable::GetHandleByAnim(kid)).second) {
      if (movedInOrder) movedInOrder->push_back(Animatable::GetHandleByAnim(kid));
      target->AttachChild(kid, keepChildTM ? TRUE : FALSE);
    } else {
      LinkKeepingWorld(target, kid, -1, keepChildTM, t);
    }
  }
}

// Undo of a node's deletion (the hierarchy part; the reference system
// brings back its references): undo puts the node back in its place with
// its children under it; redo links the children to the parent again and
// takes the node out. The deletion follows the record's life through
// Kept(): a record gone before the node itself goes (the buffer cleared by
// a handler of the deletion's announcements) leaves nothing to put the
// node back into the scene.
class NodeDeleteRestore : public RestoreObj {
 public:
  NodeDeleteRestore(INode* node, INode* parent, int index, const std::vector<INode*>& kids, bool keepChildTM)
      : node_(node), handle_(node->GetHandle()), parent_(parent), parentHandle_(parent->GetHandle()), index_(index),
        keepChildTM_(keepChildTM) {
    for (INode* k : kids) kids_.push_back({k, k->GetHandle()});
  }
  std::weak_ptr<void> Kept() const { return kept_; }
  void Restore(int) override {
    if (!Alive(node_, handle_)) return;
    // A parent deleted outside the history since: the node comes back at
    // the scene's root, where that deletion had put it.
    if (Alive(parent_, parentHandle_))
      parent_->LinkChildRaw(node_, index_);
    else
      GetCOREInterface()->GetRootNode()->LinkChildRaw(node_);
    for (auto& k : kids_)
      if (Alive(k.node, k.handle)) node_->LinkChildRaw(k.node);
    host::QueueNodeEvent(host::NodeEventKind::Added, node_);
    BringBackLateChildren();
  }
  void Redo() override {
    if (!Alive(node_, handle_)) return;
    // The parent may have been deleted outside the history since the undo
    // (the node went to the scene's root then): the node goes out of the
    // scene all the same, its children to the parent it stands below.
    INode* parent = Alive(parent_, parentHandle_) ? parent_ : node_->GetParentNode();
    if (!parent) return;
    int at = parent->ChildIndex(node_);
    for (auto& k : kids_)
      if (Alive(k.node, k.handle)) parent->LinkChildRaw(k.node, at < 0 ? -1 : at++);
    // Children the node got since the undo outside the history (undo off, a
    // user's callback) have no record of their own: a deletion never takes a
    // child out of the scene with the node, so they go where the deletion
    // puts a child, announced as it announces them.
    late_.clear();
    std::unordered_set<AnimHandle> moved;
    Interface* ip = GetCOREInterface();
    MoveLateChildren(node_, ip->GetRootNode(), ip->GetTime(), keepChildTM_, moved, &late_);
    // A handler of those announcements may have deleted the node.
    if (!Alive(node_, handle_) || !node_->GetParentNode()) return;
    host::ForgetNodeInScene(node_);
    node_->UnlinkFromParentRaw();
    host::QueueNodeEvent(host::NodeEventKind::Deleted, node_);
  }
  MSTR Description() override { return MSTR(L"Delete Node"); }

 private:
  // The undo of a redo puts back below the node the children that redo
  // moved off it, where they stand, as the undo of a link does; one taken
  // out of the scene since, or that the node now stands below, stays.
  void BringBackLateChildren() {
    Interface* ip = GetCOREInterface();
    const TimeValue t = ip->GetTime();
    for (AnimHandle h : late_) {
      // A handler of an earlier announcement may have deleted the node.
      if (!Alive(node_, handle_) || !node_->IsInScene()) return;
      auto* kid = dynamic_cast<INode*>(Animatable::GetAnimByHandle(h));
      if (!kid || !kid->IsInScene()) continue;
      bool above = false;
      for (INode* p = node_; p && !above; p = p->GetParentNode()) above = p == kid;
      if (above) continue;
      LinkKeepingWorld(node_, kid, -1, keepChildTM_, t);
      host::QueueNodeEvent(host::NodeEventKind::LinkChanged, kid);
      host::PinScope pin(kid);
      BroadcastNotification(NOTIFY_NODE_LINKED, kid);
    }
  }

  struct Kid {
    INode* node;
    ULONG handle;
  };
  INode* node_;
  ULONG handle_;
  INode* parent_;
  ULONG parentHandle_;
  int index_;
  bool keepChildTM_;
  std::vector<Kid> kids_;
  std::shared_ptr<void> kept_ = std::make_shared<char>();
  // The children the last redo moved off the node that it had not had at
  // the deletion.
  std::vector<AnimHandle> late_;
};

void CollectDepthFirst(INode* node, std::vector<INode*>& out) {
  for (int i = 0; i < node->NumberOfChildren(); ++i) {
    INode* c = node->GetChildNode(i);
    out.push_back(c);
    CollectDepthFirst(c, out);
  }
}

// Deletes a tree bottom-up without any notification (scene reset).
void DeleteTreeQuietly(INode* node) {
  while (node->NumberOfChildren() > 0) DeleteTreeQuietly(node->GetChildNode(node->NumberOfChildren() - 1));
  node->ClearXRefsRaw();
  if (node->IsRootNode()) return;
  node->UnlinkFromParentRaw();
  node->DeleteMe();
}

INode* NewDefaultNode(Object* obj) {
  INode* node = new INode();
  if (const host::ClassEntry* e = host::FindClass(CTRL_MATRIX3_CLASS_ID, PRS_CONTROL_CLASS_ID)) {
    if (void* c = e->desc->Create(FALSE)) node->ReplaceReference(NODE_REF_TM, static_cast<ReferenceTarget*>(c));
  }
  if (obj) node->ReplaceReference(NODE_REF_OBJECT, obj);
  return node;
}

}  // namespace

struct Interface::State {
  INode* root = nullptr;
  ILayerManager* layers = nullptr;
  MtlBaseLib* mtlLib = nullptr;
  MeditSlots* medit = nullptr;
  std::vector<INode*> selection;
};

Interface::Interface() : state_(new State()) {
  State& s = *state_;
  s.root = new INode();
  s.root->MakeMainSceneRoot();
  s.root->SetNameRaw(WStr(L"Scene Root"));
  s.layers = new ILayerManager();
  s.mtlLib = new MtlBaseLib();
  s.medit = new MeditSlots();
}

Interface::~Interface() { delete state_; }

INode* Interface::GetRootNode() { return state_->root; }
ILayerManager* Interface::GetLayerManager() { return state_->layers; }
MtlBaseLib* Interface::GetSceneMtls() { return state_->mtlLib; }

INode* Interface::GetINodeByName(const MCHAR* name) {
  return name ? host::SceneNameIndex::Get().First(name) : nullptr;
}

INode* Interface::GetINodeByHandle(ULONG handle) {
  INode* n = host::FindNodeByHandle(handle);
  return n && n->IsInScene() && !n->IsRootNode() ? n : nullptr;
}

void Interface::MakeNameUnique(MSTR& name) {
  const host::SceneNameIndex& index = host::SceneNameIndex::Get();
  if (!index.Has(name.str())) return;
  std::wstring base;
  long number = -1;
  size_t digits = 0;
  host::SplitNameNumber(name.str(), base, number, digits);
  long highest = std::max(number > 0 ? number : 0L, index.HighestNumber(base));
  WStr made;
  made.printf(L"%ls%0*ld", base.c_str(), static_cast<int>(std::max<size_t>(3, digits)), highest + 1);
  name = made;
}

INode* Interface::CreateObjectNode(Object* obj) {
  WStr name(L"Object");
  if (obj) obj->InitNodeName(name);
  if (name.isNull()) name = L"Object";
  MakeNameUnique(name);
  return CreateObjectNode(obj, name.data());
}

INode* Interface::CreateObjectNode(Object* obj, const MCHAR* name) {
  INode* node = NewDefaultNode(obj);
  node->SetNameRaw(WStr(name ? name : L""));
  node->SetLayerRaw(state_->layers->GetCurrentLayer());
  state_->root->LinkChildRaw(node);
  if (theHold.Holding()) theHold.Put(new NodeCreateRestore(node, state_->root));
  host::QueueNodeEvent(host::NodeEventKind::Added, node);
  // A handler may delete the new node: the caller gets it only while it is
  // still in the scene, since its memory goes once the pin ends.
  host::PinScope pin(node);
  BroadcastNotification(NOTIFY_SCENE_ADDED_NODE, node);
  return host::NodeStillLinked(*node) ? node : nullptr;
}

void Interface::DeleteNode(INode* node, BOOL redraw, BOOL overrideSlaves) {
  INodeTab tab;
  tab.Append(node);
  DeleteNodes(tab, true, redraw != FALSE, overrideSlaves != FALSE);
}

unsigned int Interface::DeleteNodes(INodeTab& nodes, bool keepChildTM, bool redraw, bool) {
  struct Item {
    INode* node;
    ULONG handle;
  };
  std::vector<Item> work;
  std::unordered_set<INode*> listed;
  for (INode* n : nodes)
    if (n) {
      work.push_back({n, n->GetHandle()});
      listed.insert(n);
    }
  unsigned int count = 0;
  size_t next = 0;
  std::optional<Item> partnerItem;  // deleted right after the node it is paired with
  while (partnerItem || next < work.size()) {
    Item item = partnerItem ? *partnerItem : work[next++];
    partnerItem.reset();
    INode* node = item.node;
    if (!Alive(node, item.handle) || node->IsRootNode() || !node->GetParentNode()) continue;
    INode* partner = node->GetTarget() ? node->GetTarget() : node->GetLookatNode();
    if (partner && listed.insert(partner).second) partnerItem = Item{partner, partner->GetHandle()};

    host::PinScope pin(node);
    BroadcastNotification(NOTIFY_SCENE_PRE_DELETED_NODE, node);
    if (!host::NodeStillLinked(*node)) continue;  // a handler took it
    node->NotifyDependents(FOREVER, PART_ALL, REFMSG_NODE_PRE_DELETE);
    if (!host::NodeStillLinked(*node)) continue;

    INode* parent = node->GetParentNode();
    int index = parent->ChildIndex(node);
    std::vector<INode*> kids;
    for (int i = 0; i < node->NumberOfChildren(); ++i) kids.push_back(node->GetChildNode(i));
    std::weak_ptr<void> hierarchyRecord;
    const bool recorded = theHold.Holding() != 0;
    if (recorded) {
      auto* record = new NodeDeleteRestore(node, parent, index, kids, keepChildTM);
      hierarchyRecord = record->Kept();
      theHold.Put(record);
    }

    TimeValue t = time_;
    int at = index;
    for (INode* kid : kids) LinkKeepingWorld(parent, kid, at < 0 ? -1 : at++, keepChildTM, t);
    std::vector<AnimHandle> kidHandles;
    for (INode* kid : kids) kidHandles.push_back(Animatable::GetHandleByAnim(kid));
    for (std::size_t k = 0; k < kids.size(); ++k) {
      // A handler of an earlier kid's announcement may have deleted it.
      INode* kid = kids[k];
      if (Animatable::GetAnimByHandle(kidHandles[k]) != kid) continue;
      host::QueueNodeEvent(host::NodeEventKind::LinkChanged, kid);
      host::PinScope pinKid(kid);
      BroadcastNotification(NOTIFY_NODE_LINKED, kid);
    }
    // A handler of a kid's announcement may have deleted the node itself:
    // that deletion was announced and counted once already.
    if (!host::NodeStillLinked(*node)) continue;
    // A handler of these announcements may have linked a node below the one
    // going away, after its children were moved: it goes where they went.
    std::unordered_set<AnimHandle> lateKids;
    MoveLateChildren(node, state_->root, time_, keepChildTM, lateKids);
    host::ForgetNodeInScene(node);
    node->UnlinkFromParentRaw();
    host::QueueNodeEvent(host::NodeEventKind::Deleted, node);
    BroadcastNotification(NOTIFY_SCENE_POST_DELETED_NODE, node);
    // The node is out of the scene now; what a handler of its deletion's
    // announcement linked below it goes to the scene's root.
    MoveLateChildren(node, state_->root, time_, keepChildTM, lateKids);
    if (host::RefGraph::IsAlive(node) && !node->GetParentNode()) {
      // Deleted by a user's code while an undo or redo runs: no record took
      // the deletion, and none of that replay or a later one brings the node
      // back. Nor does any when a handler cleared the buffer since the
      // deletion began: no undo goes back past the clear, and the node's
      // references alone would bring it back to life outside the scene.
      if (theHold.Restoring() || theHold.Redoing() || (recorded && hierarchyRecord.expired()))
        host::RefGraph::KeepDeleted(node);
      node->DeleteMe();
    }
    ++count;
  }
  if (redraw) RedrawViews(time_);
  return count;
}

void Interface::BindToTarget(INode* laNode, INode* targNode) {
  if (!laNode || !targNode || laNode == targNode) return;
  laNode->SetTarget(targNode);
  if (Control* c = laNode->GetTMController()) c->SetTarget(targNode);
}

bool Interface::CloneNodes(INodeTab& nodes, Point3& offset, bool expandHierarchies, CloneType cloneType,
                           INodeTab* resultSource, INodeTab* resultTarget) {
  std::vector<INode*> sources;
  std::unordered_set<INode*> seen;
  auto add = [&](INode* n) {
    if (n && !n->IsRootNode() && seen.insert(n).second) sources.push_back(n);
  };
  for (INode* n : nodes) {
    add(n);
    if (expandHierarchies && n) {
      std::vector<INode*> below;
      CollectDepthFirst(n, below);
      for (INode* b : below) add(b);
    }
  }
  if (sources.empty()) return false;
  RemapDir& remap = NewRemapDir();
  std::vector<INode*> copies;
  // A copy that throws (an object that cannot be cloned) leaves the scene
  // as it was: the copies made so far, which are not in the scene yet, go
  // with what they cloned.
  struct PartialCopies {
    std::vector<INode*>& copies;
    RemapDir& remap;
    bool done = false;
    ~PartialCopies() {
      if (done) return;
      for (INode* copy : copies) copy->DeleteMe();
      remap.DeleteThis();
    }
  } partial{copies, remap};
  for (INode* src : sources) {
    INode* copy = new INode();
    copies.push_back(copy);
    remap.AddEntry(src, copy);
    copy->SetNameRaw(src->NodeName());
    copy->SetPropsRaw(src->GetProps());
    for (int i = 0; i < NODE_NUM_REFS; ++i) {
      ReferenceTarget* t = src->GetReference(i);
      if (!t) continue;
      bool share = i == NODE_REF_LAYER || i == NODE_REF_MATERIAL || (i == NODE_REF_OBJECT && cloneType != NODE_COPY);
      if (i == NODE_REF_OBJECT && cloneType == NODE_REFERENCE)
        // A reference shares the pipeline below a stack of its own, which
        // starts empty.
        copy->ReplaceReference(i, CreateDerivedObject(src->GetObjectRef()));
      else if (share)
        copy->ReplaceReference(i, t);
      else if (src->IsRealDependency(t))
        copy->ReplaceReference(i, remap.CloneRef(t));
    }
    copy->BaseClone(src, copy, remap);
  }
  remap.Backpatch();
  partial.done = true;
  for (size_t i = 0; i < sources.size(); ++i) {
    INode* src = sources[i];
    INode* copy = copies[i];
    INode* parent = src->GetParentNode();
    auto mapped = parent ? static_cast<INode*>(remap.FindMapping(parent)) : nullptr;
    (mapped ? mapped : (parent ? parent : state_->root))->LinkChildRaw(copy);
    if (!mapped) {
      Matrix3 tm = src->GetNodeTM(time_);
      tm.SetTrans(tm.GetTrans() + offset);
      copy->SetNodeTM(time_, tm);
    }
    if (src->GetTarget()) {
      auto t = static_cast<INode*>(remap.FindMapping(src->GetTarget()));
      if (t) copy->SetTargetRaw(t);
    }
    WStr name = copy->NodeName();
    MakeNameUnique(name);
    copy->SetNameRaw(name);
  }
  remap.DeleteThis();
  // Handlers may delete nodes: only live copies are announced and handed
  // out, each looked up again by its handle.
  std::vector<AnimHandle> handles;
  for (INode* copy : copies) handles.push_back(Animatable::GetHandleByAnim(copy));
  std::vector<AnimHandle> sourceHandles;
  for (INode* src : sources) sourceHandles.push_back(Animatable::GetHandleByAnim(src));
  auto live = [&](std::size_t i) {
    return Animatable::GetAnimByHandle(handles[i]) == copies[i] &&
           Animatable::GetAnimByHandle(sourceHandles[i]) == sources[i];
  };
  for (std::size_t i = 0; i < copies.size(); ++i) {
    if (Animatable::GetAnimByHandle(handles[i]) != copies[i]) continue;
    INode* copy = copies[i];
    if (theHold.Holding()) theHold.Put(new NodeCreateRestore(copy, copy->GetParentNode()));
    host::QueueNodeEvent(host::NodeEventKind::Added, copy);
    host::PinScope pin(copy);
    BroadcastNotification(NOTIFY_SCENE_ADDED_NODE, copy);
  }
  INodeTab sourceTab;
  INodeTab copyTab;
  for (size_t i = 0; i < sources.size(); ++i) {
    if (!live(i)) continue;
    sourceTab.Append(sources[i]);
    copyTab.Append(copies[i]);
  }
  NodesCloned cloned{&sourceTab, &copyTab, static_cast<int>(cloneType)};
  BroadcastNotification(NOTIFY_POST_NODES_CLONED, &cloned);
  // Its handlers may delete nodes of either list as well: the caller's
  // lists name the pairs still alive at the end.
  if (resultSource) resultSource->ZeroCount();
  if (resultTarget) resultTarget->ZeroCount();
  for (size_t i = 0; i < sources.size(); ++i) {
    if (!live(i)) continue;
    if (resultSource) resultSource->Append(sources[i]);
    if (resultTarget) resultTarget->Append(copies[i]);
  }
  return true;
}

namespace host {

namespace {

// The nodes of the scene other than edited whose pipeline holds level:
// those that hold it as their object, and those that hold a derived
// object standing on it, at any depth.
std::vector<INode*> OtherNodesSharing(INode& edited, Object* level) {
  std::vector<INode*> nodes = NodesOnLevel(level, [](ReferenceTarget* above, ReferenceTarget* below) {
    auto* derived = dynamic_cast<IDerivedObject*>(above);
    return derived && derived->GetObjRef() == below;
  });
  std::erase_if(nodes, [&edited](INode* node) { return node == &edited || !node->IsInScene(); });
  return nodes;
}

void AnnounceNodeStack(INode& node) {
  node.NotifyDependents(FOREVER, PART_ALL, REFMSG_OBREF_CHANGE);
  node.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  QueueNodeEvent(NodeEventKind::ModelStructured, &node);
}

}  // namespace

void AnnounceStackEdit(INode& edited, Object* level) {
  // The sharers are found before anyone hears of the edit: a handler may
  // change the pipelines.
  std::vector<INode*> others = level ? OtherNodesSharing(edited, level) : std::vector<INode*>();
  std::vector<AnimHandle> handles;
  for (INode* node : others) handles.push_back(Animatable::GetHandleByAnim(node));
  AnnounceNodeStack(edited);
  for (size_t i = 0; i < others.size(); ++i)
    if (Animatable::GetAnimByHandle(handles[i]) == others[i]) AnnounceNodeStack(*others[i]);
}

}  // namespace host

// A handler of the pre notice may delete the node or change its stack: the
// node and the modifier stay in memory until the edit ends, the edit is made
// only on what is still there, and the post notice follows the pre notice
// in any case (plug-ins pair them).
void Interface::AddModifier(INode& node, Modifier& mod, int modIndex) {
  // The structure notices follow the node's announcement.
  host::StackEditScope stackEdit;
  host::PinScope pinNode(&node);
  host::PinScope pinMod(&mod);
  NotifyModifierEdit edit{&node, &mod, nullptr};
  BroadcastNotification(NOTIFY_PRE_MODIFIER_ADDED, &edit);
  IDerivedObject* d = nullptr;
  if (host::NodeStillLinked(node) && host::RefGraph::IsAlive(&mod)) {
    if (mod.SuperClassID() == WSM_CLASS_ID) {
      d = node.CreateWSMDerivedObject();
    } else {
      Object* obj = node.GetObjectRef();
      if (obj && obj->SuperClassID() == GEN_DERIVOB_CLASS_ID && obj->ClassID() == DERIVOB_CLASS_ID)
        d = dynamic_cast<IDerivedObject*>(obj);
      if (!d) {
        // The new stack stands where the bare object stood for every user of
        // it: the node's instances (and the stacks of nodes referencing it)
        // get the modifier too, as they would had the object had a stack.
        d = CreateDerivedObject(obj);
        if (obj) d->TransferReferences(obj);
        if (node.GetObjectRef() != d) node.SetObjectRefRaw(d);
      }
    }
    d->AddModifier(&mod, nullptr, modIndex);
  }
  const AnimHandle level = Animatable::GetHandleByAnim(d);
  BroadcastNotification(NOTIFY_POST_MODIFIER_ADDED, &edit);
  if (d && host::NodeStillLinked(node))
    host::AnnounceStackEdit(node, dynamic_cast<Object*>(Animatable::GetAnimByHandle(level)));
}

BOOL Interface::DeleteModifier(INode& node, int modIndex) {
  host::StackEditScope stackEdit;
  Object* obj = node.GetObjectRef();
  IDerivedObject* d = obj && obj->SuperClassID() == GEN_DERIVOB_CLASS_ID ? dynamic_cast<IDerivedObject*>(obj) : nullptr;
  if (!d || modIndex < 0 || modIndex >= d->NumModifiers()) return FALSE;
  Modifier* mod = d->GetModifier(modIndex);
  host::PinScope pinNode(&node);
  host::PinScope pinMod(mod);
  const AnimHandle level = Animatable::GetHandleByAnim(d);
  NotifyModifierEdit edit{&node, mod, d->GetModContext(modIndex)};
  BroadcastNotification(NOTIFY_PRE_MODIFIER_DELETED, &edit);
  // The modifier's place, found again on the same stack.
  d = host::NodeStillLinked(node) ? dynamic_cast<IDerivedObject*>(Animatable::GetAnimByHandle(level)) : nullptr;
  const int at = d && host::RefGraph::IsAlive(mod) ? d->GetModifierIndex(mod) : -1;
  if (at >= 0) d->DeleteModifier(at);
  edit.mc = nullptr;
  BroadcastNotification(NOTIFY_POST_MODIFIER_DELETED, &edit);
  if (at < 0) return FALSE;
  if (host::NodeStillLinked(node))
    host::AnnounceStackEdit(node, dynamic_cast<Object*>(Animatable::GetAnimByHandle(level)));
  return TRUE;
}

// --- selection --------------------------------------------------------------------

int Interface::GetSelNodeCount() { return static_cast<int>(state_->selection.size()); }

INode* Interface::GetSelNode(int i) {
  return i >= 0 && i < GetSelNodeCount() ? state_->selection[static_cast<size_t>(i)] : nullptr;
}

namespace {
void SetSelected(std::vector<INode*>& sel, INode* node, bool on) {
  if (!node || node->IsRootNode()) return;
  auto it = std::find(sel.begin(), sel.end(), node);
  if (on && it == sel.end()) sel.push_back(node);
  if (!on && it != sel.end()) sel.erase(it);
  node->SetSelectedRaw(on);
  host::QueueNodeEvent(host::NodeEventKind::SelectionChanged, node);
}
}  // namespace

void Interface::SelectNode(INode* node, int clearSel) {
  if (clearSel) {
    std::vector<INode*> old = state_->selection;
    for (INode* n : old)
      if (n != node) SetSelected(state_->selection, n, false);
  }
  SetSelected(state_->selection, node, true);
  host::QueueNodeEvent(host::NodeEventKind::SelectionChanged, nullptr);
}

void Interface::DeSelectNode(INode* node) {
  SetSelected(state_->selection, node, false);
  host::QueueNodeEvent(host::NodeEventKind::SelectionChanged, nullptr);
}

void Interface::SelectNodeTab(INodeTab& nodes, BOOL sel, BOOL) {
  INodeTab copy = nodes;  // nodes may be the selection itself
  for (INode* n : copy) SetSelected(state_->selection, n, sel != FALSE);
  host::QueueNodeEvent(host::NodeEventKind::SelectionChanged, nullptr);
}

void Interface::ClearNodeSelection(BOOL) {
  std::vector<INode*> old = state_->selection;
  for (INode* n : old) SetSelected(state_->selection, n, false);
  host::QueueNodeEvent(host::NodeEventKind::SelectionChanged, nullptr);
}

// --- quiet mode, materials, files -------------------------------------------------

BOOL Interface::GetQuietMode(BOOL) { return host::GetQuietMode() ? TRUE : FALSE; }
void Interface::SetQuietMode(BOOL onOff) { host::SetQuietMode(onOff != FALSE); }

MtlBase* Interface::GetMtlSlot(int slot) {
  return dynamic_cast<MtlBase*>(state_->medit->GetReference(slot));
}

void Interface::PutMtlToMtlEditor(MtlBase* mb, int slot) {
  if (slot < 0 || slot >= NUM_MEDIT_SLOTS) return;
  state_->medit->ReplaceReference(slot, mb);
}

MSTR Interface::GetCurFileName() const {
  int slash = std::max(curFilePath_.last(L'/'), curFilePath_.last(L'\\'));
  return slash < 0 ? curFilePath_ : curFilePath_.Substr(slash + 1, curFilePath_.Length() - slash - 1);
}

// --- the core object and the scene's life -------------------------------------------

namespace {

Interface*& CoreSlot() {
  static Interface* core = nullptr;
  return core;
}

void RegisterSceneClasses() {
  using host::StdClassDesc;
  static StdClassDesc nodeDesc(BASENODE_CLASS_ID, NODE_CLASS_ID, L"Node", L"Scene",
                               [](BOOL) -> void* { return static_cast<ReferenceTarget*>(new INode()); }, false);
  static StdClassDesc layerDesc(LAYER_CLASS_ID, LAYER_CLASS, L"Layer", L"Scene",
                                [](BOOL) -> void* { return static_cast<ReferenceTarget*>(new ILayer()); }, false);
  host::RegisterHostClass(&nodeDesc);
  host::RegisterHostClass(&layerDesc);
  host::RegisterMtlClasses();
}

const bool kSceneRegistered = [] {
  RegisterSceneClasses();
  INamedSelectionSetManager::GetInstance();
  IPromptLine::GetInstance();
  host::AddResetHook([] {
    host::ClearScene();
    host::ResetSceneEventManager();
    // The panels and editors as they are after start-up.
    Interface* ip = GetCOREInterface();
    ip->SetCommandPanelTaskMode(TASK_MODE_CREATE);
    ip->CloseMtlDlg();
    ip->GetMacroRecorder()->Enable();
  });
  return true;
}();

}  // namespace

Interface* GetCOREInterface() {
  Interface*& core = CoreSlot();
  if (!core) core = new IObjParam();  // lives as long as the process
  return core;
}
IObjParam* GetCOREObjParam() { return static_cast<IObjParam*>(GetCOREInterface()); }
Interface7* GetCOREInterface7() { return GetCOREInterface(); }
Interface8* GetCOREInterface8() { return GetCOREInterface(); }
Interface9* GetCOREInterface9() { return GetCOREInterface(); }
Interface10* GetCOREInterface10() { return GetCOREInterface(); }
Interface11* GetCOREInterface11() { return GetCOREInterface(); }
Interface12* GetCOREInterface12() { return GetCOREInterface(); }
Interface13* GetCOREInterface13() { return GetCOREInterface(); }
Interface14* GetCOREInterface14() { return GetCOREInterface(); }
Interface15* GetCOREInterface15() { return GetCOREInterface(); }
Interface16* GetCOREInterface16() { return GetCOREInterface(); }
Interface17* GetCOREInterface17() { return GetCOREInterface(); }

namespace host {

bool IsSceneRoot(INode* node) {
  if (!node || !node->IsRootNode()) return false;
  INode* root = GetCOREInterface()->GetRootNode();
  if (node == root) return true;
  for (int i = 0; i < root->GetXRefFileCount(); ++i)
    if (root->GetXRefTree(i) == node) return true;
  return false;
}

std::vector<INode*> NodesOnLevel(ReferenceTarget* level, StandsOnLevel standsOn) {
  std::vector<INode*> nodes;
  std::vector<ReferenceTarget*> todo{level};
  std::unordered_set<ReferenceTarget*> seen{level};
  while (!todo.empty()) {
    ReferenceTarget* below = todo.back();
    todo.pop_back();
    DependentIterator it(below);
    while (ReferenceMaker* maker = it.Next()) {
      if (auto* node = dynamic_cast<INode*>(maker)) {
        if (node->GetObjOrWSMRef() == below && std::find(nodes.begin(), nodes.end(), node) == nodes.end())
          nodes.push_back(node);
      } else if (auto* above = dynamic_cast<ReferenceTarget*>(maker)) {
        if (standsOn(above, below) && seen.insert(above).second) todo.push_back(above);
      }
    }
  }
  return nodes;
}

bool NodeStillLinked(INode& node) { return RefGraph::IsAlive(&node) && node.GetParentNode(); }

void ForgetNodeInScene(INode* node) {
  Interface* ip = GetCOREInterface();
  if (node->Selected()) {
    auto& sel = ip->GetState().selection;
    auto it = std::find(sel.begin(), sel.end(), node);
    if (it != sel.end()) sel.erase(it);
    node->SetSelectedRaw(false);
  }
  INamedSelectionSetManager::GetInstance()->ForgetNode(node);
}

void ClearScene() {
  Interface* ip = GetCOREInterface();
  Interface::State& s = ip->GetState();
  theHold.Suspend();
  // The objects whose parameters the panel shows go with the scene: the
  // panel leaves them first.
  EndCommandPanelEdit();
  ip->SetCurEditObject(nullptr);
  s.selection.clear();
  INamedSelectionSetManager::GetInstance()->ClearAll();
  // What the material editor's views show belongs to the scene that goes.
  DeleteSlateViews();
  DeleteTreeQuietly(s.root);
  s.mtlLib->SetCount(0);
  for (int i = 0; i < NUM_MEDIT_SLOTS; ++i) s.medit->DeleteReference(i);
  s.layers->ResetLayers();
  theHold.Resume();
  ClearPendingNodeEvents();
  ip->SetTime(0);
  ip->SetSaveRequiredFlag(FALSE);
  ip->SetCurFilePathRaw(MSTR());
  ip->CloseMtlDlg();
  ip->GetMacroRecorder()->Enable();
  ip->SetCommandPanelTaskMode(TASK_MODE_CREATE);
}

void ResetScene(bool reset) {
  BroadcastNotification(reset ? NOTIFY_SYSTEM_PRE_RESET : NOTIFY_SYSTEM_PRE_NEW);
  ClearScene();
  theHold.ClearBuffer();
  BroadcastNotification(reset ? NOTIFY_SYSTEM_POST_RESET : NOTIFY_SYSTEM_POST_NEW);
}

}  // namespace host

void Interface::RedrawViews(TimeValue, DWORD, ReferenceTarget*) {
  ++redraws_;
  host::RunRedrawViewsCallbacks();
}

void Interface::ForceCompleteRedraw(BOOL) {
  ++redraws_;
  host::RunRedrawViewsCallbacks();
}
