// A referenced node and the file's light that leaves it out are both
// deleted with undo on, and the deletions are undone. Whichever deletion
// the undo takes back first, the light's list ends as the file had it and
// the user never touched it: when the file later drops the node and the
// light's entry for it, the node goes with the reload and the light lists
// what the file's light lists. A list the record took for the user's would
// keep the old node in the scene as a stand-in for that list.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct DeletionCase {
  const char* label;
  const MCHAR* deletions;  // the user's deletions, each with undo on
  int undos;               // the undos that take them all back
};

void PrintTo(const DeletionCase& c, std::ostream* out) { *out << c.label; }

class ExcludedNodeDeletedWithLightUndoTest : public enginetest::SceneScriptFixture,
                                             public ::testing::WithParamInterface<DeletionCase> {
 protected:
  static void Undo() { Run(L"actionMan.executeAction 0 \"40015\""); }
  static std::string LightList() { return Run(L"$Lt.excludeList as string").GetText().ToUTF8(); }
};

TEST_P(ExcludedNodeDeletedWithLightUndoTest, UndoneDeletionsLeaveTheFilesList) {
  const DeletionCase& c = GetParam();
  const WStr master = SaveScene("master.max",
                                L"a = box name:\"A\"\nbox name:\"K\" pos:[40,0,0]\n"
                                L"lt = omniLight name:\"Lt\" pos:[0,0,50]\nlt.excludeList = #(a)\n");
  const WStr scene = FilePath("scene.max");
  Run(L"Vantorel.AddVantorel " + Quoted(master));
  Run(c.deletions);
  ASSERT_EQ(Count(L"A"), 0);
  for (int i = 0; i < c.undos; ++i) Undo();
  ASSERT_EQ(Count(L"A"), 1);
  ASSERT_EQ(LightList(), "#($A)");

  // The same file again: the node stays listed.
  Run(L"(Vantorel.GetAllVantorel())[1].Reload()");
  ASSERT_EQ(Count(L"A"), 1);
  EXPECT_EQ(LightList(), "#($A)");
  Run(L"saveMaxFile " + Quoted(scene));

  // The file drops the node, and its light lists nothing.
  SaveScene("master.max", L"box name:\"K\" pos:[40,0,0]\nomniLight name:\"Lt\" pos:[0,0,50]\n");
  Run(L"loadMaxFile " + Quoted(scene) + L"\n(Vantorel.GetAllVantorel())[1].Reload()");
  EXPECT_EQ(Count(L"A"), 0);
  EXPECT_EQ(Count(L"K"), 1);
  EXPECT_EQ(LightList(), "#()");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExcludedNodeDeletedWithLightUndoTest,
    ::testing::Values(DeletionCase{"NodeAndLightAtOnce", L"undo on (delete #($A, $Lt))", 1},
                      DeletionCase{"NodeThenLight", L"undo on (delete $A)\nundo on (delete $Lt)", 2},
                      DeletionCase{"LightThenNode", L"undo on (delete $Lt)\nundo on (delete $A)", 2}),
    [](const ::testing::TestParamInfo<DeletionCase>& info) { return std::string(info.param.label); });

}  // namespace
