// A referenced node the user linked below what the file has as its child,
// after moving that child below a node the file makes later. The load meets
// the node while the child still hangs below it (the link would close a
// loop), and the child reaches its own parent only once that parent is
// in: the node must still end up where the user put it.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct FormerChildLoad {
  const char* name;
  const MCHAR* script;
};

void PrintTo(const FormerChildLoad& c, std::ostream* os) { *os << c.name; }

const FormerChildLoad kFormerChildLoads[] = {
    {"Reloaded", L"ref.Reload()"},
    {"UnloadedThenLoaded", L"ref.Unload()\nref.Reload()"},
    {"SavedAndReopened", L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene"},
};

class LinkedBelowFormerChildTest : public enginetest::SceneScriptFixture, public ::testing::WithParamInterface<FormerChildLoad> {};

TEST_P(LinkedBelowFormerChildTest, BothLinksSurviveTheLoad) {
  const WStr file = SaveScene("rig.max",
                              L"top = box name:\"Top\"\nbox name:\"Mid\" parent:top pos:[0,10,0]\n"
                              L"box name:\"Lamp\" pos:[0,0,50]");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nref = Vantorel.AddVantorel " + Quoted(file) +
      L"\n$Mid.parent = $Lamp\n$Top.parent = $Mid");
  for (int round = 0; round < 2; ++round) {
    Run(L"ref = (Vantorel.GetAllVantorel())[1]\n" + WStr(GetParam().script));
    ASSERT_EQ(Count(L"Top"), 1);
    EXPECT_EQ(Run(L"$Mid.parent.name").GetText().ToUTF8(), "Lamp") << "round " << round;
    EXPECT_EQ(Run(L"$Top.parent.name").GetText().ToUTF8(), "Mid") << "round " << round;
  }
}

// The user moved a node out from below the file's top node, then linked
// that top node below the moved node's child. The load meets the top node
// while the child still hangs below it; only the move met after it opens
// the way, and the top node must still end up where the user put it.
TEST_P(LinkedBelowFormerChildTest, LinkBelowAMovedNodesChildSurvivesTheLoad) {
  const WStr file = SaveScene("tree.max",
                              L"top = box name:\"Top\"\nmid = box name:\"Mid\" parent:top pos:[0,10,0]\n"
                              L"box name:\"Leaf\" parent:mid pos:[0,20,0]\nbox name:\"Lamp\" pos:[0,0,50]");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nref = Vantorel.AddVantorel " + Quoted(file) +
      L"\n$Mid.parent = $Lamp\n$Top.parent = $Leaf");
  for (int round = 0; round < 2; ++round) {
    Run(L"ref = (Vantorel.GetAllVantorel())[1]\n" + WStr(GetParam().script));
    ASSERT_EQ(Count(L"Top"), 1);
    EXPECT_EQ(Run(L"$Mid.parent.name").GetText().ToUTF8(), "Lamp") << "round " << round;
    EXPECT_EQ(Run(L"$Leaf.parent.name").GetText().ToUTF8(), "Mid") << "round " << round;
    EXPECT_EQ(Run(L"$Top.parent.name").GetText().ToUTF8(), "Leaf") << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Loads, LinkedBelowFormerChildTest, ::testing::ValuesIn(kFormerChildLoads),
                         [](const ::testing::TestParamInfo<FormerChildLoad>& info) { return std::string(info.param.name); });

}  // namespace
