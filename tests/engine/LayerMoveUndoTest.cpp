// The user's undo of a referenced node's move to another layer: the layer
// the scene shows after the undo is the one a reload, and a save, an open
// and a reload, give. A move made outside the undo history (a script's
// without a hold, one with undo off, a post-save callback's) is not taken
// back by the host's undo, so the record keeps it; an undoable move undone
// goes back to the file's layer, and redone comes back. After a post-save
// callback's move the redo, like the undo, moves the node only from where
// the user's move found it: back to the user's layer when the callback put
// it on the file's layer, nowhere otherwise.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "NotifyCodes.h"
#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UserCallback.h"

namespace {

constexpr const wchar_t* kUndo = L"actionMan.executeAction 0 \"40015\"";
constexpr const wchar_t* kRedo = L"actionMan.executeAction 0 \"40016\"";

struct LayerMoveCase {
  const char* label;
  const wchar_t* steps;         // the user's steps after referencing the master
  const wchar_t* postSaveMove;  // then a save whose post-save callback moves B to this layer (none: no save)
  bool redo;                    // the user's undo is followed by a redo
  const wchar_t* layer;         // where B is at the end
};

void PrintTo(const LayerMoveCase& c, std::ostream* out) { *out << c.label; }

constexpr const wchar_t* kUndoableMove = L"undo \"edit\" on ($B.layer = \"L1\")";

const LayerMoveCase kLayerMoveCases[] = {
    {"ScriptMoveWithoutHold", L"$B.layer = \"L1\"", nullptr, false, L"L1"},
    {"ScriptMoveWithUndoOff", L"undo off ($B.layer = \"L1\")", nullptr, false, L"L1"},
    {"ScriptMoveAfterAnUndoableEdit", L"undo \"edit\" on ($B.wirecolor = (color 200 30 30))\n$B.layer = \"L1\"",
     nullptr, false, L"L1"},
    {"PostSaveCallbackMoveAfterUndoableMove", kUndoableMove, L"L2", false, L"L2"},
    {"UndoableMove", kUndoableMove, nullptr, false, L"L0"},
    {"PostSaveCallbackMoveRedone", kUndoableMove, L"L2", true, L"L2"},
    {"PostSaveCallbackMoveToTheFilesLayerRedone", kUndoableMove, L"L0", true, L"L1"},
    {"UndoableMoveSaved", kUndoableMove, L"L1", false, L"L0"},
    {"UndoableMoveRedone", kUndoableMove, nullptr, true, L"L1"},
    {"SecondUndoableMove", L"undo \"edit\" on ($B.layer = \"L1\")\nundo \"edit\" on ($B.layer = \"L2\")", nullptr,
     false, L"L1"},
};

class LayerMoveUndoTest : public enginetest::SceneScriptFixture, public ::testing::WithParamInterface<LayerMoveCase> {
 protected:
  static std::string LayerOfB() { return Run(L"$B.layer").GetText().ToUTF8(); }
};

TEST_P(LayerMoveUndoTest, ReloadKeepsTheLayerTheUndoLeaves) {
  const LayerMoveCase& c = GetParam();
  const WStr master = SaveScene("master.max", L"box name:\"B\" layer:\"L0\"");
  Run(L"ref = Vantorel.GetVantorel (Vantorel.AddVantorel " + Quoted(master) + L"; 1)");
  Run(c.steps);
  if (c.postSaveMove) {
    const enginetest::UserCallback callback(NOTIFY_FILE_POST_SAVE, WStr(L"$B.layer = \"") + c.postSaveMove + L"\"");
    Run(L"saveMaxFile " + Quoted(FilePath("saved.max")));
    ASSERT_TRUE(callback.Ran());
  }
  Run(kUndo);
  if (c.redo) Run(kRedo);
  const std::string expected = WStr(c.layer).ToUTF8();
  ASSERT_EQ(LayerOfB(), expected);
  Run(L"ref.Reload()");
  EXPECT_EQ(LayerOfB(), expected) << "after a reload";
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene) +
      L"\n(Vantorel.GetVantorel 1).Reload()");
  EXPECT_EQ(LayerOfB(), expected) << "after an open";
}

INSTANTIATE_TEST_SUITE_P(Moves, LayerMoveUndoTest, ::testing::ValuesIn(kLayerMoveCases),
                         [](const ::testing::TestParamInfo<LayerMoveCase>& info) {
                           return std::string(info.param.label);
                         });

}  // namespace
