// Choosing reference files: the open-file dialog as the global interface
// and the helper's rollout show it, answered the way a user answers it.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "HistoryList.h"
#include "IniFile.h"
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
  // A helper referencing file, with its rollout.
  VantorelHelper* AddReference(const WStr& file) {
    FPValue node;
    ExecuteMAXScriptScript((WStr(L"Vantorel.AddVantorel \"") + file + L"\"").data(),
                           MAXScript::ScriptSource::NonEmbedded, FALSE, &node);
    return node.type == TYPE_INODE ? GetHelperOfNode(node.n) : nullptr;
  }
  // The browser's folder history as stored.
  static std::vector<WStr> StoredHistory() {
    HistoryList history;
    history.Init(L"Vantorel");
    history.LoadItems();
    std::vector<WStr> items;
    for (int i = 0; i < history.NumItems(); ++i) items.push_back(history.Item(i));
    return items;
  }
  // A folder of the test's files as the dialog shows it ("": the test's own).
  WStr Folder(const char* name) const {
    return WStr::FromUTF8((dir_ / name).lexically_normal().parent_path().string());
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

TEST_F(ReferenceFileDialogTest, PlusConfirmsTheNextNumberedFileWhenItExists) {
  WStr shot05 = SaveMaster(L"Tree", "shot05.max");
  WStr shot06 = SaveMaster(L"Rock", "shot06.max");
  WStr shot07 = SaveMaster(L"Bush", "shot07.max");
  VantorelHelper* helper = AddReference(shot05);
  ASSERT_NE(helper, nullptr);
  VantorelHelperDlgProc rollout(helper);

  // The user picks shot05.max and presses "+": shot06.max is confirmed and loaded.
  host::QueueFileChoice({shot05});
  host::QueueDialogButtonPress(IDC_HOOK_NEXT_NUMBER);
  rollout.DlgProc(0, nullptr, nullptr, WM_COMMAND, kRolloutBrowseFile, 0);
  EXPECT_EQ(helper->GetParamString(VH_FILE_NAME), shot06);
  EXPECT_EQ(CountNamed(L"Rock"), 1);
  EXPECT_EQ(CountNamed(L"Tree"), 0);

  // From shot07.max the next name is a file that is not there: cancelled.
  host::QueueFileChoice({shot07});
  host::QueueDialogButtonPress(IDC_HOOK_NEXT_NUMBER);
  rollout.DlgProc(0, nullptr, nullptr, WM_COMMAND, kRolloutBrowseFile, 0);
  EXPECT_EQ(helper->GetParamString(VH_FILE_NAME), shot06);
  EXPECT_EQ(CountNamed(L"Rock"), 1);

  // Through the global interface's dialog the same: a reference to shot06.max.
  host::QueueFileChoice({shot05});
  host::QueueDialogButtonPress(IDC_HOOK_NEXT_NUMBER);
  ExecuteMAXScriptScript(L"Vantorel.AddVantorelDialog()", MAXScript::ScriptSource::NonEmbedded);
  EXPECT_EQ(GetAllReferenceHelperNodes().Count(), 2);
  EXPECT_EQ(CountNamed(L"Tree"), 0);
}

TEST_F(ReferenceFileDialogTest, PlusIsNotOfferedWhenTheHistoryModeSaysSo) {
  WStr shot05 = SaveMaster(L"Tree", "shot05.max");
  SaveMaster(L"Rock", "shot06.max");
  ASSERT_TRUE(host::SetINISetting(WStr::FromUTF8(host::IniFilePath()), L"Vantorel History", L"Mode", L"0"));
  WStr path = FilePath("");
  host::QueueFileChoice({shot05});
  host::QueueDialogButtonPress(IDC_HOOK_NEXT_NUMBER);
  ASSERT_TRUE(BrowseReferenceFile(path, L"Pick"));
  EXPECT_EQ(path, shot05);
}

TEST_F(ReferenceFileDialogTest, ConfirmedFoldersAreRememberedAndChosenAgain) {
  std::filesystem::create_directories(std::filesystem::path(FilePath("sets").ToUTF8()));
  WStr inSets = SaveMaster(L"Tree", "sets/a.max");
  WStr top = SaveMaster(L"Rock", "b.max");
  SaveMaster(L"Bush", "a.max");
  VantorelHelper* helper = AddReference(top);
  ASSERT_NE(helper, nullptr);
  VantorelHelperDlgProc rollout(helper);
  EXPECT_TRUE(StoredHistory().empty());

  // A confirmed browse in "sets": the folder it started in and the
  // confirmed one are kept, newest first.
  host::QueueFileChoice({inSets});
  rollout.DlgProc(0, nullptr, nullptr, WM_COMMAND, kRolloutBrowseFile, 0);
  ASSERT_EQ(helper->GetParamString(VH_FILE_NAME), inSets);
  EXPECT_EQ(StoredHistory(), (std::vector<WStr>{Folder("sets/"), Folder("")}));

  // Cancelled: the path and the stored history stay as they were.
  host::QueueUIAnswer(IDCANCEL);
  host::QueueFileChoice({top});
  rollout.DlgProc(0, nullptr, nullptr, WM_COMMAND, kRolloutBrowseFile, 0);
  EXPECT_EQ(helper->GetParamString(VH_FILE_NAME), inSets);
  EXPECT_EQ(StoredHistory(), (std::vector<WStr>{Folder("sets/"), Folder("")}));

  // The next browse starts in "sets", shows the stored folders, and
  // choosing the second moves the dialog there: the name typed is taken
  // from that folder.
  host::QueueFileChoice({L"a.max"});
  host::QueueDialogSelection(IDC_HOOK_HISTORY_LIST, 1);
  rollout.DlgProc(0, nullptr, nullptr, WM_COMMAND, kRolloutBrowseFile, 0);
  EXPECT_EQ(helper->GetParamString(VH_FILE_NAME), FilePath("a.max"));
  EXPECT_EQ(CountNamed(L"Bush"), 1);
  EXPECT_EQ(StoredHistory(), (std::vector<WStr>{Folder(""), Folder("sets/")}));

  // An entry the list does not have moves nothing.
  host::QueueFileChoice({L"a.max"});
  host::QueueDialogSelection(IDC_HOOK_HISTORY_LIST, 2);
  rollout.DlgProc(0, nullptr, nullptr, WM_COMMAND, kRolloutBrowseFile, 0);
  EXPECT_EQ(helper->GetParamString(VH_FILE_NAME), FilePath("a.max"));
}

}  // namespace
