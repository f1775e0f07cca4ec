/*
 * Tests the classification helpers of core/ClassTests: which lights count as standard, which id
 * pairs are walked item by item, which modifiers keep records of their own, which parameter types
 * are scalar, the interface probes, sub-anim and reference checks, which custom attributes are
 * recorded, and how modifiers and parameters are named. Tests build TestTargets with chosen ids
 * through the fixture's Make, or host objects from CreateInstance passed to Keep, so whatever is
 * still alive is deleted at teardown. The parameterized suites read IdCase rows and name each case
 * from the hex of its super class and both class id parts.
 */
#include <gtest/gtest.h>

#include "CaseNames.h"
#include "CoreTestObjects.h"
#include "CreateInstance.h"
#include "CustAttrib.h"
#include "StdObjects.h"
#include "core/ClassTests.h"

namespace {

using coretest::EmptyInterface;
using coretest::TestTarget;

// Adds nothing to CoreFixture: each test gets the host state after start-up and the end-of-test
// cleanup of Make and Keep objects.
class ClassTestsTest : public coretest::CoreFixture {};

// One table row: super class, class id and the expected answer; the light and modifier suites fix
// the super class themselves and leave sc at 0.
struct IdCase {
  SClass_ID sc;
  Class_ID cid;
  BOOL expected;
};

class StandardLightTest : public ClassTestsTest, public ::testing::WithParamInterface<IdCase> {};

// The super class is always the light one, so only the class id decides; the rows show that
// neighbours 0x1010 and 0x1016 fail, and that the accepted ids fail once PartB changes.
TEST_P(StandardLightTest, StandardLightsByClassId) {
  auto* light = Make<TestTarget>(LIGHT_CLASS_ID, GetParam().cid);
  EXPECT_EQ(IsStandardLight(light), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Lights, StandardLightTest,
                         ::testing::Values(IdCase{0, Class_ID(0x1011, 0), TRUE}, IdCase{0, Class_ID(0x1013, 0), TRUE},
                                           IdCase{0, Class_ID(0x1015, 0), TRUE}, IdCase{0, Class_ID(0x1010, 0), FALSE},
                                           IdCase{0, Class_ID(0x1016, 0), FALSE}, IdCase{0, Class_ID(0x1011, 1), FALSE},
                                           IdCase{0, Class_ID(0x32375fcc, 0x0b025cf0), TRUE},
                                           IdCase{0, Class_ID(0x658d4f97, 0x72cd4259), TRUE},
                                           IdCase{0, Class_ID(0x658d4f97, 0), FALSE}),
                         testsupport::CaseNamesBy([](const IdCase& c) {
                           // The three hex parts give every row a distinct case name, since no two
                           // rows of a suite share all three.
                           return testsupport::CaseName(testsupport::Hex(c.sc), testsupport::Hex(c.cid.PartA()),
                                                        testsupport::Hex(c.cid.PartB()));
                         }));

class ItemizedTest : public ClassTestsTest, public ::testing::WithParamInterface<IdCase> {};

// The rows show super class 0x82 passing whatever the class id, while for the others the pair
// decides: class id 0x18d026a1/0x347d1cf3 passes under 0x9008 but fails under 0x9003.
TEST_P(ItemizedTest, BlocksAndSomeControllersAreWalkedItemByItem) {
  auto* anim = Make<TestTarget>(GetParam().sc, GetParam().cid);
  EXPECT_EQ(HasItemizedSubAnims(anim, nullptr), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Classes, ItemizedTest,
                         ::testing::Values(IdCase{0x82, Class_ID(0x82, 0), TRUE}, IdCase{0x82, Class_ID(1, 2), TRUE},
                                           IdCase{0x9003, Class_ID(0x40585238, 0x2503240d), TRUE},
                                           IdCase{0x9003, Class_ID(0x72ed43dc, 0x3ec96a0a), TRUE},
                                           IdCase{0x9003, Class_ID(0x094e2d9c, 0x02c702b5), TRUE},
                                           IdCase{0x9003, Class_ID(0x507514e5, 0x30b07fad), TRUE},
                                           IdCase{0x9003, Class_ID(0x18d026a1, 0x347d1cf3), FALSE},
                                           IdCase{0x9008, Class_ID(0x18d026a1, 0x347d1cf3), TRUE},
                                           IdCase{0x9008, Class_ID(0x40585238, 0x2503240d), FALSE},
                                           IdCase{0x9005, Class_ID(0x40585238, 0x2503240d), FALSE}),
                         testsupport::CaseNamesBy([](const IdCase& c) {
                           return testsupport::CaseName(testsupport::Hex(c.sc), testsupport::Hex(c.cid.PartA()),
                                                        testsupport::Hex(c.cid.PartB()));
                         }));

class ModifierClassTest : public ClassTestsTest, public ::testing::WithParamInterface<IdCase> {};

// The super class is fixed to OSM_CLASS_ID; the row with PartB 1 shows that both parts of the
// class id must match.
TEST_P(ModifierClassTest, ModifiersWithRecordsOfTheirOwn) {
  auto* mod = Make<TestTarget>(OSM_CLASS_ID, GetParam().cid);
  EXPECT_EQ(IsRefAnimModifierClass(mod), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Modifiers, ModifierClassTest,
                         ::testing::Values(IdCase{0, Class_ID(0x00000e11, 0), TRUE},
                                           IdCase{0, Class_ID(0x67c1cd47, 0x7782f878), TRUE},
                                           IdCase{0, Class_ID(0x0ee23de9, 0xfa432946), TRUE},
                                           IdCase{0, Class_ID(0x00000e11, 1), FALSE},
                                           IdCase{0, Class_ID(0x3D, 0), FALSE}),
                         testsupport::CaseNamesBy([](const IdCase& c) {
                           return testsupport::CaseName(testsupport::Hex(c.sc), testsupport::Hex(c.cid.PartA()),
                                                        testsupport::Hex(c.cid.PartB()));
                         }));

// Sweeps -1 through 79, so negative and unlisted types are covered; exactly the ten listed types
// count as scalar.
TEST_F(ClassTestsTest, ScalarParameterTypes) {
  for (int type = -1; type < 80; ++type) {
    bool scalar = type == 0 || type == 1 || type == 4 || type == 5 || type == 6 || type == 7 || type == 11 ||
                  type == 12 || type == 13 || type == 19;
    EXPECT_EQ(IsScalarParamType(type), scalar ? TRUE : FALSE) << type;
  }
  // The table flag makes a scalar type non-scalar.
  EXPECT_FALSE(IsScalarParamType(TYPE_FLOAT | TYPE_TAB));
}

// A TestTarget answers numbered ids from numberedInterfaces and Interface_IDs from interfaces; the
// list-controller check only needs some interface under that id, so an EmptyInterface is enough.
TEST_F(ClassTestsTest, InterfaceTestsAskTheAnimatable) {
  auto* anim = Make<TestTarget>(0x9003, Class_ID(1, 1));
  EXPECT_FALSE(HasInterface1010(anim));
  EXPECT_FALSE(HasInterface1090(anim));
  EXPECT_FALSE(IsListController(anim));
  anim->numberedInterfaces = {0x1010, 0x1090};
  EmptyInterface list;
  anim->interfaces.push_back({Interface_ID(0x444e7687, 0x722e6e36), &list});
  EXPECT_TRUE(HasInterface1010(anim));
  EXPECT_TRUE(HasInterface1090(anim));
  EXPECT_TRUE(IsListController(anim));
  // Cleared because anim lives until TearDown, while list is gone when the test body returns.
  anim->interfaces.clear();

  // The host's own: a controller answers 0x1010, a derived object 0x1090.
  Animatable* ctrl = Keep(static_cast<ReferenceTarget*>(CreateInstance(CTRL_FLOAT_CLASS_ID, Class_ID(0x2001, 0))));
  EXPECT_TRUE(HasInterface1010(ctrl));
  EXPECT_FALSE(HasInterface1090(ctrl));
  IDerivedObject* derived = Keep(CreateDerivedObject());
  EXPECT_TRUE(HasInterface1090(derived));
}

TEST_F(ClassTestsTest, SubAnimsAndReferences) {
  Object* box = Keep(static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID)));
  EXPECT_FALSE(HasNoSubAnims(box));  // its parameter block
  // Made with two empty slots: no sub-anims and no reference; filling slot 1 alone turns
  // HasAnyReference true, so it looks past slot 0.
  auto* bare = Make<TestTarget>(0x10, Class_ID(3, 3), 2);
  EXPECT_TRUE(HasNoSubAnims(bare));
  EXPECT_FALSE(HasAnyReference(bare));
  auto* other = Make<TestTarget>(0x10, Class_ID(3, 4));
  bare->ReplaceReference(1, other);
  EXPECT_TRUE(HasAnyReference(bare));
}

// A custom attribute whose name and copy answer the test sets directly.
class TestAttrib : public CustAttrib {
 public:
  Class_ID ClassID() override { return Class_ID(0x5151, 0x1515); }
  const MCHAR* GetName(bool) override { return name.data(); }
  BOOL CanCopyAnim() override { return copyable; }
  WStr name;
  BOOL copyable = FALSE;
};

// An attribute is recorded only when it cannot be copied and its name is not the one excluded
// name; the lowercase spelling passes, so that comparison is case-sensitive.
TEST_F(ClassTestsTest, AttributesThatCannotBeCopiedAreRecordedExceptDozedarMatData) {
  auto* attrib = Make<TestAttrib>();
  attrib->name = L"Rig Data";
  EXPECT_TRUE(IsRecordableSubItem(attrib));
  EXPECT_EQ(WStr(GetItemName(attrib)), L"Rig Data");
  attrib->copyable = TRUE;
  EXPECT_FALSE(IsRecordableSubItem(attrib));
  attrib->name = L"DozedarMatData";
  attrib->copyable = FALSE;
  EXPECT_FALSE(IsRecordableSubItem(attrib));
  attrib->name = L"dozedarmatdata";
  EXPECT_TRUE(IsRecordableSubItem(attrib));
}

// GetModifierName follows the modifier's own name, including one set afterwards with SetName.
TEST_F(ClassTestsTest, NamesOfModifiersAndParameters) {
  auto* bend = Keep(static_cast<Modifier*>(CreateInstance(OSM_CLASS_ID, BENDOSM_CLASS_ID)));
  WStr className;
  bend->GetClassName(className);
  EXPECT_EQ(GetModifierName(bend), bend->GetName());
  bend->SetName(L"Curl");
  EXPECT_EQ(GetModifierName(bend), L"Curl");

  // Three parameters: one named, one never named and one with an empty name; every id but 4,
  // including 99 which is not in the block, yields "unnamed".
  ParamBlockDesc2 desc;
  ParamDef named;
  named.ID = 4;
  named.SetIntName(L"amount");
  named.type = TYPE_FLOAT;
  ASSERT_TRUE(desc.AddParam(named));
  ParamDef unnamed;
  unnamed.ID = 5;
  unnamed.type = TYPE_FLOAT;
  ASSERT_TRUE(desc.AddParam(unnamed));
  ParamDef empty;
  empty.ID = 6;
  empty.SetIntName(L"");
  empty.type = TYPE_INT;
  ASSERT_TRUE(desc.AddParam(empty));
  IParamBlock2* block = CreateParameterBlock2(&desc, nullptr);
  EXPECT_EQ(GetParamName(block, 4), L"amount");
  EXPECT_EQ(GetParamName(block, 5), L"unnamed");
  EXPECT_EQ(GetParamName(block, 6), L"unnamed");
  EXPECT_EQ(GetParamName(block, 99), L"unnamed");
  // A block created without an owner reports none; the box's own block reports the box.
  EXPECT_EQ(GetPBlockOwner(block), nullptr);
  block->DeleteMe();  // before its description goes

  Object* box = Keep(static_cast<Object*>(CreateInstance(GEOMOBJECT_CLASS_ID, BOXOBJ_CLASS_ID)));
  EXPECT_EQ(GetPBlockOwner(box->GetParamBlock(0)), box);
}

}  // namespace
