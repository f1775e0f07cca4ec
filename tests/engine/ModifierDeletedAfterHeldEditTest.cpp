// The user edits a referenced node's modifier stack under undo, then
// deletes another of its modifiers outside any undo (that deletion is for
// good: the modifier is freed), then undoes or redoes the earlier edit.
// The node record's undo record kept its lists from before the edit, the
// freed modifier among them, not as a reference: bringing the lists back
// must not link the freed modifier again. The stack shows what the host's
// undo left, and the scene still saves and opens.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct HeldEditCase {
  const char* label;
  const MCHAR* heldEdit;  // the user's edit under undo
  const MCHAR* steps;     // undo and redo after the deletion for good
  const char* stack;      // the stack then, top first
};

void PrintTo(const HeldEditCase& c, std::ostream* out) { *out << c.label; }

class ModifierDeletedAfterHeldEditTest : public enginetest::SceneScriptFixture,
                                         public ::testing::WithParamInterface<HeldEditCase> {
 protected:
  static std::string Stack() {
    return Run(L"s = \"\"\nfor m in $Crate.modifiers do s += m.name + \" \"\ns").GetText().ToUTF8();
  }
};

constexpr const MCHAR kUndo[] = L"actionMan.executeAction 0 \"40015\"\n";

TEST_P(ModifierDeletedAfterHeldEditTest, UndoLinksNoFreedModifier) {
  const HeldEditCase& c = GetParam();
  const WStr master = SaveScene("master.max",
                                L"c = box name:\"Crate\"\naddModifier c (bend name:\"Low\")\n"
                                L"addModifier c (bend name:\"High\")\n");
  Run(L"Vantorel.AddVantorel " + Quoted(master));
  Run(WStr(L"undo on (") + c.heldEdit + L")");
  // The bottom modifier, deleted for good.
  Run(L"deleteModifier $Crate ($Crate.modifiers.count)");
  Run(WStr(c.steps));
  EXPECT_EQ(Stack(), c.stack);

  const WStr scene = FilePath("scene.max");
  EXPECT_TRUE(Run(L"saveMaxFile " + Quoted(scene)).i);
  EXPECT_TRUE(Run(L"resetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene)).i);
  EXPECT_EQ(Count(L"Crate"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModifierDeletedAfterHeldEditTest,
    ::testing::Values(HeldEditCase{"DeletionUndone", L"deleteModifier $Crate 1", kUndo, "High "},
                      HeldEditCase{"DeletionUndoneRedone", L"deleteModifier $Crate 1",
                                   L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"", ""},
                      HeldEditCase{"AdditionUndone", L"addModifier $Crate (bend name:\"Mine\")", kUndo, "High "},
                      HeldEditCase{"AdditionUndoneRedone", L"addModifier $Crate (bend name:\"Mine\")",
                                   L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"",
                                   "Mine High "}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
