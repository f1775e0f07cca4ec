// The developer test actions, reached as a developer reaches them: the
// "Action" functions of the global and the per-helper interface.
#include <algorithm>
#include <cmath>

#include "BipedControl.h"
#include "FunctionPublishing.h"
#include "LayerController.h"
#include "Mtl.h"
#include "PromptLine.h"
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

// The per-helper biped tests on the host biped "Bip001" (root, limb 12;
// thighs 0 and 1, head 10 with its nub as link 1, prop 19): what each
// prints, and the figure mode afterwards.
struct HelperBipedCase {
  const char* name;
  const wchar_t* setup;
  int index;
  std::wstring printed;
  bool figureModeAfter;
};
// Without it gtest prints the case's raw bytes, padding included.
void PrintTo(const HelperBipedCase& c, std::ostream* os) { *os << c.name; }

// The link counts of limbs 0 to 29: one link for the limbs given, two for
// the head (10) when it keeps its nub.
std::wstring LinkCounts(std::initializer_list<int> limbsWithALink, bool headNub = true) {
  std::wstring text;
  for (int limb = 0; limb < 30; ++limb) {
    int links = std::find(limbsWithALink.begin(), limbsWithALink.end(), limb) != limbsWithALink.end() ? 1 : 0;
    if (limb == 10 && headNub) links = 2;
    text += L"\nLink: " + std::to_wstring(links) + L", ";
  }
  return text;
}

class HelperBipedTest : public TestActionsTest, public ::testing::WithParamInterface<HelperBipedCase> {};

TEST_P(HelperBipedTest, ActsOnTheHostBiped) {
  const HelperBipedCase& c = GetParam();
  Reference(SaveMaster());
  Run(L"b = bipedCreate \"Bip001\"");
  Run(c.setup);
  host::ClearListener();
  EXPECT_EQ(Run((L"ref.Action " + std::to_wstring(c.index)).c_str()).i, 0);
  EXPECT_EQ(Listener(), c.printed);
  EXPECT_EQ(Run(L"bipedGetFigureMode b").i != 0, c.figureModeAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, HelperBipedTest,
    ::testing::Values(
        HelperBipedCase{"ModesOff", L"", 4, L"\nModes: 0, ", false},
        HelperBipedCase{"ModesFigure", L"bipedFigureMode b true", 4, L"\nModes: 1,  - FIGURE ON", true},
        HelperBipedCase{"FigureModeOn", L"", 5, L"", true},
        HelperBipedCase{"NodesByLimbAndLink", L"", 0,
                        L"BipNode: 0, 0, Bip001LThigh\nBipNode: 1, 0, Bip001RThigh\nBipNode: 10, 0, Bip001Head\n"
                        L"BipNode: 10, 1, Bip001HeadNub\nBipNode: 12, 0, Bip001\nBipNode: 19, 0, Bip001Prop1\n",
                        false},
        // A part the user deleted is gone from the listing and the counts.
        HelperBipedCase{"NodesAfterADeletion", L"delete $Bip001Prop1", 0,
                        L"BipNode: 0, 0, Bip001LThigh\nBipNode: 1, 0, Bip001RThigh\nBipNode: 10, 0, Bip001Head\n"
                        L"BipNode: 10, 1, Bip001HeadNub\nBipNode: 12, 0, Bip001\n",
                        false},
        HelperBipedCase{"LinkCounts", L"", 7, LinkCounts({0, 1, 12, 19}), false},
        // Without its nub the head has one link; without the head its nub
        // (moved up to the root) still ends the head's chain.
        HelperBipedCase{"LinkCountsWithoutTheNub", L"delete $Bip001HeadNub", 7, LinkCounts({0, 1, 10, 12, 19}, false),
                        false},
        HelperBipedCase{"LinkCountsAfterADeletion", L"delete $Bip001Head", 7, LinkCounts({0, 1, 12, 19}), false},
        // The fixed sphere here is the biped's head, the camera its nub.
        HelperBipedCase{"IdLinksOfFixedNodes",
                        L"$Bip001Head.name = \"Sphere001\"\nbox name:\"Box001\"\n$Bip001HeadNub.name = \"Camera001\"", 2,
                        L"theNode: 1, 10, 0, Sphere001\ntheNode: 0, -1, -1, Box001\ntheNode: 1, 10, 1, Camera001\n", false},
        // A missing fixed node (the camera) ends the test before it prints.
        HelperBipedCase{"IdLinksEndAtAMissingNode", L"$Bip001Head.name = \"Sphere001\"\nbox name:\"Box001\"", 2, L"",
                        false},
        // The head nub is looked up, with what the biped keeps at its place;
        // nothing is printed or changed, with or without it.
        HelperBipedCase{"HeadNubLooksOnly", L"", 6, L"", false},
        HelperBipedCase{"HeadNubMissing", L"delete $Bip001HeadNub", 6, L"", false}),
    [](const ::testing::TestParamInfo<HelperBipedCase>& info) { return std::string(info.param.name); });

// The global pose tests on the fixed biped's root (posed at [1,2,3],
// turned 30 degrees about z first), value 90 degrees (5 for test 39).
struct GlobalPoseCase {
  int index;
  float value;
  bool turnedAboutY;
  Point3 position;
};
void PrintTo(const GlobalPoseCase& c, std::ostream* os) { *os << "action " << c.index; }

class GlobalBipedPoseTest : public TestActionsTest, public ::testing::WithParamInterface<GlobalPoseCase> {};

TEST_P(GlobalBipedPoseTest, PosesTheHostBipedsRoot) {
  const GlobalPoseCase& c = GetParam();
  // Without the biped the test does nothing.
  WStr call;
  call.printf(L"Vantorel.Action %d value:%g", c.index, c.value);
  Run(call);
  Run(L"b = bipedCreate \"Bip001\"\nbipedSetPos b [1,2,3]\nbipedSetRotZ b 30");
  INode* root = GetCOREInterface()->GetINodeByName(L"Bip001");
  auto* master = static_cast<IBipMaster*>(root->GetTMController()->GetInterface(I_BIPMASTER));
  const Quat before = master->GetBipedRot(0, root);
  Run(call);
  const Quat q = master->GetBipedRot(0, root);
  const float half = std::sqrt(0.5f);
  const Quat expected = c.turnedAboutY ? Quat{0, half, 0, half} : before;
  const float dot = q.x * expected.x + q.y * expected.y + q.z * expected.z + q.w * expected.w;
  EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-5f) << c.index;
  const Point3 p = master->GetBipedPos(0, root);
  EXPECT_NEAR(p.x, c.position.x, 1e-4f) << c.index;
  EXPECT_NEAR(p.y, c.position.y, 1e-4f) << c.index;
  EXPECT_NEAR(p.z, c.position.z, 1e-4f) << c.index;
}

