// Deleting nodes: the order of what is told, children kept in the scene,
// nodes deleted in pairs, handlers that work inside the pre-delete
// notification, what goes with the node, and undo.
#include "Hold.h"
#include "Mtl.h"
#include "NamedSelSets.h"
#include "SceneTestUtil.h"

using namespace scenetest;

namespace {

using NodeDeletion = HostFixture;

// Records the order of the pre-delete notification, the node's message to
// its dependents and the post-delete notification.
struct OrderLog : public MsgRecorder {
  explicit OrderLog(INode* node, std::vector<std::string>* log) : MsgRecorder(node), log_(log) {}
  RefResult NotifyRefChanged(const Interval& i, RefTargetHandle h, PartID& p, RefMessage m, BOOL prop) override {
    if (m == REFMSG_NODE_PRE_DELETE) log_->push_back("597");
    if (m == REFMSG_TARGET_DELETED) log_->push_back("target deleted");
    return MsgRecorder::NotifyRefChanged(i, h, p, m, prop);
  }
  std::vector<std::string>* log_;
};

std::vector<std::string>* gLog = nullptr;
void LogProc(void*, NotifyInfo* info) {
  gLog->push_back(std::to_string(info->intcode) + ":" + WStr(static_cast<INode*>(info->callParam)->GetName()).ToUTF8());
}

TEST_F(NodeDeletion, TellsBeforeThenDependentsThenAfter) {
  INode* node = MakeNode(L"Gone");
  std::vector<std::string> log;
  gLog = &log;
  OrderLog dep(node, &log);
  RegisterNotification(LogProc, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);
  RegisterNotification(LogProc, nullptr, NOTIFY_SCENE_POST_DELETED_NODE);

  GetCOREInterface()->DeleteNode(node);

  EXPECT_EQ(log, (std::vector<std::string>{"68:Gone", "597", "69:Gone", "target deleted"}));
  EXPECT_EQ(dep.target_, nullptr);  // the weak holder lost its slot
  EXPECT_EQ(GetCOREInterface()->GetINodeByName(L"Gone"), nullptr);
  UnRegisterNotification(LogProc, nullptr);
}

TEST_F(NodeDeletion, ChildrenMoveToTheParentKeepingTheirWorldTransformWhenAsked) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "keep" : "don't keep");
    Interface* ip = GetCOREInterface();
    INode* grand = MakeNode(L"Grand");
    INode* parent = MakeNode(L"Parent");
    INode* first = MakeNode(L"First");
    INode* second = MakeNode(L"Second");
    grand->AttachChild(parent);
    parent->AttachChild(first);
    parent->AttachChild(second);
    Matrix3 offset;
    offset.SetTrans(Point3(10, 0, 0));
    parent->SetNodeTM(0, offset);
    Matrix3 childWorld = first->GetNodeTM(0);
    ASSERT_FLOAT_EQ(childWorld.GetTrans().x, 10.0f);

    INodeTab tab;
    tab.Append(parent);
    EXPECT_EQ(ip->DeleteNodes(tab, keep, false, false), 1u);

    ASSERT_EQ(grand->NumberOfChildren(), 2);
    EXPECT_EQ(grand->GetChildNode(0), first);
    EXPECT_EQ(grand->GetChildNode(1), second);
    EXPECT_FLOAT_EQ(first->GetNodeTM(0).GetTrans().x, keep ? 10.0f : 0.0f);
    host::ClearScene();
  }
}

TEST_F(NodeDeletion, APairedTargetIsDeletedRightAfterWithItsOwnNotifications) {
  Interface* ip = GetCOREInterface();
  INode* camera = MakeNode(L"Camera");
  INode* target = MakeNode(L"Camera.Target");
  INode* other = MakeNode(L"Other");
  ip->BindToTarget(camera, target);
  EXPECT_EQ(camera->GetTarget(), target);
  EXPECT_EQ(target->GetLookatNode(), camera);
  std::vector<std::string> log;
  gLog = &log;
  RegisterNotification(LogProc, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);

  INodeTab tab;
  tab.Append(camera);
  tab.Append(other);
  EXPECT_EQ(ip->DeleteNodes(tab), 3u);

  EXPECT_EQ(log, (std::vector<std::string>{"68:Camera", "68:Camera.Target", "68:Other"}));
  EXPECT_EQ(ip->GetRootNode()->NumberOfChildren(), 0);
  UnRegisterNotification(LogProc, nullptr);
}

