// A load that fails once the host merged the file (here: a user's callback
// deletes the reference's helper while the merge is announced) deletes what
// it merged that no record holds. A node of the user's that the callback
// linked below such a node stays where it stands: no record links it back
// below a fresh node, so it keeps its world position instead of moving by
// its gone parent's offset. It comes back there from a save and an open.
#include <gtest/gtest.h>

#include <string>

#include "NotifyCodes.h"
#include "core/VantorelNotifyCodes.h"
#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UserCallback.h"

namespace failedloaduserschild {

// Reads where the user's node "Mine" stands: its parent's name ("root" when
// unlinked) and its position.
class UsersNodeFixture : public enginetest::SceneScriptFixture {
 protected:
  static std::wstring Mine() {
    return Run(L"(if $Mine.parent == undefined then \"root\" else $Mine.parent.name) + \" \" + ($Mine.pos as string)")
        .GetText()
        .str();
  }
};

struct FailedLoad {
  const char* name;
  // Run before the callback is registered.
  const MCHAR* setUp;
  const MCHAR* run;
  int code;
};

void PrintTo(const FailedLoad& c, std::ostream* os) { *os << c.name; }

// Each set-up ends with the user's node "Mine" in the scene, at the root.
constexpr const MCHAR* kReferenced =
    L"resetMaxFile #noPrompt\nVantorel.AddVantorel master\nbox name:\"Mine\" pos:[0,0,40]\n";
constexpr const MCHAR* kSavedReference =
    L"resetMaxFile #noPrompt\nVantorel.AddVantorel master\nbox name:\"Mine\" pos:[0,0,40]\nsaveMaxFile scene\n"
    L"resetMaxFile #noPrompt\n";

const FailedLoad kFailedLoads[] = {
    {"ReloadPostMerge", kReferenced, L"(Vantorel.GetVantorel 1).Reload()", NOTIFY_FILE_POST_MERGE},
    {"ReloadMergeDone", kReferenced, L"(Vantorel.GetVantorel 1).Reload()", NOTIFY_MERGE_DONE},
    {"ReloadVantorelNodeAdded", kReferenced, L"Vantorel.ReloadVantorel #(1)", NOTIFY_SCENE_ADDED_NODE},
    {"ActiveOnPostMerge",
     L"resetMaxFile #noPrompt\nVantorel.AddVantorel master\n(Vantorel.GetVantorel 1).active = false\n"
     L"box name:\"Mine\" pos:[0,0,40]",
     L"(Vantorel.GetVantorel 1).active = true", NOTIFY_FILE_POST_MERGE},
    {"AddPostMerge", L"resetMaxFile #noPrompt\nbox name:\"Mine\" pos:[0,0,40]", L"Vantorel.AddVantorel master",
     NOTIFY_FILE_POST_MERGE},
    {"OpenMergeDone", kSavedReference, L"loadMaxFile scene", NOTIFY_MERGE_DONE},
};

class FailedLoadUsersChildTest : public UsersNodeFixture, public ::testing::WithParamInterface<FailedLoad> {};

TEST_P(FailedLoadUsersChildTest, TheUsersNodeStaysWhereItStands) {
  const FailedLoad& c = GetParam();
  const WStr master = SaveScene("master.max", L"box name:\"Crate\" pos:[10,0,0]");
  Run(L"master = " + Quoted(master) + L"\nscene = " + Quoted(FilePath("scene.max")) + L"\nsaved = " +
      Quoted(FilePath("saved.max")));
  Run(c.setUp);
  {
    const enginetest::UserCallback callback(
        c.code, L"if $Crate != undefined do $Mine.parent = $Crate\ndelete (Vantorel.GetAllVantorel())");
    Run(c.run);
    ASSERT_TRUE(callback.Ran()) << "the notification was not sent during the load";
  }
  ASSERT_EQ(GetAllHelpers().Count(), 0);
  ASSERT_EQ(Count(L"Crate"), 0) << "the failed load left what it merged";
  EXPECT_EQ(Mine(), L"root [0,0,40]");
  Run(L"saveMaxFile saved\nresetMaxFile #noPrompt\nloadMaxFile saved");
  EXPECT_EQ(Mine(), L"root [0,0,40]");
}

INSTANTIATE_TEST_SUITE_P(Loads, FailedLoadUsersChildTest, ::testing::ValuesIn(kFailedLoads),
                         [](const ::testing::TestParamInfo<FailedLoad>& info) { return std::string(info.param.name); });

// A node the user deleted from the reference comes with the merge and is
// held by no record: the failed load deletes it again. The callback runs
// while the records take the merged nodes (the user's rename and unlink
// of "Lid" are put back), after the merge.
class FailedLoadBelowDeletedNodeTest : public UsersNodeFixture, public ::testing::WithParamInterface<int> {};

TEST_P(FailedLoadBelowDeletedNodeTest, TheUsersNodeStaysWhereItStands) {
  const WStr master = SaveScene(
      "master.max", L"box name:\"Crate\" pos:[10,0,0]\nbox name:\"Lid\" pos:[10,0,5] parent:$Crate\n"
                    L"box name:\"Gone\" pos:[20,0,0]");
  Run(L"Vantorel.AddVantorel " + Quoted(master) +
      L"\n$Lid.name = \"Cover\"\n$Cover.parent = undefined\ndelete $Gone\nbox name:\"Mine\" pos:[0,0,40]");
  {
    const enginetest::UserCallback callback(
        GetParam(), L"if $Gone != undefined do $Mine.parent = $Gone\ndelete (Vantorel.GetAllVantorel())");
    Run(L"(Vantorel.GetVantorel 1).Reload()");
    ASSERT_TRUE(callback.Ran()) << "the notification was not sent during the load";
  }
  ASSERT_EQ(GetAllHelpers().Count(), 0);
  ASSERT_EQ(Count(L"Gone"), 0) << "the failed load left what it merged";
  EXPECT_EQ(Mine(), L"root [0,0,40]");
}

INSTANTIATE_TEST_SUITE_P(Loads, FailedLoadBelowDeletedNodeTest,
                         ::testing::Values(NOTIFY_NODE_NAME_SET, NOTIFY_NODE_LINKED),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == NOTIFY_NODE_NAME_SET ? "NameSet" : "Linked");
                         });

