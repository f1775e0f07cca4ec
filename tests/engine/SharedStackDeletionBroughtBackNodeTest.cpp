// A and a second node share the stack that holds the file's modifier
// MastMod: C is an instance of A, or B stands on A's stack through a level
// of its own holding FileBend. The user deletes MastMod on A, which takes it
// off the other node too, deletes one of the two nodes and brings it back
// with the reset of deleted nodes. The node brought back gets a new record,
// made in the reset's load before or after the other node's record put the
// deletion on the shared stack: either way MastMod stays gone through
// reloads and a save and an open, also once the other node is deleted for
// good and the one brought back stands alone on the stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DerivedObject.h"
#include "ModifierStack.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

struct BroughtBackCase {
  const char* name;
  const wchar_t* master;
  const wchar_t* other;        // the node sharing A's stack
  const wchar_t* broughtBack;  // the node deleted and brought back by the reset
  const wchar_t* deletedLast;  // deleted for good after the reset (nullptr: none)
};
void PrintTo(const BroughtBackCase& c, std::ostream* os) { *os << c.name; }

constexpr const wchar_t* kInstances =
    L"a = box name:\"A\"\naddModifier a (bend name:\"MastMod\" angle:20)\n"
    L"c = instance a\nc.name = \"C\"\nc.pos = [-40,0,0]";
constexpr const wchar_t* kOwnLevelAbove =
    L"a = box name:\"A\"\naddModifier a (bend name:\"MastMod\" angle:20)\n"
    L"b = reference a\nb.name = \"B\"\nb.pos = [40,0,0]\naddModifier b (bend name:\"FileBend\" angle:10)";

// The names of the modifiers on every level of the node's stack, top first.
std::vector<std::string> Modifiers(const MCHAR* name) {
  std::vector<std::string> names;
  INode* node = GetCOREInterface()->GetINodeByName(name);
  if (!node) return names;
  for (IDerivedObject* d : host::NodeStackLevels(*node))
    for (int i = 0; i < d->NumModifiers(); ++i) names.push_back(WStr(d->GetModifier(i)->GetName(false)).ToUTF8());
  return names;
}

class SharedStackDeletionBroughtBackNodeTest : public enginetest::SceneScriptFixture,
                                               public ::testing::WithParamInterface<BroughtBackCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    Run(L"ref = Vantorel.AddVantorel " + Quoted(SaveScene("master.max", GetParam().master)));
  }
  // MastMod gone from every node left; the other node's own level kept.
  static void ExpectMastModGone(const char* when, bool lastDeleted = true) {
    using Names = std::vector<std::string>;
    const BroughtBackCase& c = GetParam();
    const bool ownLevel = WStr(c.other) == WStr(L"B");
    for (const wchar_t* name : {L"A", c.other}) {
      const bool gone = lastDeleted && c.deletedLast && WStr(name) == WStr(c.deletedLast);
      ASSERT_EQ(Count(name), gone ? 0 : 1) << when;
      if (gone) continue;
      const Names expected = WStr(name) == WStr(L"B") && ownLevel ? Names{"FileBend"} : Names{};
      EXPECT_EQ(Modifiers(name), expected) << WStr(name).ToUTF8() << ", " << when;
    }
  }
};

