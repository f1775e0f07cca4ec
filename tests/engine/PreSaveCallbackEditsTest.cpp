// A user's pre-save callback added once the references are in the scene (a
// pipeline script renaming to conventions, moving or deleting helpers'
// nodes before each save) runs before the plug-in prepares the scene for
// the file: its edits of referenced nodes are the user's, the file it
// saves keeps them, and so do a reload and a later save, open and reload.
#include <gtest/gtest.h>

#include <string>

#include "NotifyCodes.h"
#include "core/OperationState.h"
#include "engine/OperationGuard.h"
#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UserCallback.h"

namespace presavecallback {

struct EditCase {
  const char* name;
  bool kept;  // the reference is kept in the scene (PersistRef)
  const MCHAR* edit;
  // Answers 1 when the edit is in the scene.
  const MCHAR* check;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

constexpr const MCHAR* kRenamed = L"if $Crate == undefined and $MyCrate != undefined then 1 else 0";
constexpr const MCHAR* kMoved = L"if $Crate != undefined and $Crate.pos.x == 5.0 then 1 else 0";
constexpr const MCHAR* kDeleted = L"if $Lid == undefined and $Crate != undefined then 1 else 0";

const EditCase kCases[] = {
    {"Rename", false, L"$Crate.name = \"MyCrate\"", kRenamed},
    {"Move", false, L"$Crate.pos = [5,5,5]", kMoved},
    {"Delete", false, L"delete $Lid", kDeleted},
    {"RenameKept", true, L"$Crate.name = \"MyCrate\"", kRenamed},
    {"MoveKept", true, L"$Crate.pos = [5,5,5]", kMoved},
    {"DeleteKept", true, L"delete $Lid", kDeleted},
};

class PreSaveCallbackEditsTest : public enginetest::SceneScriptFixture, public ::testing::WithParamInterface<EditCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    Run(L"m1 = " + Quoted(FilePath("m1.max")) + L"\nsaved = " + Quoted(FilePath("saved.max")) +
        L"\nbox name:\"Crate\" pos:[10,0,0]\nbox name:\"Lid\" pos:[0,10,0]\nsaveMaxFile m1\nresetMaxFile #noPrompt\n");
  }

  void ExpectEdit(const EditCase& c, const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(Run(WStr(c.check)).i, 1);
    EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
    EXPECT_FALSE(IsReferenceOperationRunning());
    EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  }
  static void ReloadAll() { Run(L"Vantorel.ReloadVantorel (for i = 1 to Vantorel.NumVantorel() collect i)"); }
};

TEST_P(PreSaveCallbackEditsTest, EditIsTheUsersAndTheFileKeepsIt) {
  const EditCase& c = GetParam();
  Run(WStr(L"ref = Vantorel.AddVantorel m1\n") + (c.kept ? L"ref.PersistRef = true\n" : L""));
  {
    const enginetest::UserCallback callback(NOTIFY_FILE_PRE_SAVE, WStr(c.edit));
    Run(L"saveMaxFile saved");
    ASSERT_TRUE(callback.Ran());
  }
  ExpectEdit(c, "after the save");
  Run(L"resetMaxFile #noPrompt\nloadMaxFile saved");
  ExpectEdit(c, "in the saved file");
  ReloadAll();
  ExpectEdit(c, "after the file's reload");
  Run(L"saveMaxFile saved\nresetMaxFile #noPrompt\nloadMaxFile saved");
  ExpectEdit(c, "after a save and open");
  ReloadAll();
  ExpectEdit(c, "after a save, open and reload");
}

TEST_P(PreSaveCallbackEditsTest, EditSurvivesAReloadAfterTheSave) {
  const EditCase& c = GetParam();
  Run(WStr(L"ref = Vantorel.AddVantorel m1\n") + (c.kept ? L"ref.PersistRef = true\n" : L""));
  {
    const enginetest::UserCallback callback(NOTIFY_FILE_PRE_SAVE, WStr(c.edit));
    Run(L"saveMaxFile saved");
    ASSERT_TRUE(callback.Ran());
  }
  ReloadAll();
  ExpectEdit(c, "after a reload");
}

INSTANTIATE_TEST_SUITE_P(Cases, PreSaveCallbackEditsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

}  // namespace presavecallback
