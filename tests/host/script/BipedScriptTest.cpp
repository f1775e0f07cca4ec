// The host's Biped and animate mode as a script sees them: the Auto Key
// button's state as a global, keys that pose sets make while it is on, the
// root's three key tracks, and what a save and open keep.
#include <gtest/gtest.h>

#include <cmath>

#include "AnimateMode.h"
#include "BipedControl.h"
#include "CaseNames.h"
#include "HostReset.h"
#include "INode.h"
#include "Interface.h"
#include "ScriptFixture.h"

namespace {

using scripttest::Exec;

class BipedScript : public ScriptFixture {
 protected:
  static WStr Quoted(const char* name) {
    return WStr(L"@\"") + WStr::FromUTF8(host::TestTempFolder() + "/" + name) + L"\"";
  }
};

TEST_F(BipedScript, AnimButtonStateIsTheHostsAnimateMode) {
  EXPECT_EQ(Show(L"animButtonState"), WStr(L"false"));
  Run(L"animButtonState = true");
  EXPECT_TRUE(Animating());
  EXPECT_EQ(Show(L"animButtonState"), WStr(L"true"));
  // An assignment sets the mode; it makes no script global that would hide
  // the mode from later reads.
  AnimateOff();
  EXPECT_EQ(Show(L"animButtonState"), WStr(L"false"));
  const auto refused = Exec(L"animButtonState = 1");
  EXPECT_FALSE(refused.ok);
  EXPECT_FALSE(Animating());
  // A local of the same name is the script's own.
  Run(L"(local animButtonState = 5)");
  EXPECT_FALSE(Animating());
}

// What a pose set keys, with animate mode off and on.
struct KeyCase {
  const MCHAR* set;
  bool animating;
  const MCHAR* part;
  const MCHAR* track;  // the root's track to count, or empty
  int keys;
};
// Without it gtest prints the case's raw bytes, padding included.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << WStr(c.set).ToUTF8() << (c.animating ? " animating" : ""); }

class BipedKeyScript : public BipedScript, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(BipedKeyScript, PoseSetsKeyOnlyWhileAnimating) {
  Run(WStr(L"bipedCreate \"Bip01\"\nanimButtonState = ") + (GetParam().animating ? L"true" : L"false") + L"\n" +
      GetParam().set);
  const WStr track = GetParam().track;
  const WStr count = WStr(L"bipedNumKeys $") + GetParam().part + (track.isNull() ? WStr() : L" #" + track);
  WStr expected;
  expected.printf(L"%d", GetParam().keys);
  EXPECT_EQ(Show(count), expected);
}

INSTANTIATE_TEST_SUITE_P(Sets, BipedKeyScript,
                         ::testing::Values(KeyCase{L"bipedSetRotZ $Bip01Head 30", false, L"Bip01Head", L"", 0},
                                           KeyCase{L"bipedSetRotZ $Bip01Head 30", true, L"Bip01Head", L"", 1},
                                           KeyCase{L"bipedSetRotZ $Bip01Head 30\nbipedSetRotZ $Bip01Head 40", true,
                                                   L"Bip01Head", L"", 1},
                                           KeyCase{L"bipedSetPos $Bip01Prop1 [1,2,3]", true, L"Bip01Prop1", L"", 1},
                                           KeyCase{L"bipedSetRotZ $Bip01 30", true, L"Bip01", L"turning", 1},
                                           KeyCase{L"bipedSetRotZ $Bip01 30", true, L"Bip01", L"vertical", 0},
                                           KeyCase{L"bipedSetPos $Bip01 [0,0,5]", true, L"Bip01", L"horizontal", 1},
                                           KeyCase{L"bipedSetPos $Bip01 [0,0,5]", true, L"Bip01", L"turning", 0}),
                         testsupport::CaseNamesBy([](const KeyCase& c) {
                           return testsupport::CaseName(c.set, c.animating ? "Animating" : "Still", "Count", c.track);
                         }));

TEST_F(BipedScript, RootTracksAreTheRootsSubAnimsInItsMaster) {
  Run(L"bipedCreate \"Bip01\"\nbipedAddKey $Bip01 #turning\nbipedAddKey $Bip01Head");
  auto* root = dynamic_cast<BipedControl*>(GetCOREInterface()->GetINodeByName(L"Bip01")->GetTMController());
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->NumSubs(), 3);
  EXPECT_EQ(root->SubAnimName(2), WStr(L"Turning"));
  auto* master = dynamic_cast<BipedMaster*>(root->GetReference(0));
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(root->SubAnim(2), master->Track(BIPED_TRACK_TURNING));
  EXPECT_EQ(root->SubAnim(2)->NumKeys(), 1);
  EXPECT_EQ(root->SubAnim(0)->NumKeys(), 0);
  auto* head = dynamic_cast<BipedControl*>(GetCOREInterface()->GetINodeByName(L"Bip01Head")->GetTMController());
  ASSERT_NE(head, nullptr);
  EXPECT_EQ(head->GetReference(1), head->KeyTrack(0));
  EXPECT_EQ(head->NumKeys(), 1);
}

