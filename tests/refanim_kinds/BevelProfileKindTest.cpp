// The bevel profile record as a user meets it: a profile curve the user
// picked and a profile the user edited in the profile editor come back
// after reloads and a save; an untouched modifier follows the master, and
// with the profile editor off an edit of its data is not the user's.
#include <gtest/gtest.h>

#include "MaxScript.h"
#include "core/OperationState.h"
#include "engine/OperationBracket.h"
#include "tests/model/ModelTestScene.h"

namespace {

class BevelProfileKindTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
    master_ = FilePath("master.max");
  }
  void WriteMaster(int height, int mode, bool first) {
    WStr text;
    text.printf(
        L"curve = splineShape name:\"Curve\"\ncrate = box name:\"Crate\"\nm = bevelProfile()\naddModifier crate m\n"
        L"bevelProfilePick m curve\nbevelProfileSetHeight m %d\nm.profileMode = %d\nnodes = #(crate, curve)\n",
        height, mode);
    if (first)
      Run(text + L"saveMaxFile \"" + master_ + L"\"\nresetMaxFile #noPrompt\n");
    else
      Run(text + L"saveNodes nodes \"" + master_ + L"\"\ndelete nodes\n");
  }
  WStr master_;
};

struct BevelCase {
  const char* name;
  int mode;
  const wchar_t* edit;
  const wchar_t* check;
};

void PrintTo(const BevelCase& c, std::ostream* os) { *os << c.name; }

class BevelEditTest : public BevelProfileKindTest, public ::testing::WithParamInterface<BevelCase> {};

// Reload, save and open, change the master, reload again.
TEST_P(BevelEditTest, ProfileWorkSurvivesReloadsAndSave) {
  const BevelCase& c = GetParam();
  WriteMaster(2, c.mode, true);
  Run(L"ref = Vantorel.AddVantorel \"" + master_ + L"\"\nm = $Crate.modifiers[1]\n" + c.edit);
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_TRUE(Run(WStr(L"m = $Crate.modifiers[1]\n") + c.check).i) << "after the first reload";
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile \"" + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"\nref = $master\n");
  WriteMaster(5, c.mode, false);
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_TRUE(Run(WStr(L"m = $Crate.modifiers[1]\n") + c.check).i) << "after save, open and reload";
}

INSTANTIATE_TEST_SUITE_P(
    Bevel, BevelEditTest,
    ::testing::Values(BevelCase{"CurvePicked", 1, L"mine = splineShape name:\"MyCurve\"\nbevelProfilePick m mine",
                                L"bevelProfileUses m $MyCurve"},
                      BevelCase{"ProfileEdited", 1, L"bevelProfileSetHeight m 9", L"bevelProfileHeight m == 9.0"},
                      BevelCase{"EditorOff", 0, L"bevelProfileSetHeight m 9", L"bevelProfileHeight m != 9.0"}),
    [](const ::testing::TestParamInfo<BevelCase>& info) { return info.param.name; });

TEST_F(BevelProfileKindTest, UntouchedProfileFollowsTheMaster) {
  WriteMaster(2, 1, true);
  Run(L"ref = Vantorel.AddVantorel \"" + master_ + L"\"\n");
  WriteMaster(5, 1, false);
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_FLOAT_EQ(static_cast<float>(Run(L"bevelProfileHeight $Crate.modifiers[1]").f), 5.0f);
  EXPECT_TRUE(Run(L"bevelProfileUses $Crate.modifiers[1] $Curve").i);
}

}  // namespace
