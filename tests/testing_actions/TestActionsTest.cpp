// The developer test actions, reached as a developer reaches them: the
// "Action" functions of the global and the per-helper interface.
#include "UIRecorder.h"
#include "core/RefHolder.h"
#include "testing_actions/DeveloperSetting.h"
#include "tests/engine/OperationsTestScene.h"

namespace {

class TestActionsTest : public opstest::OperationsFixture {
 protected:
  static std::wstring Listener() { return host::ListenerText().str(); }
  static bool Printed(const MCHAR* text) { return Listener().find(text) != std::wstring::npos; }
};

TEST_F(TestActionsTest, DestructiveActionsAreRefusedUntilTheDeveloperSwitchIsOn) {
  VantorelHelper* helper = Reference(SaveMaster());
  ASSERT_NE(helper, nullptr);
  ASSERT_FALSE(AreDestructiveTestActionsAllowed());
  const int records = helper->NumRefNodes();
  ASSERT_GT(records, 0);
  host::ClearListener();
  // Global 27 drops a record; per-helper 24 creates and deletes 10,000
  // nodes.
  Run(L"Vantorel.Action 27 index2:0 index3:0");
  EXPECT_EQ(Run(L"ref.Action 24").i, 0);
  EXPECT_NE(helper->GetRefNode(0), nullptr);
  EXPECT_TRUE(Printed(L"Global test action 27 refused"));
  EXPECT_TRUE(Printed(L"Helper test action 24 refused"));
  EXPECT_FALSE(Printed(L"TimeA"));

  SetDestructiveTestActionsAllowed(TRUE);
  host::ClearListener();
  // A helper or record position outside the tables does nothing.
  Run(L"Vantorel.Action 27 index2:1 index3:0\nVantorel.Action 27 index2:0 index3:99");
  EXPECT_NE(helper->GetRefNode(0), nullptr);
  Run(L"Vantorel.Action 27 index2:0 index3:0");
  EXPECT_EQ(helper->GetRefNode(0), nullptr);
  EXPECT_EQ(Run(L"ref.Action 24").i, 0);
  EXPECT_TRUE(Printed(L"\nTimeA: "));
  EXPECT_EQ(Count(L"VTTestNode"), 0);
  EXPECT_FALSE(Printed(L"refused"));
}

TEST_F(TestActionsTest, ResetOfSelectedNodesRunsOnlyWithTheSwitch) {
  Reference(SaveMaster());
  EditContent();
  Run(L"select $MyLamp");
  // 0x85F8: every kind, the object and the properties; the name stays.
  Run(L"Vantorel.Action 32");
  RefNode* lid = GetRefNodeFromAnim(GetCOREInterface()->GetINodeByName(L"Lid"));
  ASSERT_NE(lid, nullptr);
  Run(L"select $Lid\nVantorel.Action 32");
  EXPECT_TRUE(lid->HasOverrides());
  SetDestructiveTestActionsAllowed(TRUE);
  Run(L"Vantorel.Action 32\nref.Reload()");
  EXPECT_EQ(Run(L"$Lid.isHidden").i, FALSE);
  EXPECT_EQ(Count(L"MyLamp"), 1);
}

TEST_F(TestActionsTest, TimingActionsPrintToTheListener) {
  Run(L"box name:\"Sphere001\"");
  host::ClearListener();
  Run(L"Vantorel.Action 35");
  EXPECT_TRUE(Printed(L"\nthe Time: "));
  host::ClearListener();
  Run(L"Vantorel.Action 33");
  EXPECT_TRUE(Printed(L"\nthe Time: "));
}

// The quiet state the developer had comes back: a batch session stays
// quiet and the second box is recorded, not shown.
TEST_F(TestActionsTest, MessageBoxTestRestoresThePreviousQuietState) {
  for (bool quiet : {true, false}) {
    host::ClearUIRecorder();
    GetCOREInterface()->SetQuietMode(quiet);
    Run(L"Vantorel.Action 10");
    EXPECT_EQ(GetCOREInterface()->GetQuietMode() != FALSE, quiet);
    int boxes = 0;
    for (const host::UIEvent& e : host::RecordedUIEvents())
      boxes += e.kind == host::UIEventKind::MessageBox && e.title == WStr(L"Test") ? 1 : 0;
    EXPECT_EQ(boxes, 2) << quiet;
  }
  GetCOREInterface()->SetQuietMode(FALSE);
}

TEST_F(TestActionsTest, InterfaceDumpWinsOverTheIndex) {
  host::ClearListener();
  Run(L"Vantorel.Action 4 interface:Vantorel");
  EXPECT_TRUE(Printed(L"\n\nInterface_ID("));
  EXPECT_TRUE(Printed(L"\nFunctions:\n0 - AddVantorel (0)\n"));
  EXPECT_TRUE(Printed(L"\n\nProperties:\n0 - ShowDuplicatedNamesWarning (23,24)\n"));
  host::ClearListener();
  Run(L"Vantorel.Action 4");
  EXPECT_TRUE(Printed(L"Vantorel - Interface_ID("));
}

TEST_F(TestActionsTest, HolderNodeTestAndUnknownIndices) {
  const int before = static_cast<int>(CollectDescendantNodes(GetCOREInterface()->GetRootNode()).Count());
  Run(L"Vantorel.Action 0");
  INodeTab nodes = CollectDescendantNodes(GetCOREInterface()->GetRootNode());
  ASSERT_EQ(nodes.Count(), before + 1);
  auto* holder = dynamic_cast<RefHolder*>(nodes[nodes.Count() - 1]->GetObjectRef());
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->NumRefs(), 10);

  Reference(SaveMaster("other.max"));
  host::ClearListener();
  for (int index : {3, 8, 34, 99}) {
    WStr call;
    call.printf(L"Vantorel.Action %d\nref.Action %d", index, index);
    Run(call);
  }
  EXPECT_EQ(Run(L"ref.Action 8").i, 0);
  EXPECT_EQ(host::ListenerText(), WStr());
}

TEST_F(TestActionsTest, BipedTestsAnswerForAMissingBipedOrInterface) {
  Reference(SaveMaster());
  EXPECT_EQ(Run(L"ref.Action 4").i, -1);
  Run(L"box name:\"Bip001\"");
  EXPECT_EQ(Run(L"ref.Action 4").i, -2);
}

TEST_F(TestActionsTest, HelperNodeTestMakesAUniquelyNamedHelper) {
  Reference(SaveMaster());
  Run(L"ref.Action 9");
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 2);
}

}  // namespace
