// Undo and redo of a modifier addition or deletion after the stack changed
// outside the undo history: the record takes out, or puts back, the very
// modifier it made or took, wherever it now sits; a modifier put back goes
// to its old place, or to the nearest end of a stack that has shrunk since.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Hold.h"
#include "ScriptFixture.h"

namespace {

struct StackUndoCase {
  const char* label;
  const wchar_t* steps;  // run on a box with the stack "Top Mid Low"
  const char* stack;      // the stack then, top first
};
void PrintTo(const StackUndoCase& c, std::ostream* os) { *os << c.label; }

class ModifierStackUndoTest : public ScriptFixture, public ::testing::WithParamInterface<StackUndoCase> {};

#define UNDO L"actionMan.executeAction 0 \"40015\"\n"
#define REDO L"actionMan.executeAction 0 \"40016\"\n"
#define ADD_NEW_HELD L"undo on (addModifier $B (bend name:\"New\"))\n"
#define ADD_OUT L"undo off (addModifier $B (bend name:\"Out\"))\n"

TEST_P(ModifierStackUndoTest, TheRecordActsOnItsOwnModifier) {
  const StackUndoCase& c = GetParam();
  Run(L"b = box name:\"B\"\nfor n in #(\"Low\", \"Mid\", \"Top\") do addModifier b (bend name:n)");
  Run(c.steps);
  EXPECT_EQ(Show(L"s = \"\"\nfor m in $B.modifiers do s += m.name + \" \"\ns").ToUTF8(), c.stack);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModifierStackUndoTest,
    ::testing::Values(
        // An addition made above the undone one stays, the undone one goes.
        StackUndoCase{"AdditionUndoneBelowAnOutsideAddition", ADD_NEW_HELD ADD_OUT UNDO, "Out Top Mid Low "},
        // Redo puts it back at its old place.
        StackUndoCase{"AdditionRedoneBelowAnOutsideAddition", ADD_NEW_HELD ADD_OUT UNDO REDO, "New Out Top Mid Low "},
        // A deletion the undo brought back, redone after an addition above
        // it: the same modifier goes again.
        StackUndoCase{"DeletionRedoneBelowAnOutsideAddition",
                      L"undo on (deleteModifier $B 1)\n" UNDO ADD_OUT REDO, "Out Mid Low "},
        // The modifiers above and below the deleted one went: it comes back
        // into the stack that is left.
        StackUndoCase{"DeletionUndoneIntoAShrunkenStack",
                      L"undo on (deleteModifier $B 2)\nundo off (deleteModifier $B 1)\n"
                      L"undo off (deleteModifier $B 1)\n" UNDO,
                      "Mid "},
        // The bottom one taken below it: back at its old place, clamped.
        StackUndoCase{"DeletionUndoneAtTheEndOfAShrunkenStack",
                      L"undo on (deleteModifier $B 3)\nundo off (deleteModifier $B 1)\n" UNDO, "Mid Low "},
        // Its old place counts from the top whatever happened below it.
        StackUndoCase{"DeletionUndoneAboveAnOutsideDeletion",
                      L"undo on (deleteModifier $B 1)\nundo off (deleteModifier $B 2)\n" UNDO, "Top Mid "},
        // The modifier the undo would take out was deleted outside the
        // history: the rest of the stack stays as it is.
        StackUndoCase{"AdditionUndoneAfterItsModifierWasDeleted",
                      ADD_NEW_HELD L"undo off (deleteModifier $B 1)\n" UNDO, "Top Mid Low "}),
    [](const auto& info) { return std::string(info.param.label); });

#undef UNDO
#undef REDO
#undef ADD_NEW_HELD
#undef ADD_OUT

}  // namespace
