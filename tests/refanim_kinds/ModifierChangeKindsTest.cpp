// The modifier records that decide for themselves what counts as the
// user's change, used as a user uses them from scripts: the Data Channel's
// list of operators, the Linked XForm's control node, the cloth modifiers
// that lock the node's stack, and Skin, whose weights count only when the
// user edited them with the modifier open in the modify panel.
#include <gtest/gtest.h>

#include <vector>

#include "CaseNames.h"
#include "MaxScript.h"
#include "core/OperationState.h"
#include "engine/OperationBracket.h"
#include "model/RefNode.h"
#include "refanim_kinds/RefAnimDataChannel.h"
#include "tests/model/ModelTestScene.h"

namespace {

class ModifierChangeKindsTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
    master_ = FilePath("master.max");
    scene_ = FilePath("scene.max");
  }
  // Runs text (which builds the master's nodes into the array nodes) and
  // saves them as the master: the first time as a whole scene, then as a
  // new version of the file.
  void WriteMaster(const WStr& text, bool first) {
    if (first)
      Run(text + L"\nsaveMaxFile \"" + master_ + L"\"\nresetMaxFile #noPrompt\n");
    else
      Run(text + L"\nsaveNodes nodes \"" + master_ + L"\"\ndelete nodes\n");
  }
  void Reference() { Run(L"ref = Vantorel.AddVantorel \"" + master_ + L"\"\n"); }
  void SaveAndOpen() {
    Run(L"saveMaxFile \"" + scene_ + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene_ + L"\"\nref = $master\n");
  }
  static float Float(const WStr& expr) { return static_cast<float>(Run(expr).f); }
  static int Int(const WStr& expr) { return Run(expr).i; }
  WStr master_;
  WStr scene_;
};

// ---- Data Channel ----

WStr DataChannelMaster(int operators, int height) {
  WStr text;
  text.printf(L"crate = box name:\"Crate\" height:%d\nm = dataChannel()\naddModifier crate m\n", height);
  for (int i = 0; i < operators; ++i) text += L"dataChannelAddOperator m\n";
  return text + L"nodes = #(crate)";
}

TEST_F(ModifierChangeKindsTest, OperatorListTheUserChangedIsKept) {
  WriteMaster(DataChannelMaster(1, 10), true);
  Reference();
  Run(L"dataChannelAddOperator $Crate.modifiers[1]\ndataChannelAddOperator $Crate.modifiers[1]");
  WriteMaster(DataChannelMaster(2, 30), false);
  EXPECT_EQ(Int(L"ref.Reload()"), 1);
  EXPECT_EQ(Int(L"$Crate.modifiers[1].operators.count"), 3);
  EXPECT_FLOAT_EQ(Float(L"$Crate.height"), 30.0f);
}

// The modifier keeps an operator the user deleted in its table, named
// "Deleted": the list counts as changed all the same, so the user's
// modifier comes back after a save, an open and a reload from a new master.
TEST_F(ModifierChangeKindsTest, OperatorTheUserDeletedStaysDeleted) {
  WriteMaster(DataChannelMaster(2, 10), true);
  Reference();
  Run(L"dataChannelDeleteOperator $Crate.modifiers[1] 2");
  SaveAndOpen();
  WriteMaster(DataChannelMaster(2, 30), false);
  EXPECT_EQ(Int(L"ref.Reload()"), 1);
  EXPECT_EQ(Int(L"$Crate.modifiers[1].operators.count"), 2);
  EXPECT_EQ(WStr(Run(L"dataChannelOperatorName $Crate.modifiers[1] 2").s), WStr(L"Deleted"));
  EXPECT_FLOAT_EQ(Float(L"$Crate.height"), 30.0f);
}

// A master whose modifier holds a deleted operator: the entry reads as
// empty both when recorded and when compared, so the list stays the
// master's.
TEST_F(ModifierChangeKindsTest, DeletedEntryOfTheMasterIsNotTheUsersChange) {
  WriteMaster(DataChannelMaster(2, 10) + L"\ndataChannelDeleteOperator m 2", true);
  Reference();
  SaveAndOpen();
  WriteMaster(DataChannelMaster(3, 30), false);
  EXPECT_EQ(Int(L"ref.Reload()"), 1);
  EXPECT_EQ(Int(L"$Crate.modifiers[1].operators.count"), 3);
}

// A persisted reference saves its content with the scene: the record gets
// its modifier back from the file and captures its operators again, so an
// untouched list still follows the master.
TEST_F(ModifierChangeKindsTest, UntouchedOperatorListFollowsTheMasterAfterSaveAndOpen) {
  WriteMaster(DataChannelMaster(1, 10), true);
  Reference();
  Run(L"ref.PersistRef = true");
  SaveAndOpen();
  WriteMaster(DataChannelMaster(2, 30), false);
  EXPECT_EQ(Int(L"ref.Reload()"), 1);
  EXPECT_EQ(Int(L"$Crate.modifiers[1].operators.count"), 2);
  EXPECT_FLOAT_EQ(Float(L"$Crate.height"), 30.0f);
}

