// The Multi/Sub-Object record as a user meets it: slots of a referenced
// Multi/Sub-Object material edited in the scene (a sub-material swapped, a
// slot renamed, its id or on/off state changed, the slot count set) come
// back after reloads, saves and opens, written into the master's newest
// material, while slots the user never touched follow the master.
#include <gtest/gtest.h>

#include "DependentIterator.h"
#include "Hold.h"
#include "MultiMtl.h"
#include "SceneIO.h"
#include "refanim_kinds/RefAnimMultiSubMtl.h"
#include "tests/refanim_kinds/ReloadScriptScene.h"

namespace {

using kindstest::ReloadScriptScene;

// The master: a crate with a four-slot material.
const wchar_t* const kMaster =
    L"m = multiMaterial name:\"Multi\" numsubs:4\n"
    L"setSubMtl m 1 (standardMaterial name:\"Red\")\n"
    L"setSlotName m 4 \"Metal\"\n"
    L"crate = box name:\"Crate\" material:m\n";

// The master's author renames slot 4 and gives it another id, and adds a
// node.
const wchar_t* const kNextMaster =
    L"m = multiMaterial name:\"Multi\" numsubs:4\n"
    L"setSubMtl m 1 (standardMaterial name:\"Red\")\n"
    L"setSlotName m 4 \"Steel\"\n"
    L"setSlotID m 4 40\n"
    L"crate = box name:\"Crate\" material:m\n"
    L"shelf = box name:\"Shelf\"\n"
    L"next = #(crate, shelf)\n";

struct SlotEdit {
  const char* label;
  const wchar_t* edit;   // on m, the crate's material
  const wchar_t* check;  // an expression on m
  const wchar_t* expected;
  bool slot4Untouched;  // slot 4 follows the master
};

const SlotEdit kEdits[] = {
    {"SubMaterialSwapped", L"setSubMtl m 2 (standardMaterial name:\"Mine\")", L"(getSubMtl m 2).name", L"Mine", true},
    {"SlotRenamed", L"setSlotName m 3 \"Glass\"", L"getSlotName m 3", L"Glass", true},
    {"SlotID", L"setSlotID m 2 42", L"getSlotID m 2", L"42", true},
    {"SlotSwitchedOff", L"setSlotOn m 1 false", L"getSlotOn m 1", L"false", true},
    {"SlotCountReduced", L"m.numsubs = 2", L"m.numsubs", L"2", false},
    {"Slot4Renamed", L"setSlotName m 4 \"Gold\"", L"getSlotName m 4", L"Gold", false},
};

class SlotEditTest : public ReloadScriptScene, public ::testing::WithParamInterface<SlotEdit> {
 protected:
  void CheckAll(const SlotEdit& c, const char* when) {
    Run(L"m = $Crate.material");
    EXPECT_EQ(Show(c.check), WStr(c.expected)) << when;
    EXPECT_EQ(Show(L"$Shelf.name"), WStr(L"Shelf")) << when;
    if (c.slot4Untouched) {
      EXPECT_EQ(Show(L"getSlotName m 4"), WStr(L"Steel")) << when;
      EXPECT_EQ(Show(L"getSlotID m 4"), WStr(L"40")) << when;
      EXPECT_EQ(Show(L"(getSubMtl m 1).name"), WStr(L"Red")) << when;
    }
  }
};

TEST_P(SlotEditTest, UsersSlotsComeBackWithTheMastersChanges) {
  const SlotEdit& c = GetParam();
  MakeMaster(kMaster);
  Reference();
  Run(WStr(L"m = $Crate.material\n") + c.edit);
  ASSERT_EQ(Show(c.check), WStr(c.expected));
  RewriteMaster(kNextMaster);
  Reload();
  CheckAll(c, "after the reload");
  SaveAndOpen();
  CheckAll(c, "after the open");
  Reload();
  CheckAll(c, "after a second reload");
}

INSTANTIATE_TEST_SUITE_P(Edits, SlotEditTest, ::testing::ValuesIn(kEdits),
                         [](const ::testing::TestParamInfo<SlotEdit>& info) { return info.param.label; });

// A slot the user changed twice keeps the second change; one that was
// undone follows the file again.
TEST_F(ReloadScriptScene, LastSlotEditWinsAndUndoneEditsFollowTheFile) {
  MakeMaster(kMaster);
  Reference();
  Run(L"m = $Crate.material\n"
      L"setSubMtl m 3 (standardMaterial name:\"First\")\n"
      L"setSubMtl m 3 (standardMaterial name:\"Second\")\n"
      L"undo on (setSlotName m 4 \"Undone\")\n");
  ASSERT_TRUE(theHold.Undo());
  ASSERT_EQ(Show(L"getSlotName m 4"), WStr(L"Metal"));
  RewriteMaster(kNextMaster);
  Reload();
  Run(L"m = $Crate.material");
  EXPECT_EQ(Show(L"(getSubMtl m 3).name"), WStr(L"Second"));
  EXPECT_EQ(Show(L"getSlotName m 4"), WStr(L"Steel"));
}

// Undo and redo keep the record in step with the material.
TEST_F(ReloadScriptScene, RedoneSlotEditIsTheUsersAgain) {
  MakeMaster(kMaster);
  Reference();
  Run(L"m = $Crate.material\nundo on (setSlotName m 3 \"Glass\")\n");
  ASSERT_TRUE(theHold.Undo());
  ASSERT_TRUE(theHold.Redo());
  RewriteMaster(kNextMaster);
  Reload();
  Run(L"m = $Crate.material");
  EXPECT_EQ(Show(L"getSlotName m 3"), WStr(L"Glass"));
}

// A slot beyond the user's slot count stays recorded but is not written.
TEST_F(ReloadScriptScene, SlotsBeyondTheUsersCountAreKeptButNotWritten) {
  MakeMaster(kMaster);
  Reference();
  Run(L"m = $Crate.material\nsetSlotName m 4 \"Gold\"\nm.numsubs = 3\n");
  RewriteMaster(kNextMaster);
  Reload();
  Run(L"m = $Crate.material");
  EXPECT_EQ(Show(L"m.numsubs"), WStr(L"3"));
  Run(L"m.numsubs = 4");
  EXPECT_EQ(Show(L"getSlotName m 4"), WStr(L""));
}

// ---- the record's file chunks ----

class MultiSubRecordFileTest : public ReloadScriptScene {};

TEST_F(MultiSubRecordFileTest, DescriptionListsEveryTable) {
  MakeMaster(kMaster);
  Reference();
  Run(L"m = $Crate.material\nsetSlotName m 3 \"Gl%sass\"\nsetSlotID m 2 9\nsetSlotOn m 1 false\nm.numsubs = 5\n");
  ReferenceTarget* mtl = nullptr;
  {
    FPValue v = Run(L"$Crate.material");
    mtl = v.r;
  }
  ASSERT_NE(mtl, nullptr);
  RefAnimMultiSubMtl* record = nullptr;
  DependentIterator it(mtl);
  for (ReferenceMaker* m = it.Next(); m; m = it.Next())
    if (auto* r = dynamic_cast<RefAnimMultiSubMtl*>(m)) record = r;
  ASSERT_NE(record, nullptr);
  const WStr text = record->GetDataString();
  EXPECT_NE(text.str().find(L"\nNumMtls: 5"), std::wstring::npos) << text.ToUTF8();
  EXPECT_NE(text.str().find(L"\nChanged IDs: 9(1), "), std::wstring::npos) << text.ToUTF8();
  EXPECT_NE(text.str().find(L"\nChanged Names: Gl%sass(2), "), std::wstring::npos) << text.ToUTF8();
  EXPECT_NE(text.str().find(L"\nChanged States: 0(0), "), std::wstring::npos) << text.ToUTF8();
}

}  // namespace