TEST_F(BipedScript, KeysAndTwistSurviveSaveAndOpen) {
  Run(WStr(L"bipedCreate \"Bip01\"\nbipedAddKey $Bip01 #vertical\nbipedAddKey $Bip01Head\n"
           L"bipedSetTwistZ $Bip01Head 20\nbipedSetRotZ $Bip01Head 10\nsaveMaxFile ") +
      Quoted("biped.max") + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted("biped.max"));
  EXPECT_EQ(Show(L"bipedNumKeys $Bip01 #vertical"), WStr(L"1"));
  EXPECT_EQ(Show(L"bipedNumKeys $Bip01 #turning"), WStr(L"0"));
  EXPECT_EQ(Show(L"bipedNumKeys $Bip01Head"), WStr(L"1"));
  // The node shows the pose turned by the twist.
  EXPECT_NEAR(Exec(L"bipedGetRotZ $Bip01Head").result.f, 30.0f, 1e-3);
}

}  // namespace

namespace {

// The head ends in its nub (head limb, link 1), a part of the biped like
// the others; the pose interface reads and sets the same poses as the
// master interface, and sets a node's own rotation through its twist.
TEST_F(BipedScript, TheHeadEndsInANubAndThePoseInterfaceActsForTheBiped) {
  Run(L"bipedCreate \"Bip01\"\nbipedSetTwistZ $Bip01Head 30");
  Interface* ip = GetCOREInterface();
  INode* nub = ip->GetINodeByName(L"Bip01HeadNub");
  INode* head = ip->GetINodeByName(L"Bip01Head");
  ASSERT_NE(nub, nullptr);
  EXPECT_EQ(nub->GetParentNode(), head);
  Control* rootControl = ip->GetINodeByName(L"Bip01")->GetTMController();
  auto* master = static_cast<IBipMaster*>(rootControl->GetInterface(I_BIPMASTER));
  int limb = -1, link = -1;
  ASSERT_TRUE(master->GetIdLink(nub, limb, link));
  EXPECT_EQ(limb, 10);
  EXPECT_EQ(link, 1);
  EXPECT_EQ(master->GetNode(10, 1), nub);
  EXPECT_EQ(master->NumLinks(10), 2);

  // Any part's controller answers for the whole biped.
  auto* pose = static_cast<IBipPose*>(nub->GetTMController()->GetInterface(I_BIPPOSE));
  ASSERT_NE(pose, nullptr);
  ASSERT_TRUE(pose->GetPartOf(head, limb, link));
  EXPECT_EQ(limb, 10);
  EXPECT_EQ(link, 0);
  pose->SetNodePosition(Point3{1, 2, 3}, 0, head);
  EXPECT_EQ(master->GetBipedPos(0, head).y, 2.0f);
  const Quat quarterAboutX{std::sqrt(0.5f), 0, 0, std::sqrt(0.5f)};
  pose->SetNodeRotation(quarterAboutX, 0, head);
  const Quat node = pose->GetNodeRotation(0, head);
  EXPECT_NEAR(std::fabs(node.x * quarterAboutX.x + node.w * quarterAboutX.w), 1.0f, 1e-5f);
  pose->SetPoseRotation(quarterAboutX, 0, head);
  const Quat posed = pose->GetNodeRotation(0, head);
  EXPECT_LT(std::fabs(posed.x * quarterAboutX.x + posed.w * quarterAboutX.w), 1.0f - 1e-3f);
  // Not a part: nothing.
  EXPECT_FALSE(pose->GetPartOf(nullptr, limb, link));
}

}  // namespace
