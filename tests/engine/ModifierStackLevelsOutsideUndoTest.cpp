// The user edits a referenced node's modifier stack under undo, a script
// then edits the same stack with undo off, and the user undoes (or undoes
// and redoes) the first edit, on stacks of each shape: one level of
// modifiers and several derived objects (a reference of a node with a
// stack of its own), each as the reference made it and as an opened scene
// file gave it back. The script's edit stays, in the scene and in the
// node's record: the next reload, and a save, open and reload, show the
// stack the undo left.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "DerivedObject.h"
#include "ModifierStack.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

struct StackShape {
  const char* label;
  const MCHAR* master;  // makes Crate (and what it shares) in the master
  bool reopened;        // the scene is saved and opened again before the edits
};

struct OutsideEdit {
  const char* label;
  const MCHAR* held;     // the user's edit under undo
  const MCHAR* outside;  // the script's edit with undo off
  bool redo;             // undone and redone, or undone only
  // Crate's stack then, top first, the modifier names of each derived
  // object, the levels apart by "|", for one level and for two.
  const char* oneLevel;
  const char* twoLevels;
  // One level's stack after a reload, where it differs: the reload puts
  // the file's modifiers back in the file's order.
  const char* oneLevelReloaded = nullptr;
};

struct LevelsCase {
  StackShape shape;
  OutsideEdit edit;
};

void PrintTo(const LevelsCase& c, std::ostream* out) { *out << c.shape.label << "_" << c.edit.label; }

constexpr const MCHAR kOneLevel[] =
    L"c = box name:\"Crate\"\naddModifier c (bend name:\"Low\")\naddModifier c (bend name:\"High\")\n";
// Crate's own level holds High; the level below, Base's, holds Low.
constexpr const MCHAR kTwoLevels[] =
    L"b = box name:\"Base\"\naddModifier b (bend name:\"Low\")\nc = reference b\nc.name = \"Crate\"\n"
    L"addModifier c (bend name:\"High\")\n";

const StackShape kOutsideEditShapes[] = {
    {"OneLevel", kOneLevel, false},
    {"TwoLevels", kTwoLevels, false},
    {"OneLevelReopened", kOneLevel, true},
    {"TwoLevelsReopened", kTwoLevels, true},
};

// LOW stands for the file's bottom modifier, wherever the shape has it.
constexpr const MCHAR kAddMine[] = L"addModifier $Crate (bend name:\"Mine\")";
constexpr const MCHAR kAddOut[] = L"addModifier $Crate (bend name:\"Out\")";

const OutsideEdit kOutsideEdits[] = {
    // The script's modifier goes on top, above the user's.
    {"AdditionUndone", kAddMine, kAddOut, false, "Out High Low", "Out High | Low"},
    {"AdditionRedone", kAddMine, kAddOut, true, "Mine Out High Low", "Mine Out High | Low"},
    // The user's deletion of the bottom modifier: undo brings it back at
    // its old place in its own derived object, which the script's
    // addition shifted on one level.
    {"DeletionUndone", L"deleteModifier $Crate LOW", kAddOut, false, "Out Low High", "Out High | Low", "Out High Low"},
    {"DeletionRedone", L"deleteModifier $Crate LOW", kAddOut, true, "Out High", "Out High | -"},
    // The script's deletion of a file modifier that is no part of the
    // user's edit: neither undo nor redo brings it back.
    {"OutsideDeletionUndone", kAddMine, L"deleteModifier $Crate LOW", false, "High", "High | -"},
    {"OutsideDeletionRedone", kAddMine, L"deleteModifier $Crate LOW", true, "Mine High", "Mine High | -"},
    // Taken out and another put in, both outside the history.
    {"OutsideDeletionAndAdditionUndone", kAddMine, L"deleteModifier $Crate LOW\n" L"addModifier $Crate (bend name:\"Out\")",
     false, "Out High", "Out High | -"},
    {"OutsideDeletionAndAdditionRedone", kAddMine, L"deleteModifier $Crate LOW\n" L"addModifier $Crate (bend name:\"Out\")",
     true, "Mine Out High", "Mine Out High | -"},
    // A rename and a switch off outside the history stay.
    {"OutsideRenameUndone", kAddMine, L"LOW.name = \"Renamed\"", false, "High Renamed", "High | Renamed"},
    {"OutsideRenameRedone", kAddMine, L"LOW.name = \"Renamed\"", true, "Mine High Renamed", "Mine High | Renamed"},
    {"OutsideSwitchOffUndone", kAddMine, L"LOW.enabled = false", false, "High Low(off)", "High | Low(off)"},
    {"OutsideSwitchOffRedone", kAddMine, L"LOW.enabled = false", true, "Mine High Low(off)", "Mine High | Low(off)"},
};

