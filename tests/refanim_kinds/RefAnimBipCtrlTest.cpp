// The biped part records through the host: a referenced biped whose parts
// are moved while no change message reaches the records (as during an
// operation of the plug-in) is compared by the next collect; keys decide
// whether a part's pose is the user's.
#include <gtest/gtest.h>

#include "BipedControl.h"
#include "CaseNames.h"
#include "INode.h"
#include "Interface.h"
#include "MaxScript.h"
#include "core/OperationState.h"
#include "refanim/SubAnimPaths.h"
#include "refanim_kinds/RefAnimBip.h"
#include "refanim_kinds/RefAnimBipCtrl.h"
#include "tests/model/ModelTestScene.h"

namespace {

class RefAnimBipCtrlTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
    const WStr master = FilePath("biped.max");
    Run(WStr(L"bipedCreate \"Bip01\"\nsaveMaxFile \"") + master + L"\"\nresetMaxFile #noPrompt\n");
    Run(WStr(L"ref = Vantorel.AddVantorel \"") + master + L"\"\n");
  }
  static void Run(const WStr& script) {
    EXPECT_TRUE(ExecuteMAXScriptScript(script.data(), MAXScript::ScriptSource::NonEmbedded, FALSE, nullptr, FALSE))
        << script.ToUTF8();
  }
  // Runs script as the plug-in's own operation: the records hear nothing.
  static void RunUnheard(const WStr& script) {
    OperationPhaseScope phase(VT_PHASE_LOAD);
    Run(script);
  }
  static RefAnimBipCtrl* PartRecord(const MCHAR* name) {
    INode* node = GetCOREInterface()->GetINodeByName(name);
    Tab<RefAnim*> records;
    GetRefAnimsOfAnim(node ? node->GetTMController() : nullptr, records);
    for (RefAnim* r : records)
      if (auto* found = dynamic_cast<RefAnimBipCtrl*>(r)) return found;
    return nullptr;
  }
};

struct MoveCase {
  const MCHAR* script;
  bool marked;
};

class RefAnimBipCtrlMoveTest : public RefAnimBipCtrlTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(RefAnimBipCtrlMoveTest, CollectMarksAKeylessPartThatMoved) {
  RefAnimBipCtrl* record = PartRecord(L"Bip01Head");
  ASSERT_NE(record, nullptr);
  ASSERT_FALSE(record->TestFlag(REFANIM_MODIFIED));
  RunUnheard(GetParam().script);
  record->Collect(nullptr);
  EXPECT_EQ(record->TestFlag(REFANIM_MODIFIED) != FALSE, GetParam().marked);
}

INSTANTIATE_TEST_SUITE_P(Moves, RefAnimBipCtrlMoveTest,
                         ::testing::Values(MoveCase{L"bipedSetRotZ $Bip01Head 1.0\n", false},
                                           MoveCase{L"bipedSetRotZ $Bip01Head 1.2\n", true},
                                           MoveCase{L"bipedSetPos $Bip01Head [0,0,0.0001]\n", true},
                                           MoveCase{L"bipedAddKey $Bip01Head\nbipedSetRotZ $Bip01Head 40\n", false}),
                         testsupport::CaseNamesBy([](const MoveCase& c) { return testsupport::CaseName(c.script); }));

TEST_F(RefAnimBipCtrlTest, KeysDecideWhetherThePoseIsTheUsers) {
  RefAnimBipCtrl* record = PartRecord(L"Bip01LThigh");
  ASSERT_NE(record, nullptr);
  // A keyless part's pose change is the user's, and marks the whole biped.
  Run(L"bipedSetRotZ $Bip01LThigh 20\n");
  EXPECT_TRUE(record->TestFlag(REFANIM_MODIFIED));
  ASSERT_NE(record->GetBipedRecord(), nullptr);
  EXPECT_TRUE(record->GetBipedRecord()->TestFlag(REFANIM_MODIFIED));
  // Once keyed, the biped's animation carries it.
  Run(L"bipedAddKey $Bip01LThigh\n");
  EXPECT_FALSE(record->TestFlag(REFANIM_MODIFIED));
}

TEST_F(RefAnimBipCtrlTest, OnlyFreePartsKeepTheirPosition) {
  RefAnimBipCtrl* prop = PartRecord(L"Bip01Prop1");
  RefAnimBipCtrl* head = PartRecord(L"Bip01Head");
  ASSERT_NE(prop, nullptr);
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(prop->IsFreePart(), 1);
  EXPECT_EQ(head->IsFreePart(), 0);
}

}  // namespace
