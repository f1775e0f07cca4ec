// A referenced node the user linked below a node of another reference,
// after deleting its parent in the file: the load of its own reference
// deletes that parent again while the other reference may not be in the
// scene yet (it loads later when a scene opens, or it is unloaded). The
// node keeps the place the user gave it below its chosen parent: the
// deletion does not turn its transform into world terms round the file's
// parent, which moved it once more with every load.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct LoadOrder {
  const char* name;
  const MCHAR* script;
};

void PrintTo(const LoadOrder& c, std::ostream* os) { *os << c.name; }

const LoadOrder kLoadOrders[] = {
    {"SavedAndReopened", L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene"},
    {"ParentsReferenceUnloadedMeanwhile", L"lamps.Unload()\nboxes.Reload()\nlamps.Reload()"},
    // With the other reference in the scene the user's parent is there at
    // once: the deletion finds the node gone from below the file's parent.
    {"BothReloaded", L"boxes.Reload()\nlamps.Reload()"},
};

class LinkedAcrossReferencesPositionTest : public enginetest::SceneScriptFixture,
                                           public ::testing::WithParamInterface<LoadOrder> {};

TEST_P(LinkedAcrossReferencesPositionTest, TheNodeStaysWhereTheUserPutIt) {
  const WStr boxes =
      SaveScene("boxes.max", L"crate = box name:\"Crate\" pos:[10,0,0]\nbox name:\"Lid\" pos:[0,10,0] parent:crate");
  const WStr lamps = SaveScene("lamps.max", L"box name:\"Lamp\" pos:[0,0,50]");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nboxes = Vantorel.AddVantorel " + Quoted(boxes) +
      L"\nlamps = Vantorel.AddVantorel " + Quoted(lamps) + L"\ndelete $Crate\n$Lid.parent = $Lamp");
  ASSERT_EQ(Run(L"$Lid.pos as string").GetText(), WStr(L"[0,10,0]"));
  for (int round = 0; round < 2; ++round) {
    Run(GetParam().script);
    ASSERT_EQ(Count(L"Lid"), 1);
    EXPECT_EQ(Count(L"Crate"), 0);
    EXPECT_EQ(Run(L"$Lid.parent.name").GetText().ToUTF8(), "Lamp");
    EXPECT_EQ(Run(L"$Lid.pos as string").GetText().ToUTF8(), "[0,10,0]") << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Loads, LinkedAcrossReferencesPositionTest, ::testing::ValuesIn(kLoadOrders),
                         [](const ::testing::TestParamInfo<LoadOrder>& info) { return std::string(info.param.name); });

}  // namespace