// A pre-delete handler that keeps a stand-in: it creates a node and moves
// every reference to the node being deleted onto it.
void StandInProc(void*, NotifyInfo* info) {
  auto* node = static_cast<INode*>(info->callParam);
  if (WStr(node->GetName()) != L"Shared") return;
  INode* standIn = MakeNode(L"StandIn");
  standIn->TransferReferences(node);
}

TEST_F(NodeDeletion, APreDeleteHandlerMayCreateNodesAndMoveReferences) {
  INode* shared = MakeNode(L"Shared");
  MsgRecorder holder(shared, true);
  RegisterNotification(StandInProc, nullptr, NOTIFY_SCENE_PRE_DELETED_NODE);

  GetCOREInterface()->DeleteNode(shared);

  INode* standIn = GetCOREInterface()->GetINodeByName(L"StandIn");
  ASSERT_NE(standIn, nullptr);
  EXPECT_EQ(holder.target_, standIn);
  // The holder moved before the node told its dependents: it never heard 597.
  for (auto& m : holder.messages) EXPECT_NE(m.first, REFMSG_NODE_PRE_DELETE);
  UnRegisterNotification(StandInProc, nullptr);
}

TEST_F(NodeDeletion, WhatOnlyTheNodeHeldGoesWhatOthersHoldStays) {
  INode* a = MakeNode(L"A");
  INode* b = MakeNode(L"B");
  Mtl* shared = NewDefaultStdMat(L"Shared");
  a->SetMtl(shared);
  b->SetMtl(shared);
  AnimHandle objHandle = a->GetObjectRef()->GetHandle();
  AnimHandle sharedHandle = shared->GetHandle();
  MsgRecorder weak(a->GetObjectRef());  // a weak holder keeps nothing alive

  GetCOREInterface()->DeleteNode(a);

  EXPECT_EQ(Animatable::GetAnimByHandle(objHandle), nullptr);
  EXPECT_EQ(weak.target_, nullptr);
  EXPECT_EQ(Animatable::GetAnimByHandle(sharedHandle), shared);
}

TEST_F(NodeDeletion, UndoBringsTheNodeBackInItsPlaceWithItsChildren) {
  Interface* ip = GetCOREInterface();
  INode* parent = MakeNode(L"Parent");
  INode* before = MakeNode(L"Before");
  INode* child = MakeNode(L"Child");
  parent->AttachChild(child);
  Mtl* mtl = NewDefaultStdMat(L"M");
  parent->SetMtl(mtl);
  ASSERT_EQ(ip->GetRootNode()->GetChildNode(0), parent);

  theHold.Begin();
  ip->DeleteNode(parent);
  theHold.Accept(L"Delete");
  EXPECT_EQ(child->GetParentNode(), ip->GetRootNode());

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(ip->GetRootNode()->GetChildNode(0), parent);
  EXPECT_EQ(ip->GetRootNode()->GetChildNode(1), before);
  EXPECT_EQ(child->GetParentNode(), parent);
  EXPECT_EQ(parent->GetMtl(), mtl);
  EXPECT_EQ(ip->GetINodeByName(L"Parent"), parent);

  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(ip->GetINodeByName(L"Parent"), nullptr);
  EXPECT_EQ(child->GetParentNode(), ip->GetRootNode());
}

// Between the undo and the redo the node's parent at the deletion is
// deleted outside the history (the node goes to the scene's root then).
// The redo takes the node out all the same, its child to the root, instead
// of leaving it in the scene with its references taken away.
TEST_F(NodeDeletion, RedoTakesTheNodeOutWhenItsParentWasDeletedSinceTheUndo) {
  Interface* ip = GetCOREInterface();
  INode* parent = MakeNode(L"Parent");
  INode* node = MakeNode(L"Gone");
  INode* child = MakeNode(L"Child");
  parent->AttachChild(node);
  node->AttachChild(child);
  const AnimHandle childHandle = Animatable::GetHandleByAnim(child);

  theHold.Begin();
  ip->DeleteNode(node);
  theHold.Accept(L"Delete");
  ASSERT_TRUE(theHold.Undo());
  ASSERT_EQ(node->GetParentNode(), parent);
  ip->DeleteNode(parent);
  ASSERT_EQ(node->GetParentNode(), ip->GetRootNode());

  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(ip->GetINodeByName(L"Gone"), nullptr);
  ASSERT_EQ(ip->GetRootNode()->NumberOfChildren(), 1);
  EXPECT_EQ(ip->GetRootNode()->GetChildNode(0), Animatable::GetAnimByHandle(childHandle));
  EXPECT_EQ(child->GetParentNode(), ip->GetRootNode());

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(ip->GetINodeByName(L"Gone"), node);
  EXPECT_EQ(child->GetParentNode(), node);
}