// The user puts the referenced modifier on a box of their own as well: the
// box shares it with the referenced one. The user left the list alone, so
// after the master adds operators and a reload both boxes share the
// master's new modifier.
TEST_F(ModifierChangeKindsTest, ModifierSharedWithTheUsersBoxStaysShared) {
  WriteMaster(DataChannelMaster(1, 10), true);
  Reference();
  Run(L"mine = box name:\"Mine\"\naddModifier mine $Crate.modifiers[1]");
  ASSERT_EQ(Int(L"if $Mine.modifiers[1] == $Crate.modifiers[1] then 1 else 0"), 1);
  WriteMaster(DataChannelMaster(3, 30), false);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Int(L"ref.Reload()"), 1);
    ASSERT_EQ(Int(L"$Mine.modifiers.count"), 1) << round;
    EXPECT_EQ(Int(L"if $Mine.modifiers[1] == $Crate.modifiers[1] then 1 else 0"), 1) << round;
    EXPECT_EQ(Int(L"$Crate.modifiers[1].operators.count"), 3) << round;
    EXPECT_FLOAT_EQ(Float(L"$Crate.height"), 30.0f) << round;
  }
}

// One record per Data Channel modifier of a persisted reference, bound to
// the modifier the scene shows, over reloads before and after an open: an
// untouched list follows the master, the user's list stays.
struct PersistedListCase {
  const char* name;
  const wchar_t* edit;
  bool modified;
  int operatorsAtEnd;  // the master has 3 by then
};

void PrintTo(const PersistedListCase& c, std::ostream* os) { *os << c.name; }

class PersistedOperatorListTest : public ModifierChangeKindsTest,
                                  public ::testing::WithParamInterface<PersistedListCase> {
 protected:
  static std::vector<RefAnim*> Records() {
    std::vector<RefAnim*> found;
    if (RefNode* node = GetRefNodeFromAnim(GetCOREInterface()->GetINodeByName(L"Crate")))
      for (RefAnim* record : node->GetRefAnims())
        if (record && record->ClassID() == REFANIM_DATACHANNEL_CLASS_ID) found.push_back(record);
    return found;
  }
  static ReferenceTarget* Shown() { return dynamic_cast<ReferenceTarget*>(Run(L"$Crate.modifiers[1]").r); }
};

TEST_P(PersistedOperatorListTest, OneRecordBoundToTheShownModifier) {
  const PersistedListCase& c = GetParam();
  WriteMaster(DataChannelMaster(1, 10), true);
  Reference();
  Run(L"ref.PersistRef = true");
  Run(c.edit);
  for (int round = 0; round < 3; ++round) {
    WriteMaster(DataChannelMaster(1 + round, 20 + round), false);
    EXPECT_EQ(Int(L"ref.Reload()"), 1);
    std::vector<RefAnim*> found = Records();
    ASSERT_EQ(found.size(), 1u) << round;
    EXPECT_EQ(found[0]->GetAnim(), Shown()) << round;
    EXPECT_EQ(found[0]->TestFlag(REFANIM_MODIFIED) != FALSE, c.modified) << round;
    if (round < 2) SaveAndOpen();
  }
  EXPECT_EQ(Int(L"$Crate.modifiers[1].operators.count"), c.operatorsAtEnd);
  EXPECT_FLOAT_EQ(Float(L"$Crate.height"), 22.0f);
}

const PersistedListCase kPersistedLists[] = {
    {"Untouched", L"", false, 3},
    {"OneAddedByTheUser", L"dataChannelAddOperator $Crate.modifiers[1]", true, 2},
};

INSTANTIATE_TEST_SUITE_P(Lists, PersistedOperatorListTest, ::testing::ValuesIn(kPersistedLists),
                         testsupport::CaseNames());

// ---- Linked XForm ----

TEST_F(ModifierChangeKindsTest, ControlNodeTheUserPickedIsKept) {
  const WStr master =
      L"ctl = dummy name:\"Handle\"\ncrate = box name:\"Crate\" height:%d\nm = linkedXform()\naddModifier crate m\n"
      L"m.control = ctl\nnodes = #(crate, ctl)";
  WStr first, second;
  first.printf(master.data(), 10);
  second.printf(master.data(), 30);
  WriteMaster(first, true);
  Reference();
  Run(L"mine = dummy name:\"MyHandle\"\n$Crate.modifiers[1].control = mine");
  WriteMaster(second, false);
  EXPECT_EQ(Int(L"ref.Reload()"), 1);
  EXPECT_EQ(Run(L"$Crate.modifiers[1].control.name").GetText(), WStr(L"MyHandle"));
  EXPECT_FLOAT_EQ(Float(L"$Crate.height"), 30.0f);
}

// ---- cloth ----

struct ClothCase {
  const char* name;
  const wchar_t* make;
  const wchar_t* edit;
  bool locks;
};

