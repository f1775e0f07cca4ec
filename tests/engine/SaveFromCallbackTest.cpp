// A scene save asked for by a user's callback while a reference operation or
// another save runs is refused: the callback's save answers false and the
// listener says why, no file is written, and the running work ends as if
// the callback had not asked. A plain save afterwards writes each
// referenced node once, with the user's edits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "NotifyCodes.h"
#include "SceneFile.h"
#include "engine/OperationGuard.h"
#include "tests/engine/SceneScriptFixture.h"
#include "tests/engine/UserCallback.h"

namespace {

using enginetest::UserCallback;

struct SaveCase {
  const char* name;
  bool kept;  // the reference is kept in the scene (PersistRef)
  int notification;
  int at;  // the broadcast of the notification the callback saves on
  const MCHAR* operation;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class SaveFromCallbackScene : public enginetest::SceneScriptFixture {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    Run(L"box name:\"Crate\"\nbox name:\"Lid\" parent:$Crate\nsaveMaxFile " + Quoted(FilePath("m1.max")) +
        L"\nresetMaxFile #noPrompt\n"
        L"m1 = " + Quoted(FilePath("m1.max")) + L"\nfromCallback = " + Quoted(FilePath("callback.max")) +
        L"\nsaved = " + Quoted(FilePath("saved.max")) + L"\nafter = " + Quoted(FilePath("after.max")) + L"\ncopy = " +
        Quoted(FilePath("copy.max")) + L"\n");
  }
  bool Exists(const char* name) const { return std::filesystem::exists(FilePath(name).ToUTF8()); }
  // The user's edits of the referenced nodes are there, each node once.
  static void ExpectContentWithEdits(const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(Count(L"Crate"), 1);
    EXPECT_EQ(Count(L"MyLid"), 1);
    EXPECT_EQ(Count(L"Lid"), 0);
    EXPECT_EQ(Run(L"$Crate.pos.x").f, 5.0f);
  }
};

class SaveFromCallbackTest : public SaveFromCallbackScene, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveFromCallbackTest, IsRefusedAndWritesNothing) {
  const SaveCase& c = GetParam();
  Run(WStr(L"r = Vantorel.AddVantorel m1\n") + (c.kept ? L"r.PersistRef = true\n" : L"") +
      L"$Crate.pos = [5,5,5]\n$Lid.name = \"MyLid\"\ncallbackSaved = undefined");
  host::ClearListener();
  {
    UserCallback callback(c.notification, L"callbackSaved = saveMaxFile fromCallback", c.at);
    Run(WStr(c.operation));
    EXPECT_TRUE(callback.Ran());
  }
  EXPECT_NE(host::ListenerText().str().find(L"Saving the scene was refused: a reference operation is running"),
            std::wstring::npos)
      << host::ListenerText().ToUTF8();
  EXPECT_NE(Run(L"callbackSaved").i, TRUE);
  EXPECT_FALSE(Exists("callback.max"));
  EXPECT_FALSE(IsReferenceOperationRunning());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  ExpectContentWithEdits("after the operation");

  Run(L"saveMaxFile after\nresetMaxFile #noPrompt\nloadMaxFile after");
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
  ExpectContentWithEdits("after a save and an open");
  Run(L"(Vantorel.GetVantorel 1).Reload()");
  ExpectContentWithEdits("after a reload of the opened scene");
}

