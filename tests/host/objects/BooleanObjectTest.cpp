// The Boolean object as scripts build and edit it: operands taken from
// nodes with their modifiers, held in the object's parameter block, their
// stacks edited in place, undone and redone, saved and opened again.
#include <gtest/gtest.h>

#include "BooleanObject.h"
#include "Hold.h"
#include "Interface.h"
#include "ParamBlock2.h"
#include "ScriptFixture.h"

namespace {

class BooleanObjectTest : public ScriptFixture {
 protected:
  static BooleanObject* TheBoolean() {
    INode* node = GetCOREInterface()->GetINodeByName(L"Bool");
    Object* obj = node ? node->GetObjectRef() : nullptr;
    return obj ? dynamic_cast<BooleanObject*>(obj->FindBaseObject()) : nullptr;
  }
  // The block agrees with the operand table: one element per operand, the
  // operand's object, shown as the operand's sub-anim.
  static void ExpectBlockHoldsTheOperands(BooleanObject* b) {
    ASSERT_NE(b, nullptr);
    IParamBlock2* block = b->GetParamBlock(0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(b->NumRefs(), 1);
    EXPECT_EQ(b->GetReference(0), block);
    EXPECT_EQ(b->SubAnim(0), block);
    const int n = b->Operands().Count();
    ASSERT_EQ(block->Count(BOOLEAN_OBJECT_OPERANDS_PARAM), n);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(block->GetReferenceTarget(BOOLEAN_OBJECT_OPERANDS_PARAM, 0, i), b->Operands().GetOperand(i)) << i;
      EXPECT_EQ(b->SubAnim(1 + 2 * i), b->Operands().GetOperand(i)) << i;
      EXPECT_EQ(b->SubNumToRefNum(1 + 2 * i), -1) << i;
    }
  }
};

// A node given as an operand brings its object as the node shows it: its
// derived object with the modifiers, which the node keeps sharing.
TEST_F(BooleanObjectTest, NodeOperandBringsItsStack) {
  Run(L"a = box name:\"OpA\"\naddModifier a (bend angle:10)\nb = booleanObject name:\"Bool\"\n"
      L"boolAddOperand b a \"A\"\nboolAddOperand b (box name:\"OpB\") \"B\"");
  BooleanObject* b = TheBoolean();
  ASSERT_NE(b, nullptr);
  ExpectBlockHoldsTheOperands(b);
  INode* opA = GetCOREInterface()->GetINodeByName(L"OpA");
  EXPECT_EQ(b->Operands().GetOperand(0), opA->GetObjectRef());
  EXPECT_EQ(b->Operands().GetOperand(0)->SuperClassID(), GEN_DERIVOB_CLASS_ID);
  EXPECT_EQ(b->Operands().GetOperand(1)->SuperClassID(), GEOMOBJECT_CLASS_ID);
  EXPECT_EQ(Show(L"(boolOperandModifiers $Bool 1)[1].angle"), WStr(L"10.0"));
  EXPECT_EQ(Show(L"(boolOperandModifiers $Bool 2).count"), WStr(L"0"));
  // The operand outlives its node.
  Run(L"delete #($OpA, $OpB)");
  EXPECT_EQ(Show(L"(boolOperandModifiers $Bool 1)[1].angle"), WStr(L"10.0"));
}

// Edits of an operand's stack and of the operand list, each one undo
// entry: undo puts the table and the block back together, redo again.
struct UndoCase {
  const char* name;
  const wchar_t* edit;
  const wchar_t* show;
  const wchar_t* before;
  const wchar_t* after;
};

void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }

class BooleanUndoTest : public BooleanObjectTest, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(BooleanUndoTest, UndoAndRedoKeepTableAndBlockTogether) {
  const UndoCase& c = GetParam();
  Run(L"a = box name:\"OpA\"\naddModifier a (bend angle:10)\nb = booleanObject name:\"Bool\"\n"
      L"boolAddOperand b a \"A\"\nboolAddOperand b (box name:\"OpB\") \"B\"\ndelete #($OpA, $OpB)");
  theHold.ClearBuffer();
  Run(WStr(L"undo on (") + c.edit + L")");
  EXPECT_EQ(Show(c.show), WStr(c.after));
  ExpectBlockHoldsTheOperands(TheBoolean());
  ASSERT_TRUE(theHold.Undo());
  EXPECT_EQ(Show(c.show), WStr(c.before));
  ExpectBlockHoldsTheOperands(TheBoolean());
  ASSERT_TRUE(theHold.Redo());
  EXPECT_EQ(Show(c.show), WStr(c.after));
  ExpectBlockHoldsTheOperands(TheBoolean());
}