INSTANTIATE_TEST_SUITE_P(Actions, GlobalBipedPoseTest,
                         ::testing::Values(GlobalPoseCase{36, 90, false, {1, 2, 3}},  // reads only
                                           GlobalPoseCase{37, 90, true, {0, 0, 0}},
                                           GlobalPoseCase{38, 90, true, {1, 2, 3}},
                                           GlobalPoseCase{39, 5, false, {5, 0, 0}},
                                           GlobalPoseCase{40, 90, true, {1, 2, 3}}),
                         [](const ::testing::TestParamInfo<GlobalPoseCase>& info) {
                           return "Test" + std::to_string(info.param.index);
                         });

// On a twisted root, test 38 turns the node itself (its pose takes the
// turn without the twist) and test 37 its pose (the node keeps the twist on
// top of the turn): two functions of the biped's pose interface.
TEST_F(TestActionsTest, PoseTestsTurnTheNodeOrItsPose) {
  Run(L"b = bipedCreate \"Bip001\"\nbipedSetTwistZ b 20");
  INode* root = GetCOREInterface()->GetINodeByName(L"Bip001");
  auto* pose = static_cast<IBipPose*>(root->GetTMController()->GetInterface(I_BIPPOSE));
  ASSERT_NE(pose, nullptr);
  const float half = std::sqrt(0.5f);
  auto turnedAboutY = [&] {
    const Quat q = pose->GetNodeRotation(0, root);
    return std::fabs(q.y * half + q.w * half) > 1.0f - 1e-5f;
  };
  Run(L"Vantorel.Action 38 value:90");
  EXPECT_TRUE(turnedAboutY());
  Run(L"Vantorel.Action 37 value:90");
  EXPECT_FALSE(turnedAboutY());
  EXPECT_NEAR(Run(L"bipedGetRotZ b").f, 20.0f, 1e-3f);
}

