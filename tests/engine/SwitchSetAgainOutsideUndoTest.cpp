// The user sets a display switch of a referenced node with undo on, sets it
// back with undo off, then undoes and redoes the first set. The host's redo
// puts the switch back as the first set left it; the record follows, so a
// reload, and a save, an open and a reload, show the switch as the scene
// shows it once the redo (and an undo after it) is over.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct SwitchCase {
  const char* label;
  const wchar_t* property;  // a display switch of the node
  const wchar_t* steps;     // undo and redo after the two sets
  const char* shown;        // the switch once they are over
};

void PrintTo(const SwitchCase& c, std::ostream* out) { *out << c.label; }

constexpr const wchar_t kUndoRedo[] = L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"";
constexpr const wchar_t kUndoRedoUndo[] =
    L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"\nactionMan.executeAction 0 \"40015\"";

class SwitchSetAgainOutsideUndoTest : public enginetest::SceneScriptFixture,
                                      public ::testing::WithParamInterface<SwitchCase> {
 protected:
  static std::string Value() {
    return Run(WStr(L"($Crate.") + GetParam().property + L") as string").GetText().ToUTF8();
  }
};

TEST_P(SwitchSetAgainOutsideUndoTest, TheRecordShowsWhatTheRedoLeft) {
  const SwitchCase& c = GetParam();
  const WStr master = SaveScene("master.max", L"box name:\"Crate\"\n");
  Run(L"ref = Vantorel.GetVantorel (Vantorel.AddVantorel " + Quoted(master) + L"; 1)");
  Run(WStr(L"undo \"edit\" on ($Crate.") + c.property + L" = true)");
  Run(WStr(L"undo off ($Crate.") + c.property + L" = false)");
  Run(c.steps);
  ASSERT_EQ(Value(), c.shown);
  Run(L"ref.Reload()");
  EXPECT_EQ(Value(), c.shown) << "after a reload";
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene) +
      L"\n(Vantorel.GetVantorel 1).Reload()");
  EXPECT_EQ(Value(), c.shown) << "after a save, an open and a reload";
}

INSTANTIATE_TEST_SUITE_P(Switches, SwitchSetAgainOutsideUndoTest,
                         ::testing::Values(SwitchCase{"BoxModeRedone", L"boxmode", kUndoRedo, "true"},
                                           SwitchCase{"SeeThroughRedone", L"xray", kUndoRedo, "true"},
                                           SwitchCase{"BoxModeRedoneAndUndone", L"boxmode", kUndoRedoUndo, "false"}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
