// A referenced node's material, parent or layer that the user changed twice
// and took the second change of back with undo is the one the scene shows,
// and the one a save, an open and a reload keep. Between the changes and
// the undo the node's tracked parts may change in number (a new rotation
// controller, made with undo off): the record's slots for these then have
// other numbers than when the changes were made.
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace shiftedslotundo {

struct Slot {
  const char* name;
  const MCHAR* setup;    // run once the master is referenced
  const MCHAR* first;    // the change the undo leaves
  const MCHAR* second;   // the change the undo takes back
  const MCHAR* between;  // run between the changes and the undo
  const MCHAR* shown;    // what the scene shows of the slot
  const MCHAR* kept;     // what shown answers after the undo
  const MCHAR* redone;   // what shown answers after the redo
};

void PrintTo(const Slot& c, std::ostream* os) { *os << c.name; }

const MCHAR* const kEulerUndoOff = L"undo off ($L1.controller.rotation = euler_xyz())";
const MCHAR* const kMaterialName = L"$L1.material.name";

const Slot kCases[] = {
    {"MaterialNothingBetween", L"", L"undo \"a\" on ($L1.material = standard name:\"Mine\")",
     L"undo \"b\" on ($L1.material = standard name:\"Other\")", L"", kMaterialName, L"Mine", L"Other"},
    {"Material", L"", L"undo \"a\" on ($L1.material = standard name:\"Mine\")",
     L"undo \"b\" on ($L1.material = standard name:\"Other\")", kEulerUndoOff, kMaterialName, L"Mine", L"Other"},
    {"Parent", L"", L"undo \"a\" on ($L1.parent = $P1)", L"undo \"b\" on ($L1.parent = $P2)", kEulerUndoOff,
     L"$L1.parent.name", L"P1", L"P2"},
    {"Layer", L"box name:\"U\" layer:\"LA\"\nbox name:\"V\" layer:\"LB\"", L"undo \"a\" on ($L1.layer = \"LA\")",
     L"undo \"b\" on ($L1.layer = \"LB\")", kEulerUndoOff, L"$L1.layer", L"LA", L"LB"},
};

class ShiftedSlotUndoTest : public enginetest::SceneScriptFixture, public ::testing::WithParamInterface<Slot> {
 protected:
  static std::wstring Shown() { return Run(GetParam().shown).GetText().str(); }

  // References the master, makes both changes and what runs between.
  void Edit() {
    const WStr master = SaveScene(
        "master.max", L"box name:\"L1\" pos:[10,0,0]\nbox name:\"P1\" pos:[0,10,0]\nbox name:\"P2\" pos:[0,0,10]");
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nref = Vantorel.AddVantorel " + Quoted(master));
    Run(GetParam().setup);
    Run(GetParam().first);
    Run(GetParam().second);
    Run(GetParam().between);
  }

  // What the scene shows stays through a save and open, a reload, and a
  // save and open again.
  static void ExpectKept(const std::wstring& expected) {
    Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
    EXPECT_EQ(Shown(), expected);
    ASSERT_EQ(Run(L"(Vantorel.GetAllVantorel())[1].Reload()").i, 1);
    EXPECT_EQ(Shown(), expected);
    Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
    EXPECT_EQ(Shown(), expected);
  }
};

TEST_P(ShiftedSlotUndoTest, TheUndoneChangeStaysUndone) {
  Edit();
  Run(L"actionMan.executeAction 0 \"40015\"");
  const std::wstring kept = GetParam().kept;
  ASSERT_EQ(Shown(), kept);
  ExpectKept(kept);
}

TEST_P(ShiftedSlotUndoTest, TheRedoneChangeStays) {
  Edit();
  Run(L"actionMan.executeAction 0 \"40015\"");
  Run(L"actionMan.executeAction 0 \"40016\"");
  const std::wstring redone = GetParam().redone;
  ASSERT_EQ(Shown(), redone);
  ExpectKept(redone);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShiftedSlotUndoTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Slot>& info) { return std::string(info.param.name); });

}  // namespace shiftedslotundo
