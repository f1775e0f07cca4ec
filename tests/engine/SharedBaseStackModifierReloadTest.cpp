// Three referenced nodes share one box: A and C are instances of it, B
// stands on it through a derived object of its own holding a bend. A
// modifier the user puts on A (or C) lands on a new level over the box,
// which all three share, B below its own bend; one put on B lands on B's
// own level. Whatever the order of the nodes in the master, each reload, a
// save and an open, and a change of the master leave the user's modifier
// once, where the user put it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DerivedObject.h"
#include "ModifierStack.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

struct SharedBaseCase {
  const char* name;
  const wchar_t* master;  // makes A, C and B (its bend named FileBend) from a box of height H
  const wchar_t* edited;  // the node the user puts the modifier on
};
void PrintTo(const SharedBaseCase& c, std::ostream* os) { *os << c.name; }

// B made before the others, its box then swapped for theirs.
constexpr const wchar_t* kBentFirst =
    L"b = box name:\"B\" pos:[40,0,0] height:H\naddModifier b (bend name:\"FileBend\" angle:10)\n"
    L"a = box name:\"A\" height:H\nc = instance a\nc.name = \"C\"\nc.pos = [-40,0,0]\n"
    L"replaceInstances b.baseObject a.baseObject";
constexpr const wchar_t* kBentLast =
    L"a = box name:\"A\" height:H\nc = instance a\nc.name = \"C\"\nc.pos = [-40,0,0]\n"
    L"b = box name:\"B\" pos:[40,0,0] height:H\naddModifier b (bend name:\"FileBend\" angle:10)\n"
    L"replaceInstances b.baseObject a.baseObject";
// B a reference of a box the file does not keep, made before A and C.
constexpr const wchar_t* kReferenceFirst =
    L"x = box name:\"X\" height:H\nb = reference x\nb.name = \"B\"\nb.pos = [40,0,0]\n"
    L"addModifier b (bend name:\"FileBend\" angle:10)\na = instance x\na.name = \"A\"\n"
    L"c = instance x\nc.name = \"C\"\nc.pos = [-40,0,0]\ndelete x";
constexpr const wchar_t* kReferenceBetween =
    L"a = box name:\"A\" height:H\nb = reference a\nb.name = \"B\"\nb.pos = [40,0,0]\n"
    L"addModifier b (bend name:\"FileBend\" angle:10)\nc = instance a\nc.name = \"C\"\nc.pos = [-40,0,0]";

class SharedBaseStackModifierReloadTest : public enginetest::SceneScriptFixture,
                                          public ::testing::WithParamInterface<SharedBaseCase> {
 public:
  // The names of the modifiers on every level of the node's stack, top first.
  static std::vector<std::string> Modifiers(const MCHAR* name) {
    std::vector<std::string> names;
    INode* node = Node(name);
    if (!node) return names;
    for (IDerivedObject* d : host::NodeStackLevels(*node))
      for (int i = 0; i < d->NumModifiers(); ++i) names.push_back(WStr(d->GetModifier(i)->GetName(false)).ToUTF8());
    return names;
  }

 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    master_ = SaveScene("master.max", Master(L"25"));
    taller_ = SaveScene("taller.max", Master(L"40"));
    Run(L"ref = Vantorel.AddVantorel " + Quoted(master_));
  }
  static WStr Master(const wchar_t* height) { return WStr(L"H = ") + height + L"\n" + GetParam().master; }
  // The stacks as the user's modifier left them: on A's and C's shared
  // object (B standing on it below its bend), or on B's own level.
  static void ExpectTheUsersModifierOnce(bool added, const char* when) {
    ASSERT_EQ(Count(L"A"), 1) << when;
    ASSERT_EQ(Count(L"B"), 1) << when;
    ASSERT_EQ(Count(L"C"), 1) << when;
    const bool onB = WStr(GetParam().edited) == WStr(L"B");
    using Names = std::vector<std::string>;
    const Names shared = added && !onB ? Names{"UB"} : Names{};
    EXPECT_EQ(Modifiers(L"A"), shared) << when;
    EXPECT_EQ(Modifiers(L"C"), shared) << when;
    const Names bent = !added ? Names{"FileBend"} : onB ? Names{"UB", "FileBend"} : Names{"FileBend", "UB"};
    EXPECT_EQ(Modifiers(L"B"), bent) << when;
    Object* object = Node(L"A")->GetObjectRef();
    EXPECT_EQ(Node(L"C")->GetObjectRef(), object) << when;
    bool standsOnIt = false;
    for (IDerivedObject* d : host::NodeStackLevels(*Node(L"B"))) standsOnIt = standsOnIt || d->GetObjRef() == object;
    EXPECT_TRUE(standsOnIt) << when;
  }
  WStr master_;
  WStr taller_;
};

