// A user's edit of referenced content turns an override flag on in the
// record that follows the item (a node's, a material's, an object's
// record: flag words of 32, 16 and 8 bits); the Edit menu's undo turns it
// off again and redo on again, so a reload keeps the edit exactly when it
// still stands.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "DependentIterator.h"
#include "MaxScript.h"
#include "core/OperationState.h"
#include "engine/OperationBracket.h"
#include "model/RefMaterial.h"
#include "model/RefNode.h"
#include "refanim/RefAnim.h"
#include "tests/model/ModelTestScene.h"

namespace {

// The master: a crate with a red material and a Boolean of two operands.
const wchar_t* const kMaster =
    L"box name:\"Crate\" wirecolor:(color 0 0 255) material:(standardMaterial name:\"Red\")\n"
    L"b = booleanObject name:\"Bool\"\n"
    L"boolAddOperand b (box name:\"OpA\") \"A\"\n"
    L"boolAddOperand b (box name:\"OpB\") \"B\"\n"
    L"delete #($OpA, $OpB)\n";

INode* NodeNamed(const MCHAR* name) { return GetCOREInterface()->GetINodeByName(name); }

bool NodeHiddenFlag() {
  RefNode* record = GetRefNodeFromAnim(NodeNamed(L"Crate"));
  return record && record->IsOverridden(REFNODE_OVR_HIDDEN);
}

bool WireColorFlag() {
  RefNode* record = GetRefNodeFromAnim(NodeNamed(L"Crate"));
  return record && record->IsOverridden(REFNODE_OVR_WIRE_COLOR);
}

bool MaterialNameFlag() {
  INode* node = NodeNamed(L"Crate");
  RefMaterial* record = node ? GetRefMaterialFromMtl(node->GetMtl()) : nullptr;
  return record && (record->GetFlags() & REFMTL_OVR_NAME) != 0;
}

bool BooleanModifiedFlag() {
  INode* node = NodeNamed(L"Bool");
  if (!node) return false;
  DependentIterator it(node->GetObjectRef()->FindBaseObject());
  while (ReferenceMaker* maker = it.Next())
    if (auto* record = dynamic_cast<RefAnim*>(maker)) return record->TestFlag(REFANIM_MODIFIED) != FALSE;
  return false;
}

struct FlagEdit {
  const char* name;
  const wchar_t* edit;  // the user's edit, run as one undo entry
  const wchar_t* show;  // the edited value, as a string
  const wchar_t* mine;  // its value after the edit
  const wchar_t* file;  // its value in the master
  bool (*flag)();       // the record's flag the edit turns on
};

void PrintTo(const FlagEdit& e, std::ostream* os) { *os << e.name; }

const FlagEdit kEdits[] = {
    {"NodeHidden", L"$Crate.isHidden = true", L"$Crate.isHidden", L"true", L"false", NodeHiddenFlag},
    {"WireColor", L"$Crate.wirecolor = color 255 0 0", L"$Crate.wirecolor", L"(color 255 0 0)", L"(color 0 0 255)",
     WireColorFlag},
    {"MaterialRenamed", L"$Crate.material.name = \"Mine\"", L"$Crate.material.name", L"Mine", L"Red", MaterialNameFlag},
    {"BooleanOperandOff", L"setBoolOperandActive $Bool 2 false", L"getBoolOperandActive $Bool 2", L"false", L"true",
     BooleanModifiedFlag},
};

// The Edit menu's steps after the edit: 'u' undo, 'r' redo.
struct Steps {
  const char* name;
  const char* keys;
};

void PrintTo(const Steps& s, std::ostream* os) { *os << s.name; }

const Steps kSteps[] = {{"Undone", "u"}, {"Redone", "ur"}, {"UndoneAgain", "uru"}};

class RecordFlagUndoTest : public modeltest::SceneFixture,
                           public ::testing::WithParamInterface<std::tuple<FlagEdit, Steps>> {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
  }
  // The value as "as string" gives it, readable in a failure.
  static std::string Show(const WStr& expr) { return Run(WStr(L"(") + expr + L") as string").GetText().ToUTF8(); }
  static std::string Text(const wchar_t* text) { return WStr(text).ToUTF8(); }
};

