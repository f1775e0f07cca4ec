// A reload's unload frees a node of the user's own from below a referenced
// node; before the load gives the node's record its fresh node, a user's
// callback links the freed node below another node of the user's and then
// unlinks it. The user's last word is the scene's root: the load leaves it
// there, where it stood (not in the referenced node's terms the unload
// freed it in), and the next reload, a save and an open keep it there.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UsersChildLoads.h"

namespace userschildunlinkedbeforeload {

struct EventCase {
  const char* name;
  // An announcement of the load made before the record has its node.
  const MCHAR* event;
};

void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

const EventCase kEvents[] = {
    {"NodeMerged", L"#sceneNodeAdded"},
    {"MergeEnded", L"#filePostMerge"},
};

using enginetest::LoadCase;

const LoadCase kLoads[] = {
    enginetest::kReloadCase,
    enginetest::kLoadAfterUnloadCase,
    enginetest::kReloadOnOpenCase,
};

class UsersChildUnlinkedBeforeLoadTest : public enginetest::SceneScriptFixture,
                                         public ::testing::WithParamInterface<std::tuple<EventCase, LoadCase>> {
 protected:
  static std::string Mine() { return Placement(L"Mine"); }
  static void Reload() { Run(L"(Vantorel.GetVantorel 1).Reload()"); }
  // The callback's links run once, on the first announcement that finds
  // the user's node freed; where the node stands after the load is checked
  // through a reload, a save and an open.
  void Relink(const WStr& links, const std::string& expected) const {
    const EventCase& event = std::get<0>(GetParam());
    const LoadCase& load = std::get<1>(GetParam());
    const WStr master = SaveScene("master.max", L"box name:\"Crate\" pos:[10,0,0]");
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nr = Vantorel.AddVantorel " + Quoted(master) +
        L"\n$Crate.pos = [30,0,0]\nbox name:\"Mine\" pos:[0,0,40]\nbox name:\"Other\" pos:[5,5,5]\n"
        L"$Mine.parent = $Crate\n" +
        load.before);
    Run(WStr(L"relinked = false\n"
             L"fn relink = (if not relinked and $Mine != undefined and $Mine.parent == undefined do "
             L"(relinked = true; ") +
        links + L"))\ncallbacks.addScript " + event.event + L" relink id:#relink");
    Run(load.load);
    Run(L"callbacks.removeScripts id:#relink");
    ASSERT_EQ(Run(L"relinked as string").GetText().ToUTF8(), "true") << "the callback did not run";
    EXPECT_EQ(Mine(), expected) << "after the load";
    Reload();
    EXPECT_EQ(Mine(), expected) << "after a reload";
    Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
    EXPECT_EQ(Mine(), expected) << "after an open";
    Reload();
    EXPECT_EQ(Mine(), expected) << "after a reload of the opened scene";
    EXPECT_EQ(Run(L"$Crate.pos as string").GetText().ToUTF8(), "[30,0,0]");
  }
};

TEST_P(UsersChildUnlinkedBeforeLoadTest, TheUnlinkStays) {
  Relink(L"$Mine.parent = $Other; $Mine.parent = undefined", "root [0,0,40]");
}

// Linked elsewhere only, it goes where it stood below the referenced node.
TEST_P(UsersChildUnlinkedBeforeLoadTest, TheLinkElsewhereStays) { Relink(L"$Mine.parent = $Other", "Other [0,0,40]"); }

INSTANTIATE_TEST_SUITE_P(Events, UsersChildUnlinkedBeforeLoadTest,
                         ::testing::Combine(::testing::ValuesIn(kEvents), ::testing::ValuesIn(kLoads)),
                         [](const ::testing::TestParamInfo<std::tuple<EventCase, LoadCase>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace userschildunlinkedbeforeload
