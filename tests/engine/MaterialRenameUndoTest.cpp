// The user renames a referenced material with undo on, more than once, or
// once and again with undo off, and undoes and redoes. The host's undo and
// redo give the material the name before and after each rename; the
// material's record follows, so a reload, and a save, an open and a reload,
// show the name the scene shows once the steps are over.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct MaterialRenameCase {
  const char* label;
  bool prefixed;         // the reference's names carry its prefix
  const wchar_t* edits;  // the renames of m, undo on or off, and steps between
  const wchar_t* steps;  // undo and redo after them
  const char* shown;     // the material's name once the steps are over
};

void PrintTo(const MaterialRenameCase& c, std::ostream* out) { *out << c.label; }

constexpr const wchar_t kUndo[] = L"actionMan.executeAction 0 \"40015\"";
constexpr const wchar_t kRedo[] = L"actionMan.executeAction 0 \"40016\"";
constexpr const wchar_t kUndoRedo[] = L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"";
constexpr const wchar_t kUndoRedoUndo[] =
    L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"\nactionMan.executeAction 0 \"40015\"";
constexpr const wchar_t kUndoRedoUndoRedo[] =
    L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"\nactionMan.executeAction 0 \"40015\"\n"
    L"actionMan.executeAction 0 \"40016\"";
constexpr const wchar_t kUndoUndoRedo[] =
    L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"";

constexpr const wchar_t kTopThenOther[] = L"undo on (m.name = \"Top\")\nundo off (m.name = \"Other\")";
constexpr const wchar_t kTopThenTop2[] = L"undo on (m.name = \"Top\")\nundo on (m.name = \"Top2\")";

class MaterialRenameUndoTest : public enginetest::SceneScriptFixture,
                               public ::testing::WithParamInterface<MaterialRenameCase> {
 protected:
  static std::string Name() {
    return Run(WStr(GetParam().prefixed ? L"$master_Crate" : L"$Crate") + L".material.name").GetText().ToUTF8();
  }
};

TEST_P(MaterialRenameUndoTest, TheRecordKeepsTheNameTheSceneShows) {
  const MaterialRenameCase& c = GetParam();
  const WStr master = SaveScene("master.max", L"box name:\"Crate\" material:(standardMaterial name:\"Red\")\n");
  Run(L"hn = Vantorel.AddVantorel " + Quoted(master));
  if (c.prefixed) Run(L"hn.UseNamePrefix = true");
  // The renames name the material by m.
  Run(WStr(L"m = ") + (c.prefixed ? L"$master_Crate" : L"$Crate") + L".material");
  Run(WStr(c.edits));
  Run(WStr(c.steps));
  ASSERT_EQ(Name(), c.shown);
  EXPECT_EQ(Run(L"(Vantorel.GetVantorel 1).Reload()").i, 1);
  EXPECT_EQ(Name(), c.shown) << "after a reload";
  const WStr scene = FilePath("scene.max");
  EXPECT_TRUE(Run(L"saveMaxFile " + Quoted(scene)).i);
  EXPECT_TRUE(Run(L"resetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene)).i);
  EXPECT_EQ(Run(L"(Vantorel.GetVantorel 1).Reload()").i, 1);
  EXPECT_EQ(Name(), c.shown) << "after a save, an open and a reload";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaterialRenameUndoTest,
    ::testing::Values(
        MaterialRenameCase{"RenamedOnceUndone", false, L"undo on (m.name = \"Top\")", kUndo, "Red"},
        // The second rename undone: the first one's name is back.
        MaterialRenameCase{"RenamedTwiceOnceUndone", false, kTopThenTop2, kUndo, "Top"},
        MaterialRenameCase{"RenamedTwiceBothUndoneOneRedone", false, kTopThenTop2, kUndoUndoRedo, "Top"},
        // Renamed again outside the history: the host's redo gives the
        // name the rename gave, its undo the one before.
        MaterialRenameCase{"RenamedAgainOutsideUndone", false, kTopThenOther, kUndo, "Red"},
        MaterialRenameCase{"RenamedAgainOutsideRedone", false, kTopThenOther, kUndoRedo, "Top"},
        MaterialRenameCase{"RenamedAgainOutsideRedoneAndUndone", false, kTopThenOther, kUndoRedoUndo, "Red"},
        MaterialRenameCase{"RenamedAgainOutsideRedoneTwice", false, kTopThenOther, kUndoRedoUndoRedo, "Top"},
        // Renamed outside the history while the rename stands undone.
        MaterialRenameCase{"RenamedOutsideWhileUndoneRedone", false,
                           L"undo on (m.name = \"Top\")\nactionMan.executeAction 0 \"40015\"\n"
                           L"undo off (m.name = \"Other\")",
                           kRedo, "Top"},
        // With the prefix on: names that carry it are kept below it, the
        // others as they are.
        MaterialRenameCase{"PrefixedRenamedTwiceOnceUndone", true,
                           L"undo on (m.name = \"master_Top\")\n"
                           L"undo on (m.name = \"master_Top2\")",
                           kUndo, "master_Top"},
        MaterialRenameCase{"UnprefixedRenamedTwiceOnceUndone", true,
                           L"undo on (m.name = \"Plain\")\nundo on (m.name = \"Plain2\")", kUndo, "Plain"}),
    [](const ::testing::TestParamInfo<MaterialRenameCase>& info) { return std::string(info.param.label); });

}  // namespace
