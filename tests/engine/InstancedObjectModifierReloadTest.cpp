// A modifier the user puts on one of two referenced nodes that instance one
// object without a stack: both nodes show it at once, as they share the
// object, and a reload without a change in the master, a save and an open
// leave both as they were (one modifier, on one stack the two share).
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct EditedInstanceCase {
  const char* name;
  const wchar_t* edited;  // the node the user puts the modifier on
};
void PrintTo(const EditedInstanceCase& c, std::ostream* os) { *os << c.name; }

class InstancedObjectModifierReloadTest : public enginetest::SceneScriptFixture,
                                          public ::testing::WithParamInterface<EditedInstanceCase> {
 protected:
  static void ExpectBothShowTheUsersModifierOnOneStack(const char* when) {
    ASSERT_EQ(Count(L"A"), 1) << when;
    ASSERT_EQ(Count(L"B"), 1) << when;
    const std::vector<WStr> expected{WStr(L"Mine")};
    EXPECT_EQ(StackModifierNames(L"A"), expected) << when;
    EXPECT_EQ(StackModifierNames(L"B"), expected) << when;
    EXPECT_EQ(Node(L"A")->GetObjectRef(), Node(L"B")->GetObjectRef()) << when;
  }
};

TEST_P(InstancedObjectModifierReloadTest, BothInstancesKeepTheOneModifierThroughReloadSaveAndOpen) {
  const WStr master = SaveScene("master.max", L"b = box name:\"A\"\ni = instance b\ni.name = \"B\"");
  Run(L"h = (Vantorel.AddVantorel " + Quoted(master) + L").baseObject.VantorelHelper");
  Run(WStr(L"addModifier $") + GetParam().edited + L" (bend name:\"Mine\" angle:30)");
  ExpectBothShowTheUsersModifierOnOneStack("added");
  for (const char* when : {"first reload", "second reload"}) {
    EXPECT_EQ(Run(L"h.Reload()").i, 1) << when;
    ExpectBothShowTheUsersModifierOnOneStack(when);
  }
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene));
  ExpectBothShowTheUsersModifierOnOneStack("reopened");
  EXPECT_EQ(Run(L"$A.modifiers[1].angle").f, 30.0f);
}

INSTANTIATE_TEST_SUITE_P(Edited, InstancedObjectModifierReloadTest,
                         ::testing::Values(EditedInstanceCase{"FirstInstance", L"A"},
                                           EditedInstanceCase{"SecondInstance", L"B"}),
                         [](const ::testing::TestParamInfo<EditedInstanceCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
