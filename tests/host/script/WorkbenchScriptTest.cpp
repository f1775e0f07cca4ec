// The Biped's Animation Workbench as scripts see it: its window, the track
// set it shows (the tracks of the selected nodes, followed once a user's
// command is over) and taking tracks out of that set.
#include <gtest/gtest.h>

#include "AnimationWorkbench.h"
#include "MaxScript.h"
#include "ScriptFixture.h"
#include "WindowRegistry.h"

namespace {

using scripttest::Exec;

class WorkbenchScript : public ScriptFixture {
 protected:
  // A command of the user's: the host is idle again once it is over.
  static void Command(const WStr& text) {
    WStr error;
    ASSERT_TRUE(host::RunScriptText(text, error)) << error.ToUTF8();
  }
};

TEST_F(WorkbenchScript, TrackSetFollowsTheSelectionWhileTheWindowIsOpen) {
  Command(L"a = box name:\"A\"\nb = box name:\"B\"\nselect a\nopenWorkbench()");
  ASSERT_NE(FindWindowW(nullptr, host::kAnimationWorkbenchTitle), nullptr);
  EXPECT_EQ(Show(L"TrackViewNodes.selection_set_manager.MZWB_Track_Set.numsubs"), WStr(L"1"));
  EXPECT_EQ(Show(L"TrackViewNodes.selection_set_manager.MZWB_Track_Set[1].controller == a.controller"),
            WStr(L"true"));
  // A selection made inside a command shows once the command is over.
  Command(L"select #(b, a)\nduring = TrackViewNodes.selection_set_manager.MZWB_Track_Set.numsubs");
  EXPECT_EQ(Show(L"during"), WStr(L"1"));
  EXPECT_EQ(Show(L"TrackViewNodes.selection_set_manager.MZWB_Track_Set[1].controller == b.controller"),
            WStr(L"true"));
  EXPECT_EQ(Show(L"TrackViewNodes.selection_set_manager.MZWB_Track_Set.numsubs"), WStr(L"2"));

  Command(L"closeWorkbench()");
  EXPECT_EQ(FindWindowW(nullptr, host::kAnimationWorkbenchTitle), nullptr);
  EXPECT_EQ(host::WorkbenchTrackSet()->NumSubs(), 0);
  Command(L"select a");
  EXPECT_EQ(host::WorkbenchTrackSet()->NumSubs(), 0);
}

TEST_F(WorkbenchScript, TracksAreTakenOutOneByOneAndADeletedControllerDropsOut) {
  Command(L"a = box name:\"A\"\nb = box name:\"B\"\nselect #(a, b)\nopenWorkbench()\n"
          L"wb = TrackViewNodes.selection_set_manager.MZWB_Track_Set\n"
          L"deleteTrackViewController wb wb[2].controller");
  EXPECT_EQ(Show(L"wb.numsubs"), WStr(L"1"));
  EXPECT_EQ(Show(L"wb[1].controller == a.controller"), WStr(L"true"));
  // Only a track of the set, of a track set.
  EXPECT_FALSE(Exec(L"deleteTrackViewController wb b.controller").ok);
  EXPECT_FALSE(Exec(L"deleteTrackViewController a a.controller").ok);
  EXPECT_FALSE(Exec(L"wb[2]").ok);
  Command(L"delete a");
  EXPECT_EQ(host::WorkbenchTrackSet()->NumSubs(), 0);
}

// A window destroyed behind the Workbench's back ends its following.
TEST_F(WorkbenchScript, DestroyedWindowStopsTheFollowing) {
  Command(L"a = box name:\"A\"\nopenWorkbench()");
  ASSERT_TRUE(DestroyWindow(FindWindowW(nullptr, host::kAnimationWorkbenchTitle)));
  Command(L"select a");
  EXPECT_EQ(host::WorkbenchTrackSet()->NumSubs(), 0);
  EXPECT_EQ(Show(L"closeWorkbench()"), WStr(L"false"));
}

}  // namespace
