// Custom attributes made by scripts: a definition with parameters added to
// an object, a modifier and a material, its values set, the attribute
// removed; with the owner's structure notification, undo and redo, and the
// scene file round trip.
#include <gtest/gtest.h>

#include <string>

#include "../objects/MessageListener.h"
#include "CustAttrib.h"
#include "HostReset.h"
#include "Interface.h"
#include "Object.h"
#include "RefMessages.h"
#include "ScriptFixture.h"
#include "ScriptedCustAttrib.h"

namespace {

using objtest::MessageListener;
using scripttest::Exec;

// Every test starts from this scene: node b holds a box with one bend modifier, material m is
// assigned to it, and def is a definition named Rig with three parameters. Only amount (1.5) and
// count (3) are given defaults.
const wchar_t* const kOwners =
    L"b = box name:\"Box01\"\n"
    L"addModifier b (bend name:\"Bend01\")\n"
    L"m = standardMaterial name:\"Mat01\"\n"
    L"b.material = m\n"
    L"def = attributes \"Rig\" #(#amount, #float, 1.5) #(#count, #integer, 3) #(#plain, #float)\n";

// BoxObject assumes a script has already made a node named Box01. It returns what FindBaseObject
// gives for that node's object reference, so the C++ side can reach what a script's add on b
// touched.
class CustAttribScript : public ScriptFixture {
 protected:
  // Builds a UTF-8 path under the test temp folder and widens it for script text. For example,
  // attributes.max becomes <temp>/attributes.max.
  static WStr FilePath(const char* name) { return WStr::FromUTF8(host::TestTempFolder() + "/" + name); }
  static Animatable* BoxObject() {
    return GetCOREInterface()->GetINodeByName(L"Box01")->GetObjectRef()->FindBaseObject();
  }
};

// Where an attribute goes, as a script names the owner.
struct OwnerCase {
  const char* label;
  const wchar_t* owner;
};

// Each owner expression is pasted into script text after the custAttributes call. Each label
// becomes the gtest case name, so it must be unique and use only letters, digits and underscores.
const OwnerCase kOwnerCases[] = {
    {"NodeStandsForItsObject", L"b"},
    {"Modifier", L"b.modifiers[1]"},
    {"Material", L"m"},
};

class AttributeOwnerTest : public CustAttribScript, public ::testing::WithParamInterface<OwnerCase> {};

// One attribute's life on one owner: it starts with none, a first add is accepted, a duplicate add
// is refused without raising the count, the defaults are read back, new values are set through a,
// and finally it is deleted by definition and then by name.
TEST_P(AttributeOwnerTest, AddedAttributeHoldsTheDefaultsAndTakesValues) {
  const WStr owner = GetParam().owner;
  Run(kOwners);
  EXPECT_EQ(Show(L"custAttributes.count " + owner), WStr(L"0"));
  EXPECT_EQ(Show(L"custAttributes.add " + owner + L" def"), WStr(L"true"));
  // A second attribute of the same definition is refused.
  EXPECT_EQ(Show(L"custAttributes.add " + owner + L" def"), WStr(L"false"));
  EXPECT_EQ(Show(L"custAttributes.count " + owner), WStr(L"1"));
  Run(L"a = custAttributes.get " + owner + L" 1");
  EXPECT_EQ(Show(L"a.name"), WStr(L"Rig"));
  EXPECT_EQ(Show(L"a.amount"), WStr(L"1.5"));
  EXPECT_EQ(Show(L"a.count"), WStr(L"3"));
  // plain was declared without a default, so it reads back as float zero.
  EXPECT_EQ(Show(L"a.plain"), WStr(L"0.0"));
  Run(L"a.amount = 4\na.count = 9");
  // The integer 4 reads back as 4.0, so amount stays a float. The lookup by the name Rig must
  // reach the same attribute that a holds.
  EXPECT_EQ(Show(L"(custAttributes.get " + owner + L" \"Rig\").amount"), WStr(L"4.0"));
  EXPECT_EQ(Show(L"a.count"), WStr(L"9"));
  EXPECT_EQ(Show(L"custAttributes.delete " + owner + L" def"), WStr(L"true"));
  EXPECT_EQ(Show(L"custAttributes.count " + owner), WStr(L"0"));
  // With no attribute left, a delete by name answers false rather than raising a script error.
  EXPECT_EQ(Show(L"custAttributes.delete " + owner + L" \"Rig\""), WStr(L"false"));
}

// Cases are named by label, e.g. Owners/AttributeOwnerTest.Modifier.
INSTANTIATE_TEST_SUITE_P(Owners, AttributeOwnerTest, ::testing::ValuesIn(kOwnerCases),
                         [](const ::testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.label); });