class ModifierStackLevelsOutsideUndoTest : public enginetest::SceneScriptFixture,
                                           public ::testing::WithParamInterface<LevelsCase> {
 protected:
  static std::string Stack() {
    std::string text;
    INode* node = Node(L"Crate");
    if (!node) return "<no Crate>";
    for (IDerivedObject* d : host::NodeStackLevels(*node)) {
      std::string level;
      for (int i = 0; i < d->NumModifiers(); ++i) {
        Modifier* mod = d->GetModifier(i);
        level += (level.empty() ? "" : " ") + WStr(mod->GetName(false)).ToUTF8() + (mod->IsEnabled() ? "" : "(off)");
      }
      text += (text.empty() ? "" : " | ") + (level.empty() ? std::string("-") : level);
    }
    return text;
  }
  static std::string Record() {
    RefNode* record = GetRefNodeFromAnim(Node(L"Crate"));
    return record ? record->DescribeModifierLists().ToUTF8() : "<no record>";
  }
  // The script with LOW naming the file's bottom modifier.
  static WStr Low(const MCHAR* script) {
    std::wstring text(script);
    for (size_t at = text.find(L"LOW"); at != std::wstring::npos; at = text.find(L"LOW")) text.replace(at, 3, L"low");
    return WStr(text.c_str());
  }
  void SaveAndOpen() const {
    const WStr scene = FilePath("scene.max");
    ASSERT_TRUE(Run(L"saveMaxFile " + Quoted(scene)).i);
    ASSERT_TRUE(Run(L"resetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene)).i);
  }
};

TEST_P(ModifierStackLevelsOutsideUndoTest, TheEditOutsideUndoOutlivesTheUndo) {
  const LevelsCase& c = GetParam();
  const bool levels = c.shape.master == kTwoLevels;
  const std::string expected = levels ? c.edit.twoLevels : c.edit.oneLevel;
  const WStr master = SaveScene("master.max", c.shape.master);
  Run(L"Vantorel.AddVantorel " + Quoted(master));
  if (c.shape.reopened) SaveAndOpen();
  Run(WStr(L"low = ") + (levels ? L"$Base.modifiers[1]" : L"$Crate.modifiers[2]"));
  Run(WStr(L"undo on (") + Low(c.edit.held) + L")");
  Run(WStr(L"undo off (") + Low(c.edit.outside) + L")");
  Run(L"actionMan.executeAction 0 \"40015\"");
  if (c.edit.redo) Run(L"actionMan.executeAction 0 \"40016\"");
  ASSERT_EQ(Stack(), expected) << Record();
  const std::string reloaded = !levels && c.edit.oneLevelReloaded ? c.edit.oneLevelReloaded : expected;

  EXPECT_EQ(Run(L"(Vantorel.GetVantorel 1).Reload()").i, 1);
  EXPECT_EQ(Stack(), reloaded) << "after a reload" << Record();

  SaveAndOpen();
  EXPECT_EQ(Run(L"(Vantorel.GetVantorel 1).Reload()").i, 1);
  EXPECT_EQ(Stack(), reloaded) << "after a save, open and reload" << Record();
}

std::vector<LevelsCase> OutsideEditLevelsCases() {
  std::vector<LevelsCase> cases;
  for (const StackShape& shape : kOutsideEditShapes)
    for (const OutsideEdit& edit : kOutsideEdits) cases.push_back({shape, edit});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Shapes, ModifierStackLevelsOutsideUndoTest, ::testing::ValuesIn(OutsideEditLevelsCases()),
                         [](const auto& info) {
                           return std::string(info.param.shape.label) + "_" + info.param.edit.label;
                         });

}  // namespace