// The animation-layer tests on a layer controller a script made: test 1
// only reads (count, active layer), test 2 makes layer 0 the active one and
// reads its name; anything else passed as ref is left alone.
TEST_F(TestActionsTest, LayerTestsCallTheLayerInterfaceOfTheGivenController) {
  FPValue made = Run(L"c = float_layer()");
  auto* layers = dynamic_cast<FloatLayerControl*>(static_cast<Animatable*>(made.r));
  ASSERT_NE(layers, nullptr);
  layers->AddLayer(L"Walk");
  ASSERT_EQ(Run(L"c.getActiveLayer()").i, 1);
  Run(L"Vantorel.Action 1 ref:c\nVantorel.Action 2 ref:(bezier_float())");
  EXPECT_EQ(Run(L"c.getActiveLayer()").i, 1);
  Run(L"Vantorel.Action 2 ref:c");
  EXPECT_EQ(Run(L"c.getActiveLayer()").i, 0);
  EXPECT_EQ(Run(L"c.count()").i, 2);
}

// Test 36 prints the fixed sphere's 32 material flags, lowest bit first;
// without the sphere or its material it prints nothing.
TEST_F(TestActionsTest, MaterialFlagsTestPrintsTheSpheresFlags) {
  Reference(SaveMaster());
  host::ClearListener();
  EXPECT_EQ(Run(L"ref.Action 36").i, 0);
  Run(L"s = box name:\"Sphere001\"");
  EXPECT_EQ(Run(L"ref.Action 36").i, 0);
  EXPECT_EQ(host::ListenerText(), WStr());

  Run(L"s.material = standardMaterial()\nsetMtlFlag s.material 1 true\nsetMtlFlag s.material 4 false\n"
      L"setMtlFlag s.material 0x80000000 true");
  Mtl* material = GetCOREInterface()->GetINodeByName(L"Sphere001")->GetMtl();
  ASSERT_NE(material, nullptr);
  std::wstring row;
  for (int bit = 0; bit < 32; ++bit) row += (material->mtlFlags >> bit) & 1 ? L'1' : L'0';
  EXPECT_EQ(row[0], L'1');
  EXPECT_EQ(row[2], L'0');
  EXPECT_EQ(row[31], L'1');
  EXPECT_EQ(Run(L"ref.Action 36").i, 0);
  EXPECT_EQ(Listener(), L"\n\n" + row + L"\n\n");
}

// Test 27 times a thousand rounds of two calls of the host's prompt line
// interface, dispatched by function id, and prints the time; test 28 makes
// the same calls on the interface's object directly. Without the interface
// neither prints anything.
TEST_F(TestActionsTest, CallTimingTestsGoThroughThePromptLine) {
  Reference(SaveMaster());
  Interface* ip = GetCOREInterface();
  for (const MCHAR* call : {L"ref.Action 27", L"ref.Action 28"}) {
    ip->ReplacePrompt(L"before");
    host::ClearListener();
    EXPECT_EQ(Run(call).i, 0);
    EXPECT_EQ(WStr(ip->GetPromptText()), WStr(L"Jumps over the lazy dog.")) << WStr(call).ToUTF8();
    EXPECT_EQ(Listener().rfind(L"\nthe Time: ", 0), 0u) << WStr(call).ToUTF8();
  }
  // The prompt line as a script reaches it.
  Run(L"PromptLine.displayTempPrompt \"from a script\"");
  EXPECT_EQ(WStr(ip->GetPromptText()), WStr(L"from a script"));

  IPromptLine* line = IPromptLine::GetInstance();
  UnregisterCOREInterface(line);
  for (const MCHAR* call : {L"ref.Action 27", L"ref.Action 28"}) {
    ip->ReplacePrompt(L"before");
    host::ClearListener();
    EXPECT_EQ(Run(call).i, 0);
    EXPECT_EQ(WStr(ip->GetPromptText()), WStr(L"before"));
    EXPECT_EQ(host::ListenerText(), WStr());
  }
  RegisterCOREInterface(line);
}

TEST_F(TestActionsTest, HelperNodeTestMakesAUniquelyNamedHelper) {
  Reference(SaveMaster());
  Run(L"ref.Action 9");
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 2);
}

}  // namespace
