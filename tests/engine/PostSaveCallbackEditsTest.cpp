// A user's post-save callback added before the scene with references was
// opened (a start-up script's, say): the plug-in registers its handlers
// again with the first helper the open makes, after the user's callback.
// The callback still runs on the scene as it was before the save: it finds
// the referenced nodes in their places, its edits of them and of the
// user's own nodes are the user's, and they survive a reload and a save,
// open and reload, as the same edits made outside the save do.
#include <gtest/gtest.h>

#include <string>

#include "NotifyCodes.h"
#include "core/OperationState.h"
#include "engine/OperationGuard.h"
#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UserCallback.h"

namespace postsavecallback {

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
// The user's node under a referenced one, linked to another of the user's
// nodes, keeps its place in the world.
constexpr const MCHAR* kRelinked =
    L"if $Kid.parent == $Floor and $Kid.pos.x == 1.0 and $Kid.pos.z == 3.0 then 1 else 0";

const EditCase kCases[] = {
    {"Rename", false, L"$Crate.name = \"MyCrate\"", kRenamed},
    {"Move", false, L"$Crate.pos = [5,5,5]", kMoved},
    {"Delete", false, L"delete $Lid", kDeleted},
    {"RelinkUsersNode", false, L"$Kid.parent = $Floor", kRelinked},
    {"RenameKept", true, L"$Crate.name = \"MyCrate\"", kRenamed},
    {"MoveKept", true, L"$Crate.pos = [5,5,5]", kMoved},
    {"DeleteKept", true, L"delete $Lid", kDeleted},
    {"RelinkUsersNodeKept", true, L"$Kid.parent = $Floor", kRelinked},
};

class PostSaveCallbackEditsTest : public enginetest::SceneScriptFixture,
                                  public ::testing::WithParamInterface<EditCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    Run(L"m1 = " + Quoted(FilePath("m1.max")) + L"\nsceneFile = " + Quoted(FilePath("scene.max")) + L"\nsaved = " +
        Quoted(FilePath("saved.max")) +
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

TEST_P(PostSaveCallbackEditsTest, EditIsTheUsersAndSurvivesSaveOpenAndReload) {
  const EditCase& c = GetParam();
  Run(WStr(L"ref = Vantorel.AddVantorel m1\n") + (c.kept ? L"ref.PersistRef = true\n" : L"") +
      L"box name:\"Floor\" pos:[0,0,-10]\nbox name:\"Kid\" pos:[1,2,3] parent:$Crate\n"
      L"saveMaxFile sceneFile\nresetMaxFile #noPrompt");
  {
    const enginetest::UserCallback callback(NOTIFY_FILE_POST_SAVE, WStr(c.edit));
    Run(L"loadMaxFile sceneFile\nsaveMaxFile saved");
    ASSERT_TRUE(callback.Ran());
  }
  ExpectEdit(c, "after the save");
  ReloadAll();
  ExpectEdit(c, "after a reload");
  Run(L"saveMaxFile saved\nresetMaxFile #noPrompt\nloadMaxFile saved");
  ExpectEdit(c, "after a save and open");
  ReloadAll();
  ExpectEdit(c, "after a save, open and reload");
}

INSTANTIATE_TEST_SUITE_P(Cases, PostSaveCallbackEditsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });


// A record that takes part of its object out for the file (a TextPlus
// object's element nodes, once the user changed its elements) has it back
// before a user's post-save callback runs: the callback sees the elements,
// and one it appends goes after them.
class PostSaveCallbackRecordsTest : public enginetest::SceneScriptFixture {};

TEST_F(PostSaveCallbackRecordsTest, TextElementsAreBackForTheCallback) {
  Run(L"fn elementNames n = (local t = \"\"; for e in (textPlusElements n) do t += e.name + \" \"; t)\n"
      L"t = textPlus name:\"Title\" text:\"Hi\" elementMode:2\nappendTextPlusElement t (box name:\"E1\")\n"
      L"saveMaxFile " + Quoted(FilePath("text.max")) + L"\nresetMaxFile #noPrompt\n"
      L"ref = Vantorel.AddVantorel " + Quoted(FilePath("text.max")) + L"\n"
      L"appendTextPlusElement $Title (box name:\"Mine1\")\nseen = \"\"");
  {
    const enginetest::UserCallback callback(
        NOTIFY_FILE_POST_SAVE, L"seen = elementNames $Title\nappendTextPlusElement $Title (box name:\"Mine2\")");
    Run(L"saveMaxFile " + Quoted(FilePath("scene.max")));
    ASSERT_TRUE(callback.Ran());
  }
  EXPECT_EQ(Run(L"seen").GetText().str(), L"E1 Mine1 ");
  EXPECT_EQ(Run(L"elementNames $Title").GetText().str(), L"E1 Mine1 Mine2 ");
}

}  // namespace postsavecallback