TEST_P(SharedBaseStackModifierReloadTest, TheUsersModifierStaysOnceThroughReloadsSaveOpenAndANewMaster) {
  Run(WStr(L"undo on (addModifier $") + GetParam().edited + L" (bend name:\"UB\" angle:30))");
  ExpectTheUsersModifierOnce(true, "added");
  for (const char* when : {"first reload", "second reload"}) {
    ASSERT_EQ(Run(L"ref.Reload()").i, 1) << when;
    ExpectTheUsersModifierOnce(true, when);
  }
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene) +
      L"\nref = Vantorel.GetVantorel 1");
  ExpectTheUsersModifierOnce(true, "reopened");
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  ExpectTheUsersModifierOnce(true, "reopened and reloaded");
  std::filesystem::copy_file(taller_.ToUTF8(), master_.ToUTF8(), std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  ExpectTheUsersModifierOnce(true, "new master");
  EXPECT_FLOAT_EQ(Run(L"$A.height").f, 40.0f);
  EXPECT_FLOAT_EQ(Run(L"$B.height").f, 40.0f);
  EXPECT_FLOAT_EQ(Run(WStr(L"$") + GetParam().edited + L".modifiers[1].angle").f, 30.0f);
}

TEST_P(SharedBaseStackModifierReloadTest, AnUndoneAddLeavesNothingAndItsRedoStaysOnce) {
  Run(WStr(L"undo on (addModifier $") + GetParam().edited + L" (bend name:\"UB\" angle:30))");
  Run(L"actionMan.executeAction 0 \"40015\"");
  ExpectTheUsersModifierOnce(false, "undone");
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  ExpectTheUsersModifierOnce(false, "undone and reloaded");
  Run(L"undo on (addModifier $" + WStr(GetParam().edited) + L" (bend name:\"UB\" angle:30))");
  Run(L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"");
  ExpectTheUsersModifierOnce(true, "redone");
  for (const char* when : {"redone and reloaded", "reloaded again"}) {
    ASSERT_EQ(Run(L"ref.Reload()").i, 1) << when;
    ExpectTheUsersModifierOnce(true, when);
  }
}

// A new master gives A and C a bend of their own: the modifier the user put
// on C goes onto their level, and B, which stood on it through the shared
// level the new master no longer has, keeps it once on its own level.
using SharedLevelDroppedReloadTest = enginetest::SceneScriptFixture;

// The shape's last line, its swap of B's box, made by a function Join.
WStr Joined(const wchar_t* shape) {
  const std::wstring text(shape);
  const std::wstring swap = L"replaceInstances b.baseObject a.baseObject";
  return WStr((text.substr(0, text.rfind(swap)) + L"Join b a").c_str());
}

