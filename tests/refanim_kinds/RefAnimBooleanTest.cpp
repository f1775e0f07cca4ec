// The Boolean record as a user meets it: a Boolean compound in a
// referenced file, edited in the scene (operands switched, renamed, added,
// replaced, shown alone), keeps the user's object through reloads, saves
// and opens, while the master's other changes show; an untouched Boolean
// follows the file.
#include <gtest/gtest.h>

#include "BooleanObject.h"
#include "BooleanShape.h"
#include "ConfigurableClass.h"
#include "Hold.h"
#include "refanim/KindClassifier.h"
#include "refanim/RefAnimFactory.h"
#include "refanim_kinds/RefAnimBoolean.h"
#include "tests/refanim_kinds/RecordScriptScene.h"

namespace {

using kindstest::RecordScriptScene;
using kindstest::ReloadScriptScene;

Object* NewBox() {
  return static_cast<Object*>(static_cast<Animatable*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID)));
}

// The master: a Boolean of two operands (the box objects of two nodes that
// are deleted again, so only the Boolean holds them) at x = 0.
const wchar_t* const kMaster =
    L"b = booleanObject name:\"Bool\"\n"
    L"boolAddOperand b (box name:\"OpA\" length:10) \"A\"\n"
    L"boolAddOperand b (box name:\"OpB\" length:20) \"B\"\n"
    L"delete #($OpA, $OpB)\n";

// The master's next version: the Boolean's first operand renamed by the
// master's author, and a new node.
const wchar_t* const kNextMaster =
    L"b = booleanObject name:\"Bool\"\n"
    L"boolAddOperand b (box name:\"OpA\" length:10) \"Master A\"\n"
    L"boolAddOperand b (box name:\"OpB\" length:20) \"B\"\n"
    L"delete #($OpA, $OpB)\n"
    L"shelf = box name:\"Shelf\"\n"
    L"next = #(b, shelf)\n";

struct BooleanEdit {
  const char* label;
  const wchar_t* edit;   // the user's edit of $Bool
  const wchar_t* check;  // an expression that shows the edit
  const wchar_t* expected;
};

const BooleanEdit kEdits[] = {
    {"OperandSwitchedOff", L"setBoolOperandActive $Bool 2 false", L"getBoolOperandActive $Bool 2", L"false"},
    {"OperandRenamed", L"setBoolOperandName $Bool 2 \"Cutter\"", L"getBoolOperandName $Bool 2", L"Cutter"},
    {"SoloIndex", L"setBoolSolo $Bool 2", L"getBoolSolo $Bool", L"2"},
    {"OperandAdded", L"boolAddOperand $Bool (box name:\"Extra\") \"C\"\ndelete $Extra", L"$Bool.operandCount", L"3"},
    {"OperandReplaced", L"boolReplaceOperand $Bool 2 (box name:\"Other\" length:77)\ndelete $Other",
     L"getBoolOperandName $Bool 1", L"A"},
};

class BooleanEditTest : public ReloadScriptScene, public ::testing::WithParamInterface<BooleanEdit> {};

TEST_P(BooleanEditTest, UsersBooleanComesBackAfterReloadAndOpen) {
  const BooleanEdit& c = GetParam();
  MakeMaster(kMaster);
  Reference();
  Run(c.edit);
  ASSERT_EQ(Show(c.check), WStr(c.expected));
  RewriteMaster(kNextMaster);
  Reload();
  // The whole object is the user's: the edit is there and the master's
  // rename of operand 1 is not.
  EXPECT_EQ(Show(c.check), WStr(c.expected));
  EXPECT_EQ(Show(L"getBoolOperandName $Bool 1"), WStr(L"A"));
  EXPECT_EQ(Show(L"$Shelf.name"), WStr(L"Shelf"));
  SaveAndOpen();
  EXPECT_EQ(Show(c.check), WStr(c.expected));
  EXPECT_EQ(Show(L"$Shelf.name"), WStr(L"Shelf"));
  Reload();
  EXPECT_EQ(Show(c.check), WStr(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Edits, BooleanEditTest, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<BooleanEdit>& info) { return info.param.label; });

TEST_F(ReloadScriptScene, UntouchedBooleanFollowsTheFile) {
  MakeMaster(kMaster);
  Reference();
  RewriteMaster(kNextMaster);
  Reload();
  EXPECT_EQ(Show(L"getBoolOperandName $Bool 1"), WStr(L"Master A"));
  SaveAndOpen();
  EXPECT_EQ(Show(L"getBoolOperandName $Bool 1"), WStr(L"Master A"));
}

// Switching an operand off and on again before anything else happens
// still leaves the object the user's.
TEST_F(ReloadScriptScene, SwitchedBackOperandStillCountsAsTheUsers) {
  MakeMaster(kMaster);
  Reference();
  Run(L"setBoolOperandActive $Bool 1 false\nsetBoolOperandActive $Bool 1 true\nsetBoolOperandActive $Bool 2 false");
  Run(L"setBoolOperandActive $Bool 2 true");
  RewriteMaster(kNextMaster);
  Reload();
  EXPECT_EQ(Show(L"getBoolOperandName $Bool 1"), WStr(L"A"));
}

// An edit undone is not the user's any more: the reload brings the file.
TEST_F(ReloadScriptScene, UndoneBooleanEditFollowsTheFile) {
  MakeMaster(kMaster);
  Reference();
  Run(L"undo on (setBoolOperandActive $Bool 2 false)");
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Show(L"getBoolOperandActive $Bool 2"), WStr(L"true"));
  RewriteMaster(kNextMaster);
  Reload();
  EXPECT_EQ(Show(L"getBoolOperandName $Bool 1"), WStr(L"Master A"));
}

