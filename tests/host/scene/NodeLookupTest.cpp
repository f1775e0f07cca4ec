// Finding scene nodes by name and making names unique: the answers must
// follow every edit of names and of the hierarchy (rename, link, delete,
// undo and redo, reset, open and merge of scene files).
#include <string>
#include <vector>

#include "CreateInstance.h"
#include "Hold.h"
#include "NotifyCodes.h"
#include "SceneFile.h"
#include "SceneTestUtil.h"
#include "StdObjects.h"

using namespace scenetest;

namespace {

class NodeLookup : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    ip = GetCOREInterface();
  }
  INode* Find(const MCHAR* name) { return ip->GetINodeByName(name); }
  std::wstring Unique(const MCHAR* name) {
    MSTR s(name);
    ip->MakeNameUnique(s);
    return s.str();
  }
  // A node that scene files can hold.
  INode* Box(const MCHAR* name) {
    return ip->CreateObjectNode(static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID)), name);
  }
  WStr PathOf(const std::string& name) const { return WStr::FromUTF8(host::TestTempFolder() + "/" + name); }

  Interface* ip = nullptr;
};

TEST_F(NodeLookup, RenameMovesTheNodeToItsNewName) {
  INode* a = MakeNode(L"Alpha");
  a->SetName(L"Beta");
  EXPECT_EQ(Find(L"Alpha"), nullptr);
  EXPECT_EQ(Find(L"Beta"), a);
  EXPECT_EQ(Unique(L"Alpha"), L"Alpha");
  EXPECT_EQ(Unique(L"Beta"), L"Beta001");
  EXPECT_EQ(Find(L"Scene Root"), nullptr);  // the root is not a scene node
  EXPECT_EQ(Find(nullptr), nullptr);
}

TEST_F(NodeLookup, DuplicateNamesAnswerTheFirstNodeOfADepthFirstWalk) {
  INode* first = MakeNode(L"Dup");
  INode* other = MakeNode(L"Other");
  INode* second = MakeNode(L"Dup");
  EXPECT_EQ(Find(L"Dup"), first);

  // first moves below second: the walk meets second first now.
  second->AttachChild(first);
  EXPECT_EQ(Find(L"Dup"), second);

  // A child comes before the later siblings of its parent.
  other->AttachChild(first);
  EXPECT_EQ(Find(L"Dup"), first);

  // Renaming the first one hands the name to the other.
  first->SetName(L"Single");
  EXPECT_EQ(Find(L"Dup"), second);
  first->SetName(L"Dup");
  EXPECT_EQ(Find(L"Dup"), first);
}

TEST_F(NodeLookup, DeletedNodesAreNotFoundUntilUndoBringsThemBack) {
  INode* keep = MakeNode(L"Keep");
  INode* gone = MakeNode(L"Gone");
  INode* twin = MakeNode(L"Keep");
  ULONG goneHandle = gone->GetHandle();

  theHold.Begin();
  ip->DeleteNode(gone);
  ip->DeleteNode(keep);
  theHold.Accept(L"Delete");
  EXPECT_EQ(Find(L"Gone"), nullptr);
  EXPECT_EQ(Find(L"Keep"), twin);
  EXPECT_EQ(Unique(L"Gone"), L"Gone");

  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Find(L"Gone"), ip->GetINodeByHandle(goneHandle));
  EXPECT_EQ(Find(L"Keep"), keep);
  EXPECT_EQ(Unique(L"Gone"), L"Gone001");

  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Find(L"Gone"), nullptr);
  EXPECT_EQ(Find(L"Keep"), twin);
}

TEST_F(NodeLookup, UndoAndRedoOfARenameMoveTheNodeBetweenNames) {
  INode* a = MakeNode(L"Before");
  theHold.Begin();
  a->SetName(L"After");
  theHold.Accept(L"Rename");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Find(L"Before"), a);
  EXPECT_EQ(Find(L"After"), nullptr);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Find(L"Before"), nullptr);
  EXPECT_EQ(Find(L"After"), a);
}

TEST_F(NodeLookup, UndoneCreationAndClonesFollowTheScene) {
  theHold.Begin();
  INode* made = MakeNode(L"Made");
  theHold.Accept(L"Create");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Find(L"Made"), nullptr);
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Find(L"Made"), made);

  INodeTab tab;
  tab.Append(made);
  INodeTab copies;
  Point3 offset(1, 0, 0);
  ASSERT_TRUE(ip->CloneNodes(tab, offset, true, NODE_COPY, nullptr, &copies));
  ASSERT_EQ(copies.Count(), 1);
  EXPECT_EQ(copies[0]->NodeName(), L"Made001");
  EXPECT_EQ(Find(L"Made001"), copies[0]);
  EXPECT_EQ(Find(L"Made"), made);
}

