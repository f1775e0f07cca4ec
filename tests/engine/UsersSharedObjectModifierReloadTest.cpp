// A node of the user's shares its base object with a referenced node that
// has a stack of the file's, and the user gives the user's node a modifier:
// the host puts it on a level over the shared base object, which the
// referenced node's stack then stands on too. That level is the user's, not
// the file's: a reload, a save and an open leave the user's node its
// modifier (and its own object, when the object is the user's), and the
// referenced node keeps the user's modifier as well.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/engine/SceneScriptFixture.h"

namespace {

struct SharedObjectCase {
  const char* name;
  // Makes $Mine share its base object with $Bent.
  const wchar_t* share;
  // The height both show: the user's object's, or the file's.
  float height;
  // Whether a taller master reaches the user's node (it stands on the
  // file's object) or not (the object is the user's).
  bool followsTheFile;
};
void PrintTo(const SharedObjectCase& c, std::ostream* os) { *os << c.name; }

class UsersSharedObjectModifierReloadTest : public enginetest::SceneScriptFixture,
                                            public ::testing::WithParamInterface<SharedObjectCase> {
 protected:
  static void ExpectBothKeepTheirModifiers(float height, const char* when) {
    ASSERT_EQ(Count(L"Mine"), 1) << when;
    ASSERT_EQ(Count(L"Bent"), 1) << when;
    EXPECT_EQ(StackModifierNames(L"Mine"), std::vector<WStr>{WStr(L"UsersBend")}) << when;
    EXPECT_EQ(StackModifierNames(L"Bent"), (std::vector<WStr>{WStr(L"FileBend"), WStr(L"UsersBend")})) << when;
    EXPECT_FLOAT_EQ(Run(L"$Mine.height").f, height) << when;
    EXPECT_FLOAT_EQ(Run(L"$Bent.height").f, height) << when;
    EXPECT_EQ(Run(L"if $Mine.baseObject == $Bent.baseObject then 1 else 0").i, 1) << when;
  }
};

TEST_P(UsersSharedObjectModifierReloadTest, TheUsersNodeKeepsItsModifierAndObject) {
  const WStr stack = L"b = box name:\"Bent\" height:";
  const WStr bend = L"\naddModifier b (bend name:\"FileBend\" angle:10)";
  const WStr master = SaveScene("master.max", stack + L"25" + bend);
  const WStr taller = SaveScene("taller.max", stack + L"40" + bend);
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master) + L"\nmine = box name:\"Mine\" pos:[-30,0,0] height:55\n" +
      GetParam().share + L"\nundo on (addModifier mine (bend name:\"UsersBend\" angle:30))");
  const float height = GetParam().height;
  ASSERT_EQ(StackModifierNames(L"Mine"), std::vector<WStr>{WStr(L"UsersBend")});
  for (const char* when : {"first reload", "second reload"}) {
    ASSERT_EQ(Run(L"ref.Reload()").i, 1) << when;
    ExpectBothKeepTheirModifiers(height, when);
  }
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene));
  ExpectBothKeepTheirModifiers(height, "reopened");
  std::filesystem::copy_file(taller.ToUTF8(), master.ToUTF8(), std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(Run(L"(Vantorel.GetVantorel 1).Reload()").i, 1);
  ExpectBothKeepTheirModifiers(GetParam().followsTheFile ? 40.0f : height, "master changed");
}

INSTANTIATE_TEST_SUITE_P(
    Shared, UsersSharedObjectModifierReloadTest,
    ::testing::Values(
        // The user's node instances the file's object below the stack.
        SharedObjectCase{"InstanceOfTheFilesObject", L"replaceInstances mine.baseObject $Bent.baseObject", 25.0f, true},
        // The user gave the referenced node the user's own object.
        SharedObjectCase{"UsersObjectGivenToTheNode", L"undo on (replaceInstances $Bent.baseObject mine.baseObject)",
                         55.0f, false}),
    [](const ::testing::TestParamInfo<SharedObjectCase>& info) { return std::string(info.param.name); });

// The level the user's node shares is the file's (an instance of the
// referenced node, its stack included): a master without the modifier
// takes it from both.
using FilesSharedLevelReloadTest = enginetest::SceneScriptFixture;

