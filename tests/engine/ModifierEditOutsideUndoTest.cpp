// The user edits a referenced node's modifier stack under undo; a script
// then edits the same stack with undo off; the user undoes (or undoes and
// redoes) the first edit. Undo takes back only the user's edit: the
// script's edit was made outside the undo history and stays, in the scene
// and in the node's record, so the next reload, and a save, open and
// reload, show the stack the undo left.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct OutsideEditCase {
  const char* label;
  bool lowShared;            // the file's Low is on another node too
  const MCHAR* before;       // the user's edit before, with undo off
  const MCHAR* heldEdit;     // the user's edit under undo
  const MCHAR* between;      // steps before the script's edit
  const MCHAR* outsideEdit;  // the script's edit with undo off
  const MCHAR* steps;        // undo, or undo and redo
  const char* stack;         // the stack then, top first
};

void PrintTo(const OutsideEditCase& c, std::ostream* out) { *out << c.label; }

class ModifierEditOutsideUndoTest : public enginetest::SceneScriptFixture,
                                    public ::testing::WithParamInterface<OutsideEditCase> {
 protected:
  static std::string Stack() {
    return Run(L"s = \"\"\nfor m in $Crate.modifiers do s += m.name + \" \"\ns").GetText().ToUTF8();
  }
};

constexpr const MCHAR kUndoHeld[] = L"actionMan.executeAction 0 \"40015\"\n";
constexpr const MCHAR kRedoHeld[] = L"actionMan.executeAction 0 \"40016\"\n";
constexpr const MCHAR kUndoRedoHeld[] = L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"\n";
constexpr const MCHAR kUndoRedoUndoHeld[] =
    L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"\nactionMan.executeAction 0 \"40015\"\n";
constexpr const MCHAR kUndoRedoUndoRedoHeld[] =
    L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"\nactionMan.executeAction 0 \"40015\"\n"
    L"actionMan.executeAction 0 \"40016\"\n";
constexpr const MCHAR kRedoUndoHeld[] = L"actionMan.executeAction 0 \"40016\"\nactionMan.executeAction 0 \"40015\"\n";
constexpr const MCHAR kAddMineHeld[] = L"addModifier $Crate (bend name:\"Mine\")";
constexpr const MCHAR kAddOutside[] = L"addModifier $Crate (bend name:\"Out\")";
// The user's addition taken out and the same modifier put back on top.
constexpr const MCHAR kPutMineBack[] = L"m = $Crate.modifiers[1]; deleteModifier $Crate 1; addModifier $Crate m";
// As above, after the file's High is deleted for good.
constexpr const MCHAR kDeleteHighPutMineBack[] =
    L"deleteModifier $Crate 2; m = $Crate.modifiers[1]; deleteModifier $Crate 1; addModifier $Crate m";

// Low renamed under undo, deleted by a script, the rename undone.
constexpr const MCHAR kRenameLowDeleteItUndo[] =
    L"undo on ($Crate.modifiers[2].name = \"B\")\nundo off (deleteModifier $Crate 2)\n"
    L"actionMan.executeAction 0 \"40015\"\n";

