/*
 * Tests the render element manager that the core interface hands out, and the node-list render
 * elements it holds. The tests cover adding, ordering, looking up and removing elements, the
 * clearing of the list when the scene is reset either way, and the function-published interface
 * that reads and writes an element's node lists. They also check how an element refers to the
 * nodes in its lists. SetUp takes the interface and manager once per test, and Box makes named box
 * nodes from the standard class IDs to fill the lists.
 */
#include <gtest/gtest.h>

#include "CreateInstance.h"
#include "HostFixture.h"
#include "Interface.h"
#include "RenderElements.h"
#include "StdObjects.h"

namespace {

class RenderElementsTest : public HostFixture {
 protected:
  // The base fixture's setup runs before ip and mgr are read, so both come from the host state
  // that setup leaves for this test.
  void SetUp() override {
    HostFixture::SetUp();
    ip = GetCOREInterface();
    mgr = ip->GetCurRenderElementMgr();
  }
  INode* Box(const MCHAR* name) {
    return ip->CreateObjectNode(static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID)), name);
  }
  Interface* ip = nullptr;
  IRenderElementMgr* mgr = nullptr;
};

TEST_F(RenderElementsTest, ManagerListsItsElementsInOrder) {
  ASSERT_NE(mgr, nullptr);
  EXPECT_EQ(mgr->NumRenderElements(), 0);
  auto* a = host::CreateNodeListRenderElement(TRIPLE_NODE_LIST_ELEMENT_CLASS_ID);
  auto* b = host::CreateNodeListRenderElement(INCLUDE_LIST_ELEMENT_CLASS_ID);
  EXPECT_TRUE(mgr->AddRenderElement(a));
  EXPECT_TRUE(mgr->AddRenderElement(b));
  // The manager refuses an element it already holds and refuses null; both return false and leave
  // the count at 2.
  EXPECT_FALSE(mgr->AddRenderElement(a));
  EXPECT_FALSE(mgr->AddRenderElement(nullptr));
  ASSERT_EQ(mgr->NumRenderElements(), 2);
  EXPECT_EQ(mgr->GetRenderElement(0), a);
  EXPECT_EQ(mgr->GetRenderElement(1), b);
  // Indices past either end, here 2 and -1, return null.
  EXPECT_EQ(mgr->GetRenderElement(2), nullptr);
  EXPECT_EQ(mgr->GetRenderElement(-1), nullptr);
  // The handle is taken before removal because the pointer may dangle afterwards; looking the
  // handle up shows whether the element was deleted.
  AnimHandle handle = a->GetHandle();
  EXPECT_TRUE(mgr->RemoveRenderElement(a));
  EXPECT_EQ(Animatable::GetAnimByHandle(handle), nullptr);  // nothing else held it
  EXPECT_EQ(mgr->GetRenderElement(0), b);
  // An element class ID outside the node-list kinds yields no element.
  EXPECT_EQ(host::CreateNodeListRenderElement(Class_ID(1, 2)), nullptr);
}

// Both reset modes, with and without the flag, leave the manager empty.
TEST_F(RenderElementsTest, ElementsGoWithTheSceneOnNewAndReset) {
  mgr->AddRenderElement(host::CreateNodeListRenderElement(EXCLUDE_LIST_ELEMENT_CLASS_ID));
  host::ResetScene(false);
  EXPECT_EQ(mgr->NumRenderElements(), 0);
  mgr->AddRenderElement(host::CreateNodeListRenderElement(EXCLUDE_LIST_ELEMENT_CLASS_ID));
  host::ResetScene(true);
  EXPECT_EQ(mgr->NumRenderElements(), 0);
}

TEST_F(RenderElementsTest, NodeListsAreReadAndWrittenThroughThePublishedFunctions) {
  INode* a = Box(L"A");
  INode* b = Box(L"B");
  auto* e = host::CreateNodeListRenderElement(TRIPLE_NODE_LIST_ELEMENT_CLASS_ID);
  mgr->AddRenderElement(e);
  FPInterface* fpi = e->GetInterface(TRIPLE_NODE_LIST_ELEMENT_INTERFACE);
  ASSERT_NE(fpi, nullptr);
  EXPECT_EQ(e->GetInterface(INCLUDE_LIST_ELEMENT_INTERFACE), nullptr);
  ASSERT_NE(fpi->GetDesc(), nullptr);
  // Function 8 reads list 2 and function 9, below, writes it; function 0 reads the first list,
  // which this test leaves empty.
  EXPECT_EQ(fpi->GetDesc()->GetFnDef(8)->result_type, TYPE_INODE_TAB);

  INodeTab nodes;
  nodes.Append(a);
  nodes.Append(b);
  FPParams set(1, TYPE_INODE_TAB, &nodes);
  EXPECT_EQ(fpi->Invoke(9, &set), FPS_OK);  // list 2
  FPValue got;
  EXPECT_EQ(fpi->Invoke(8, got), FPS_OK);
  ASSERT_EQ(got.type, TYPE_INODE_TAB);
  ASSERT_EQ(got.n_tab->Count(), 2);
  EXPECT_EQ((*got.n_tab)[0], a);
  EXPECT_EQ((*got.n_tab)[1], b);
  FPValue first;
  EXPECT_EQ(fpi->Invoke(0, first), FPS_OK);
  EXPECT_EQ(first.n_tab->Count(), 0);
  FPValue none;
  // Ids are not one dense range: 12 lies past the end, and 2 is missing although 0, 8 and 9 exist.
  EXPECT_EQ(fpi->Invoke(12, none), FPS_NO_SUCH_FUNCTION);
  EXPECT_EQ(fpi->Invoke(2, none), FPS_NO_SUCH_FUNCTION);
  // Two nodes are held, and each one is a reference.
  EXPECT_EQ(e->NumRefs(), 2);
}

TEST_F(RenderElementsTest, ElementHoldsNodesWithoutKeepingThemAlive) {
  INode* a = Box(L"A");
  INode* b = Box(L"B");
  auto* e = host::CreateNodeListRenderElement(TRIPLE_NODE_LIST_ELEMENT_CLASS_ID);
  mgr->AddRenderElement(e);
  e->AddNode(0, a);
  e->AddNode(1, b);
  // A node already held in another list gets a second reference of its own, so a is held at
  // references 0 and 2.
  e->AddNode(1, a);
  EXPECT_EQ(e->NumRefs(), 3);
  EXPECT_EQ(e->GetReference(0), a);
  EXPECT_EQ(e->GetReference(1), b);
  EXPECT_EQ(e->GetReference(2), a);
  // Deleting a takes it out of every list that held it: list 0 becomes empty and list 1 keeps only
  // b.
  ip->DeleteNode(a);
  EXPECT_EQ(e->GetNodeList(0).Count(), 0);
  ASSERT_EQ(e->GetNodeList(1).Count(), 1);
  EXPECT_EQ(e->GetNodeList(1)[0], b);
  // Replacing a list leaves the others as they were.
  e->SetNodeList(0, [&] { INodeTab t; t.Append(b); return t; }());
  EXPECT_EQ(e->GetNodeList(0)[0], b);
  EXPECT_EQ(e->GetNodeList(1)[0], b);
}

}  // namespace
