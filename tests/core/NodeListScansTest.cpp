/*
 * Tests cover the scans that walk every light's exclusion list and every node-list render
 * element's lists, handing each owner and node pair to a callback. The fixture creates boxes and
 * omni lights by class ID and gathers scan results into vectors, so visit order can be compared
 * exactly. The light tests cover ordering, removal of slots left null by deleting a node, lights
 * under modifiers, and finding the scene's light list again after a reset and a reopen. The render
 * element tests cover the full scan and the per-list lookup, including every case where the lookup
 * answers null.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "CoreTestObjects.h"
#include "CreateInstance.h"
#include "Interface.h"
#include "LightList.h"
#include "RenderElements.h"
#include "SceneFile.h"
#include "StdObjects.h"
#include "core/NodeListScans.h"

namespace {

class NodeListScansTest : public coretest::CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    ip = GetCOREInterface();
  }
  INode* Box(const MCHAR* name) {
    return ip->CreateObjectNode(static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID)), name);
  }
  // The optional out parameter returns the light object itself, because the scan reports the
  // LightObject rather than its node.
  INode* Light(const MCHAR* name, LightObject** light = nullptr) {
    auto* obj = static_cast<LightObject*>(CreateInstance(LIGHT_CLASS_ID, OMNI_LIGHT_CLASS_ID));
    if (light) *light = obj;
    return ip->CreateObjectNode(obj, name);
  }
  // Pairs are kept in the order the scan reports them, and the tests compare them position by
  // position.
  std::vector<std::pair<LightObject*, INode*>> ScanLights() {
    std::vector<std::pair<LightObject*, INode*>> seen;
    ScanLightExclusionLists([&](LightObject* light, INode* node) { seen.emplace_back(light, node); });
    return seen;
  }

  Interface* ip = nullptr;
};

// Lights are visited in creation order, but each exclusion list is walked from its last entry to
// its first. Key holds A then B, so Key/B comes before Key/A, followed by Fill/B.
TEST_F(NodeListScansTest, LightExclusionScanFindsExcludedNodesFromLastToFirst) {
  INode* a = Box(L"A");
  INode* b = Box(L"B");
  LightObject* key = nullptr;
  LightObject* fill = nullptr;
  Light(L"Key", &key);
  Light(L"Fill", &fill);
  key->GetExclList()->AddNode(a);
  key->GetExclList()->AddNode(b);
  fill->GetExclList()->AddNode(b);

  auto seen = ScanLights();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], std::make_pair(key, b));
  EXPECT_EQ(seen[1], std::make_pair(key, a));
  EXPECT_EQ(seen[2], std::make_pair(fill, b));
}

// Deleting B leaves a null slot in Key's list, so the count stays 2. The scan reports nothing for
// that slot and removes it, leaving only A.
TEST_F(NodeListScansTest, DeletedExcludedNodeLeavesItsEntryWhichTheScanRemoves) {
  INode* a = Box(L"A");
  INode* b = Box(L"B");
  LightObject* key = nullptr;
  Light(L"Key", &key);
  key->GetExclList()->AddNode(a);
  key->GetExclList()->AddNode(b);
  ip->DeleteNode(b);
  ASSERT_EQ(key->GetExclList()->Count(), 2);
  EXPECT_EQ((*key->GetExclList())[1], nullptr);

  auto seen = ScanLights();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].second, a);
  ASSERT_EQ(key->GetExclList()->Count(), 1);
  EXPECT_EQ((*key->GetExclList())[0], a);
}

// The bend modifier puts a derived object between the node and the light. The scan still reaches
// the light underneath and reports the LightObject itself.
TEST_F(NodeListScansTest, LightUnderModifiersIsFoundBelowItsDerivedObject) {
  INode* a = Box(L"A");
  LightObject* key = nullptr;
  INode* keyNode = Light(L"Key", &key);
  ip->AddModifier(*keyNode, *static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, BENDOSM_CLASS_ID)));
  key->GetExclList()->AddNode(a);
  auto seen = ScanLights();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::make_pair(key, a));
}

// Nothing is remembered across scene changes. After the reset the scan finds nothing, then only
// the new light. After reopening the saved file it reports the reloaded A and Key, which are new
// objects looked up here by name.
TEST_F(NodeListScansTest, LightListIsLookedUpAfreshAcrossNewSceneAndOpen) {
  INode* a = Box(L"A");
  LightObject* key = nullptr;
  Light(L"Key", &key);
  key->GetExclList()->AddNode(a);
  WStr path = WStr::FromUTF8(host::TestTempFolder() + "/lights.max");
  host::SaveScene(path);

  host::ResetScene(false);
  EXPECT_TRUE(ScanLights().empty());
  INode* b = Box(L"B");
  LightObject* other = nullptr;
  Light(L"Other", &other);
  other->GetExclList()->AddNode(b);
  auto afterNew = ScanLights();
  ASSERT_EQ(afterNew.size(), 1u);
  EXPECT_EQ(afterNew[0], std::make_pair(other, b));

  host::OpenScene(path);
  auto afterOpen = ScanLights();
  ASSERT_EQ(afterOpen.size(), 1u);
  EXPECT_EQ(afterOpen[0].second, ip->GetINodeByName(L"A"));
  EXPECT_EQ(afterOpen[0].first, ip->GetINodeByName(L"Key")->GetObjectRef());
}

// The list object found carries this class ID, and its reference 0 is the scene root node.
TEST_F(NodeListScansTest, LightListIsADependentOfTheSceneRoot) {
  ReferenceTarget* list = FindLightListObject();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->ClassID(), Class_ID(0x2a930130, 0x168b3dd9));
  EXPECT_EQ(list->GetReference(0), ip->GetRootNode());
}

class RenderElementScanTest : public NodeListScansTest {
 protected:
  // Elements are added to the current render element manager so that the scene-wide scan finds
  // them.
  NodeListRenderElement* AddElement(Class_ID cid) {
    NodeListRenderElement* e = host::CreateNodeListRenderElement(cid);
    ip->GetCurRenderElementMgr()->AddRenderElement(e);
    return e;
  }
};

// Elements are visited in the order they were added. Within each element, list numbers come in
// ascending order and nodes in list order. Triple's empty list 1 produces no callback.
TEST_F(RenderElementScanTest, ScanVisitsEveryListOfEveryNodeListElementInOrder) {
  INode* a = Box(L"A");
  INode* b = Box(L"B");
  INode* c = Box(L"C");
  NodeListRenderElement* triple = AddElement(TRIPLE_NODE_LIST_ELEMENT_CLASS_ID);
  triple->SetNodeList(0, [&] { INodeTab t; t.Append(a); return t; }());
  triple->SetNodeList(2, [&] { INodeTab t; t.Append(b); t.Append(c); return t; }());
  NodeListRenderElement* include = AddElement(INCLUDE_LIST_ELEMENT_CLASS_ID);
  include->AddNode(0, c);
  NodeListRenderElement* exclude = AddElement(EXCLUDE_LIST_ELEMENT_CLASS_ID);
  exclude->AddNode(0, a);

  std::vector<std::tuple<ReferenceTarget*, int, INode*>> seen;
  ScanObjectNodeLists([&](ReferenceTarget* e, int j, INode* n) { seen.emplace_back(e, j, n); });
  std::vector<std::tuple<ReferenceTarget*, int, INode*>> expected = {
      {triple, 0, a}, {triple, 2, b}, {triple, 2, c}, {include, 0, c}, {exclude, 0, a}};
  EXPECT_EQ(seen, expected);
}

// Each call returns a new table that the caller owns, hence the unique_ptr. List numbers that were
// never set, including 7 and -1, give an empty table rather than null.
TEST_F(RenderElementScanTest, NodeListOfEachListNumberComesFromItsFunction) {
  INode* a = Box(L"A");
  INode* b = Box(L"B");
  NodeListRenderElement* triple = AddElement(TRIPLE_NODE_LIST_ELEMENT_CLASS_ID);
  triple->AddNode(1, a);
  triple->AddNode(2, b);
  for (int j : {0, 1, 2, 7, -1}) {
    std::unique_ptr<INodeTab> nodes(GetObjectNodeList(triple, j));
    ASSERT_NE(nodes, nullptr) << j;
    INode* expected = j == 1 ? a : (j == 2 ? b : nullptr);
    EXPECT_EQ(nodes->Count(), expected ? 1 : 0) << j;
    if (expected && nodes->Count() == 1) {
      EXPECT_EQ((*nodes)[0], expected);
    }
  }
  // A node deleted from the scene drops out of the list.
  ip->DeleteNode(a);
  std::unique_ptr<INodeTab> after(GetObjectNodeList(triple, 1));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->Count(), 0);

  // Only node-list render elements give a table, so a plain box object gives null, and so does a
  // null pointer.
  auto* other = Keep(static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID)));
  EXPECT_EQ(GetObjectNodeList(other, 0), nullptr);
  EXPECT_EQ(GetObjectNodeList(nullptr, 0), nullptr);
}

// An object of a node-list class whose function answers something else.
class WrongAnswer : public FPMixinInterface {
 public:
  FPInterfaceDesc* GetDesc() override { return nullptr; }
  // Every call answers an integer, never a node table.
  FPStatus _dispatch_fn(FunctionID, TimeValue, FPValue& result, FPParams*) override {
    result.LoadInt(TYPE_INT, 3);
    return FPS_OK;
  }
};

// A node table comes only from an object that has both the include-list class ID and its
// interface, and whose answer really is a node table. The lookup gives null when the interface is
// missing and also when it answers an integer. The list is cleared before the local WrongAnswer
// goes out of scope, so the target keeps no pointer to it.
TEST_F(RenderElementScanTest, AnswerThatIsNotANodeTableGivesNoList) {
  WrongAnswer wrong;
  auto* impostor = Make<coretest::TestTarget>(RENDER_ELEMENT_CLASS_ID, INCLUDE_LIST_ELEMENT_CLASS_ID);
  EXPECT_EQ(GetObjectNodeList(impostor, 0), nullptr);  // no interface
  impostor->interfaces.push_back({INCLUDE_LIST_ELEMENT_INTERFACE, &wrong});
  EXPECT_EQ(GetObjectNodeList(impostor, 0), nullptr);
  impostor->interfaces.clear();
}

}  // namespace