TEST_P(SharedStackDeletionBroughtBackNodeTest, TheDeletedModifierStaysGone) {
  const BroughtBackCase& c = GetParam();
  Run(L"undo on (deleteModifier $A 1)");
  ExpectMastModGone("deleted", false);
  Run(WStr(L"undo on (delete $") + c.broughtBack + L")");
  Run(L"Vantorel.AdvancedReset references:#(1) parameters:#(9)");
  ASSERT_EQ(Count(c.broughtBack), 1);
  if (c.deletedLast) {
    ExpectMastModGone("brought back", false);
    Run(WStr(L"undo on (delete $") + c.deletedLast + L")");
  }
  ExpectMastModGone("reset");
  for (const char* when : {"first reload", "second reload"}) {
    ASSERT_EQ(Run(L"ref.Reload()").i, 1) << when;
    ExpectMastModGone(when);
  }
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene) +
      L"\nref = Vantorel.GetVantorel 1");
  ExpectMastModGone("reopened");
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  ExpectMastModGone("reopened and reloaded");
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SharedStackDeletionBroughtBackNodeTest,
    ::testing::Values(BroughtBackCase{"InstanceFirstInFileBack", kInstances, L"C", L"A", nullptr},
                      BroughtBackCase{"InstanceLastInFileBackThenFirstGone", kInstances, L"C", L"C", L"A"},
                      BroughtBackCase{"OwnLevelBelowBack", kOwnLevelAbove, L"B", L"A", nullptr},
                      BroughtBackCase{"OwnLevelAboveBackThenBelowGone", kOwnLevelAbove, L"B", L"B", L"A"}),
    [](const ::testing::TestParamInfo<BroughtBackCase>& info) { return std::string(info.param.name); });

// The user deletes a world-space modifier on A: an edit of A's own level,
// which C, brought back and left alone on the shared stack, does not take
// over, whether C has a world-space modifier of that name at that place, or
// none and the deleted one has the name of the shared modifier below.
struct WorldSpaceCase {
  const char* name;
  const wchar_t* worldSpace;   // the world-space modifiers the master adds
  std::vector<std::string> a;  // A's stack once its top modifier is deleted
  std::vector<std::string> c;  // C's stack throughout
};
void PrintTo(const WorldSpaceCase& c, std::ostream* os) { *os << c.name; }

class WorldSpaceDeletionBroughtBackNodeTest : public enginetest::SceneScriptFixture,
                                              public ::testing::WithParamInterface<WorldSpaceCase> {};

TEST_P(WorldSpaceDeletionBroughtBackNodeTest, TheOtherNodesOwnDeletionStaysItsOwn) {
  const WorldSpaceCase& c = GetParam();
  Run(L"ref = Vantorel.AddVantorel " + Quoted(SaveScene("master.max", WStr(kInstances) + L"\n" + c.worldSpace)));
  ASSERT_EQ(Modifiers(L"C"), c.c);
  Run(L"undo on (deleteModifier $A 1)");
  ASSERT_EQ(Modifiers(L"A"), c.a);
  Run(L"undo on (delete $C)\nVantorel.AdvancedReset references:#(1) parameters:#(9)\nundo on (delete $A)");
  EXPECT_EQ(Modifiers(L"C"), c.c);
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Modifiers(L"C"), c.c);
}

INSTANTIATE_TEST_SUITE_P(
    Modifiers, WorldSpaceDeletionBroughtBackNodeTest,
    ::testing::Values(WorldSpaceCase{"SameOnTheOther",
                                     L"addModifier a (bendWSM name:\"W\")\naddModifier c (bendWSM name:\"W\")",
                                     {"MastMod"},
                                     {"W", "MastMod"}},
                      WorldSpaceCase{"NamedAsTheSharedBelowAnother",
                                     L"addModifier a (bendWSM name:\"Wb\")\naddModifier a (bendWSM name:\"MastMod\")",
                                     {"Wb", "MastMod"},
                                     {"MastMod"}}),
    [](const ::testing::TestParamInfo<WorldSpaceCase>& info) { return std::string(info.param.name); });

// B, first in the file, stands on A's stack through a level of its own;
// both levels hold a bend named Bend. The user deletes B's own Bend: A,
// whose record is rebuilt after B's at each reload, does not take that
// deletion over, and keeps its Bend once B is deleted for good.
using OwnLevelDeletionOfTheOtherTest = enginetest::SceneScriptFixture;