TEST_F(CustAttribScript, NodeAttributeLivesOnTheBaseObject) {
  Run(kOwners);
  Run(L"custAttributes.add b def");
  // The script added to the node b, but the container is read from the box's base object.
  ICustAttribContainer* container = BoxObject()->GetCustAttribContainer();
  ASSERT_NE(container, nullptr);
  ASSERT_EQ(container->GetNumCustAttribs(), 1);
  // dynamic_cast yields null for any other attribute class, and the assert stops the test before
  // the name check.
  auto* attribute = dynamic_cast<ScriptedCustAttrib*>(container->GetCustAttrib(0));
  ASSERT_NE(attribute, nullptr);
  EXPECT_EQ(WStr(attribute->GetName(false)), WStr(L"Rig"));
  // The block is the attribute's one sub-anim; its parameters keep their names.
  ASSERT_EQ(attribute->SubAnim(0), attribute->Block());
  // Index 1 is count, the definition's second entry, so block parameters follow the definition's
  // order.
  EXPECT_EQ(attribute->Block()->GetParamName(1), WStr(L"count"));
  EXPECT_EQ(attribute->Block()->GetParameterType(1), TYPE_INT);
}

TEST_F(CustAttribScript, AddAndDeleteAnnounceTheStructureAndValuesTheChange) {
  Run(kOwners);
  MessageListener onOwner;
  // The base object is watched because that is where the attribute lives.
  onOwner.Watch(static_cast<ReferenceTarget*>(BoxObject()));
  Run(L"custAttributes.add b def");
  EXPECT_EQ(onOwner.Count(REFMSG_SUBANIM_STRUCTURE_CHANGED), 1);
  MessageListener onAttribute;
  // The attribute can only be watched once it exists; index 0 is the one just added.
  onAttribute.Watch(BoxObject()->GetCustAttribContainer()->GetCustAttrib(0));
  Run(L"(custAttributes.get b 1).amount = 2");
  EXPECT_EQ(onAttribute.Count(REFMSG_CHANGE), 1);
  // A value change is no change of the attribute as a whole.
  EXPECT_EQ(onAttribute.Count(REFMSG_CUSTATTRIB_CHANGED), 0);
  onAttribute.DeleteAllRefsFromMe();
  Run(L"custAttributes.delete b 1");
  // Counts add up over the test: one from the add and one from the delete.
  EXPECT_EQ(onOwner.Count(REFMSG_SUBANIM_STRUCTURE_CHANGED), 2);
  onOwner.DeleteAllRefsFromMe();
}

TEST_F(CustAttribScript, AddSetAndDeleteUndoAndRedo) {
  Run(kOwners);
  // Each step runs in its own undo on block, so undo and redo can step through the three changes
  // one at a time.
  Run(L"undo on (custAttributes.add b def)");
  Run(L"undo on ((custAttributes.get b 1).count = 5)");
  Run(L"undo on (custAttributes.delete b 1)");
  auto undo = [] { Run(L"actionMan.executeAction 0 \"40015\""); };
  auto redo = [] { Run(L"actionMan.executeAction 0 \"40016\""); };
  // The three held steps are add, set count to 5, and delete. Each undo() call is expected to step
  // back one: first the attribute is back with 5, then count is 3, then no attribute is left.
  undo();
  EXPECT_EQ(Show(L"(custAttributes.get b 1).count"), WStr(L"5"));
  undo();
  EXPECT_EQ(Show(L"(custAttributes.get b 1).count"), WStr(L"3"));
  undo();
  EXPECT_EQ(Show(L"custAttributes.count b"), WStr(L"0"));
  // Two redo() calls reapply the add and the set, so count is 5 again. The third reapplies the
  // delete.
  redo();
  redo();
  EXPECT_EQ(Show(L"(custAttributes.get b 1).count"), WStr(L"5"));
  redo();
  EXPECT_EQ(Show(L"custAttributes.count b"), WStr(L"0"));
}