void ClearUndoProc(void*, NotifyInfo*) { theHold.ClearBuffer(); }

// A handler of the deletion's announcement clears the undo buffer. Cleared
// after the deletion began (69), no undo goes back past the clear: the
// undo of what the hold collected after it does not bring the node back to
// life outside the scene, and a reset leaves nothing of it. Cleared before
// the deletion put its record (68), the deletion is undone whole.
TEST_F(NodeDeletion, ABufferClearedDuringTheDeletionLeavesNoNodeAliveOutsideTheScene) {
  Interface* ip = GetCOREInterface();
  const int before = Animatable::NumAnimatables();
  for (int code : {NOTIFY_SCENE_POST_DELETED_NODE, NOTIFY_SCENE_PRE_DELETED_NODE}) {
    SCOPED_TRACE(code);
    INode* node = MakeNode(L"Gone");
    const AnimHandle handle = Animatable::GetHandleByAnim(node);
    RegisterNotification(ClearUndoProc, nullptr, code);
    theHold.Begin();
    ip->DeleteNode(node);
    theHold.Accept(L"Delete");
    UnRegisterNotification(ClearUndoProc, nullptr, code);
    const bool undoable = code == NOTIFY_SCENE_PRE_DELETED_NODE;
    theHold.Undo();
    Animatable* back = Animatable::GetAnimByHandle(handle);
    EXPECT_EQ(back != nullptr, undoable);
    EXPECT_EQ(ip->GetINodeByName(L"Gone") != nullptr, undoable);
    if (back) {
      EXPECT_EQ(static_cast<INode*>(back)->GetParentNode(), ip->GetRootNode());
    }
    host::ResetScene(true);
    EXPECT_EQ(Animatable::NumAnimatables(), before);
  }
}

int gLateLinks = 0;
void CountLateLinks(void* late, NotifyInfo* info) {
  if (info->callParam == late) ++gLateLinks;
}

// Between the undo and the redo a node is linked below the node outside the
// history. The redo deletes the node as the deletion does: that child goes
// to the node's parent (keeping where it stands when the deletion was asked
// to), not out of the scene with the node; the redo's undo puts it back below
// the node, and the next redo moves it again.
TEST_F(NodeDeletion, RedoMovesAChildLinkedSinceTheUndoAsTheDeletionDoes) {
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "keep" : "don't keep");
    host::ResetHostForTest();
    Interface* ip = GetCOREInterface();
    INode* grand = MakeNode(L"Grand");
    INode* node = MakeNode(L"Gone");
    INode* kid = MakeNode(L"Kid");
    INode* late = MakeNode(L"Late");
    grand->AttachChild(node);
    node->AttachChild(kid);
    Matrix3 offset;
    offset.SetTrans(Point3(10, 0, 0));
    node->SetNodeTM(0, offset);
    INodeTab tab;
    tab.Append(node);
    theHold.Begin();
    ip->DeleteNodes(tab, keep, false, false);
    theHold.Accept(L"Delete");
    ASSERT_TRUE(theHold.Undo());
    node->AttachChild(late, FALSE);  // outside the history
    ASSERT_FLOAT_EQ(late->GetNodeTM(0).GetTrans().x, 10.0f);

    // Each move is announced, as the deletion announces a child's.
    RegisterNotification(CountLateLinks, late, NOTIFY_NODE_LINKED);
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      gLateLinks = 0;
      ASSERT_TRUE(theHold.Redo());
      EXPECT_EQ(gLateLinks, 1);
      EXPECT_EQ(ip->GetINodeByName(L"Gone"), nullptr);
      EXPECT_EQ(ip->GetINodeByName(L"Late"), late);
      EXPECT_EQ(late->GetParentNode(), grand);
      EXPECT_EQ(kid->GetParentNode(), grand);
      EXPECT_FLOAT_EQ(late->GetNodeTM(0).GetTrans().x, keep ? 10.0f : 0.0f);

      ASSERT_TRUE(theHold.Undo());
      EXPECT_EQ(gLateLinks, 2);
      EXPECT_EQ(ip->GetINodeByName(L"Gone"), node);
      EXPECT_EQ(late->GetParentNode(), node);
      EXPECT_EQ(kid->GetParentNode(), node);
      EXPECT_FLOAT_EQ(late->GetNodeTM(0).GetTrans().x, 10.0f);
    }
    UnRegisterNotification(CountLateLinks, late, NOTIFY_NODE_LINKED);
  }
}