void PrintTo(const ClothCase& c, std::ostream* os) { *os << c.name; }

class ClothEditTest : public ModifierChangeKindsTest, public ::testing::WithParamInterface<ClothCase> {};

TEST_P(ClothEditTest, SettingsEditLocksTheNodesStack) {
  const ClothCase& c = GetParam();
  WriteMaster(WStr(L"crate = box name:\"Crate\"\naddModifier crate (bend())\naddModifier crate (") + c.make +
                  L")\nnodes = #(crate)",
              true);
  Reference();
  Run(WStr(L"clothEdit $Crate.modifiers[1]") + c.edit);
  RefNode* record = GetRefNodeFromAnim(GetCOREInterface()->GetINodeByName(L"Crate"));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->IsModifiersLocked() != FALSE, c.locks);
}

INSTANTIATE_TEST_SUITE_P(Cloth, ClothEditTest,
                         ::testing::Values(ClothCase{"ClothSettings", L"cloth()", L"", true},
                                           ClothCase{"ClothObjectProps", L"cloth()", L" #objectProps", false},
                                           ClothCase{"GarmentSettings", L"garmentMaker()", L"", true},
                                           ClothCase{"GarmentObjectProps", L"garmentMaker()", L" #objectProps", true}),
                         [](const ::testing::TestParamInfo<ClothCase>& info) { return info.param.name; });

// ---- Skin ----

WStr SkinMaster(float weight, int height) {
  WStr text;
  text.printf(
      L"b1 = dummy name:\"Bone1\"\nb2 = dummy name:\"Bone2\"\ncrate = box name:\"Crate\" height:%d\n"
      L"m = skin()\naddModifier crate m\nskinAddBone m b1\nskinAddBone m b2\n"
      L"skinSetWeight crate m 1 1 %g\nskinSetWeight crate m 1 2 0.5\nnodes = #(crate, b1, b2)",
      height, weight);
  return text;
}

struct SkinCase {
  const char* name;
  const wchar_t* edit;
  float after;  // the weight of point 1, bone 1 after the reload
};

void PrintTo(const SkinCase& c, std::ostream* os) { *os << c.name; }

class SkinEditTest : public ModifierChangeKindsTest, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(SkinEditTest, WeightsEditedInThePanelAreKept) {
  const SkinCase& c = GetParam();
  WriteMaster(SkinMaster(0.25f, 10), true);
  Reference();
  Run(c.edit);
  WriteMaster(SkinMaster(0.75f, 30), false);
  EXPECT_EQ(Int(L"ref.Reload()"), 1);
  EXPECT_FLOAT_EQ(Float(L"skinGetWeight $Crate $Crate.modifiers[1] 1 1"), c.after);
  EXPECT_FLOAT_EQ(Float(L"$Crate.height"), 30.0f);
}

// A reload decides whether the edit was the user's; what it kept then goes
// into the saved scene and comes back at the next reload.
TEST_P(SkinEditTest, WeightsEditedInThePanelSurviveSaveAndOpen) {
  const SkinCase& c = GetParam();
  WriteMaster(SkinMaster(0.25f, 10), true);
  Reference();
  Run(c.edit);
  EXPECT_EQ(Int(L"ref.Reload()"), 1);
  SaveAndOpen();
  WriteMaster(SkinMaster(0.75f, 30), false);
  EXPECT_EQ(Int(L"ref.Reload()"), 1);
  EXPECT_FLOAT_EQ(Float(L"skinGetWeight $Crate $Crate.modifiers[1] 1 1"), c.after);
  EXPECT_FLOAT_EQ(Float(L"$Crate.height"), 30.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Skin, SkinEditTest,
    ::testing::Values(SkinCase{"EditedInThePanel",
                               L"setModifyPanelObject $Crate.modifiers[1]\n"
                               L"skinSetWeight $Crate $Crate.modifiers[1] 1 1 0.9\nsetModifyPanelObject undefined",
                               0.9f},
                      SkinCase{"BoneAddedInThePanel",
                               L"setModifyPanelObject $Crate.modifiers[1]\nmine = dummy name:\"Mine\"\n"
                               L"skinAddBone $Crate.modifiers[1] mine\nsetModifyPanelObject undefined",
                               0.25f},
                      SkinCase{"OpenedWithoutAnEdit",
                               L"setModifyPanelObject $Crate.modifiers[1]\nsetModifyPanelObject undefined", 0.75f},
                      SkinCase{"EditedWithoutThePanel", L"skinSetWeight $Crate $Crate.modifiers[1] 1 1 0.9", 0.75f},
                      SkinCase{"PanelOnAnotherObject",
                               L"setModifyPanelObject $Bone1.baseObject\n"
                               L"skinSetWeight $Crate $Crate.modifiers[1] 1 1 0.9\nsetModifyPanelObject undefined",
                               0.75f}),
    [](const ::testing::TestParamInfo<SkinCase>& info) { return info.param.name; });

}  // namespace