// Listeners hear each copy join the scene, then once the whole clone with
// the sources and copies in the same order (hierarchies expanded).
TEST_F(NodeLookup, ClonesAreAnnouncedOneByOneThenTogether) {
  INode* top = Box(L"Top");
  INode* low = Box(L"Low");
  top->AttachChild(low);
  struct Heard {
    std::vector<std::wstring> calls;
    std::vector<INode*> sources, copies;
    int type = -1;
  } heard;
  auto added = [](void* p, NotifyInfo* info) {
    static_cast<Heard*>(p)->calls.push_back(L"added " + std::wstring(static_cast<INode*>(info->callParam)->NodeName()));
  };
  auto cloned = [](void* p, NotifyInfo* info) {
    auto* h = static_cast<Heard*>(p);
    auto* c = static_cast<NodesCloned*>(info->callParam);
    h->calls.push_back(L"cloned");
    h->sources.assign(c->sourceNodes->begin(), c->sourceNodes->end());
    h->copies.assign(c->clonedNodes->begin(), c->clonedNodes->end());
    h->type = c->cloneType;
  };
  RegisterNotification(added, &heard, NOTIFY_SCENE_ADDED_NODE);
  RegisterNotification(cloned, &heard, NOTIFY_POST_NODES_CLONED);
  INodeTab tab;
  tab.Append(top);
  INodeTab copies;
  Point3 offset(1, 0, 0);
  const bool ok = ip->CloneNodes(tab, offset, true, NODE_INSTANCE, nullptr, &copies);
  UnRegisterNotification(added, &heard, NOTIFY_SCENE_ADDED_NODE);
  UnRegisterNotification(cloned, &heard, NOTIFY_POST_NODES_CLONED);
  ASSERT_TRUE(ok);
  ASSERT_EQ(copies.Count(), 2);
  EXPECT_EQ(heard.calls, (std::vector<std::wstring>{L"added Top001", L"added Low001", L"cloned"}));
  EXPECT_EQ(heard.sources, (std::vector<INode*>{top, low}));
  EXPECT_EQ(heard.copies, (std::vector<INode*>{copies[0], copies[1]}));
  EXPECT_EQ(heard.type, NODE_INSTANCE);
}

TEST_F(NodeLookup, SubtreesEnterAndLeaveTheSceneWhole) {
  INode* top = MakeNode(L"Top");
  INode* mid = MakeNode(L"Mid");
  INode* low = MakeNode(L"Low");
  top->AttachChild(mid);
  mid->AttachChild(low);

  theHold.Suspend();
  top->UnlinkFromParentRaw();  // the whole branch leaves the scene
  EXPECT_EQ(Find(L"Top"), nullptr);
  EXPECT_EQ(Find(L"Low"), nullptr);
  low->SetName(L"Lower");  // renamed while out of the scene
  ip->GetRootNode()->LinkChildRaw(top);
  theHold.Resume();
  EXPECT_EQ(Find(L"Top"), top);
  EXPECT_EQ(Find(L"Lower"), low);
  EXPECT_EQ(Find(L"Low"), nullptr);
}

TEST_F(NodeLookup, XRefSceneNodesAreNotFoundByName) {
  INode* root = ip->GetRootNode();
  int entry = root->AddNewXRefFile(L"other.max");
  INode* xrefRoot = root->GetXRefTree(entry);
  INode* inXRef = new INode();
  inXRef->SetNameRaw(L"Far");
  xrefRoot->LinkChildRaw(inXRef);
  EXPECT_EQ(Find(L"Far"), nullptr);
  EXPECT_EQ(Unique(L"Far"), L"Far");
  root->DeleteXRefFile(entry);
}

TEST_F(NodeLookup, MakeNameUniqueCountsOnFromTheHighestNumberInTheScene) {
  MakeNode(L"Box001");
  INode* five = MakeNode(L"Box005");
  MakeNode(L"Box");
  EXPECT_EQ(Unique(L"Box"), L"Box006");
  EXPECT_EQ(Unique(L"Box5"), L"Box5");    // not taken: kept as it is
  EXPECT_EQ(Unique(L"Box001"), L"Box006");
  ip->DeleteNode(five);
  EXPECT_EQ(Unique(L"Box"), L"Box002");
  EXPECT_EQ(Unique(L"Box001"), L"Box002");
  MakeNode(L"Box00007");
  EXPECT_EQ(Unique(L"Box00007"), L"Box00008");  // the digit count is kept
  EXPECT_EQ(Unique(L"Boxes"), L"Boxes");
}

TEST_F(NodeLookup, ResetEmptiesTheIndex) {
  MakeNode(L"Before Reset");
  host::ResetScene(true);
  EXPECT_EQ(Find(L"Before Reset"), nullptr);
  EXPECT_EQ(Unique(L"Before Reset"), L"Before Reset");
}

TEST_F(NodeLookup, OpenAndMergeOfAFileFollowTheLoadedNodes) {
  INode* parent = Box(L"Parent");
  INode* child = Box(L"Child");
  parent->AttachChild(child);
  Box(L"Box007");
  WStr path = PathOf("lookup.max");
  host::SaveScene(path);
  host::ResetScene(false);
  Box(L"Leftover");

  host::OpenScene(path);
  EXPECT_EQ(Find(L"Leftover"), nullptr);
  INode* opened = Find(L"Child");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->GetParentNode(), Find(L"Parent"));
  EXPECT_EQ(Unique(L"Box"), L"Box");
  EXPECT_EQ(Unique(L"Box007"), L"Box008");

  host::MergeScene(path);  // duplicates kept side by side, after the scene's nodes
  EXPECT_EQ(Find(L"Child"), opened);
  EXPECT_EQ(Unique(L"Child"), L"Child001");
  INodeTab all;
  for (int i = 0; i < ip->GetRootNode()->NumberOfChildren(); ++i) all.Append(ip->GetRootNode()->GetChildNode(i));
  ASSERT_EQ(all.Count(), 4);  // Parent, Box007 and their merged copies
  INode* openedParent = Find(L"Parent");
  ip->DeleteNode(openedParent);  // its child takes its place, still first
  EXPECT_EQ(Find(L"Child"), opened);
  ip->DeleteNode(opened);
  INode* mergedChild = Find(L"Child");
  ASSERT_NE(mergedChild, nullptr);
  EXPECT_EQ(mergedChild->GetParentNode(), Find(L"Parent"));  // the merged pair
  std::remove(path.ToUTF8().c_str());
}

}  // namespace
