/*
 * Checks the scene's light list, a reference maker found among the root node's dependents.
 * Reference 0 is the root node and each light node created is appended after it in creation order,
 * while other nodes are left out. Deleting a light removes its entry, opening or merging a file
 * builds the list from the scene's lights, and reopening a saved file gives one list, not two.
 */
#include <gtest/gtest.h>

#include "CreateInstance.h"
#include "DependentIterator.h"
#include "HostFixture.h"
#include "Interface.h"
#include "LightList.h"
#include "SceneFile.h"
#include "StdObjects.h"

namespace {

class LightListTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    ip = GetCOREInterface();
  }
  INode* Node(SClass_ID sc, Class_ID cid, const MCHAR* name) {
    return ip->CreateObjectNode(static_cast<Object*>(CreateInstance(sc, cid)), name);
  }
  INode* Light(const MCHAR* name) { return Node(LIGHT_CLASS_ID, OMNI_LIGHT_CLASS_ID, name); }
  // The light list as tools find it: among the root's dependents.
  ReferenceTarget* FoundList() {
    DependentIterator it(ip->GetRootNode());
    while (ReferenceMaker* dep = it.Next())
      if (dep->ClassID() == LIGHT_LIST_CLASS_ID) return static_cast<ReferenceTarget*>(dep);
    return nullptr;
  }
  Interface* ip = nullptr;
};

TEST_F(LightListTest, EveryLightNodeJoinsTheListAsItIsAdded) {
  ReferenceTarget* list = FoundList();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(host::SceneLightNodes().empty());
  INode* key = Light(L"Key");
  Node(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID, L"Box");
  INode* fill = Light(L"Fill");
  EXPECT_EQ(host::SceneLightNodes(), (std::vector<INode*>{key, fill}));
  EXPECT_EQ(list->GetReference(0), ip->GetRootNode());
  EXPECT_EQ(list->GetReference(1), key);
  EXPECT_EQ(list->GetReference(2), fill);
}

TEST_F(LightListTest, DeletedLightLeavesTheListAndNothingIsKeptAlive) {
  INode* key = Light(L"Key");
  INode* fill = Light(L"Fill");
  // The list reports no real dependency on its nodes, neither on the lights nor on the root.
  EXPECT_FALSE(FoundList()->IsRealDependency(fill));
  EXPECT_FALSE(FoundList()->IsRealDependency(ip->GetRootNode()));
  ip->DeleteNode(key);
  EXPECT_EQ(host::SceneLightNodes(), std::vector<INode*>{fill});
  // A light added later takes its place at the end.
  INode* rim = Light(L"Rim");
  EXPECT_EQ(host::SceneLightNodes(), (std::vector<INode*>{fill, rim}));
  // Three references, root, Fill and Rim, so the deleted light's slot is removed rather than left
  // empty.
  EXPECT_EQ(FoundList()->NumRefs(), 3);
}

TEST_F(LightListTest, OpenAndMergeBuildTheListFromTheScene) {
  Light(L"Key");
  Light(L"Fill");
  WStr path = WStr::FromUTF8(host::TestTempFolder() + "/lit.max");
  host::SaveScene(path);
  host::ResetScene(true);
  EXPECT_TRUE(host::SceneLightNodes().empty());
  host::OpenScene(path);
  auto afterOpen = host::SceneLightNodes();
  ASSERT_EQ(afterOpen.size(), 2u);
  EXPECT_EQ(afterOpen[0], ip->GetINodeByName(L"Key"));
  host::MergeScene(path);
  // Merging the same file adds its two lights again, giving four.
  EXPECT_EQ(host::SceneLightNodes().size(), 4u);
  EXPECT_EQ(FoundList(), host::SceneLightList());
}

TEST_F(LightListTest, ListIsNotWrittenToSceneFiles) {
  Light(L"Key");
  WStr path = WStr::FromUTF8(host::TestTempFolder() + "/lit.max");
  host::SaveScene(path);
  host::OpenScene(path);
  int lists = 0;
  DependentIterator it(ip->GetRootNode());
  while (ReferenceMaker* dep = it.Next()) lists += dep->ClassID() == LIGHT_LIST_CLASS_ID;
  // Exactly one list after opening, so the saved file did not bring a second one alongside the
  // list the host builds.
  EXPECT_EQ(lists, 1);
}

}  // namespace
