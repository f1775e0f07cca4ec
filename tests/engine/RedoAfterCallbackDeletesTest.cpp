// A user's script callback that deletes the reference helper nodes while a
// redo runs: the host's own record of the redone edit sends the
// notification, the deletion frees the reference's records, and the
// plug-in's records of the same edit run after it. They find their records
// gone and leave them; the redo ends, and the scene saves and opens again.
#include <gtest/gtest.h>

#include <filesystem>

#include "CaseNames.h"
#include "Directories.h"
#include "core/OperationState.h"
#include "tests/engine/SceneScriptFixture.h"

namespace {

constexpr const MCHAR* kDeleteHelperNodes = L"if Vantorel.NumVantorel() > 0 do delete (Vantorel.GetAllVantorel())";
constexpr const MCHAR* kList = L"$Handle.controller.rotation.x_rotation";

struct RedoCase {
  const char* name;
  // The user's undoable edit of referenced content; its first change is
  // the one whose redo sends the notification.
  const MCHAR* edit;
  // The notification's name for callbacks.addScript.
  const MCHAR* notification;
};

void PrintTo(const RedoCase& c, std::ostream* os) { *os << c.name; }

class RedoAfterCallbackDeletesTest : public enginetest::SceneScriptFixture,
                                     public ::testing::WithParamInterface<RedoCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    // The CAT rig's layers write presets into the host's temporary folder:
    // this test's own.
    savedTemp_ = host::GetDirectory(APP_TEMP_DIR);
    host::SetDirectory(APP_TEMP_DIR, FilePath("temp"));
    std::filesystem::create_directories(FilePath("temp").ToUTF8());
    const WStr master = FilePath("master.max");
    Run(WStr(L"box name:\"MBall\"\n") +
        L"h = box name:\"Handle\"\nbox name:\"Lid\" parent:h\n"
        L"h.controller.rotation = euler_xyz()\nl = float_list()\nh.controller.rotation.x_rotation = l\n"
        L"l.setName 1 \"A\"\nfor n in #(\"B\", \"C\") do (l.available = bezier_float(); l.setName (l.getCount()) n)\n"
        L"l.setActive 2\n"
        L"r = catRig name:\"Bob\"\ncatAddLayer r \"Base\" #Absolute\n"
        L"saveMaxFile " +
        Quoted(master) + L"\nresetMaxFile #noPrompt\nsceneFile = " + Quoted(FilePath("scene.max")) +
        L"\nref = Vantorel.AddVantorel " + Quoted(master) + L"\n");
  }
  void TearDown() override {
    host::SetDirectory(APP_TEMP_DIR, savedTemp_);
    enginetest::SceneScriptFixture::TearDown();
  }

  WStr savedTemp_;
};

TEST_P(RedoAfterCallbackDeletesTest, RedoLeavesTheFreedRecordsAlone) {
  const RedoCase& c = GetParam();
  Run(WStr(L"undo on (") + c.edit + L")");
  Run(L"actionMan.executeAction 0 \"40015\"");
  Run(L"callbacks.addScript #" + WStr(c.notification) + L" \"" + kDeleteHelperNodes + L"\" id:#userDeletes");

  Run(L"actionMan.executeAction 0 \"40016\"");

  Run(L"callbacks.removeScripts id:#userDeletes");
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 0);
  EXPECT_FALSE(IsInOperation());
  EXPECT_EQ(GetOperationPhase(), VT_PHASE_NONE);
  // The scene saves and opens again, the user's nodes in it.
  Run(L"saveMaxFile sceneFile\nresetMaxFile #noPrompt\nloadMaxFile sceneFile");
  EXPECT_FALSE(IsInOperation());
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 0);
}

const RedoCase kRedoCases[] = {
    {"UserProperties", L"setUserPropBuffer $MBall \"x=1\"", L"nodeUserPropertiesChanged"},
    {"Rename", L"$Handle.name = \"MyHandle\"", L"nodeNameSet"},
    {"Unlink", L"$Lid.parent = undefined", L"nodeLinked"},
    // The rename's redo comes first and runs the callback; the list's and
    // the rig's records come after it.
    {"ListActiveItem", L"$MBall.name = \"MyBall\"; $Handle.controller.rotation.x_rotation.setActive 3",
     L"nodeNameSet"},
    {"CATLayer", L"$MBall.name = \"MyBall\"; catSetLayer $Bob 1 #colour [1,0,0]", L"nodeNameSet"},
    // The deleted node's name goes back on the helper's list of deleted
    // names.
    {"DeleteNode", L"$MBall.name = \"MyBall\"; delete $Lid", L"nodeNameSet"},
    // The node record's modifier lists follow the user's stack edit.
    {"ModifierStack", L"$MBall.name = \"MyBall\"; addModifier $Handle (bend())", L"nodeNameSet"},
};

INSTANTIATE_TEST_SUITE_P(Edits, RedoAfterCallbackDeletesTest, ::testing::ValuesIn(kRedoCases),
                         testsupport::CaseNames());

}  // namespace