INSTANTIATE_TEST_SUITE_P(Edits, BooleanUndoTest,
                         ::testing::Values(UndoCase{"OperandAdded", L"boolAddOperand $Bool (box name:\"C\") \"C\"",
                                                    L"$Bool.operandCount", L"2", L"3"},
                                           UndoCase{"OperandReplaced", L"boolReplaceOperand $Bool 1 (box name:\"C\")",
                                                    L"(boolOperandModifiers $Bool 1).count", L"1", L"0"},
                                           UndoCase{"ModifierAdded", L"addBoolOperandModifier $Bool 1 (bend angle:5)",
                                                    L"(boolOperandModifiers $Bool 1).count", L"1", L"2"},
                                           UndoCase{"ModifierDeleted", L"deleteBoolOperandModifier $Bool 1 1",
                                                    L"(boolOperandModifiers $Bool 1).count", L"1", L"0"},
                                           UndoCase{"StackOnAPlainOperand",
                                                    L"addBoolOperandModifier $Bool 2 (bend angle:5)",
                                                    L"(boolOperandModifiers $Bool 2).count", L"0", L"1"}),
                         [](const ::testing::TestParamInfo<UndoCase>& info) { return info.param.name; });

// The block, its operands and their stacks are saved with the scene and
// come back when it opens; a copy of the node copies them.
TEST_F(BooleanObjectTest, OperandsAndStacksRoundTrip) {
  const WStr file = WStr::FromUTF8(host::TestTempFolder() + "/bool.max");
  Run(L"a = box name:\"OpA\"\naddModifier a (bend angle:10)\nb = booleanObject name:\"Bool\"\n"
      L"boolAddOperand b a \"A\"\nboolAddOperand b (box name:\"OpB\") \"B\"\ndelete #($OpA, $OpB)\n"
      L"setBoolOperandActive $Bool 2 false\nsaveMaxFile \"" +
      file + L"\"\nresetMaxFile #noPrompt\nloadMaxFile \"" + file + L"\"");
  BooleanObject* b = TheBoolean();
  ASSERT_NE(b, nullptr);
  ExpectBlockHoldsTheOperands(b);
  EXPECT_EQ(Show(L"getBoolOperandName $Bool 1"), WStr(L"A"));
  EXPECT_EQ(Show(L"getBoolOperandActive $Bool 2"), WStr(L"false"));
  EXPECT_EQ(Show(L"(boolOperandModifiers $Bool 1)[1].angle"), WStr(L"10.0"));
  Run(L"c = copy $Bool\nc.name = \"Copy\"");
  INode* copy = GetCOREInterface()->GetINodeByName(L"Copy");
  ASSERT_NE(copy, nullptr);
  auto* cb = dynamic_cast<BooleanObject*>(copy->GetObjectRef());
  ASSERT_NE(cb, nullptr);
  ASSERT_NE(cb, b);
  ASSERT_EQ(cb->Operands().Count(), 2);
  EXPECT_NE(cb->GetParamBlock(0), b->GetParamBlock(0));
  EXPECT_NE(cb->Operands().GetOperand(0), b->Operands().GetOperand(0));
  EXPECT_EQ(Show(L"(boolOperandModifiers $Copy 1)[1].angle"), WStr(L"10.0"));
}

// An operand that is the Boolean, or holds it somewhere below, would make
// the Boolean hold itself: the script is refused and nothing changes.
TEST_F(BooleanObjectTest, BooleanCannotHoldItself) {
  Run(L"b = booleanObject name:\"Bool\"\nboolAddOperand b (box name:\"OpA\") \"A\"\n"
      L"outer = booleanObject name:\"Outer\"\nboolAddOperand outer b \"Inner\"\naddModifier b (bend angle:5)");
  for (const wchar_t* text : {L"boolAddOperand $Bool $Bool \"Self\"", L"boolAddOperand $Bool $Outer \"Loop\"",
                              L"boolReplaceOperand $Bool 1 $Outer", L"boolReplaceOperand $Bool 1 $Bool.baseObject"}) {
    auto o = scripttest::Exec(text);
    EXPECT_FALSE(o.ok) << WStr(text).ToUTF8();
    EXPECT_NE(o.error.str().find(L"cannot hold itself"), std::wstring::npos) << o.error.ToUTF8();
  }
  EXPECT_EQ(Show(L"$Bool.operandCount"), WStr(L"1"));
  EXPECT_EQ(Show(L"getBoolOperandName $Bool 1"), WStr(L"A"));
  ExpectBlockHoldsTheOperands(TheBoolean());
}

}  // namespace
