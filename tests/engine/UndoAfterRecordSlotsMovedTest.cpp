// The user's undo of a referenced node's material, parent or layer change,
// or of the link of one of the user's nodes below it or away from it,
// after a later edit moved where the node's record keeps them (a replaced
// controller adds records before them, and its undo does not take them
// away): the value the scene shows after the undo or redo is the one a
// reload, and a save, an open and a reload, give.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

constexpr const wchar_t* kUndo = L"actionMan.executeAction 0 \"40015\"";
constexpr const wchar_t* kRedo = L"actionMan.executeAction 0 \"40016\"";
constexpr const wchar_t* kReplaceController = L"undo \"edit\" on ($B.controller.rotation = euler_xyz())";

struct SlotCase {
  const char* label;
  const wchar_t* first;   // the user's first change of the value
  const wchar_t* second;  // the change the user takes back (or redoes)
  const wchar_t* moveSlots;  // the later edit
  bool redo;
  const wchar_t* shown;  // script text of the value
  const char* expected;
};

void PrintTo(const SlotCase& c, std::ostream* out) { *out << c.label; }

constexpr const wchar_t* kMaterial1 = L"undo \"edit\" on ($B.material = standardMaterial name:\"M1\")";
constexpr const wchar_t* kMaterial2 = L"undo \"edit\" on ($B.material = standardMaterial name:\"M2\")";
constexpr const wchar_t* kParent1 = L"undo \"edit\" on ($B.parent = $P1)";
constexpr const wchar_t* kParent2 = L"undo \"edit\" on ($B.parent = $P2)";
constexpr const wchar_t* kLayer1 = L"undo \"edit\" on ($B.layer = \"L1\")";
constexpr const wchar_t* kLayer2 = L"undo \"edit\" on ($B.layer = \"L2\")";
constexpr const wchar_t* kUserChild0 = L"undo \"edit\" on (box name:\"U0\" parent:$B)";
constexpr const wchar_t* kUserChild1 = L"undo \"edit\" on ($U1.parent = $B)";
constexpr const wchar_t* kUserChildElsewhere = L"undo \"edit\" on ($U1.parent = $P1)";
constexpr const wchar_t* kMaterialName = L"$B.material.name";
constexpr const wchar_t* kParentName = L"$B.parent.name";
constexpr const wchar_t* kLayerName = L"$B.layer";
constexpr const wchar_t* kUserChildParent = L"if $U1.parent == undefined then \"-\" else $U1.parent.name";

const SlotCase kCases[] = {
    {"MaterialUndoneAfterControllerReplaced", kMaterial1, kMaterial2, kReplaceController, false, kMaterialName, "M1"},
    {"MaterialRedoneAfterControllerReplaced", kMaterial1, kMaterial2, kReplaceController, true, kMaterialName, "M2"},
    {"ParentUndoneAfterControllerReplaced", kParent1, kParent2, kReplaceController, false, kParentName, "P1"},
    {"LayerUndoneAfterControllerReplaced", kLayer1, kLayer2, kReplaceController, false, kLayerName, "L1"},
    {"UserChildUndoneAfterControllerReplaced", kUserChild0, kUserChild1, kReplaceController, false, kUserChildParent,
     "-"},
    {"UserChildMovedAwayUndoneAfterControllerReplaced", kUserChild1, kUserChildElsewhere, kReplaceController, false,
     kUserChildParent, "B"},
    {"UserChildRedoneAfterControllerReplaced", kUserChild0, kUserChild1, kReplaceController, true, kUserChildParent,
     "B"},
};

class UndoAfterRecordSlotsMovedTest : public enginetest::SceneScriptFixture,
                                      public ::testing::WithParamInterface<SlotCase> {
 protected:
  static std::string Shown() { return Run(GetParam().shown).GetText().ToUTF8(); }
};

TEST_P(UndoAfterRecordSlotsMovedTest, ReloadKeepsWhatTheUndoLeaves) {
  const SlotCase& c = GetParam();
  const WStr master = SaveScene("master.max",
                                L"box name:\"B\" layer:\"L0\"\nbox name:\"P1\" pos:[0,40,0]\n"
                                L"box name:\"P2\" pos:[0,80,0]");
  Run(L"ref = Vantorel.GetVantorel (Vantorel.AddVantorel " + Quoted(master) + L"; 1)\nbox name:\"U1\" pos:[5,5,5]");
  Run(c.first);
  Run(c.second);
  Run(c.moveSlots);
  Run(kUndo);
  Run(kUndo);
  if (c.redo) {
    Run(kRedo);
    Run(kRedo);
  }
  ASSERT_EQ(Shown(), c.expected);
  Run(L"ref.Reload()");
  EXPECT_EQ(Shown(), c.expected) << "after a reload";
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene) +
      L"\n(Vantorel.GetVantorel 1).Reload()");
  EXPECT_EQ(Shown(), c.expected) << "after an open";
}

INSTANTIATE_TEST_SUITE_P(Edits, UndoAfterRecordSlotsMovedTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SlotCase>& info) { return std::string(info.param.label); });

}  // namespace
