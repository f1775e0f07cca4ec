// Footprints, layered IK targets and the hub a CAT rig record watches,
// through the host as a user makes them on a referenced rig.
#include <algorithm>
#include <vector>

#include "AnimateMode.h"
#include "INode.h"
#include "ListControl.h"
#include "SceneEvents.h"
#include "model/RefBase.h"
#include "refanim/RefAnim.h"
#include "refanim_kinds/RefAnimCAT.h"
#include "tests/refanim_kinds/CATRigTestScene.h"

namespace {

class CATFootprintsTest : public cattest::CATRigScene {
 protected:
  // The master: the left leg leaves footprints; with laid, its author has
  // made an IK target and laid two footprints from it.
  void SaveFootprintMaster(bool laid) {
    WStr script = L"rig = catRig name:\"Bob\"\ncatSetFootprints rig \"LLeg\" true\n";
    if (laid) script += L"catCreateIKTarget rig \"LLeg\"\ncatLayFootprints rig \"LLeg\" 2\n";
    Run(script + L"saveMaxFile \"" + master_ + L"\"\nresetMaxFile #noPrompt\n");
  }
};

// A reload brings the master's footprints back where the master placed
// them, and leaves animate mode as it found it.
TEST_F(CATFootprintsTest, ReloadBringsTheFootprintsBack) {
  SaveFootprintMaster(true);
  Reference();
  ASSERT_EQ(Count(L"LLegFootprint2"), 1);
  for (const MCHAR* reload : {L"undo on (ref.Reload())", L"ref.Unload()\nundo on (ref.Reload())"}) {
    SCOPED_TRACE(WStr(reload).ToUTF8());
    Run(reload);
    ASSERT_EQ(Count(L"LLegFootprint2"), 1);
    EXPECT_FLOAT_EQ(Run(L"$LLegFootprint2.pos.y").f, 20.0f);
    EXPECT_FALSE(Animating());
  }
}

// A reload inside a hold keys the footprints where the re-merged rig
// stands them (the load clears the undo buffer, which ends the hold for the
// footprint record): animate mode is on for the keys and left as it was
// found.
TEST_F(CATFootprintsTest, ReloadKeysTheFootprintsWhereTheyStand) {
  SaveFootprintMaster(true);
  Reference();
  ASSERT_EQ(Run(L"catFootprintKeys $LLegFootprint2").i, 0);
  for (bool animating : {false, true}) {
    SCOPED_TRACE(animating ? "animating" : "not animating");
    if (animating) AnimateOn();
    Run(L"undo on (ref.Reload())");
    EXPECT_EQ(Run(L"catFootprintKeys $LLegFootprint1").i, 1);
    EXPECT_EQ(Run(L"catFootprintKeys $LLegFootprint2").i, 1);
    EXPECT_FLOAT_EQ(Run(L"$LLegFootprint2.pos.y").f, 20.0f);
    EXPECT_EQ(Animating() != FALSE, animating);
    AnimateOff();
  }
}

// Footprints a user lays from an IK target made on the referenced rig are
// the user's own: an unload takes the rig away, the footprints stay where
// they were laid (no longer moved by the rig), and a reload keeps them.
TEST_F(CATFootprintsTest, UnloadLeavesTheUsersFootprintsInPlace) {
  SaveFootprintMaster(false);
  Reference();
  Run(L"catCreateIKTarget $Bob \"LLeg\"\ncatLayFootprints $Bob \"LLeg\" 2\n");
  ASSERT_EQ(Count(L"LLegFootprint2"), 1);
  EXPECT_FLOAT_EQ(Run(L"$LLegFootprint2.pos.y").f, 20.0f);

  Run(L"ref.Unload()");
  ASSERT_EQ(Count(L"LLegFootprint2"), 1);
  EXPECT_FLOAT_EQ(Run(L"$LLegFootprint2.pos.y").f, 20.0f);

  Run(L"ref.Reload()");
  EXPECT_EQ(Count(L"LLeg_IKTarget"), 1);
  EXPECT_FLOAT_EQ(Run(L"$LLegFootprint2.pos.y").f, 20.0f);
}

// An IK target the user makes on a referenced rig with layers: each of its
// per-layer transforms gets a record under the target's layered transform
// (the layer weights none).
TEST_F(CATFootprintsTest, IKTargetLayerTransformsAreRecorded) {
  SaveMaster();
  Reference();
  Run(L"catAddLayer $Bob \"Base\" #Absolute\ncatAddLayer $Bob \"Lean\" #RelativeLocal\n"
      L"catCreateIKTarget $Bob \"LLeg\"\n");
  auto layerRecords = [] {
    INode* target = GetCOREInterface()->GetINodeByName(L"LLeg_IKTarget");
    RefBase* base = target ? GetRefBaseFromAnim(target) : nullptr;
    std::vector<std::vector<int>> paths;
    for (int i = 0; base && i < base->NumRefAnims(); ++i) {
      auto* record = dynamic_cast<RefAnim*>(base->GetRefAnim(i));
      if (!record) continue;
      Tab<WStr*> names = record->GetPath();  // the record's own strings
      const int n = names.Count();
      const bool layered = n >= 3 && *names[n - 2] == WStr(L"LayerTrans") && *names[n - 1] == WStr(L"L");
      if (!layered) continue;
      Tab<int> numbers = record->GetPathByNumber();
      paths.emplace_back(numbers.begin() + (numbers.Count() - 3), numbers.end());
    }
    return paths;
  };
  // Reference 0 of the layered transform holds the weights: numbers 2 and
  // 3 are the two layers.
  const std::vector<int> first = {3, 2, 2};
  const std::vector<int> second = {3, 2, 3};
  auto expectLayers = [&](const std::vector<std::vector<int>>& paths) {
    EXPECT_EQ(std::count(paths.begin(), paths.end(), first), 1);
    EXPECT_EQ(std::count(paths.begin(), paths.end(), second), 1);
  };
  expectLayers(layerRecords());

  // The user's edit of a layer's transform survives save and open, and a
  // reload after it.
  const MCHAR* leanPosition = L"$LLeg_IKTarget.controller.LayerTrans.Layer_2.position";
  Run(WStr(leanPosition) + L" = position_list()");
  const WStr scene = FilePath("user.max");
  Run(L"saveMaxFile \"" + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"\nref = $rig\n");
  for (const MCHAR* step : {L"", L"ref.Reload()"}) {
    SCOPED_TRACE(WStr(step).ToUTF8());
    Run(step);
    expectLayers(layerRecords());
    const FPValue position = Run(leanPosition);
    ASSERT_EQ(position.type, TYPE_REFTARG);
    ASSERT_NE(position.r, nullptr);
    EXPECT_EQ(position.r->ClassID(), POSITION_LIST_CLASS_ID);
  }
}

struct WatchedCase {
  const char* name;
  const wchar_t* edit;         // the user's edit and its taking back
  const wchar_t* masterEdit;   // the author's later change of the same setting
  const wchar_t* read;         // the setting after the reload
  int kept;                    // the value the user left
};
void PrintTo(const WatchedCase& c, std::ostream* os) { *os << c.name; }

class CATWatchedHubTest : public cattest::CATRigScene, public ::testing::WithParamInterface<WatchedCase> {};

// The rig's hub tells the record at once when the user changes the
// colouring mode or the track display, so a setting the user touched stays
// the user's even when it was taken back to the master's value before the
// reload.
TEST_P(CATWatchedHubTest, ASettingTheUserTouchedStaysTheUsers) {
  SaveMaster();
  Reference();
  Run(GetParam().edit);
  Run(WStr(L"r2 = catRig name:\"Bob\"\n") + GetParam().masterEdit + L"\nsaveNodes (catRigNodes r2) \"" + master_ +
      L"\"\ndelete (catRigNodes r2)\n");
  Run(L"ref.Reload()");
  EXPECT_EQ(Run(GetParam().read).i, GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, CATWatchedHubTest,
    ::testing::Values(WatchedCase{"colour_mode", L"catSetRig $Bob #colourMode 3\ncatSetRig $Bob #colourMode 0",
                                  L"catSetRig r2 #colourMode 2", L"catGetRig $Bob #colourMode", 0},
                      WatchedCase{"track_display", L"catSetRig $Bob #trackDisplay 1\ncatSetRig $Bob #trackDisplay 0",
                                  L"catSetRig r2 #trackDisplay 1", L"catGetRig $Bob #trackDisplay", 0}),
    [](const ::testing::TestParamInfo<WatchedCase>& info) { return std::string(info.param.name); });

}  // namespace
