// A Boolean's operand that carries modifiers, as a user meets it: the
// operand's stack (a derived object below the Boolean) in a referenced
// file, edited in the scene (a modifier's parameter, a modifier added,
// deleted or switched off), keeps the user's edit through reloads, saves
// and opens, while the master's other changes to the Boolean show.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "BooleanObject.h"
#include "DependentIterator.h"
#include "DerivedObject.h"
#include "refanim_kinds/RefAnimDerivObj.h"
#include "tests/refanim_kinds/ReloadScriptScene.h"

namespace {

using kindstest::ReloadScriptScene;

// The master: a Boolean whose first operand is a box bent by 10 degrees
// (the node's object with its modifier), the second a plain box; the
// operands' nodes are deleted again, so only the Boolean holds them.
const wchar_t* const kMaster =
    L"opA = box name:\"OpA\" length:10\naddModifier opA (bend angle:10)\n"
    L"b = booleanObject name:\"Bool\"\n"
    L"boolAddOperand b opA \"A\"\n"
    L"boolAddOperand b (box name:\"OpB\" length:20) \"B\"\n"
    L"delete #($OpA, $OpB)\n";

// The master's next version: its author bends the first operand by 20
// degrees, renames the second and adds a node. (A record finds its item
// again by the names along its path: the first operand keeps its name.)
const wchar_t* const kNextMaster =
    L"opA = box name:\"OpA\" length:10\naddModifier opA (bend angle:20)\n"
    L"b = booleanObject name:\"Bool\"\n"
    L"boolAddOperand b opA \"A\"\n"
    L"boolAddOperand b (box name:\"OpB\" length:20) \"Master B\"\n"
    L"delete #($OpA, $OpB)\n"
    L"shelf = box name:\"Shelf\"\n"
    L"next = #(b, shelf)\n";

struct StackEdit {
  const char* label;
  const wchar_t* edit;   // the user's edit of $Bool's operand stacks
  const wchar_t* check;  // true while the edit is there
  bool wholeKept;        // the user's whole Boolean stands in the master's place
};

const StackEdit kEdits[] = {
    {"ModifierParameter", L"(boolOperandModifiers $Bool 1)[1].angle = 45",
     L"(boolOperandModifiers $Bool 1)[1].angle == 45", false},
    {"ModifierAdded", L"addBoolOperandModifier $Bool 1 (bend angle:5)",
     L"(boolOperandModifiers $Bool 1).count == 2 and (boolOperandModifiers $Bool 1)[1].angle == 5", false},
    {"ModifierDeleted", L"deleteBoolOperandModifier $Bool 1 1", L"(boolOperandModifiers $Bool 1).count == 0", false},
    {"ModifierSwitchedOff", L"(boolOperandModifiers $Bool 1)[1].enabled = false",
     L"not (boolOperandModifiers $Bool 1)[1].enabled", false},
    // An operand without a stack gets one in its place: a new operand
    // object, so the whole Boolean is the user's.
    {"StackOnAPlainOperand", L"addBoolOperandModifier $Bool 2 (bend angle:5)",
     L"(boolOperandModifiers $Bool 2).count == 1", true},
};

void PrintTo(const StackEdit& c, std::ostream* os) { *os << c.label; }

class BooleanOperandStackTest : public ReloadScriptScene, public ::testing::WithParamInterface<StackEdit> {
 protected:
  void ExpectEdit(const char* when) {
    const StackEdit& c = GetParam();
    EXPECT_EQ(Show(c.check).ToUTF8(), std::string("true")) << when;
    // The master's rename of the other operand shows unless the whole
    // Boolean is the user's.
    EXPECT_EQ(Show(L"getBoolOperandName $Bool 2").ToUTF8(), std::string(c.wholeKept ? "B" : "Master B")) << when;
    EXPECT_EQ(Show(L"$Shelf.name").ToUTF8(), std::string("Shelf")) << when;
  }
};

TEST_P(BooleanOperandStackTest, UsersOperandStackEditComesBackAfterReloadAndOpen) {
  const StackEdit& c = GetParam();
  MakeMaster(kMaster);
  Reference();
  ASSERT_EQ(Show(L"(boolOperandModifiers $Bool 1)[1].angle == 10").ToUTF8(), std::string("true"));
  Run(c.edit);
  ASSERT_EQ(Show(c.check).ToUTF8(), std::string("true"));
  RewriteMaster(kNextMaster);
  Reload();
  ExpectEdit("after the reload");
  SaveAndOpen();
  ExpectEdit("after save and open");
  Reload();
  ExpectEdit("after save, open and reload");
}

INSTANTIATE_TEST_SUITE_P(Edits, BooleanOperandStackTest, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<StackEdit>& info) { return info.param.label; });

// An operand stack the user left alone follows the master.
TEST_F(ReloadScriptScene, UntouchedOperandStackFollowsTheFile) {
  MakeMaster(kMaster);
  Reference();
  RewriteMaster(kNextMaster);
  Reload();
  EXPECT_EQ(Show(L"(boolOperandModifiers $Bool 1)[1].angle").ToUTF8(), std::string("20.0"));
  EXPECT_EQ(Show(L"getBoolOperandName $Bool 2").ToUTF8(), std::string("Master B"));
  SaveAndOpen();
  EXPECT_EQ(Show(L"(boolOperandModifiers $Bool 1)[1].angle").ToUTF8(), std::string("20.0"));
}

