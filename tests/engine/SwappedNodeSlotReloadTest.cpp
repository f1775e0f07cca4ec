// A material or transform controller the user puts in place of a referenced
// node's own with replaceInstances is the user's edit of the node, as an
// assignment to the node's slot is: a reload, and a save, reopen and
// reload, keep it. Undone, the swap gives the node back what it had before
// (the file's, or the user's own material it replaced), also after a
// reload; redone, it is the user's again.
#include <gtest/gtest.h>

#include <ostream>

#include "CaseNames.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

struct SwapCase {
  const char* name;
  const wchar_t* edit;    // run before the swap, after the reference came in
  const wchar_t* swap;    // the user's replaceInstances
  const wchar_t* read;    // a text that tells the slot's content apart
  const wchar_t* before;  // what read answers before the swap
  const wchar_t* after;   // and after it
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

const SwapCase kSwapCases[] = {
    {"FilesMaterial", L"", L"replaceInstances $Crate.material (standardMaterial name:\"Mine\")",
     L"$Crate.material.name", L"FileMat", L"Mine"},
    // The node's material is already the user's: the swap replaces an
    // override, and its undo gives that override back.
    {"UsersMaterial", L"$Crate.material = standardMaterial name:\"First\"",
     L"replaceInstances $Crate.material (standardMaterial name:\"Mine\")", L"$Crate.material.name", L"First",
     L"Mine"},
    {"TransformController", L"", L"replaceInstances $Crate.controller (lookat())", L"$Crate.controller as string",
     L"<Position/Rotation/Scale>", L"<LookAt>"},
};

class SwappedNodeSlotReloadTest : public enginetest::SceneScriptFixture,
                                  public ::testing::WithParamInterface<SwapCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr master =
        SaveScene("master.max", L"box name:\"Crate\" height:25 material:(standardMaterial name:\"FileMat\")");
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nref = Vantorel.AddVantorel " + Quoted(master) + L"\n" +
        GetParam().edit);
  }
  static WStr Read() { return Run(WStr(L"(") + GetParam().read + L")").GetText(); }
  static void Swap() { Run(WStr(L"undo on (") + GetParam().swap + L")"); }
};

TEST_P(SwappedNodeSlotReloadTest, TheNodeKeepsWhatTheUserPutInPlace) {
  const SwapCase& c = GetParam();
  ASSERT_EQ(Read(), WStr(c.before));
  Swap();
  ASSERT_EQ(Read(), WStr(c.after));
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Read(), WStr(c.after));
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Read(), WStr(c.after));
  Run(L"(Vantorel.GetVantorel 1).Reload()");
  EXPECT_EQ(Read(), WStr(c.after));
  EXPECT_FLOAT_EQ(Run(L"$Crate.height").f, 25.0f);
}

TEST_P(SwappedNodeSlotReloadTest, AnUndoneSwapGivesBackWhatTheNodeHad) {
  const SwapCase& c = GetParam();
  Swap();
  Run(L"actionMan.executeAction 0 \"40015\"");
  ASSERT_EQ(Read(), WStr(c.before));
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Read(), WStr(c.before));

  Swap();
  Run(L"actionMan.executeAction 0 \"40015\"\nactionMan.executeAction 0 \"40016\"");
  ASSERT_EQ(Read(), WStr(c.after));
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Read(), WStr(c.after));
}

INSTANTIATE_TEST_SUITE_P(Slots, SwappedNodeSlotReloadTest, ::testing::ValuesIn(kSwapCases), testsupport::CaseNames());

// The reference's record of the file's material stays with the file's
// material when the user swaps the user's own in its place: what the record
// does to its material (the name prefix on and off, the user's name for the
// file's material) must not reach the user's material.
class SwappedMaterialRecordTest : public enginetest::SceneScriptFixture {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    const WStr master =
        SaveScene("master.max", L"box name:\"Crate\" material:(standardMaterial name:\"FileMat\")");
    Run(L"scene = " + Quoted(FilePath("scene.max")) + L"\nref = Vantorel.AddVantorel " + Quoted(master) +
        L"\nmine = standardMaterial name:\"Mine\"\nundo on (replaceInstances $Crate.material mine)");
  }
  static std::wstring Text(const wchar_t* expr) { return Run(WStr(L"(") + expr + L")").GetText().data(); }
};

TEST_F(SwappedMaterialRecordTest, ThePrefixSwitchLeavesTheUsersMaterialItsName) {
  Run(L"ref.UseNamePrefix = true");
  EXPECT_EQ(Text(L"mine.name"), L"Mine");
  Run(L"ref.UseNamePrefix = false");
  EXPECT_EQ(Text(L"mine.name"), L"Mine");
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Text(L"$Crate.material.name"), L"Mine");
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene\n(Vantorel.GetVantorel 1).Reload()");
  EXPECT_EQ(Text(L"$Crate.material.name"), L"Mine");
}

// The user renames the own material after the swap: that is no rename of
// the file's material, which the node gets back when the user takes the swap
// back after a reload.
TEST_F(SwappedMaterialRecordTest, RenamingTheUsersMaterialIsNoRenameOfTheFiles) {
  Run(L"undo on (mine.name = \"Renamed\")");
  ASSERT_EQ(Run(L"ref.Reload()").i, 1);
  EXPECT_EQ(Text(L"$Crate.material.name"), L"Renamed");
  Run(L"Vantorel.AdvancedReset references:#(1) parameters:#(4)");
  EXPECT_EQ(Text(L"$Crate.material.name"), L"FileMat");
}

}  // namespace