// A user's code around the redo of a deletion that moves a child the node
// got since the undo: the undo of that redo puts back below the node only a
// child still in the scene that is not above it, and only while the node is
// in the scene.
struct LateChildScene {
  INode* grand = nullptr;
  INode* node = nullptr;
  INode* late = nullptr;
};
void DeleteTheNodeWhenTheRedoAnnouncesTheLateChild(void* param, NotifyInfo* info) {
  auto* scene = static_cast<LateChildScene*>(param);
  if (info->callParam != scene->late || !theHold.Redoing()) return;
  if (INode* node = GetCOREInterface()->GetINodeByName(L"Gone")) GetCOREInterface()->DeleteNode(node);
}
void DeleteTheLateChildWhenTheRedoAnnouncesIt(void* param, NotifyInfo* info) {
  auto* scene = static_cast<LateChildScene*>(param);
  if (info->callParam == scene->late && theHold.Redoing()) GetCOREInterface()->DeleteNode(scene->late);
}
void DeleteTheNodeWhenTheUndoAnnouncesTheLateChild(void* param, NotifyInfo* info) {
  auto* scene = static_cast<LateChildScene*>(param);
  if (info->callParam != scene->late || !theHold.Restoring()) return;
  if (INode* node = GetCOREInterface()->GetINodeByName(L"Gone")) GetCOREInterface()->DeleteNode(node);
}
void DeleteTheSecondWhenTheUndoAnnouncesTheFirst(void* param, NotifyInfo* info) {
  auto* scene = static_cast<LateChildScene*>(param);
  if (info->callParam != scene->late || !theHold.Restoring()) return;
  if (INode* second = GetCOREInterface()->GetINodeByName(L"Second")) GetCOREInterface()->DeleteNode(second);
}
void LinkTheParentBelowTheLateChild(LateChildScene& s) {
  s.late->Detach(0);
  s.late->AttachChild(s.grand);
}

TEST_F(NodeDeletion, TheRedoneDeletionsLateChildWithAUsersCodeAround) {
  struct Case {
    const char* name;
    bool withSecond;  // a second late child, linked below the node after the first
    NOTIFYPROC handler;  // on the links, from the redo on
    void (*afterRedo)(LateChildScene&);
    // After the undo of the redo: "in"/"below"/"gone" for the node being
    // back, each late child below it / in the scene elsewhere / gone.
    bool nodeBack;
    const char* late;
    const char* second;
  };
  const Case cases[] = {
      {"a handler deletes the node when the redo announces its late child", false,
       DeleteTheNodeWhenTheRedoAnnouncesTheLateChild, nullptr, false, "elsewhere", ""},
      {"a handler deletes the late child when the redo announces it", false, DeleteTheLateChildWhenTheRedoAnnouncesIt,
       nullptr, true, "gone", ""},
      {"a handler deletes the node when the undo announces its first late child", true,
       DeleteTheNodeWhenTheUndoAnnouncesTheLateChild, nullptr, false, "elsewhere", "elsewhere"},
      {"a handler deletes the second late child when the undo announces the first", true,
       DeleteTheSecondWhenTheUndoAnnouncesTheFirst, nullptr, true, "below", "gone"},
      {"the node's parent linked below the late child outside the history", false, nullptr,
       LinkTheParentBelowTheLateChild, true, "elsewhere", ""},
  };
  auto where = [](const MCHAR* name, INode* node) -> std::string {
    INode* n = GetCOREInterface()->GetINodeByName(name);
    if (!n) return "gone";
    return node && n->GetParentNode() == node ? "below" : "elsewhere";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::ResetHostForTest();
    Interface* ip = GetCOREInterface();
    LateChildScene s{MakeNode(L"Grand"), MakeNode(L"Gone"), MakeNode(L"Late")};
    s.grand->AttachChild(s.node);
    theHold.Begin();
    ip->DeleteNode(s.node);
    theHold.Accept(L"Delete");
    ASSERT_TRUE(theHold.Undo());
    s.node->AttachChild(s.late);
    if (c.withSecond) s.node->AttachChild(MakeNode(L"Second"));
    if (c.handler) RegisterNotification(c.handler, &s, NOTIFY_NODE_LINKED);

    ASSERT_TRUE(theHold.Redo());
    EXPECT_EQ(ip->GetINodeByName(L"Gone"), nullptr);
    for (const MCHAR* name : {L"Late", L"Second"}) {
      if (INode* n = ip->GetINodeByName(name)) {
        EXPECT_EQ(n->GetParentNode(), s.grand);
      }
    }
    if (c.afterRedo) c.afterRedo(s);
    ASSERT_TRUE(theHold.Undo());
    if (c.handler) UnRegisterNotification(c.handler, &s, NOTIFY_NODE_LINKED);

    INode* node = ip->GetINodeByName(L"Gone");
    EXPECT_EQ(node != nullptr, c.nodeBack);
    EXPECT_EQ(where(L"Late", node), c.late);
    if (c.withSecond) {
      EXPECT_EQ(where(L"Second", node), c.second);
    }
    // A loop never forms: each node still reaches the root.
    for (const MCHAR* name : {L"Gone", L"Late", L"Second", L"Grand"}) {
      if (INode* n = ip->GetINodeByName(name)) {
        EXPECT_TRUE(n->IsInScene());
      }
    }
  }
}

