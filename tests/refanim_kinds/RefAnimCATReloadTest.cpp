// A user's work on a referenced CAT rig, through the host as a user makes
// it: layers (a CATMotion walk cycle among them), IK targets and up nodes,
// bone poses and rig settings survive reloads of a changed master.
#include "tests/refanim_kinds/CATRigTestScene.h"

namespace {

class CATRigReloadTest : public cattest::CATRigScene {
 protected:
  // The user's work on the referenced rig "Bob".
  void Animate() {
    Run(L"path = dummy name:\"WalkPath\"\n"
        L"catAddLayer $Bob \"Base\" #Absolute\n"
        L"catSetLayer $Bob 1 #colour [0.5,0.25,1]\n"
        L"catAddLayer $Bob \"Walk\" #CATMotion\n"
        L"catSetLayer $Bob 2 #walkMode 2\n"
        L"catSetLayer $Bob 2 #pathNode path\n"
        L"catSetLayer $Bob 2 #stepMasks true\n"
        L"catSetLayer $Bob 2 #enabled false\n"
        L"catAddSubLayer $Bob 2\n"
        L"catSetWelded $Bob 2 #(\"Legs\",\"Motion\",\"Toes\",\"Toe2\") 0\n"
        L"catSetWelded $Bob 2 #(\"Pelvis\",\"Motion\",\"Lift\") 0\n"
        L"catAddLayer $Bob \"Lean\" \"RelativeWorld\"\n"
        L"catSetRig $Bob #CATUnits 2.5\n"
        L"catSetRig $Bob #lengthAxis \"X\"\n"
        L"catSetRig $Bob #trackDisplay 1\n"
        L"catCreateIKTarget $Bob \"LLeg\"\n"
        L"catCreateUpNode $Bob \"RArm\"\n"
        L"catPoseBone $BobLLeg1 [7,1,-12]\n");
  }
  void ExpectWorkIsBack() {
    EXPECT_EQ(Run(L"catLayerCount $Bob").i, 3);
    EXPECT_EQ(Run(L"catGetLayer $Bob 1 #name").GetText(), WStr(L"Base"));
    EXPECT_EQ(Run(L"catGetLayer $Bob 1 #type").GetText(), WStr(L"Absolute"));
    EXPECT_EQ(Run(L"catGetLayer $Bob 2 #name").GetText(), WStr(L"Walk"));
    EXPECT_EQ(Run(L"catGetLayer $Bob 2 #type").GetText(), WStr(L"CATMotion"));
    EXPECT_EQ(Run(L"catGetLayer $Bob 3 #type").GetText(), WStr(L"Relative World"));
    EXPECT_EQ(Run(L"catGetLayer $Bob 2 #walkMode").i, 2);
    EXPECT_EQ(Run(L"(catGetLayer $Bob 2 #pathNode).name").GetText(), WStr(L"WalkPath"));
    EXPECT_EQ(Run(L"catGetLayer $Bob 2 #stepMasks").i, TRUE);
    EXPECT_EQ(Run(L"catGetLayer $Bob 2 #enabled").i, FALSE);
    EXPECT_EQ(Run(L"catGetLayer $Bob 2 #subLayers").i, 2);
    EXPECT_EQ(Run(L"catGetWelded $Bob 2 #(\"Legs\",\"Motion\",\"Toes\",\"Toe2\")").i, 0);
    EXPECT_EQ(Run(L"catGetWelded $Bob 2 #(\"Legs\",\"Motion\",\"Toes\",\"Toe1\")").i, 1);
    EXPECT_EQ(Run(L"catGetWelded $Bob 2 #(\"Pelvis\",\"Motion\",\"Lift\")").i, 0);
    EXPECT_EQ(Run(L"catGetWelded $Bob 2 #(\"Legs\",\"Motion\",\"Lift\")").i, 1);
    EXPECT_EQ(Run(L"(catGetLayer $Bob 1 #colour).g").f, 0.25f);
    EXPECT_FLOAT_EQ(Run(L"catGetRig $Bob #CATUnits").f, 2.5f);
    EXPECT_EQ(Run(L"catGetRig $Bob #lengthAxis").GetText(), WStr(L"X"));
    EXPECT_EQ(Run(L"catGetRig $Bob #trackDisplay").i, 1);
    EXPECT_EQ(Count(L"LLeg_IKTarget"), 1);
    EXPECT_EQ(Count(L"RArm_UpNode"), 1);
    EXPECT_EQ(Count(L"RLeg_IKTarget"), 0);
    EXPECT_FLOAT_EQ(Run(L"(catBonePos $BobLLeg1).x").f, 7.0f);
    EXPECT_FLOAT_EQ(Run(L"(catBonePos $BobLLeg1).z").f, -12.0f);
  }
};

TEST_F(CATRigReloadTest, UsersRigWorkComesBackWithTheMastersChanges) {
  SaveMaster();
  Reference();
  Animate();
  ChangeMaster();

  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  ExpectWorkIsBack();
  // What the user left alone follows the master.
  EXPECT_FLOAT_EQ(Run(L"(catBonePos $BobRArm1).x").f, -30.0f);
  EXPECT_EQ(Run(L"catGetRig $Bob #colourMode").i, 2);
  EXPECT_EQ(Count(L"BobRArm1"), 1);
  EXPECT_EQ(Count(L"Bob"), 1);
}

// Each way a user reloads, again and again: the rig's override runs every
// time, not only the first.
TEST_F(CATRigReloadTest, EveryReloadReappliesTheRig) {
  SaveMaster();
  Reference();
  Animate();
  const MCHAR* reloads[] = {L"ref.Reload()", L"Vantorel.ReloadVantorel #(1)", L"ref.Unload()\nref.Reload()",
                            L"ref.Reload()"};
  for (const MCHAR* reload : reloads) {
    ChangeMaster();
    Run(reload);
    SCOPED_TRACE(WStr(reload).ToUTF8());
    ExpectWorkIsBack();
    EXPECT_FLOAT_EQ(Run(L"(catBonePos $BobRArm1).x").f, -30.0f);
  }
}

}  // namespace