TEST_P(RecordFlagUndoTest, UndoAndRedoTurnTheFlagAndTheReloadFollows) {
  const FlagEdit& e = std::get<0>(GetParam());
  const Steps& s = std::get<1>(GetParam());
  const WStr master = FilePath("master.max");
  Run(WStr(kMaster) + L"saveMaxFile \"" + master + L"\"\nresetMaxFile #noPrompt\n");
  Run(L"ref = Vantorel.AddVantorel \"" + master + L"\"\n");
  ASSERT_FALSE(e.flag()) << "a fresh reference has no override";
  Run(WStr(L"undo on (") + e.edit + L")");
  ASSERT_EQ(Show(e.show), Text(e.mine));
  ASSERT_TRUE(e.flag()) << "the edit";
  bool on = true;
  for (const char* k = s.keys; *k; ++k) {
    on = *k == 'r';
    Run(on ? L"actionMan.executeAction 0 \"40016\"" : L"actionMan.executeAction 0 \"40015\"");
    EXPECT_EQ(e.flag(), on) << "after step " << (k - s.keys + 1);
    EXPECT_EQ(Show(e.show), Text(on ? e.mine : e.file)) << "after step " << (k - s.keys + 1);
  }
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Show(e.show), Text(on ? e.mine : e.file)) << "after the reload";
  EXPECT_EQ(e.flag(), on) << "after the reload";
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile \"" + scene + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + scene + L"\"\n");
  EXPECT_EQ(Show(e.show), Text(on ? e.mine : e.file)) << "after save and open";
  EXPECT_EQ(e.flag(), on) << "after save and open";
}

INSTANTIATE_TEST_SUITE_P(Flags, RecordFlagUndoTest,
                         ::testing::Combine(::testing::ValuesIn(kEdits), ::testing::ValuesIn(kSteps)),
                         [](const ::testing::TestParamInfo<std::tuple<FlagEdit, Steps>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// An undone edit leaves nothing of the user's behind: when the master
// later changes the same setting, the reload shows the master's value.
struct UndoneEdit {
  const char* name;
  const wchar_t* edit;    // the user's edit of $Crate, undone at once
  const wchar_t* master;  // the master's later change of $Crate (c)
  const wchar_t* show;
  const wchar_t* expected;
};

void PrintTo(const UndoneEdit& e, std::ostream* os) { *os << e.name; }

class UndoneEditTest : public modeltest::SceneFixture, public ::testing::WithParamInterface<UndoneEdit> {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    SetOperationPhase(VT_PHASE_NONE);
  }
};

TEST_P(UndoneEditTest, MastersLaterChangeShowsAfterTheUndo) {
  const UndoneEdit& e = GetParam();
  const WStr master = FilePath("master.max");
  Run(WStr(L"c = box name:\"Crate\" wirecolor:(color 0 0 255)\nsaveMaxFile \"") + master +
      L"\"\nresetMaxFile #noPrompt\n");
  Run(L"ref = Vantorel.AddVantorel \"" + master + L"\"\n");
  Run(WStr(L"undo on (") + e.edit + L")");
  Run(L"actionMan.executeAction 0 \"40015\"");
  Run(WStr(L"c = box name:\"Crate\" wirecolor:(color 0 0 255)\n") + e.master + L"\nsaveNodes #(c) \"" + master +
      L"\"\ndelete c\n");
  EXPECT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Run(WStr(L"(") + e.show + L") as string").GetText().ToUTF8(), WStr(e.expected).ToUTF8());
}

INSTANTIATE_TEST_SUITE_P(
    Edits, UndoneEditTest,
    ::testing::Values(UndoneEdit{"WireColor", L"$Crate.wirecolor = color 255 0 0", L"c.wirecolor = color 0 255 0",
                                 L"$Crate.wirecolor", L"(color 0 255 0)"},
                      UndoneEdit{"Hidden", L"$Crate.isHidden = true", L"c.boxMode = true", L"$Crate.boxMode", L"true"},
                      UndoneEdit{"BoxMode", L"$Crate.boxMode = true", L"c.xray = true", L"$Crate.xray", L"true"}),
    [](const ::testing::TestParamInfo<UndoneEdit>& info) { return info.param.name; });

}  // namespace
