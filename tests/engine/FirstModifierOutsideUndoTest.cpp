// The user puts the first modifier on a referenced node under undo, a
// script then adds a modifier of its own to the node with undo off, and
// the user undoes (or undoes and redoes) the first edit. Where that edit
// made the node's stack, the host's undo puts the node back on the object
// it stood on, and the script's modifier leaves the scene with the stack;
// the redo puts the stack back with it. Where the node had a stack level
// of its own already, the undo takes out the user's modifier only. The
// node's record follows the scene either way: the next reload, and a save,
// open and reload, show the stack the undo or redo left.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "DerivedObject.h"
#include "ModifierStack.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

struct FirstModifierCase {
  const char* label;
  const MCHAR* master;  // makes Crate in the master
  const MCHAR* kind;    // the modifiers' class
  bool redo;            // undone and redone, or undone only
  bool reopened;        // the scene is saved and opened again before the edits
  const char* stack;    // Crate's stack then, top first
};

void PrintTo(const FirstModifierCase& c, std::ostream* out) { *out << c.label; }

// A box without a stack: the first modifier makes Crate's derived object.
constexpr const MCHAR kBare[] = L"c = box name:\"Crate\"\n";
// A reference of another node's box: Crate's own level is there, empty.
constexpr const MCHAR kOwnLevel[] = L"b = box name:\"Base\"\nc = reference b\nc.name = \"Crate\"\n";

class FirstModifierOutsideUndoTest : public enginetest::SceneScriptFixture,
                                     public ::testing::WithParamInterface<FirstModifierCase> {
 protected:
  static std::string Stack() {
    std::string text;
    INode* node = Node(L"Crate");
    if (!node) return "<no Crate>";
    for (IDerivedObject* d : host::NodeStackLevels(*node))
      for (int i = 0; i < d->NumModifiers(); ++i)
        text += (text.empty() ? "" : " ") + WStr(d->GetModifier(i)->GetName(false)).ToUTF8();
    return text;
  }
  static std::string Record() {
    RefNode* record = GetRefNodeFromAnim(Node(L"Crate"));
    return record ? record->DescribeModifierLists().ToUTF8() : "<no record>";
  }
  void SaveAndOpen() const {
    const WStr scene = FilePath("scene.max");
    ASSERT_TRUE(Run(L"saveMaxFile " + Quoted(scene)).i);
    ASSERT_TRUE(Run(L"resetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene)).i);
  }
};

TEST_P(FirstModifierOutsideUndoTest, TheRecordFollowsTheStackTheUndoLeaves) {
  const FirstModifierCase& c = GetParam();
  const WStr master = SaveScene("master.max", c.master);
  Run(L"Vantorel.AddVantorel " + Quoted(master));
  if (c.reopened) SaveAndOpen();
  Run(WStr(L"undo on (addModifier $Crate (") + c.kind + L" name:\"Mine\"))");
  Run(WStr(L"undo off (addModifier $Crate (") + c.kind + L" name:\"Out\"))");
  Run(L"actionMan.executeAction 0 \"40015\"");
  if (c.redo) Run(L"actionMan.executeAction 0 \"40016\"");
  ASSERT_EQ(Stack(), c.stack) << Record();

  EXPECT_EQ(Run(L"(Vantorel.GetVantorel 1).Reload()").i, 1);
  EXPECT_EQ(Stack(), c.stack) << "after a reload" << Record();

  SaveAndOpen();
  EXPECT_EQ(Run(L"(Vantorel.GetVantorel 1).Reload()").i, 1);
  EXPECT_EQ(Stack(), c.stack) << "after a save, open and reload" << Record();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FirstModifierOutsideUndoTest,
    ::testing::Values(
        // The undo takes the node off the stack the edit made.
        FirstModifierCase{"StackMadeUndone", kBare, L"bend", false, false, ""},
        FirstModifierCase{"StackMadeUndoneReopened", kBare, L"bend", false, true, ""},
        FirstModifierCase{"WorldSpaceStackMadeUndone", kBare, L"bendWSM", false, false, ""},
        // The redo puts it back, the user's modifier at its old place.
        FirstModifierCase{"StackMadeRedone", kBare, L"bend", true, false, "Mine Out"},
        FirstModifierCase{"StackMadeRedoneReopened", kBare, L"bend", true, true, "Mine Out"},
        FirstModifierCase{"WorldSpaceStackMadeRedone", kBare, L"bendWSM", true, false, "Mine Out"},
        // The node's own level was there: the undo takes the user's
        // modifier out of it, the script's stays.
        FirstModifierCase{"OwnLevelUndone", kOwnLevel, L"bend", false, false, "Out"},
        FirstModifierCase{"OwnLevelRedone", kOwnLevel, L"bend", true, false, "Mine Out"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