// A user's callback deletes the helper while a reload runs, once the
// unload has unlinked the user's node from the referenced node it hangs
// below (it waits there in its parent's terms for the load): no load
// follows, and the node stands where it stood before the reload. A
// callback before that unlink dismisses the reference as a deletion does.
class ReferenceGoneDuringReloadTest : public UsersNodeFixture, public ::testing::WithParamInterface<int> {};

TEST_P(ReferenceGoneDuringReloadTest, TheUsersNodeStandsWhereItStood) {
  const WStr master = SaveScene("master.max", L"box name:\"Crate\" pos:[10,0,0]");
  Run(L"Vantorel.AddVantorel " + Quoted(master) +
      L"\n$Crate.pos = [30,0,0]\nbox name:\"Mine\" pos:[0,0,40]\n$Mine.parent = $Crate");
  {
    const enginetest::UserCallback callback(GetParam(),
                                            L"if Vantorel.NumVantorel() > 0 do delete (Vantorel.GetAllVantorel())");
    Run(L"(Vantorel.GetVantorel 1).Reload()");
    ASSERT_TRUE(callback.Ran()) << "the notification was not sent during the reload";
  }
  ASSERT_EQ(GetAllHelpers().Count(), 0);
  EXPECT_EQ(Mine(), L"root [0,0,40]");
  Run(L"saveMaxFile " + Quoted(FilePath("saved.max")) + L"\nresetMaxFile #noPrompt\nloadMaxFile " +
      Quoted(FilePath("saved.max")));
  EXPECT_EQ(Mine(), L"root [0,0,40]");
}

INSTANTIATE_TEST_SUITE_P(Reloads, ReferenceGoneDuringReloadTest,
                         ::testing::Values(NOTIFY_VT_UNLOAD_BEGIN, NOTIFY_SCENE_PRE_DELETED_NODE, NOTIFY_VT_LOAD_BEGIN,
                                           NOTIFY_FILE_PRE_MERGE),
                         [](const ::testing::TestParamInfo<int>& info) {
                           switch (info.param) {
                             case NOTIFY_VT_UNLOAD_BEGIN:
                               return std::string("UnloadBegin");
                             case NOTIFY_SCENE_PRE_DELETED_NODE:
                               return std::string("NodePreDelete");
                             case NOTIFY_VT_LOAD_BEGIN:
                               return std::string("LoadBegin");
                             default:
                               return std::string("PreMerge");
                           }
                         });