TEST_F(OwnLevelDeletionOfTheOtherTest, StaysTheOthersOwn) {
  Run(L"ref = Vantorel.AddVantorel " +
      Quoted(SaveScene("master.max",
                       L"x = box name:\"X\"\naddModifier x (bend name:\"Bend\" angle:20)\nb = reference x\n"
                       L"b.name = \"B\"\nb.pos = [40,0,0]\naddModifier b (bend name:\"Bend\" angle:10)\n"
                       L"a = instance x\na.name = \"A\"\ndelete x")));
  using Names = std::vector<std::string>;
  ASSERT_EQ(Modifiers(L"B"), (Names{"Bend", "Bend"}));
  Run(L"undo on (deleteModifier $B 1)");
  ASSERT_EQ(Modifiers(L"B"), Names{"Bend"});
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Modifiers(L"B"), Names{"Bend"});
  Run(L"undo on (delete $B)");
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Modifiers(L"A"), Names{"Bend"});
}

// A and B share a stack of two file modifiers, B through a level of its
// own. The user deletes the bottom one, Low, on A, deletes A and brings it
// back with the reset of deleted nodes, then deletes B for good: A keeps
// Low's deletion alone through reloads, a save and an open. Where A comes
// after B in the file its new record is made once B's has put the deletion
// on the shared stack, and meets only High there: the deletion, below the
// shared levels' top, is counted as theirs by its place.
struct BelowTopCase {
  const char* name;
  const wchar_t* master;
};
void PrintTo(const BelowTopCase& c, std::ostream* os) { *os << c.name; }

constexpr const wchar_t* kTwoSharedAFirst =
    L"a = box name:\"A\"\naddModifier a (bend name:\"Low\")\naddModifier a (bend name:\"High\")\n"
    L"b = reference a\nb.name = \"B\"\nb.pos = [40,0,0]\naddModifier b (bend name:\"FileBend\")";
constexpr const wchar_t* kTwoSharedALast =
    L"x = box name:\"X\"\naddModifier x (bend name:\"Low\")\naddModifier x (bend name:\"High\")\n"
    L"b = reference x\nb.name = \"B\"\nb.pos = [40,0,0]\naddModifier b (bend name:\"FileBend\")\n"
    L"a = instance x\na.name = \"A\"\ndelete x";

class SharedStackDeletionBelowTopTest : public enginetest::SceneScriptFixture,
                                        public ::testing::WithParamInterface<BelowTopCase> {};

TEST_P(SharedStackDeletionBelowTopTest, StaysWithTheNodeBroughtBack) {
  using Names = std::vector<std::string>;
  const Names high{"High"};
  Run(L"ref = Vantorel.AddVantorel " + Quoted(SaveScene("master.max", GetParam().master)));
  ASSERT_EQ(Modifiers(L"B"), (Names{"FileBend", "High", "Low"}));
  Run(L"undo on (deleteModifier $A 2)");
  ASSERT_EQ(Modifiers(L"A"), high);
  Run(L"undo on (delete $A)\nVantorel.AdvancedReset references:#(1) parameters:#(9)");
  ASSERT_EQ(Count(L"A"), 1);
  EXPECT_EQ(Modifiers(L"A"), high) << "brought back";
  Run(L"undo on (delete $B)");
  for (const char* when : {"first reload", "second reload"}) {
    ASSERT_EQ(Run(L"ref.Reload()").i, 1) << when;
    EXPECT_EQ(Modifiers(L"A"), high) << when;
  }
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene) +
      L"\nref = Vantorel.GetVantorel 1");
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Modifiers(L"A"), high) << "reopened and reloaded";
}

INSTANTIATE_TEST_SUITE_P(FileOrders, SharedStackDeletionBelowTopTest,
                         ::testing::Values(BelowTopCase{"AFirst", kTwoSharedAFirst},
                                           BelowTopCase{"ALast", kTwoSharedALast}),
                         [](const ::testing::TestParamInfo<BelowTopCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