// ---- the record on its own ----

class BooleanRecordTest : public RecordScriptScene {
 protected:
  RefAnimBoolean* RecordFor(ReferenceTarget* obj) {
    auto* record = Keep(static_cast<RefAnimBoolean*>(CreateRefAnimOfKind(GetRefAnimKind(obj, nullptr))));
    record->SetAnim(obj);
    return record;
  }
};

TEST_F(BooleanRecordTest, BothBooleanClassesGetTheRecordAndItsLayout) {
  auto* shape = Keep(new BooleanShape);
  shape->Operands().AddOperand(NewBox(), L"S1");
  auto* object = Keep(new BooleanObject);
  object->Operands().AddOperand(NewBox(), L"O1");
  object->Operands().AddOperand(NewBox(), L"O2");
  object->Operands().SetActive(1, FALSE);
  object->Operands().SetSoloIndex(0);
  for (ReferenceTarget* t : {static_cast<ReferenceTarget*>(shape), static_cast<ReferenceTarget*>(object)})
    EXPECT_EQ(GetRefAnimKind(t, nullptr), REFANIM_KIND_BOOLEAN);
  RefAnimBoolean* s = RecordFor(shape);
  EXPECT_EQ(s->GetOperandCount(), 1);
  EXPECT_EQ(s->GetOperandActive(0), 1);
  RefAnimBoolean* o = RecordFor(object);
  EXPECT_EQ(o->GetOperandCount(), 2);
  EXPECT_EQ(o->GetOperandActive(0), 1);
  EXPECT_EQ(o->GetOperandActive(1), 0);
  EXPECT_EQ(o->GetSoloIndex(), 0);
  const WStr text = o->GetDataString();
  EXPECT_NE(text.str().find(L"\nOperands: O1 ("), std::wstring::npos) << text.ToUTF8();
  EXPECT_NE(text.str().find(L"\nActive States: 1, 0, \nSolo Index: 0"), std::wstring::npos) << text.ToUTF8();
}

// A shape layout with fewer sub-anims than its fixed ones has no operands:
// the count is 0, never negative, and nothing is marked.
TEST_F(BooleanRecordTest, OperandCountNeverGoesBelowZero) {
  BooleanOperands none(nullptr, 3);
  BooleanOperandInterface iface(BOOLEAN_SHAPE_INTERFACE_ID, 15, 16, &none);
  host::ConfigurableClassSpec spec;
  spec.superClassID = SHAPE_CLASS_ID;
  spec.classID = Class_ID(0x6b963d5f, 0x0bad0001);
  spec.className = L"Short Boolean Shape";
  spec.numRefs = 1;
  spec.subAnims = {{L"Parameters", 0}};
  spec.fpInterfaces = {{BOOLEAN_SHAPE_INTERFACE_ID, &iface}};
  ReferenceTarget* obj = Keep(host::CreateConfigurable(spec));
  auto* record = Keep(new RefAnimBoolean);
  record->SetAnim(obj);
  EXPECT_EQ(record->GetOperandCount(), 0);
  record->Collect(nullptr);
  EXPECT_FALSE(record->TestFlag(REFANIM_MODIFIED));
}

// An object that answers neither Boolean interface records nothing, so its
// first collect finds operands it never saw and marks the object.
TEST_F(BooleanRecordTest, ObjectWithoutInterfaceIsMarkedAtItsFirstCollect) {
  host::ConfigurableClassSpec spec;
  spec.superClassID = GEOMOBJECT_CLASS_ID;
  spec.classID = Class_ID(0x7bc209af, 0x0bad0002);
  spec.className = L"Boolean Without Interface";
  spec.numRefs = 1;
  spec.subAnims = {{L"Parameters", -1}, {L"Operand", 0}, {L"Transform", -1}};
  ReferenceTarget* obj = Keep(host::CreateConfigurable(spec));
  auto* record = Keep(new RefAnimBoolean);
  record->SetAnim(obj);
  EXPECT_EQ(record->GetOperandCount(), 1);
  EXPECT_FALSE(record->TestFlag(REFANIM_MODIFIED));
  record->Collect(nullptr);
  EXPECT_TRUE(record->TestFlag(REFANIM_MODIFIED));
}

}  // namespace
