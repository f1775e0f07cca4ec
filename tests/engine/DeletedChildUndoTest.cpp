// A node of the user's linked under a referenced node, deleted (or linked
// elsewhere) and brought back by undo, is the referenced node's child again for the record too:
// it stays under that node through a save and open and through a reload.
// Between the edit and its undo the referenced node's tracked parts
// may change in number (a new rotation controller), with undo off or
// undone first; the record's slots for its children then have other
// numbers than when the child was taken out.
#include <gtest/gtest.h>

#include <string>

#include "model/RefNode.h"
#include "tests/engine/SceneScriptFixture.h"

namespace deletedchildundo {

struct Between {
  const char* name;
  const MCHAR* edit;    // the user's edit that takes the child away
  const MCHAR* script;  // run between the edit and the undos
  int undos;            // undos that take the edit back
  const MCHAR* redone;  // the child's parent once the edit is redone
};

void PrintTo(const Between& c, std::ostream* os) { *os << c.name; }

const MCHAR* const kDelete = L"undo \"delete\" on (delete $U1)";
const MCHAR* const kUnlink = L"undo \"unlink\" on ($U1.parent = undefined)";
const MCHAR* const kEulerUndoOff = L"undo off ($L1.controller.rotation = euler_xyz())";
const MCHAR* const kEulerUndoOn = L"undo \"euler\" on ($L1.controller.rotation = euler_xyz())";

const Between kCases[] = {
    {"NothingBetween", kDelete, L"", 1, L"gone"},
    {"ControllerChangedOutsideUndo", kDelete, kEulerUndoOff, 1, L"gone"},
    {"ControllerChangeUndone", kDelete, kEulerUndoOn, 2, L"gone"},
    {"UnlinkedThenControllerChanged", kUnlink, kEulerUndoOff, 1, L"root"},
};

class DeletedChildUndoTest : public enginetest::SceneScriptFixture, public ::testing::WithParamInterface<Between> {
 protected:
  static std::wstring ParentOfU1() {
    return Run(L"if $U1 == undefined then \"gone\" else if $U1.parent == undefined then \"root\" else $U1.parent.name")
        .GetText()
        .str();
  }
};

TEST_P(DeletedChildUndoTest, TheChildStaysUnderTheReferencedNode) {
  const WStr master = SaveScene("master.max", L"box name:\"L1\" pos:[10,0,0]");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nref = Vantorel.AddVantorel " + Quoted(master) +
      L"\nundo \"make\" on (box name:\"U1\" pos:[5,5,5] parent:$L1)");
  Run(GetParam().edit);
  ASSERT_NE(ParentOfU1(), L"L1");
  Run(GetParam().script);
  for (int i = 0; i < GetParam().undos; ++i) Run(L"actionMan.executeAction 0 \"40015\"");
  ASSERT_EQ(ParentOfU1(), L"L1");
  // The child went back to the list, and nowhere else in the record: the
  // slot the deletion emptied now has another number, the parent's here.
  RefNode* record = GetRefNodeFromAnim(Node(L"L1"));
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetParent(), nullptr);
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(ParentOfU1(), L"L1");
  ASSERT_EQ(Run(L"(Vantorel.GetAllVantorel())[1].Reload()").i, 1);
  EXPECT_EQ(ParentOfU1(), L"L1");
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(ParentOfU1(), L"L1");
}

// Redone, the edit takes the child out of the record again: the scene saved
// then holds no such node, or holds it where the user left it, and nothing
// the record kept brings it back under the referenced node.
TEST_P(DeletedChildUndoTest, TheRedoneEditStays) {
  const WStr master = SaveScene("master.max", L"box name:\"L1\" pos:[10,0,0]");
  Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nref = Vantorel.AddVantorel " + Quoted(master) +
      L"\nundo \"make\" on (box name:\"U1\" pos:[5,5,5] parent:$L1)");
  Run(GetParam().edit);
  Run(GetParam().script);
  for (int i = 0; i < GetParam().undos; ++i) Run(L"actionMan.executeAction 0 \"40015\"");
  ASSERT_EQ(ParentOfU1(), L"L1");
  for (int i = 0; i < GetParam().undos; ++i) Run(L"actionMan.executeAction 0 \"40016\"");
  const std::wstring redone = GetParam().redone;
  ASSERT_EQ(ParentOfU1(), redone);
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(ParentOfU1(), redone);
  ASSERT_EQ(Run(L"(Vantorel.GetAllVantorel())[1].Reload()").i, 1);
  EXPECT_EQ(ParentOfU1(), redone);
  EXPECT_EQ(Count(L"L1"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeletedChildUndoTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Between>& info) { return std::string(info.param.name); });

}  // namespace deletedchildundo