TEST_P(ModifierEditOutsideUndoTest, TheEditOutsideUndoOutlivesTheUndo) {
  const OutsideEditCase& c = GetParam();
  const WStr master = SaveScene("master.max", WStr(L"c = box name:\"Crate\"\nlow = bend name:\"Low\"\n") +
                                                 L"addModifier c low\naddModifier c (bend name:\"High\")\n" +
                                                 (c.lowShared ? L"addModifier (box name:\"Other\") low\n" : L""));
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master));
  Run(WStr(L"undo off (") + c.before + L")");
  Run(WStr(L"undo on (") + c.heldEdit + L")");
  Run(WStr(c.between));
  Run(WStr(L"undo off (") + c.outsideEdit + L")");
  Run(WStr(c.steps));
  ASSERT_EQ(Stack(), c.stack);

  Run(L"ref.Reload()");
  EXPECT_EQ(Stack(), c.stack) << "after a reload";

  const WStr scene = FilePath("scene.max");
  EXPECT_TRUE(Run(L"saveMaxFile " + Quoted(scene)).i);
  EXPECT_TRUE(Run(L"resetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene)).i);
  EXPECT_EQ(Run(L"(Vantorel.GetVantorel 1).Reload()").i, 1);
  EXPECT_EQ(Stack(), c.stack) << "after a save, open and reload";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModifierEditOutsideUndoTest,
    ::testing::Values(
        // The file's bottom modifier deleted after an addition: its entry
        // goes and its deletion is recorded.
        OutsideEditCase{"FileModifierDeletedAfterAdditionUndone", false, L"", kAddMineHeld, L"", L"deleteModifier $Crate 3", kUndoHeld,
                        "High "},
        // Still held by another node: only the lists tell that it left.
        OutsideEditCase{"SharedFileModifierDeletedAfterAdditionUndone", true, L"", kAddMineHeld, L"",
                        L"deleteModifier $Crate 3", kUndoHeld, "High "},
        OutsideEditCase{"FileModifierDeletedAfterAdditionRedone", false, L"", kAddMineHeld, L"", L"deleteModifier $Crate 3",
                        kUndoRedoHeld, "Mine High "},
        // Undone again: neither direction takes the deletion back.
        OutsideEditCase{"FileModifierDeletedAfterAdditionRedoneAndUndone", false, L"", kAddMineHeld, L"",
                        L"deleteModifier $Crate 3", kUndoRedoUndoHeld, "High "},
        // After a deletion of another file modifier, which undo brings back.
        OutsideEditCase{"FileModifierDeletedAfterDeletionUndone", false, L"", L"deleteModifier $Crate 1", L"",
                        L"deleteModifier $Crate 1", kUndoHeld, "High "},
        // A modifier the user added before goes: its entry goes, no deletion
        // is recorded.
        OutsideEditCase{"OwnModifierDeletedAfterRenameUndone", false, kAddMineHeld, L"$Crate.modifiers[2].name = \"Top\"", L"",
                        L"deleteModifier $Crate 1", kUndoHeld, "High Low "},
        // A rename: a record made outside undo, no entry goes.
        OutsideEditCase{"FileModifierRenamedAfterAdditionUndone", false, L"", kAddMineHeld, L"",
                        L"$Crate.modifiers[3].name = \"Renamed\"", kUndoHeld, "High Renamed "},
        // Neither direction takes the rename back, however often they run.
        OutsideEditCase{"FileModifierRenamedAfterAdditionRedoneAndUndone", false, L"", kAddMineHeld, L"",
                        L"$Crate.modifiers[3].name = \"Renamed\"", kUndoRedoUndoHeld, "High Renamed "},
        OutsideEditCase{"FileModifierRenamedAfterAdditionRedoneTwice", false, L"", kAddMineHeld, L"",
                        L"$Crate.modifiers[3].name = \"Renamed\"", kUndoRedoUndoRedoHeld, "Mine High Renamed "},
        // Renamed while the addition stands undone.
        OutsideEditCase{"FileModifierRenamedAfterUndoRedoneAndUndone", false, L"", kAddMineHeld, kUndoHeld,
                        L"$Crate.modifiers[2].name = \"Renamed\"", kRedoUndoHeld, "High Renamed "},
        // Renamed by the user's callback once the undo is over.
        OutsideEditCase{"FileModifierRenamedByUndoCallbackRedoneAndUndone", false,
                        L"callbacks.addScript #sceneUndo \"$Crate.modifiers[$Crate.modifiers.count].name = "
                        L"\\\"Renamed\\\"\" id:#renamer",
                        kAddMineHeld, L"", L"", kUndoRedoUndoHeld, "High Renamed "},
        // The edit a rename of another file modifier: undo and redo take
        // that one's name back and forth, the script's rename stays.
        OutsideEditCase{"FileModifierRenamedAfterRenameRedoneAndUndone", false, L"",
                        L"$Crate.modifiers[1].name = \"Top\"", L"", L"$Crate.modifiers[2].name = \"Renamed\"",
                        kUndoRedoUndoHeld, "High Renamed "},
        OutsideEditCase{"FileModifierRenamedAfterRenameRedoneTwice", false, L"", L"$Crate.modifiers[1].name = \"Top\"",
                        L"", L"$Crate.modifiers[2].name = \"Renamed\"", kUndoRedoUndoRedoHeld, "Top Renamed "},
        // Renamed by the user before the edit (undo off) and again by the
        // script after it: the edit did not rename it, so neither its undo
        // nor its redo takes the script's name back.
        OutsideEditCase{"RenamedBeforeTheEditRenamedAgainOutsideRedone", false, L"$Crate.modifiers[1].name = \"Mine\"",
                        L"deleteModifier $Crate 2", L"", L"$Crate.modifiers[1].name = \"Renamed\"", kUndoRedoHeld,
                        "Renamed "},
        OutsideEditCase{"RenamedBeforeTheEditRenamedAgainOutsideUndone", false, L"$Crate.modifiers[1].name = \"Mine\"",
                        L"deleteModifier $Crate 2", L"", L"$Crate.modifiers[1].name = \"Renamed\"", kUndoHeld,
                        "Renamed Low "},
        // The script renames the modifier the edit renamed: the host's undo
        // gives it the name before the edit, its redo the edit's name.
        OutsideEditCase{"RenamedFileModifierRenamedAgainUndone", false, L"", L"$Crate.modifiers[1].name = \"Top\"", L"",
                        L"$Crate.modifiers[1].name = \"Renamed\"", kUndoHeld, "High Low "},
        OutsideEditCase{"RenamedFileModifierRenamedAgainRedone", false, L"", L"$Crate.modifiers[1].name = \"Top\"", L"",
                        L"$Crate.modifiers[1].name = \"Renamed\"", kUndoRedoHeld, "Top Low "},
        // Renamed by the user before, with undo off: the undo gives back
        // that name.
        OutsideEditCase{"RenamedFileModifierRenamedAgainUndoneToTheUsersName", false,
                        L"$Crate.modifiers[1].name = \"Mine\"", L"$Crate.modifiers[1].name = \"Top\"", L"",
                        L"$Crate.modifiers[1].name = \"Renamed\"", kUndoHeld, "Mine Low "},
        // The user's deletion undone, the script deletes the same modifier:
        // the host's redo of the deletion finds it gone, and its undo puts
        // the modifier it holds back into the stack.
        OutsideEditCase{"DeletedFileModifierDeletedAgainOutsideRedone", false, L"", L"deleteModifier $Crate 2",
                        kUndoHeld, L"deleteModifier $Crate 2", kRedoHeld, "High "},
        OutsideEditCase{"DeletedFileModifierDeletedAgainOutsideRedoneAndUndone", false, L"", L"deleteModifier $Crate 2",
                        kUndoHeld, L"deleteModifier $Crate 2", kRedoUndoHeld, "High Low "},
        OutsideEditCase{"SharedDeletedFileModifierDeletedAgainOutsideRedoneAndUndone", true, L"",
                        L"deleteModifier $Crate 2", kUndoHeld, L"deleteModifier $Crate 2", kRedoUndoHeld, "High Low "},
        // A later edit renames Low, the script deletes it, the later edit
        // is undone; the script then deletes the last modifier of the
        // stack: both deletions outlive the undo of the first edit.
        OutsideEditCase{"LastFileModifierDeletedAfterAnotherEditUndoneThenUndone", false, L"",
                        L"$Crate.modifiers[1].name = \"Top\"", kRenameLowDeleteItUndo, L"deleteModifier $Crate 1",
                        kUndoHeld, ""},
        OutsideEditCase{"LastFileModifierDeletedAfterAnotherEditUndoneThenRedone", false, L"",
                        L"$Crate.modifiers[1].name = \"Top\"", kRenameLowDeleteItUndo, L"deleteModifier $Crate 1",
                        kUndoRedoHeld, ""},
        // The script's rename of a file modifier the user had renamed before
        // the edit, which left that name as it was: it stays too.
        OutsideEditCase{"FileModifierRenamedBeforeAndAfterRenameRedoneAndUndone", false,
                        L"$Crate.modifiers[2].name = \"Early\"", L"$Crate.modifiers[1].name = \"Top\"", L"",
                        L"$Crate.modifiers[2].name = \"Renamed\"", kUndoRedoUndoHeld, "High Renamed "},
        // The file modifier above the deleted one went too: the undo puts
        // the deleted one back into the stack that is left.
        OutsideEditCase{"FileModifierDeletionUndoneIntoAShrunkenStack", false, L"", L"deleteModifier $Crate 2", L"",
                        L"deleteModifier $Crate 1", kUndoHeld, "Low "},
        // A modifier added above the user's: it stays where the host's
        // undo leaves it, the user's goes.
        OutsideEditCase{"AdditionUndoneBelowAnAdditionAbove", false, L"", kAddMineHeld, L"", kAddOutside, kUndoHeld,
                        "Out High Low "},
        // The redo puts the user's back at its old place, above the
        // script's, in the scene and in the record alike.
        OutsideEditCase{"AdditionRedoneBelowAnAdditionAbove", false, L"", kAddMineHeld, L"", kAddOutside, kUndoRedoHeld,
                        "Mine Out High Low "},
        // The deletion undone, the script's modifier added above the one
        // that came back, the deletion redone: the script's stays.
        OutsideEditCase{"FileModifierDeletionRedoneBelowAnAdditionAbove", false, L"", L"deleteModifier $Crate 1",
                        kUndoHeld, kAddOutside, kRedoHeld, "Out Low "},
        // Undone only: the file modifier is back at its old place, above
        // the script's.
        OutsideEditCase{"FileModifierDeletionUndoneBelowAnAdditionAbove", false, L"", L"deleteModifier $Crate 1", L"",
                        kAddOutside, kUndoHeld, "High Out Low "},
        // The user's own addition taken out again by the script: the host's
        // record of the addition still holds the modifier and its redo puts
        // it back, so the record holds it too; undone once more, it goes.
        OutsideEditCase{"AdditionDeletedOutsideThenRedone", false, L"", kAddMineHeld, L"", L"deleteModifier $Crate 1",
                        kUndoRedoHeld, "Mine High Low "},
        OutsideEditCase{"AdditionDeletedOutsideThenRedoneAndUndone", false, L"", kAddMineHeld, L"",
                        L"deleteModifier $Crate 1", kUndoRedoUndoHeld, "High Low "},
        // The script takes the user's addition out and puts the same
        // modifier back: the stack holds a new application of it, which
        // the host's undo of the addition leaves (only the name the
        // addition gave it goes back), and its redo puts the old
        // application back beside it. The record holds what the stack
        // shows each time.
        OutsideEditCase{"AdditionPutBackOutsideThenUndone", false, L"", kAddMineHeld, L"", kPutMineBack, kUndoHeld,
                        "Bend High Low "},
        OutsideEditCase{"AdditionPutBackOutsideThenRedone", false, L"", kAddMineHeld, L"", kPutMineBack, kUndoRedoHeld,
                        "Mine Mine High Low "},
        OutsideEditCase{"AdditionPutBackOutsideThenRedoneAndUndone", false, L"", kAddMineHeld, L"", kPutMineBack,
                        kUndoRedoUndoHeld, "Bend High Low "},
        // The same with a file modifier deleted for good beside it: its
        // entry links nothing once the undo is over, and its deletion
        // stays while the put-back modifier is held as the stack shows it.
        OutsideEditCase{"AdditionPutBackBesideAFileDeletionThenUndone", false, L"", kAddMineHeld, L"",
                        kDeleteHighPutMineBack, kUndoHeld, "Bend Low "},
        OutsideEditCase{"AdditionPutBackBesideAFileDeletionThenRedone", false, L"", kAddMineHeld, L"",
                        kDeleteHighPutMineBack, kUndoRedoHeld, "Mine Mine Low "},
        OutsideEditCase{"AdditionPutBackBesideAFileDeletionThenRedoneAndUndone", false, L"", kAddMineHeld, L"",
                        kDeleteHighPutMineBack, kUndoRedoUndoHeld, "Bend Low "}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
