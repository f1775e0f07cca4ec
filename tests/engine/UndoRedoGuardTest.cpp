// While the host's undo system runs an undo or a redo, its records change
// the scene and the changes are announced: a user's callback that then asks
// for a reference operation, removes references, or resets, opens, merges
// or saves a scene is refused as during a reference operation, with a text
// that names the undo or redo. The undo or redo completes, and the scene
// stays whole.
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

constexpr const MCHAR* kUndoAction = L"actionMan.executeAction 0 \"40015\"";
constexpr const MCHAR* kRedoAction = L"actionMan.executeAction 0 \"40016\"";

struct UndoGuardCase {
  const char* name;
  bool redo;  // the callback runs during the redo of the rename, else during its undo
  const MCHAR* callback;
};

void PrintTo(const UndoGuardCase& c, std::ostream* os) { *os << c.name; }

class UndoRedoGuardTest : public enginetest::SceneScriptFixture,
                          public ::testing::WithParamInterface<UndoGuardCase> {
 protected:
  void SetUp() override {
    enginetest::SceneScriptFixture::SetUp();
    Run(L"box name:\"Crate\"\nbox name:\"Lid\"\nsaveMaxFile " + Quoted(FilePath("m1.max")) +
        L"\nresetMaxFile #noPrompt\nbox name:\"Barrel\"\nsaveMaxFile " + Quoted(FilePath("m2.max")) +
        L"\nresetMaxFile #noPrompt\nbox name:\"Plain\"\nsaveMaxFile " + Quoted(FilePath("plain.max")) +
        L"\nresetMaxFile #noPrompt\n"
        L"m1 = " + Quoted(FilePath("m1.max")) + L"\nm2 = " + Quoted(FilePath("m2.max")) + L"\nplainFile = " +
        Quoted(FilePath("plain.max")) + L"\nfromCallback = " + Quoted(FilePath("callback.max")) + L"\nscene = " +
        Quoted(FilePath("scene.max")) + L"\n");
  }
};

TEST_P(UndoRedoGuardTest, CallbackRequestIsRefusedAndTheRenameCompletes) {
  const UndoGuardCase& c = GetParam();
  Run(L"r = Vantorel.AddVantorel m1\nundo on ($Crate.name = \"MyCrate\")");
  if (c.redo) Run(kUndoAction);
  host::ClearListener();
  {
    UserCallback callback(NOTIFY_NODE_NAME_SET, c.callback);
    Run(c.redo ? kRedoAction : kUndoAction);
    EXPECT_TRUE(callback.Ran());
  }
  EXPECT_NE(host::ListenerText().str().find(L"was refused: an undo or redo is running"), std::wstring::npos)
      << host::ListenerText().ToUTF8();
  EXPECT_FALSE(std::filesystem::exists(FilePath("callback.max").ToUTF8()));
  const MCHAR* const named = c.redo ? L"MyCrate" : L"Crate";
  const MCHAR* const other = c.redo ? L"Crate" : L"MyCrate";
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
  EXPECT_EQ(Count(named), 1);
  EXPECT_EQ(Count(other), 0);
  EXPECT_EQ(Count(L"Lid"), 1);
  EXPECT_EQ(Count(L"Barrel"), 0);
  EXPECT_EQ(Count(L"Plain"), 0);
  EXPECT_EQ(WStr(Run(L"r.FileName").s), FilePath("m1.max"));

  // The rename is the user's edit (or none, once undone): it survives a
  // reload, and a save and an open.
  Run(L"r.Reload()");
  EXPECT_EQ(Count(named), 1);
  EXPECT_EQ(Count(other), 0);
  Run(L"saveMaxFile scene\nresetMaxFile #noPrompt\nloadMaxFile scene");
  EXPECT_EQ(Run(L"Vantorel.NumVantorel()").i, 1);
  EXPECT_EQ(Count(named), 1);
  EXPECT_EQ(Count(other), 0);
  EXPECT_EQ(Count(L"Lid"), 1);
}

const UndoGuardCase kUndoGuardCases[] = {
    {"RedoRemovingAll", true, L"Vantorel.RemoveAllVantorel()"},
    {"RedoRemovingOne", true, L"Vantorel.RemoveVantorel #(1)"},
    {"RedoMergingAllForGood", true, L"Vantorel.MergeVantorel #(1)"},
    {"RedoReloading", true, L"r.Reload()"},
    {"RedoSettingFileName", true, L"r.FileName = m2"},
    {"RedoResettingTheScene", true, L"resetMaxFile #noPrompt"},
    {"RedoOpeningAScene", true, L"loadMaxFile plainFile"},
    {"RedoMergingAScene", true, L"mergeMaxFile plainFile"},
    {"RedoSavingTheScene", true, L"saveMaxFile fromCallback"},
    {"UndoRemovingAll", false, L"Vantorel.RemoveAllVantorel()"},
    {"UndoOpeningAScene", false, L"loadMaxFile plainFile"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UndoRedoGuardTest, ::testing::ValuesIn(kUndoGuardCases),
                         [](const ::testing::TestParamInfo<UndoGuardCase>& info) {
                           return std::string(info.param.name);
                         });

using UndoRedoGuardOutsideTest = UndoRedoGuardTest;

// The host's undo of the helper's own settings stores the values back
// without the accessor: it is no request from a callback and goes through.
TEST_F(UndoRedoGuardOutsideTest, UndoAndRedoOfTheHelpersOwnSettingGoThrough) {
  Run(L"r = Vantorel.AddVantorel m1\nundo on (r.PersistRef = true)");
  host::ClearListener();
  Run(kUndoAction);
  EXPECT_EQ(Run(L"r.PersistRef").i, FALSE);
  Run(kRedoAction);
  EXPECT_EQ(Run(L"r.PersistRef").i, TRUE);
  EXPECT_EQ(host::ListenerText().str().find(L"was refused"), std::wstring::npos) << host::ListenerText().ToUTF8();
  EXPECT_EQ(Count(L"Crate"), 1);
}

}  // namespace