const SaveCase kSaveCases[] = {
    // The load's own records are rebuilt by a save's preparation.
    {"MergeDoneDuringReload", false, NOTIFY_MERGE_DONE, 1, L"r.Reload()"},
    {"PostMergeDuringReload", false, NOTIFY_FILE_POST_MERGE, 1, L"r.Reload()"},
    // Between the unload's deletions and the merge a kept reference has no
    // content in the scene.
    {"NodeDeletionDuringKeptReload", true, NOTIFY_SCENE_PRE_DELETED_NODE, 2, L"r.Reload()"},
    {"MergeDoneDuringKeptReload", true, NOTIFY_MERGE_DONE, 1, L"r.Reload()"},
    // A save's own preparation is still in the scene while the user's
    // pre-save callbacks run.
    {"PreSaveDuringASave", false, NOTIFY_FILE_PRE_SAVE, 1, L"saveMaxFile saved"},
    {"NodeAddedDuringASave", false, NOTIFY_SCENE_ADDED_NODE, 1, L"saveMaxFile saved"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SaveFromCallbackTest, ::testing::ValuesIn(kSaveCases),
                         [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

using SaveFromCallbackOutsideTest = SaveFromCallbackScene;

// Outside any operation the same callback's save goes through, and the
// plug-in's own save of a reference's nodes is no save from a callback.
TEST_F(SaveFromCallbackOutsideTest, SavesOutsideAnOperationAndTheReferencesOwnSaveGoThrough) {
  Run(L"r = Vantorel.AddVantorel m1\n$Crate.pos = [5,5,5]\n$Lid.name = \"MyLid\"");
  {
    UserCallback callback(NOTIFY_FILE_POST_MERGE, L"callbackSaved = saveMaxFile fromCallback");
    Run(L"mergeMaxFile m1");
    EXPECT_TRUE(callback.Ran());
  }
  EXPECT_EQ(Run(L"callbackSaved").i, TRUE);
  EXPECT_TRUE(Exists("callback.max"));
  EXPECT_EQ(Run(L"r.SaveAs copy").i, TRUE);
  EXPECT_TRUE(Exists("copy.max"));
}

// A save a callback starts outside any operation prepares and restores the
// scene as one the user starts directly: its own links (the user's node
// taken out of a lightened reference's tree for the write, and put back)
// are not the user's, however deep in the user's callbacks the save began.
TEST_F(SaveFromCallbackOutsideTest, SavesItsOwnLinksAsADirectSaveDoes) {
  // Mine depends on Crate, which the save lightens; Kid, the user's, hangs
  // below Lid and leaves the reference's tree for the write.
  Run(L"r = Vantorel.AddVantorel m1\nmine = box name:\"Mine\"\npc = position_constraint()\n"
      L"mine.controller.position = pc\npc.appendTarget $Crate 100\nkid = box name:\"Kid\"\nkid.parent = $Lid");
  {
    UserCallback callback(NOTIFY_NODE_USER_PROPERTIES_CHANGED, L"callbackSaved = saveMaxFile fromCallback");
    Run(L"setUserPropBuffer mine \"x=1\"");
    ASSERT_TRUE(callback.Ran());
  }
  ASSERT_EQ(Run(L"callbackSaved").i, TRUE);
  const MCHAR* kidsParent = L"(if $Kid.parent == undefined then \"root\" else $Kid.parent.name)";
  EXPECT_EQ(Run(kidsParent).GetText().ToUTF8(), "Lid") << "after the save";
  Run(L"resetMaxFile #noPrompt\nloadMaxFile fromCallback");
  ASSERT_EQ(Count(L"Kid"), 1);
  EXPECT_EQ(Run(kidsParent).GetText().ToUTF8(), "Lid") << "after the open";
  Run(L"(Vantorel.GetVantorel 1).Reload()");
  EXPECT_EQ(Run(kidsParent).GetText().ToUTF8(), "Lid") << "after the reload";
}

}  // namespace

namespace {

// A save from a callback of a scene open or reset: at the announcement the
// plug-in has let go of the references while their content is still in the
// scene, so the save is refused; once the new scene is in, it goes through
// and writes each referenced node once.
struct SceneChangeSaveCase {
  const char* name;
  int notification;
  const MCHAR* sceneChange;
  bool refused;
};

void PrintTo(const SceneChangeSaveCase& c, std::ostream* os) { *os << c.name; }

class SaveDuringSceneChangeTest : public SaveFromCallbackScene,
                                  public ::testing::WithParamInterface<SceneChangeSaveCase> {};

TEST_P(SaveDuringSceneChangeTest, IsRefusedUntilTheNewSceneIsIn) {
  const SceneChangeSaveCase& c = GetParam();
  Run(L"r = Vantorel.AddVantorel m1\n$Crate.pos = [5,5,5]\n$Lid.name = \"MyLid\"\nsaveMaxFile saved\n"
      L"callbackSaved = undefined");
  host::ClearListener();
  {
    UserCallback callback(c.notification, L"callbackSaved = saveMaxFile fromCallback");
    Run(WStr(c.sceneChange));
    EXPECT_TRUE(callback.Ran());
  }
  const bool refusal =
      host::ListenerText().str().find(L"Saving the scene was refused: the scene is being replaced") !=
      std::wstring::npos;
  EXPECT_EQ(refusal, c.refused) << host::ListenerText().ToUTF8();
  EXPECT_EQ(Exists("callback.max"), !c.refused);
  if (c.refused) return;
  Run(L"resetMaxFile #noPrompt\nloadMaxFile fromCallback");
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
  ExpectContentWithEdits("the file the callback saved, opened");
}

const SceneChangeSaveCase kSceneChangeCases[] = {
    {"PreOpen", NOTIFY_FILE_PRE_OPEN, L"loadMaxFile saved", true},
    {"PreReset", NOTIFY_SYSTEM_PRE_RESET, L"resetMaxFile #noPrompt", true},
    {"PostOpen", NOTIFY_FILE_POST_OPEN, L"loadMaxFile saved", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, SaveDuringSceneChangeTest, ::testing::ValuesIn(kSceneChangeCases),
                         [](const ::testing::TestParamInfo<SceneChangeSaveCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