// A user's callback of the unload's unlink of the user's node deletes that
// node: nothing waits for the load, which brings the reference back.
class UsersChildDeletedDuringUnlinkTest : public enginetest::SceneScriptFixture {};

TEST_F(UsersChildDeletedDuringUnlinkTest, TheReloadGoesOnWithoutIt) {
  const WStr master = SaveScene("master.max", L"box name:\"Crate\" pos:[10,0,0]");
  Run(L"Vantorel.AddVantorel " + Quoted(master) +
      L"\n$Crate.pos = [30,0,0]\nbox name:\"Mine\" pos:[0,0,40]\n$Mine.parent = $Crate");
  {
    const enginetest::UserCallback callback(NOTIFY_NODE_LINKED, L"if $Mine != undefined do delete $Mine");
    EXPECT_EQ(Run(L"(Vantorel.GetVantorel 1).Reload()").i, 1);
    ASSERT_TRUE(callback.Ran()) << "the unlink was not announced";
  }
  EXPECT_EQ(Count(L"Mine"), 0);
  EXPECT_EQ(Run(L"$Crate.pos as string").GetText().str(), L"[30,0,0]");
}

// The same inside the user's undo hold: the host keeps the deleted helper
// node, and the helper with it, for the undo, out of the scene. The
// operation loads nothing into it (no plain nodes of the reference are
// left in the scene), answers its failure, and the user's node stands
// where it stood.
struct InsideUndo {
  const char* name;
  const MCHAR* run;
  // The callback runs on every node's deletion announcement, not once: the
  // helper node's own deletion runs it again within the first (the host
  // stops the nesting).
  bool everyDeletion;
};

void PrintTo(const InsideUndo& c, std::ostream* os) { *os << c.name; }

class ReferenceGoneInsideUndoTest : public UsersNodeFixture, public ::testing::WithParamInterface<InsideUndo> {};

TEST_P(ReferenceGoneInsideUndoTest, NothingIsLoadedAndTheUsersNodeStands) {
  const WStr master =
      SaveScene("master.max", L"c = box name:\"Crate\" pos:[10,0,0]\nbox name:\"Lid\" pos:[10,0,10] parent:c");
  Run(L"Vantorel.AddVantorel " + Quoted(master) +
      L"\n$Crate.pos = [30,0,0]\nbox name:\"Mine\" pos:[0,0,40]\n$Mine.parent = $Crate");
  int answer = -1;
  const WStr run = WStr(L"r = Vantorel.GetVantorel 1\nundo on (") + GetParam().run + L")";
  if (GetParam().everyDeletion) {
    Run(L"callbacks.addScript #nodePreDelete \"delete (Vantorel.GetAllVantorel())\" id:#gone");
    answer = Run(run).i;
    Run(L"callbacks.removeScripts id:#gone");
  } else {
    const enginetest::UserCallback callback(NOTIFY_SCENE_PRE_DELETED_NODE,
                                            L"if Vantorel.NumVantorel() > 0 do delete (Vantorel.GetAllVantorel())");
    answer = Run(run).i;
    ASSERT_TRUE(callback.Ran());
  }
  EXPECT_EQ(answer, 0);
  ASSERT_EQ(Run(L"Vantorel.NumVantorel()").i, 0);
  EXPECT_EQ(Count(L"Crate") + Count(L"Lid"), 0);
  EXPECT_EQ(Mine(), L"root [0,0,40]");
  Run(L"saveMaxFile " + Quoted(FilePath("saved.max")) + L"\nresetMaxFile #noPrompt\nloadMaxFile " +
      Quoted(FilePath("saved.max")));
  EXPECT_EQ(Mine(), L"root [0,0,40]");
  EXPECT_EQ(Count(L"Crate") + Count(L"Lid"), 0);
}

const InsideUndo kInsideUndo[] = {
    {"Reload", L"r.Reload()", false},
    {"Reset", L"r.Reset()", false},
    {"ReloadOnEveryDeletion", L"r.Reload()", true},
    {"ResetOnEveryDeletion", L"r.Reset()", true},
};

INSTANTIATE_TEST_SUITE_P(Operations, ReferenceGoneInsideUndoTest, ::testing::ValuesIn(kInsideUndo),
                         [](const ::testing::TestParamInfo<InsideUndo>& info) { return std::string(info.param.name); });

}  // namespace failedloaduserschild
