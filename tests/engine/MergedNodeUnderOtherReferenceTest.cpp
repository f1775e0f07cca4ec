// A node of one reference the user linked below a node of another
// reference, then the first reference merged for good: the node is the
// user's own from then on, and stays below its parent through whatever the
// parent's reference does next, as any node of the user's does.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct AfterMerge {
  const char* name;
  const MCHAR* script;  // runs after the merge
};

void PrintTo(const AfterMerge& c, std::ostream* os) { *os << c.name; }

const AfterMerge kAfterMerge[] = {
    {"ShelfReloaded", L"(Vantorel.GetVantorel 1).Reload()"},
    {"ShelfUnloadedAndLoaded", L"(Vantorel.GetVantorel 1).Unload()\n(Vantorel.GetVantorel 1).Reload()"},
    {"SavedReopenedReloaded",
     L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene\n(Vantorel.GetVantorel 1).Reload()"},
};

class MergedNodeUnderOtherReferenceTest : public enginetest::SceneScriptFixture,
                                          public ::testing::WithParamInterface<AfterMerge> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr boxes = SaveScene("boxes.max", L"box name:\"Crate\"\nbox name:\"Lid\" pos:[30,0,0]");
    const WStr shelves = SaveScene("shelves.max", L"box name:\"Shelf\" pos:[0,50,0]\nbox name:\"Peg\" pos:[0,80,0]");
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nboxes = Vantorel.AddVantorel " + Quoted(boxes) +
        L"\nVantorel.AddVantorel " + Quoted(shelves));
  }
  static std::string ParentOf(const MCHAR* name) {
    return Run(WStr(L"p = $") + name + L".parent\nif p == undefined then \"-\" else p.name").GetText().ToUTF8();
  }
};

TEST_P(MergedNodeUnderOtherReferenceTest, TheMergedNodeStaysBelowItsParent) {
  Run(L"$Lid.parent = $Shelf\nboxes.Merge()");
  ASSERT_EQ(ParentOf(L"Lid"), "Shelf");
  Run(GetParam().script);
  ASSERT_EQ(Count(L"Lid"), 1);
  EXPECT_EQ(ParentOf(L"Lid"), "Shelf");
  EXPECT_EQ(Run(L"$Lid.pos as string").GetText(), WStr(L"[30,0,0]"));
  // A second round keeps it too.
  Run(L"(Vantorel.GetVantorel 1).Reload()");
  EXPECT_EQ(ParentOf(L"Lid"), "Shelf");
}

// A node of the other reference linked below the merged node keeps that
// node's old record alive: the merged node is still the user's.
TEST_P(MergedNodeUnderOtherReferenceTest, AMergedNodeWithAChildOfTheOtherReferenceStays) {
  Run(L"$Lid.parent = $Shelf\n$Peg.parent = $Lid\nboxes.Merge()");
  Run(GetParam().script);
  ASSERT_EQ(Count(L"Lid"), 1);
  EXPECT_EQ(ParentOf(L"Lid"), "Shelf");
  EXPECT_EQ(ParentOf(L"Peg"), "Lid");
}

// The user's taking it away again, after the merge, is not undone.
TEST_P(MergedNodeUnderOtherReferenceTest, ANodeTakenAwayStaysAway) {
  Run(L"$Lid.parent = $Shelf\nboxes.Merge()\n$Lid.parent = undefined");
  Run(GetParam().script);
  EXPECT_EQ(ParentOf(L"Lid"), "-");
  EXPECT_EQ(ParentOf(L"Shelf"), "-");
}

INSTANTIATE_TEST_SUITE_P(AfterTheMerge, MergedNodeUnderOtherReferenceTest, ::testing::ValuesIn(kAfterMerge),
                         [](const ::testing::TestParamInfo<AfterMerge>& info) { return std::string(info.param.name); });

}  // namespace
