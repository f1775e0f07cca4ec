// Choosing reference files: the open-file dialog as the global interface
// and the helper's rollout show it, answered the way a user answers it.
#include <gtest/gtest.h>

#include <vector>

#include "MaxScript.h"
#include "SceneFile.h"
#include "UIRecorder.h"
#include "core/OperationState.h"
#include "engine/OperationBracket.h"
#include "engine/ReferenceFileDialog.h"
#include "engine/VantorelHelperDlgProc.h"
#include "engine/VantorelInterface.h"
#include "tests/model/ModelTestScene.h"

namespace {

class ReferenceFileDialogTest : public modeltest::SceneFixture {
 protected:
  void SetUp() override {
    modeltest::SceneFixture::SetUp();
    SetInOperation(FALSE);
    host::ClearUIRecorder();
  }
  // A master holding one box of the given name, saved as file.
  WStr SaveMaster(const MCHAR* boxName, const char* file) {
    MakeBoxNode(boxName);
    WStr path = FilePath(file);
    host::SaveScene(path);
    host::ResetScene(false);
    UnregisterEngineNotifications();
    return path;
  }
  static int CountNamed(const MCHAR* name) { return GetCOREInterface()->GetINodeByName(name) ? 1 : 0; }
  static const host::UIEvent* LastDialog() {
    const auto& events = host::RecordedUIEvents();
    return events.empty() ? nullptr : &events.back();
  }
};

TEST(NextNumberedFileNameTest, CountsUpOrStartsAtOne) {
  struct Case {
    const MCHAR* in;
    const MCHAR* out;
  };
  const Case cases[] = {{L"scene.max", L"scene01.max"},
                        {L"scene07.max", L"scene08.max"},
                        {L"scene99.max", L"scene100.max"},
                        {L"ab", L"ab01"},
                        {L"a7.max", L"a701.max"},
                        {L"abc12", L"abc13"},
                        {L".max", L".max01"},
                        {L"", L""}};
  for (const Case& c : cases) EXPECT_EQ(NextNumberedFileName(WStr(c.in)), WStr(c.out)) << WStr(c.in).ToUTF8();
}

TEST_F(ReferenceFileDialogTest, DialogAddsEveryChosenFileAsALoadedReference) {
  WStr a = SaveMaster(L"Tree", "a.max");
  WStr b = SaveMaster(L"Rock", "b.max");
  host::QueueFileChoice({a, b});
  ExecuteMAXScriptScript(L"Vantorel.AddVantorelDialog()", MAXScript::ScriptSource::NonEmbedded);
  const host::UIEvent* shown = LastDialog();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->id, kReferenceFileDialogTemplate);
  EXPECT_EQ(shown->title, WStr(L"Select One or More Reference Files"));
  EXPECT_EQ(GetAllReferenceHelperNodes().Count(), 2);
  EXPECT_EQ(CountNamed(L"Tree"), 1);
  EXPECT_EQ(CountNamed(L"Rock"), 1);
  EXPECT_FALSE(IsInOperation());

  // Cancelled, or a file that is not there: nothing is added.
  host::QueueUIAnswer(IDCANCEL);
  host::QueueFileChoice({a});
  ExecuteMAXScriptScript(L"Vantorel.AddVantorelDialog()", MAXScript::ScriptSource::NonEmbedded);
  host::QueueFileChoice({FilePath("gone.max")});
  ExecuteMAXScriptScript(L"Vantorel.AddVantorelDialog()", MAXScript::ScriptSource::NonEmbedded);
  EXPECT_EQ(GetAllReferenceHelperNodes().Count(), 2);
}

TEST_F(ReferenceFileDialogTest, RolloutBrowseChangesTheFileAndReloads) {
  WStr a = SaveMaster(L"Tree", "a.max");
  WStr b = SaveMaster(L"Rock", "b.max");
  FPValue node;
  ExecuteMAXScriptScript((WStr(L"Vantorel.AddVantorel \"") + a + L"\"").data(), MAXScript::ScriptSource::NonEmbedded,
                         FALSE, &node);
  ASSERT_EQ(node.type, TYPE_INODE);
  VantorelHelper* helper = GetHelperOfNode(node.n);
  ASSERT_NE(helper, nullptr);
  VantorelHelperDlgProc rollout(helper);

  host::QueueFileChoice({b});
  EXPECT_EQ(rollout.DlgProc(0, nullptr, nullptr, WM_COMMAND, kRolloutBrowseFile, 0), FALSE);
  ASSERT_NE(LastDialog(), nullptr);
  EXPECT_EQ(LastDialog()->title, WStr(L"Select File for Reference a"));
  EXPECT_EQ(LastDialog()->text, a);
  EXPECT_EQ(helper->GetParamString(VH_FILE_NAME), b);
  EXPECT_EQ(CountNamed(L"Tree"), 0);
  EXPECT_EQ(CountNamed(L"Rock"), 1);
  EXPECT_TRUE(helper->IsAccessorEnabled());

  // Cancelled: the file stays.
  rollout.DlgProc(0, nullptr, nullptr, WM_COMMAND, kRolloutBrowseFile, 0);
  EXPECT_EQ(helper->GetParamString(VH_FILE_NAME), b);

  // The proxy file is taken; with the proxy off the viewport keeps the main file.
  host::QueueFileChoice({a});
  rollout.DlgProc(0, nullptr, nullptr, WM_COMMAND, kRolloutBrowseProxyFile, 0);
  EXPECT_EQ(LastDialog()->title, WStr(L"Select Proxy File for Reference a"));
  EXPECT_EQ(helper->GetParamString(VH_PROXY_FILE_NAME), a);
  EXPECT_EQ(CountNamed(L"Rock"), 1);

  // The reload button reloads in an operation of its own.
  const int serial = GetOperationSerial();
  rollout.DlgProc(0, nullptr, nullptr, WM_COMMAND, kRolloutReload, 0);
  EXPECT_EQ(GetOperationSerial(), serial + 1);
  EXPECT_EQ(CountNamed(L"Rock"), 1);
  // The merge button leaves the content and removes the reference.
  rollout.DlgProc(0, nullptr, nullptr, WM_COMMAND, kRolloutMerge, 0);
  EXPECT_EQ(GetAllReferenceHelperNodes().Count(), 0);
  EXPECT_EQ(CountNamed(L"Rock"), 1);
}

}  // namespace