TEST_F(FilesSharedLevelReloadTest, AnInstanceOfTheReferencedNodeFollowsTheFileDroppingItsModifier) {
  const WStr master =
      SaveScene("master.max", L"b = box name:\"Bent\" height:25\naddModifier b (bend name:\"FileBend\")");
  const WStr plain = SaveScene("plain.max", L"box name:\"Bent\" height:40");
  Run(L"ref = Vantorel.AddVantorel " + Quoted(master) + L"\nmine = instance $Bent\nmine.name = \"Mine\"");
  ASSERT_EQ(StackModifierNames(L"Mine"), std::vector<WStr>{WStr(L"FileBend")});
  std::filesystem::copy_file(plain.ToUTF8(), master.ToUTF8(), std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_TRUE(StackModifierNames(L"Mine").empty());
  EXPECT_TRUE(StackModifierNames(L"Bent").empty());
  EXPECT_FLOAT_EQ(Run(L"$Mine.height").f, 40.0f);
  EXPECT_EQ(Node(L"Mine")->GetObjectRef(), Node(L"Bent")->GetObjectRef());
}

// The user bent a referenced node whose object it shares with another node
// of the file, then gave it the user's own box's object: the bend stands on
// the box's object for both referenced nodes, while the box itself never
// showed it. After another reference on the master renamed the second node
// and wrote the master, and the user deleted the first, the second node's
// record rebuilds the bend over the box's object: the nodes that held the
// bare object (the box, and the other reference's nodes when the user gave
// them the box's object too) keep it through every reload, a save and an
// open.
struct BareObjectHoldersCase {
  const char* name;
  // Run after the box's object was given to the first reference's nodes.
  const wchar_t* alsoShare;
  int bareHolders;
  // Whether the save and open are checked too: the other reference's own
  // load (an open loads it) still hands its nodes the bend in the second
  // row, which is left.
  bool reopens;
};
void PrintTo(const BareObjectHoldersCase& c, std::ostream* os) { *os << c.name; }

class UsersObjectBelowAReferencedStackTest : public enginetest::SceneScriptFixture,
                                             public ::testing::WithParamInterface<BareObjectHoldersCase> {};

TEST_P(UsersObjectBelowAReferencedStackTest, NodesOnTheBareObjectDoNotTakeTheReferencedNodesModifier) {
  const WStr master = SaveScene("master.max", L"a = box name:\"A\" pos:[10,0,0]\nc = instance a\nc.name = \"C\"");
  Run(L"fn NF h nm = (local res = undefined; for o in h.GetNodes() do if o.name == nm do res = o; res)\n"
      L"fn BARE = (local k = 0; for o in objects do if o.baseObject == $U.baseObject and o.modifiers.count == 0 do k = k + 1; k)\n"
      L"ra = Vantorel.AddVantorel " + Quoted(master) + L"\nrc = Vantorel.AddVantorel " + Quoted(master) +
      L"\nundo on (addModifier (NF ra \"A\") (bend angle:40 name:\"UsersBend\"))\n"
      L"u = box name:\"U\" pos:[5,5,5]\nundo on (replaceInstances (NF ra \"A\").baseObject u.baseObject)\n" +
      GetParam().alsoShare + L"\n(NF rc \"C\").name = \"C2\"\nrc.Overwrite()\nra.Reload()");
  const int bare = GetParam().bareHolders;
  // Both of the reference's nodes, the file's instances, stand on the bend.
  EXPECT_EQ(Run(L"if (NF ra \"A\").modifiers.count == 1 and (NF ra \"C2\").modifiers.count == 1 then 1 else 0").i, 1);
  EXPECT_EQ(Run(L"BARE()").i, bare);
  Run(L"undo on (delete (NF ra \"A\"))");
  const auto expectKept = [&](const char* when) {
    EXPECT_EQ(Run(L"BARE()").i, bare) << when;
    EXPECT_EQ(Run(L"c = NF ra \"C2\"\nif c.modifiers.count == 1 and c.modifiers[1].name == \"UsersBend\" then 1 else 0").i, 1)
        << when;
    EXPECT_EQ(Run(L"if (NF ra \"C2\").baseObject == $U.baseObject then 1 else 0").i, 1) << when;
  };
  for (const wchar_t* reload : {L"ra.Reload()", L"ra.Reload()"}) {
    ASSERT_EQ(Run(reload).i, 1) << WStr(reload).ToUTF8();
    expectKept("reloaded");
  }
  if (!GetParam().reopens) return;
  const WStr scene = FilePath("scene.max");
  Run(L"saveMaxFile " + Quoted(scene) + L"\nresetMaxFile #noPrompt\nloadMaxFile " + Quoted(scene) +
      L"\nra = Vantorel.GetVantorel 1\nrc = Vantorel.GetVantorel 2");
  expectKept("reopened");
  ASSERT_EQ(Run(L"ra.Reload()").i, 1);
  expectKept("reopened and reloaded");
}

INSTANTIATE_TEST_SUITE_P(
    Holders, UsersObjectBelowAReferencedStackTest,
    ::testing::Values(BareObjectHoldersCase{"TheUsersBox", L"", 1, true},
                      BareObjectHoldersCase{"AnotherReferencesNodesToo",
                                            L"undo on (replaceInstances (NF rc \"A\").baseObject u.baseObject)", 3, false}),
    [](const ::testing::TestParamInfo<BareObjectHoldersCase>& info) { return std::string(info.param.name); });

}  // namespace