namespace {

struct DeletedHelperCase {
  const char* name;
  const wchar_t* deletion;  // the user's deletion, and what follows it
  int left;                 // IK targets the reloads leave
};
void PrintTo(const DeletedHelperCase& c, std::ostream* os) { *os << c.name; }

class CATDeletedHelperTest : public cattest::CATRigScene, public ::testing::WithParamInterface<DeletedHelperCase> {};

// The user deletes the IK target made on a referenced limb: reloads leave
// it deleted. An undone deletion leaves it there, once.
TEST_P(CATDeletedHelperTest, ReloadsKeepTheUsersDeletion) {
  SaveMaster();
  Reference();
  Run(L"catCreateIKTarget $Bob \"LLeg\"\ncatCreateUpNode $Bob \"RArm\"\n");
  ASSERT_EQ(Count(L"LLeg_IKTarget"), 1);
  Run(GetParam().deletion);
  for (const MCHAR* reload : {L"ref.Reload()", L"Vantorel.ReloadVantorel #(1)"}) {
    SCOPED_TRACE(WStr(reload).ToUTF8());
    Run(reload);
    EXPECT_EQ(Count(L"LLeg_IKTarget"), GetParam().left);
    EXPECT_EQ(Count(L"RArm_UpNode"), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Deletions, CATDeletedHelperTest,
    ::testing::Values(DeletedHelperCase{"deleted", L"delete $LLeg_IKTarget", 0},
                      DeletedHelperCase{"deleted_undoable", L"undo on (delete $LLeg_IKTarget)", 0},
                      DeletedHelperCase{"deletion_undone",
                                        L"undo on (delete $LLeg_IKTarget)\nactionMan.executeAction 0 \"40015\"", 1}),
    [](const ::testing::TestParamInfo<DeletedHelperCase>& info) { return std::string(info.param.name); });

}  // namespace
