// A user's callback that unlinks a node of the user's own from the
// referenced node it hangs below, while that node's reference loads (the
// load has just linked the node back, and announces that link): the unlink
// is the user's, as it is outside the load. The node stays at the scene's
// root where it stands, through the next reload, a save and an open.
#include <gtest/gtest.h>

#include <string>

#include "CaseNames.h"
#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UsersChildLoads.h"

namespace unlinkcallbackduringload {

using enginetest::LoadCase;

const LoadCase kLoads[] = {
    enginetest::kReloadCase,
    enginetest::kLoadAfterUnloadCase,
    enginetest::kReloadOnOpenCase,
};

class UnlinkCallbackDuringLoadTest : public enginetest::SceneScriptFixture,
                                     public ::testing::WithParamInterface<LoadCase> {
 protected:
  static std::string Mine() { return Placement(L"Mine"); }
  static void Reload() { Run(L"(Vantorel.GetVantorel 1).Reload()"); }
};

TEST_P(UnlinkCallbackDuringLoadTest, TheUnlinkStays) {
  const LoadCase& c = GetParam();
  const WStr master = SaveScene("master.max", L"box name:\"Crate\" pos:[10,0,0]");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nr = Vantorel.AddVantorel " + Quoted(master) +
      L"\n$Crate.pos = [30,0,0]\nbox name:\"Mine\" pos:[0,0,40]\n$Mine.parent = $Crate\n" + c.before);
  Run(L"unlinked = false\n"
      L"fn userUnlink = (if $Mine != undefined and $Mine.parent != undefined do (unlinked = true; $Mine.parent = "
      L"undefined))\ncallbacks.addScript #nodeLinked userUnlink id:#userUnlink");
  Run(c.load);
  Run(L"callbacks.removeScripts id:#userUnlink");
  ASSERT_EQ(Run(L"unlinked as string").GetText().ToUTF8(), "true") << "the callback did not unlink the node";
  const std::string unlinked = "root [0,0,40]";
  ASSERT_EQ(Mine(), unlinked);
  Reload();
  EXPECT_EQ(Mine(), unlinked) << "after a reload";
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Mine(), unlinked) << "after an open";
  Reload();
  EXPECT_EQ(Mine(), unlinked) << "after a reload of the opened scene";
  EXPECT_EQ(Run(L"$Crate.pos as string").GetText().ToUTF8(), "[30,0,0]");
}

INSTANTIATE_TEST_SUITE_P(Loads, UnlinkCallbackDuringLoadTest, ::testing::ValuesIn(kLoads), testsupport::CaseNames());

}  // namespace unlinkcallbackduringload