TEST_F(CustAttribScript, AttributesAndValuesSurviveSaveAndOpen) {
  const WStr path = FilePath("attributes.max");
  Run(kOwners);
  // Each owner gets its own attribute with a different parameter changed. After the open, each
  // read shows that the owner's own values were stored.
  Run(L"custAttributes.add b def\ncustAttributes.add b.modifiers[1] def\ncustAttributes.add m def\n"
      L"(custAttributes.get b 1).amount = 6\n(custAttributes.get b.modifiers[1] 1).count = 8\n"
      L"(custAttributes.get m 1).plain = 0.25\n"
      L"saveMaxFile @\"" + path + L"\"\nresetMaxFile #noPrompt\nloadMaxFile @\"" + path + L"\"");
  EXPECT_EQ(Show(L"(custAttributes.get $Box01 \"Rig\").amount"), WStr(L"6.0"));
  // Only the modifier's count was set, so the box's attribute still holds the default 3, showing
  // the three copies are separate.
  EXPECT_EQ(Show(L"(custAttributes.get $Box01 1).count"), WStr(L"3"));
  EXPECT_EQ(Show(L"(custAttributes.get $Box01.modifiers[1] 1).count"), WStr(L"8"));
  EXPECT_EQ(Show(L"(custAttributes.get $Box01.material 1).plain"), WStr(L"0.25"));
  // An integer parameter is still one after the open.
  EXPECT_FALSE(Exec(L"(custAttributes.get $Box01 1).count = 1.5").ok);
}

// Bad definitions and arguments are errors that change nothing.
struct BadCase {
  const char* label;
  const wchar_t* text;
};

// The first five cases are definitions to be rejected; A and a clash, so names are compared
// without case. The rest misuse the one attribute the test adds, so index 2 is out of range.
const BadCase kBadCases[] = {
    {"UnknownType", L"attributes \"X\" #(#a, #string)"},
    {"ParameterNamedTwice", L"attributes \"X\" #(#a, #float) #(#A, #integer)"},
    {"IntegerWithFloatDefault", L"attributes \"X\" #(#a, #integer, 1.5)"},
    {"NoParameters", L"attributes \"X\""},
    {"EmptyName", L"attributes \"\" #(#a, #float)"},
    {"NotADefinition", L"custAttributes.add b 3"},
    {"IndexOutOfRange", L"custAttributes.delete b 2"},
    {"FloatIntoInteger", L"(custAttributes.get b 1).count = 2.5"},
    {"TextIntoFloat", L"(custAttributes.get b 1).amount = \"big\""},
};

class BadAttributeScriptTest : public CustAttribScript, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadAttributeScriptTest, IsAnErrorThatChangesNothing) {
  Run(kOwners);
  Run(L"custAttributes.add b def");
  // After each failure, the count and both defaults must be unchanged.
  EXPECT_FALSE(Exec(GetParam().text).ok);
  EXPECT_EQ(Show(L"custAttributes.count b"), WStr(L"1"));
  EXPECT_EQ(Show(L"(custAttributes.get b 1).amount"), WStr(L"1.5"));
  EXPECT_EQ(Show(L"(custAttributes.get b 1).count"), WStr(L"3"));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadAttributeScriptTest, ::testing::ValuesIn(kBadCases),
                         [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.label); });

}  // namespace

namespace {

// A block read from a file may hold a parameter of a type no script
// definition makes: setting it from a script is an error, not a set that
// stores nothing.
TEST_F(CustAttribScript, SettingAParameterOfAnotherTypeIsAnError) {
  // Only a box is made here, without kOwners, so b's index 1 will be the attribute appended from
  // C++.
  Run(L"b = box name:\"Box01\"");
  Animatable* object = BoxObject();
  // The container is allocated directly because no script add has made it. The attribute then gets
  // a point3 parameter, a type a script definition can't declare.
  object->AllocCustAttribContainer();
  object->GetCustAttribContainer()->AppendCustAttrib(
      new ScriptedCustAttrib(L"Odd", {AttributeParamSpec{L"spot", TYPE_POINT3, 0}}));
  auto o = scripttest::Exec(L"(custAttributes.get b 1).spot = 2");
  EXPECT_FALSE(o.ok);
  // The error is matched by substring; streaming the text shows the actual message when the test
  // fails.
  EXPECT_NE(o.error.str().find(L"neither a float nor an integer"), std::wstring::npos) << o.error.ToUTF8();
}

}  // namespace