TEST_F(SharedLevelDroppedReloadTest, TheUsersModifierStaysOnceOnEachNode) {
  for (const wchar_t* shape : {kBentFirst, kBentLast}) {
    Run(L"resetMaxFile #noPrompt");
    const WStr master = SaveScene("master.max", WStr(L"H = 25\n") + shape);
    // A's bend comes before B is put on A's box, so B does not stand on it.
    const WStr own = SaveScene("own.max", L"H = 25\nfn Join b a = (addModifier a (bend name:\"FileA\"); "
                                          L"replaceInstances b.baseObject a.baseObject)\n" +
                                              Joined(shape));
    Run(L"ref = Vantorel.AddVantorel " + Quoted(master) + L"\naddModifier $C (bend name:\"UB\")\nref.Reload()");
    std::filesystem::copy_file(own.ToUTF8(), master.ToUTF8(), std::filesystem::copy_options::overwrite_existing);
    for (const char* when : {"new master", "reloaded again"}) {
      ASSERT_EQ(Run(L"ref.Reload()").i, 1) << when;
      using Names = std::vector<std::string>;
      EXPECT_EQ(SharedBaseStackModifierReloadTest::Modifiers(L"A"), (Names{"UB", "FileA"})) << when;
      EXPECT_EQ(SharedBaseStackModifierReloadTest::Modifiers(L"C"), (Names{"UB", "FileA"})) << when;
      EXPECT_EQ(SharedBaseStackModifierReloadTest::Modifiers(L"B"), (Names{"FileBend", "UB"})) << when;
    }
  }
}

// The user puts one bend on A, over the box all three share, and the same
// bend again on B's own level: B shows it twice, above and below its
// FileBend. Each reload, and a save and an open, keep both places.
using SameModifierOnBothLevelsTest = enginetest::SceneScriptFixture;

TEST_F(SameModifierOnBothLevelsTest, StaysOnBothLevels) {
  for (const wchar_t* shape : {kBentFirst, kBentLast}) {
    Run(L"resetMaxFile #noPrompt");
    const WStr master = SaveScene("master.max", WStr(L"H = 25\n") + shape);
    Run(L"ref = Vantorel.AddVantorel " + Quoted(master) +
        L"\nub = bend name:\"UB\" angle:30\nundo on (addModifier $A ub)\nundo on (addModifier $B ub)");
    const auto expectBoth = [](const char* when) {
      using Names = std::vector<std::string>;
      EXPECT_EQ(SharedBaseStackModifierReloadTest::Modifiers(L"A"), Names{"UB"}) << when;
      EXPECT_EQ(SharedBaseStackModifierReloadTest::Modifiers(L"C"), Names{"UB"}) << when;
      EXPECT_EQ(SharedBaseStackModifierReloadTest::Modifiers(L"B"), (Names{"UB", "FileBend", "UB"})) << when;
    };
    expectBoth("added");
    for (const char* when : {"first reload", "second reload"}) {
      ASSERT_EQ(Run(L"ref.Reload()").i, 1) << when;
      expectBoth(when);
    }
    const WStr scene = FilePath("scene.max");
    Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene) +
        L"\nref = Vantorel.GetVantorel 1");
    expectBoth("reopened");
    ASSERT_EQ(Run(L"ref.Reload()").i, 1);
    expectBoth("reopened and reloaded");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SharedBaseStackModifierReloadTest,
    ::testing::Values(SharedBaseCase{"BentFirstAddOnA", kBentFirst, L"A"},
                      SharedBaseCase{"BentFirstAddOnC", kBentFirst, L"C"},
                      SharedBaseCase{"BentFirstAddOnB", kBentFirst, L"B"},
                      SharedBaseCase{"BentLastAddOnA", kBentLast, L"A"},
                      SharedBaseCase{"BentLastAddOnC", kBentLast, L"C"},
                      SharedBaseCase{"BentLastAddOnB", kBentLast, L"B"},
                      SharedBaseCase{"ReferenceFirstAddOnA", kReferenceFirst, L"A"},
                      SharedBaseCase{"ReferenceFirstAddOnC", kReferenceFirst, L"C"},
                      SharedBaseCase{"ReferenceFirstAddOnB", kReferenceFirst, L"B"},
                      SharedBaseCase{"ReferenceBetweenAddOnA", kReferenceBetween, L"A"},
                      SharedBaseCase{"ReferenceBetweenAddOnC", kReferenceBetween, L"C"},
                      SharedBaseCase{"ReferenceBetweenAddOnB", kReferenceBetween, L"B"}),
    [](const ::testing::TestParamInfo<SharedBaseCase>& info) { return std::string(info.param.name); });

}  // namespace
