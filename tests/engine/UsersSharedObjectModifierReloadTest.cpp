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

}  // namespace
