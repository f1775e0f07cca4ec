// A user's callback deletes a referenced node while that node's reference
// loads. The deletion is not the user's deletion of the node (the next load
// brings it back), so a node of the user's own linked below it waits for
// that load as an unload leaves it: the load links it back where it stood
// below the node. It must not come back shifted by the node's offset,
// whether the callback deleted the node before the load linked the child
// back or after, through a reload, a save and an open.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UsersChildLoads.h"

namespace userschildofnodedeletedonload {

struct DeletionCase {
  const char* name;
  // The announcement whose callback deletes the referenced node.
  const MCHAR* event;
  // The condition under which it does: the link announced back below the
  // node, or any announcement while the node is there.
  const MCHAR* when;
};

void PrintTo(const DeletionCase& c, std::ostream* os) { *os << c.name; }

const DeletionCase kDeletions[] = {
    {"AfterTheChildIsLinkedBack", L"#nodeLinked", L"$Mine != undefined and $Mine.parent != undefined"},
    {"WhenTheNodeIsMerged", L"#sceneNodeAdded", L"true"},
    {"AfterTheMerge", L"#filePostMerge", L"true"},
};

using enginetest::LoadCase;

const LoadCase kLoads[] = {
    enginetest::kReloadCase,
    enginetest::kReloadOnOpenCase,
};

class UsersChildOfNodeDeletedOnLoadTest : public enginetest::SceneScriptFixture,
                                          public ::testing::WithParamInterface<std::tuple<DeletionCase, LoadCase>> {
 protected:
  static std::string Mine() { return Placement(L"Mine"); }
  static void Reload() { Run(L"(Vantorel.GetVantorel 1).Reload()"); }
  // The user links Mine below the moved Crate; a callback of the case's
  // load deletes Crate.
  void DeleteTheNodeDuringTheLoad() const {
    const DeletionCase& deletion = std::get<0>(GetParam());
    const LoadCase& load = std::get<1>(GetParam());
    const WStr master = SaveScene("master.max", L"box name:\"Crate\" pos:[10,0,0]\nbox name:\"Lamp\" pos:[0,-40,0]");
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nr = Vantorel.AddVantorel " + Quoted(master) +
        L"\n$Crate.pos = [30,0,0]\nbox name:\"Mine\" pos:[0,0,40]\n$Mine.parent = $Crate\n" + load.before);
    Run(WStr(L"deleted = false\nfn deleteCrate = (if not deleted and $Crate != undefined and (") + deletion.when +
        L") do (deleted = true; delete $Crate))\ncallbacks.addScript " + deletion.event +
        L" deleteCrate id:#deleteCrate");
    Run(load.load);
    Run(L"callbacks.removeScripts id:#deleteCrate");
    ASSERT_EQ(Run(L"deleted as string").GetText().ToUTF8(), "true") << "the callback did not delete the node";
  }
};

TEST_P(UsersChildOfNodeDeletedOnLoadTest, TheChildComesBackWhereItStood) {
  DeleteTheNodeDuringTheLoad();
  if (HasFatalFailure()) return;
  ASSERT_EQ(Run(L"($Crate == undefined) as string").GetText().ToUTF8(), "true");
  const std::string stood = "Crate [0,0,40]";
  Reload();
  EXPECT_EQ(Mine(), stood) << "after the next reload";
  Reload();
  EXPECT_EQ(Mine(), stood) << "after one more reload";
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Mine(), stood) << "after an open";
  Reload();
  EXPECT_EQ(Mine(), stood) << "after a reload of the opened scene";
  EXPECT_EQ(Run(L"$Crate.pos as string").GetText().ToUTF8(), "[30,0,0]");
}

// Saved while the node is out, before any reload brings it back.
TEST_P(UsersChildOfNodeDeletedOnLoadTest, TheChildComesBackWhereItStoodFromASaveWhileTheNodeIsOut) {
  DeleteTheNodeDuringTheLoad();
  if (HasFatalFailure()) return;
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Mine(), "Crate [0,0,40]") << "after an open";
  Reload();
  EXPECT_EQ(Mine(), "Crate [0,0,40]") << "after a reload of the opened scene";
}

INSTANTIATE_TEST_SUITE_P(Deletions, UsersChildOfNodeDeletedOnLoadTest,
                         ::testing::Combine(::testing::ValuesIn(kDeletions), ::testing::ValuesIn(kLoads)),
                         [](const ::testing::TestParamInfo<std::tuple<DeletionCase, LoadCase>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace userschildofnodedeletedonload