// The operand's stack gets a record of its own, made through the host:
// it reads the operand's modifiers below the Boolean.
TEST_F(ReloadScriptScene, OperandStackHasARecordOfItsOwn) {
  MakeMaster(kMaster);
  Reference();
  auto* stack = dynamic_cast<ReferenceTarget*>(Run(L"getBoolOperand $Bool 1").r);
  ASSERT_NE(stack, nullptr);
  ASSERT_EQ(stack->SuperClassID(), GEN_DERIVOB_CLASS_ID);
  RefAnimDerivObj* record = nullptr;
  DependentIterator it(stack);
  while (ReferenceMaker* maker = it.Next())
    if (auto* r = dynamic_cast<RefAnimDerivObj*>(maker)) record = r;
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GetNumMods(), 1);
  EXPECT_EQ(record->GetModToggles(), (std::vector<std::uint8_t>{7}));
}

// An edit undone is not the user's any more: the reload brings the file's
// stack.
TEST_F(ReloadScriptScene, UndoneOperandStackEditFollowsTheFile) {
  MakeMaster(kMaster);
  Reference();
  Run(L"undo on (addBoolOperandModifier $Bool 1 (bend angle:5))");
  Run(L"actionMan.executeAction 0 \"40015\"");
  ASSERT_EQ(Show(L"(boolOperandModifiers $Bool 1).count").ToUTF8(), std::string("1"));
  RewriteMaster(kNextMaster);
  Reload();
  EXPECT_EQ(Show(L"(boolOperandModifiers $Bool 1).count").ToUTF8(), std::string("1"));
  EXPECT_EQ(Show(L"(boolOperandModifiers $Bool 1)[1].angle").ToUTF8(), std::string("20.0"));
}

// The master keeps the node whose box is the first operand's object (the
// Boolean's stack sits on that box). While such a node lives in the scene
// the file's stack stays in place at a reload; once the user deleted it,
// the user's stack comes back.
const wchar_t* const kSharedMaster =
    L"opA = box name:\"OpA\" length:10\n"
    L"b = booleanObject name:\"Bool\"\n"
    L"boolAddOperand b opA \"A\"\n"
    L"addBoolOperandModifier b 1 (bend angle:10)\n";

const wchar_t* const kNextSharedMaster =
    L"opA = box name:\"OpA\" length:10\n"
    L"b = booleanObject name:\"Bool\"\n"
    L"boolAddOperand b opA \"A\"\n"
    L"addBoolOperandModifier b 1 (bend angle:20)\n"
    L"next = #(b, opA)\n";

struct SharedCase {
  const char* label;
  const wchar_t* userStep;  // after the user's stack edit
  const char* count;        // the operand's modifiers after the reload
  const char* angle;        // the angle of the first of them
};

void PrintTo(const SharedCase& c, std::ostream* os) { *os << c.label; }

class SharedOperandObjectTest : public ReloadScriptScene, public ::testing::WithParamInterface<SharedCase> {};

TEST_P(SharedOperandObjectTest, UsersStackComesBackOnlyWhereNoLiveNodeUsesTheFilesObject) {
  const SharedCase& c = GetParam();
  MakeMaster(kSharedMaster);
  Reference();
  Run(WStr(L"addBoolOperandModifier $Bool 1 (bend angle:5)\n") + c.userStep);
  RewriteMaster(kNextSharedMaster);
  Reload();
  EXPECT_EQ(Show(L"(boolOperandModifiers $Bool 1).count").ToUTF8(), std::string(c.count));
  EXPECT_EQ(Show(L"(boolOperandModifiers $Bool 1)[1].angle").ToUTF8(), std::string(c.angle));
}

INSTANTIATE_TEST_SUITE_P(Nodes, SharedOperandObjectTest,
                         ::testing::Values(SharedCase{"NodeKept", L"", "1", "20.0"},
                                           SharedCase{"NodeDeleted", L"delete $OpA", "2", "5.0"}),
                         [](const ::testing::TestParamInfo<SharedCase>& info) { return info.param.label; });

// One stack held by two operands of the Boolean: the user's edit of it
// comes back in both slots.
TEST_F(ReloadScriptScene, StackHeldByTwoOperandsComesBackInBoth) {
  const WStr build =
      L"opA = box name:\"OpA\" length:10\naddModifier opA (bend angle:%d)\n"
      L"b = booleanObject name:\"Bool\"\n"
      L"boolAddOperand b opA \"A\"\nboolAddOperand b opA \"Twin\"\ndelete opA\n";
  WStr first;
  first.printf(build.data(), 10);
  MakeMaster(first);
  Reference();
  Run(L"addBoolOperandModifier $Bool 1 (bend angle:5)");
  ASSERT_EQ(Show(L"(boolOperandModifiers $Bool 2).count").ToUTF8(), std::string("2"));
  WStr next;
  next.printf(build.data(), 20);
  RewriteMaster(next + L"next = #(b)\n");
  Reload();
  for (const wchar_t* i : {L"1", L"2"}) {
    const WStr mods = WStr(L"(boolOperandModifiers $Bool ") + i + L")";
    EXPECT_EQ(Show(mods + L".count").ToUTF8(), std::string("2")) << i;
    EXPECT_EQ(Show(mods + L"[1].angle").ToUTF8(), std::string("5.0")) << i;
    EXPECT_EQ(Show(mods + L"[2].angle").ToUTF8(), std::string("10.0")) << i;
  }
}

}  // namespace
