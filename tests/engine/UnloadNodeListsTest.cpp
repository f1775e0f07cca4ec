// Lights and render elements of the user's scene that list a referenced
// node keep listing it through the engine's reload: the unload notes the
// lists before the node goes, the load puts the fresh node back.
#include <gtest/gtest.h>

#include "INodeTab.h"
#include "Interface.h"
#include "LightObject.h"
#include "RenderElements.h"
#include "SceneFile.h"
#include "core/OperationState.h"
#include "engine/UnloadReference.h"
#include "engine/VantorelInterface.h"
#include "model/RefNode.h"
#include "tests/model/ModelTestScene.h"

namespace {

class UnloadNodeListsTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
  }
  // A master with Box01 and Box02, referenced into an empty scene.
  VantorelHelper* Reference() {
    MakeBoxNode(L"Box01");
    MakeBoxNode(L"Box02");
    WStr path = FilePath("master.max");
    host::SaveScene(path);
    host::ResetScene(false);
    UnregisterEngineNotifications();
    INode* node = AddVantorel(path, WStr(), TRUE, TRUE, FALSE, FALSE);
    return node ? GetHelperOfNode(node) : nullptr;
  }
  static int Held(ExclList* list, INode* node) {
    int n = 0;
    for (int k = 0; k < list->Count(); ++k) n += (*list)[k] == node ? 1 : 0;
    return n;
  }
};

TEST_F(UnloadNodeListsTest, ListsOutsideTheReferenceTakeTheFreshNodeAfterAReload) {
  VantorelHelper* helper = Reference();
  ASSERT_NE(helper, nullptr);
  Interface* ip = GetCOREInterface();
  INode* box = ip->GetINodeByName(L"Box01");
  ASSERT_NE(box, nullptr);
  auto* omni = static_cast<LightObject*>(CreateInstance(LIGHT_CLASS_ID, OMNI_LIGHT_CLASS_ID));
  ip->CreateObjectNode(omni, L"Omni01");
  omni->GetExclList()->AddNode(box);
  NodeListRenderElement* element = host::CreateNodeListRenderElement(TRIPLE_NODE_LIST_ELEMENT_CLASS_ID);
  ip->GetCurRenderElementMgr()->AddRenderElement(element);
  element->AddNode(1, box);

  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(helper->Reload(), 1) << pass;
    INode* fresh = ip->GetINodeByName(L"Box01");
    ASSERT_NE(fresh, nullptr) << pass;
    EXPECT_EQ(Held(omni->GetExclList(), fresh), 1) << pass;
    EXPECT_EQ(omni->GetExclList()->Count(), 1) << pass;
    INodeTab listed = element->GetNodeList(1);
    ASSERT_EQ(listed.Count(), 1) << pass;
    EXPECT_EQ(listed[0], fresh) << pass;
  }
  // The other referenced node was in no list and its record notes none.
  RefNode* other = GetRefNodeFromAnim(ip->GetINodeByName(L"Box02"));
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(other->IsOverridden(REFNODE_OVR_EXCL_LIST | REFNODE_OVR_EXCL_LIST_MISC));
}

// A node a light outside the reference lists is used outside the
// reference: the unload keeps a shell of it in the list; the reload lists
// the fresh node once.
TEST_F(UnloadNodeListsTest, UnloadKeepsAShellInTheListAndTheReloadListsTheFreshNodeOnce) {
  VantorelHelper* helper = Reference();
  ASSERT_NE(helper, nullptr);
  Interface* ip = GetCOREInterface();
  auto* omni = static_cast<LightObject*>(CreateInstance(LIGHT_CLASS_ID, OMNI_LIGHT_CLASS_ID));
  ip->CreateObjectNode(omni, L"Omni01");
  omni->GetExclList()->AddNode(ip->GetINodeByName(L"Box02"));
  EXPECT_GT(UnloadReference(helper), 0);
  INode* shell = ip->GetINodeByName(L"Box02");
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(Held(omni->GetExclList(), shell), 1);
  EXPECT_EQ(ip->GetINodeByName(L"Box01"), nullptr);
  ASSERT_EQ(helper->Reload(), 1);
  INode* fresh = ip->GetINodeByName(L"Box02");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(Held(omni->GetExclList(), fresh), 1);
  EXPECT_EQ(omni->GetExclList()->Count(), 1);
}

}  // namespace
