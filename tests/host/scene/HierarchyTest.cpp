// Linking nodes: the hierarchy is plain links (no references), refuses
// cycles, tells what it did, and keeps the world transform when asked.
#include "Hold.h"
#include "SceneTestUtil.h"

using namespace scenetest;

namespace {

using Hierarchy = HostFixture;

TEST_F(Hierarchy, AttachChildRefusesCyclesAndRoots) {
  Interface* ip = GetCOREInterface();
  INode* a = MakeNode(L"A");
  INode* b = MakeNode(L"B");
  INode* c = MakeNode(L"C");
  a->AttachChild(b);
  b->AttachChild(c);
  NotifyRecorder heard({NOTIFY_NODE_LINKED});

  c->AttachChild(a);  // a is above c
  b->AttachChild(b);
  c->AttachChild(ip->GetRootNode());
  a->AttachChild(b);  // already its parent

  EXPECT_TRUE(heard.heard.empty());
  EXPECT_EQ(a->GetParentNode(), ip->GetRootNode());
  EXPECT_EQ(c->GetParentNode(), b);
}

TEST_F(Hierarchy, LinkingTellsTheChildAndIsNotAReference) {
  INode* parent = MakeNode(L"Parent");
  INode* child = MakeNode(L"Child");
  MsgRecorder dep(child);
  NotifyRecorder heard({NOTIFY_NODE_LINKED});
  int parentDependents = parent->NumDependents();

  parent->AttachChild(child);

  ASSERT_EQ(heard.heard.size(), 1u);
  EXPECT_EQ(heard.heard[0].node, child);
  EXPECT_EQ(parent->NumDependents(), parentDependents);
  for (int i = 0; i < child->NumRefs(); ++i) EXPECT_NE(child->GetReference(i), parent);
  EXPECT_EQ(parent->GetChildNode(0), child);

  child->Detach(0);
  EXPECT_EQ(child->GetParentNode(), GetCOREInterface()->GetRootNode());
  EXPECT_EQ(heard.heard.size(), 2u);
}

TEST_F(Hierarchy, KeepPosKeepsTheWorldTransform) {
  INode* parent = MakeNode(L"Parent");
  INode* kept = MakeNode(L"Kept");
  INode* moved = MakeNode(L"Moved");
  Matrix3 m;
  m.SetTrans(Point3(0, 5, 0));
  parent->SetNodeTM(0, m);

  parent->AttachChild(kept, TRUE);
  parent->AttachChild(moved, FALSE);

  EXPECT_FLOAT_EQ(kept->GetNodeTM(0).GetTrans().y, 0.0f);
  EXPECT_FLOAT_EQ(moved->GetNodeTM(0).GetTrans().y, 5.0f);
}

TEST_F(Hierarchy, LinkIsUndoable) {
  INode* parent = MakeNode(L"Parent");
  INode* a = MakeNode(L"A");
  INode* b = MakeNode(L"B");
  parent->AttachChild(a);
  parent->AttachChild(b);
  INode* other = MakeNode(L"Other");

  theHold.Begin();
  other->AttachChild(a);
  theHold.Accept(L"Link");
  theHold.Undo();

  EXPECT_EQ(a->GetParentNode(), parent);
  EXPECT_EQ(parent->GetChildNode(0), a);  // back in its place
  theHold.Redo();
  EXPECT_EQ(a->GetParentNode(), other);
}

// A change made outside the undo history (undo off, a callback outside any
// hold) can put the node the redo links below the redone node: the redo,
// like a link of the user's, refuses to close a loop and leaves the node
// where it is. So does the undo.
TEST_F(Hierarchy, UndoAndRedoOfALinkRefuseToCloseALoop) {
  INode* r = MakeNode(L"R");
  INode* d = MakeNode(L"D");
  INode* root = GetCOREInterface()->GetRootNode();

  theHold.Begin();
  d->AttachChild(r);
  theHold.Accept(L"Link");
  theHold.Undo();
  r->AttachChild(d);  // outside the history
  theHold.Redo();
  EXPECT_EQ(r->GetParentNode(), root);
  EXPECT_EQ(d->GetParentNode(), r);

  INode* a = MakeNode(L"A");
  INode* b = MakeNode(L"B");
  a->AttachChild(b);
  theHold.Begin();
  root->AttachChild(b);
  theHold.Accept(L"Unlink");
  b->AttachChild(a);  // outside the history
  theHold.Undo();
  EXPECT_EQ(b->GetParentNode(), root);
  EXPECT_EQ(a->GetParentNode(), b);
}

TEST_F(Hierarchy, XRefSceneRootsAreRootsOfTheScene) {
  Interface* ip = GetCOREInterface();
  INode* root = ip->GetRootNode();
  int i = root->AddNewXRefFile(L"VTTXR", FALSE, TRUE);
  INode* xroot = root->GetXRefTree(i);
  ASSERT_NE(xroot, nullptr);
  EXPECT_TRUE(xroot->IsRootNode());
  EXPECT_EQ(root->GetXRefFile(i), L"VTTXR");
  INode* n = MakeNode(L"Held");
  xroot->AttachChild(n);
  EXPECT_EQ(n->GetRootOfScene(), xroot);
  EXPECT_TRUE(n->IsInScene());
  AnimHandle h = Animatable::GetHandleByAnim(n);
  // A node below a node of the tree goes with the entry too.
  INode* grandchild = MakeNode(L"HeldBelow");
  n->AttachChild(grandchild);
  AnimHandle below = Animatable::GetHandleByAnim(grandchild);

  EXPECT_TRUE(root->DeleteXRefFile(i));
  EXPECT_EQ(root->GetXRefFileCount(), 0);
  EXPECT_EQ(Animatable::GetAnimByHandle(h), nullptr);
  EXPECT_EQ(Animatable::GetAnimByHandle(below), nullptr);
}

TEST_F(Hierarchy, CreatedNodesGetUniqueNamesAndTheCurrentLayer) {
  Interface* ip = GetCOREInterface();
  INode* first = ip->CreateObjectNode(new TestObject());
  INode* second = ip->CreateObjectNode(new TestObject());
  INode* third = ip->CreateObjectNode(new TestObject());
  EXPECT_EQ(first->NodeName(), L"Thing");
  EXPECT_EQ(second->NodeName(), L"Thing001");
  EXPECT_EQ(third->NodeName(), L"Thing002");
  ILayer* walls = ip->GetLayerManager()->CreateLayer(L"Walls");
  ip->GetLayerManager()->SetCurrentLayer(walls);
  EXPECT_EQ(MakeNode(L"OnWalls")->GetLayer(), walls);
  EXPECT_EQ(ip->GetINodeByHandle(second->GetHandle()), second);
}

}  // namespace