TEST_F(NodeDeletion, NodeLeavesSelectionAndNamedSets) {
  Interface* ip = GetCOREInterface();
  INode* a = MakeNode(L"A");
  INode* b = MakeNode(L"B");
  ip->SelectNode(a);
  ip->SelectNode(b, 0);
  INodeTab both;
  both.Append(a);
  both.Append(b);
  auto* nss = INamedSelectionSetManager::GetInstance();
  nss->AddNewNamedSelSet(both, L"Pair");

  ip->DeleteNode(a);

  EXPECT_EQ(ip->GetSelNodeCount(), 1);
  EXPECT_EQ(ip->GetSelNode(0), b);
  EXPECT_EQ(nss->GetNamedSelSetItemCount(0), 1);
  EXPECT_EQ(nss->GetNamedSelSetItem(0, 0), b);
}

// A handler links a node of its own below the node being deleted, after the
// node's children were moved (while one of them is announced) or once the
// node is out of the scene (its post-delete notification): the node goes
// where the children went, or to the root, and is not deleted with it.
struct LateChild {
  INode* dying = nullptr;
  INode* mine = nullptr;
  int code = 0;
  // Links again on every announcement: the deletion still ends.
  bool always = false;
  bool linked = false;
};
void LinkMineBelowTheDyingNode(void* param, NotifyInfo* info) {
  auto* late = static_cast<LateChild*>(param);
  if (info->intcode != late->code || (late->linked && !late->always)) return;
  late->linked = true;
  late->dying->AttachChild(late->mine, TRUE);
}

TEST_F(NodeDeletion, ANodeAHandlerLinksBelowTheDeletedNodeStaysInTheScene) {
  struct Case {
    const char* name;
    int code;
    bool always;
    bool toGrand;  // else to the root
  };
  const Case cases[] = {{"while a child is announced", NOTIFY_NODE_LINKED, false, true},
                        {"on every child announcement", NOTIFY_NODE_LINKED, true, true},
                        {"after the node left the scene", NOTIFY_SCENE_POST_DELETED_NODE, false, false},
                        {"on every post-delete", NOTIFY_SCENE_POST_DELETED_NODE, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::ResetHostForTest();
    Interface* ip = GetCOREInterface();
    INode* grand = MakeNode(L"Grand");
    INode* parent = MakeNode(L"Parent");
    INode* kid = MakeNode(L"Kid");
    INode* mine = MakeNode(L"Mine");
    grand->AttachChild(parent);
    parent->AttachChild(kid);
    LateChild late{parent, mine, c.code, c.always};
    RegisterNotification(LinkMineBelowTheDyingNode, &late, c.code);
    theHold.Begin();
    ip->DeleteNode(parent);
    theHold.Accept(L"Delete");
    UnRegisterNotification(LinkMineBelowTheDyingNode, &late, c.code);

    EXPECT_TRUE(late.linked);
    EXPECT_EQ(ip->GetINodeByName(L"Parent"), nullptr);
    EXPECT_EQ(ip->GetINodeByName(L"Mine"), mine);
    EXPECT_EQ(mine->GetParentNode(), c.toGrand ? grand : ip->GetRootNode());
    EXPECT_EQ(kid->GetParentNode(), grand);
    // The undo puts the node back and the handler's node where it was.
    ASSERT_TRUE(theHold.Undo());
    EXPECT_EQ(ip->GetINodeByName(L"Parent"), parent);
    EXPECT_EQ(mine->GetParentNode(), ip->GetRootNode());
    EXPECT_EQ(kid->GetParentNode(), parent);
  }
}

}  // namespace
