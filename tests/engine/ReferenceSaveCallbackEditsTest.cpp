// A user's pre-save or post-save callback that runs while a reference's
// SaveAs or Overwrite writes the reference's nodes: its rename, move or
// deletion of a referenced node is the user's edit, as the same edit made
// before or after the operation is. The scene shows it, and a reload, a
// save of the scene, its open and a reload keep it.
#include <gtest/gtest.h>

#include <string>

#include "NotifyCodes.h"
#include "core/OperationState.h"
#include "engine/OperationGuard.h"
#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UserCallback.h"

namespace referencesavecallback {

struct EditCase {
  const char* name;
  int code;  // the callback's notification
  const MCHAR* operation;
  const MCHAR* edit;
  // Answers 1 when the edit is in the scene.
  const MCHAR* check;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

constexpr const MCHAR* kOverwrite = L"ref.Overwrite()";
constexpr const MCHAR* kSaveAs = L"ref.SaveAs copy";
constexpr const MCHAR* kRename = L"$Crate.name = \"MyCrate\"";
constexpr const MCHAR* kMove = L"$Crate.pos = [5,5,5]";
constexpr const MCHAR* kDelete = L"delete $Lid";
constexpr const MCHAR* kRenamed = L"if $Crate == undefined and $MyCrate != undefined then 1 else 0";
constexpr const MCHAR* kMoved = L"if $Crate != undefined and $Crate.pos.x == 5.0 then 1 else 0";
constexpr const MCHAR* kDeleted = L"if $Lid == undefined and $Crate != undefined then 1 else 0";

const EditCase kCases[] = {
    {"PreSaveRenameOverwrite", NOTIFY_FILE_PRE_SAVE, kOverwrite, kRename, kRenamed},
    {"PreSaveRenameSaveAs", NOTIFY_FILE_PRE_SAVE, kSaveAs, kRename, kRenamed},
    {"PreSaveMoveSaveAs", NOTIFY_FILE_PRE_SAVE, kSaveAs, kMove, kMoved},
    {"PreSaveDeleteOverwrite", NOTIFY_FILE_PRE_SAVE, kOverwrite, kDelete, kDeleted},
    {"PreSaveDeleteSaveAs", NOTIFY_FILE_PRE_SAVE, kSaveAs, kDelete, kDeleted},
    {"PostSaveRenameOverwrite", NOTIFY_FILE_POST_SAVE, kOverwrite, kRename, kRenamed},
    {"PostSaveRenameSaveAs", NOTIFY_FILE_POST_SAVE, kSaveAs, kRename, kRenamed},
    {"PostSaveMoveOverwrite", NOTIFY_FILE_POST_SAVE, kOverwrite, kMove, kMoved},
    {"PostSaveDeleteOverwrite", NOTIFY_FILE_POST_SAVE, kOverwrite, kDelete, kDeleted},
    {"PostSaveDeleteSaveAs", NOTIFY_FILE_POST_SAVE, kSaveAs, kDelete, kDeleted},
};

class ReferenceSaveCallbackEditsTest : public enginetest::SceneScriptFixture,
                                       public ::testing::WithParamInterface<EditCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    Run(L"m1 = " + Quoted(FilePath("m1.max")) + L"\ncopy = " + Quoted(FilePath("copy.max")) + L"\nsaved = " +
        Quoted(FilePath("saved.max")) +
        L"\nbox name:\"Crate\" pos:[10,0,0]\nbox name:\"Lid\" pos:[0,10,0]\nsaveMaxFile m1\nresetMaxFile #noPrompt\n"
        L"ref = Vantorel.AddVantorel m1");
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

TEST_P(ReferenceSaveCallbackEditsTest, EditIsTheUsersAndSurvivesReloadSaveAndOpen) {
  const EditCase& c = GetParam();
  {
    const enginetest::UserCallback callback(c.code, WStr(c.edit));
    ASSERT_EQ(Run(WStr(c.operation)).i, TRUE);
    ASSERT_TRUE(callback.Ran());
  }
  ExpectEdit(c, "after the operation");
  ReloadAll();
  ExpectEdit(c, "after a reload");
  Run(L"saveMaxFile saved\nresetMaxFile #noPrompt\nloadMaxFile saved");
  ExpectEdit(c, "after a save and open");
  ReloadAll();
  ExpectEdit(c, "after a save, open and reload");
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceSaveCallbackEditsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

}  // namespace referencesavecallback
