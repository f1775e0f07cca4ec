#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FileDialog.h"
#include "HostFixture.h"
#include "PostedMessages.h"
#include "UIRecorder.h"
#include "WindowRegistry.h"

namespace {

class FileDialogTest : public HostFixture {
 protected:
  void SetUp() override {
    HostFixture::SetUp();
    host::ClearUIRecorder();
    dir_ = std::filesystem::temp_directory_path() / ("vt_filedialog_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "sub");
    for (const char* name : {"a.max", "b.max", "sub/c.max"}) std::ofstream(dir_ / name) << "x";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  WStr Path(const char* name) const { return WStr::FromUTF8((dir_ / name).string()); }
  std::filesystem::path dir_;
};

TEST_F(FileDialogTest, AnswersWhatTheUserPicked) {
  OpenFileDialog dialog;
  dialog.title = L"Pick";
  dialog.initialFolder = L"/start";
  dialog.templateId = 77;
  std::vector<WStr> result{L"before"};

  // Nothing picked, cancelled, a missing file, two files where one is
  // allowed: cancelled, result untouched.
  EXPECT_FALSE(ShowOpenFileDialog(dialog, result));
  host::QueueFileChoice({Path("a.max")});
  host::QueueUIAnswer(IDCANCEL);
  EXPECT_FALSE(ShowOpenFileDialog(dialog, result));
  host::QueueFileChoice({Path("gone.max")});
  EXPECT_FALSE(ShowOpenFileDialog(dialog, result));
  host::QueueFileChoice({Path("a.max"), Path("b.max")});
  EXPECT_FALSE(ShowOpenFileDialog(dialog, result));
  EXPECT_EQ(result, std::vector<WStr>{L"before"});
  ASSERT_EQ(host::RecordedUIEvents().size(), 4u);
  EXPECT_EQ(host::RecordedUIEvents()[0].id, 77);
  EXPECT_EQ(host::RecordedUIEvents()[0].title, WStr(L"Pick"));
  EXPECT_EQ(host::RecordedUIEvents()[0].text, WStr(L"/start"));

  host::QueueFileChoice({Path("a.max")});
  EXPECT_TRUE(ShowOpenFileDialog(dialog, result));
  EXPECT_EQ(result, std::vector<WStr>{Path("a.max")});

  dialog.multipleSelection = true;
  host::QueueFileChoice({Path("a.max"), Path("b.max")});
  EXPECT_TRUE(ShowOpenFileDialog(dialog, result));
  EXPECT_EQ(result, (std::vector<WStr>{WStr::FromUTF8(dir_.string()), L"a.max", L"b.max"}));
  // Files of two folders cannot be one selection.
  host::QueueFileChoice({Path("a.max"), Path("sub/c.max")});
  EXPECT_FALSE(ShowOpenFileDialog(dialog, result));
}

// A caller's own part of the dialog: a folder list, a button that renames
// the typed file to c.max and confirms, a hidden button.
constexpr int kFolders = 50;
constexpr int kRename = 51;
constexpr int kHidden = 52;

DialogTemplate HookTemplate() {
  DialogTemplate d;
  d.id = 77;
  d.controls.push_back({kFolders, DialogControlKind::ComboBox, WStr(), 0, 0, 10, 10, 0});
  d.controls.push_back({kRename, DialogControlKind::Button, L"c", 0, 0, 10, 10, 0});
  d.controls.push_back({kHidden, DialogControlKind::Button, L"h", 0, 0, 10, 10, 0});
  return d;
}

// What the hook saw: messages (WM_NOTIFY as its code), and answers.
struct HookSeen {
  std::vector<UINT> messages;
  LPARAM customData = 0;
  HWND standard = nullptr;
  HWND standardOwner = nullptr;
  WStr startFolder;
  WStr typed;
  LRESULT tooSmall = 0;
  WStr folder;  // the folder to offer in the list
};
HookSeen g_hook;

WStr Ask(HWND standard, UINT question) {
  MCHAR buf[512] = L"";
  return SendMessage(standard, question, 512, reinterpret_cast<LPARAM>(buf)) > 0 ? WStr(buf) : WStr();
}

UINT_PTR TestHook(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND standard = GetParent(hDlg);
  if (message == WM_NOTIFY) {
    g_hook.messages.push_back(reinterpret_cast<const NMHDR*>(lParam)->code);
    if (reinterpret_cast<const NMHDR*>(lParam)->code == CDN_INITDONE)
      g_hook.startFolder = Ask(standard, CDM_GETFOLDERPATH);
    return 0;
  }
  g_hook.messages.push_back(message);
  if (message == WM_INITDIALOG) {
    g_hook.customData = reinterpret_cast<const OpenFileDialog*>(lParam)->customData;
    g_hook.standard = standard;
    g_hook.standardOwner = GetParent(standard);
    SendDlgItemMessageW(hDlg, kFolders, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(g_hook.folder.data()));
    ShowDlgItem(hDlg, kHidden, FALSE);
  } else if (message == WM_COMMAND && LOWORD(wParam) == kFolders && HIWORD(wParam) == CBN_SELCHANGE) {
    host::SetOpenFileDialogFolder(standard, g_hook.folder);
  } else if (message == WM_COMMAND && LOWORD(wParam) == kRename) {
    g_hook.typed = Ask(standard, CDM_GETSPEC);
    MCHAR one[1];
    g_hook.tooSmall = SendMessage(standard, CDM_GETSPEC, 1, reinterpret_cast<LPARAM>(one));
    SetDlgItemText(standard, kFileDialogFileNameField, L"c.max");
    PostMessage(standard, WM_COMMAND, IDOK, 0);
  }
  return 0;
}

TEST_F(FileDialogTest, TheHookSeesTheDialogInThePlatformsOrder) {
  const DialogTemplate hookTemplate = HookTemplate();
  OpenFileDialog dialog;
  dialog.owner = host::MainWindow();
  dialog.initialFolder = Path("a.max");  // a file: the dialog starts in its folder
  dialog.templateId = hookTemplate.id;
  dialog.hookTemplate = &hookTemplate;
  dialog.hook = &TestHook;
  dialog.customData = 1234;
  g_hook = HookSeen{};
  g_hook.folder = Path("sub");

  // The user types a name, picks the list's folder, presses the hidden
  // button (nothing), a list entry that is not there (nothing), then the
  // renaming button, which confirms sub/c.max.
  host::QueueFileChoice({L"a.max"});
  host::QueueDialogSelection(kFolders, 0);
  host::QueueDialogButtonPress(kHidden);
  host::QueueDialogSelection(kFolders, 1);
  host::QueueDialogButtonPress(kRename);
  std::vector<WStr> result;
  ASSERT_TRUE(ShowOpenFileDialog(dialog, result));
  EXPECT_EQ(result, std::vector<WStr>{Path("sub/c.max")});
  // The standard part sizes its child (WM_SIZE) before it reports that it
  // is ready.
  EXPECT_EQ(g_hook.messages, (std::vector<UINT>{WM_INITDIALOG, WM_SIZE, CDN_INITDONE, WM_COMMAND, CDN_FOLDERCHANGE,
                                                WM_COMMAND, CDN_FILEOK, WM_DESTROY}));
  EXPECT_EQ(g_hook.customData, 1234);
  EXPECT_NE(g_hook.standard, dialog.owner);
  EXPECT_EQ(g_hook.standardOwner, dialog.owner);
  EXPECT_EQ(g_hook.startFolder, WStr::FromUTF8(dir_.lexically_normal().string()));
  EXPECT_EQ(g_hook.typed, WStr(L"a.max"));
  EXPECT_EQ(g_hook.tooSmall, 6);
  EXPECT_FALSE(IsWindow(g_hook.standard));
  EXPECT_EQ(host::NumOpenWindows(), 1);

  // Renamed to a file that is not there: the dialog does not confirm, and
  // the user gives up.
  std::filesystem::remove(dir_ / "sub/c.max");
  g_hook.messages.clear();
  host::QueueFileChoice({Path("a.max")});
  host::QueueDialogButtonPress(kRename);
  result = {L"before"};
  EXPECT_FALSE(ShowOpenFileDialog(dialog, result));
  EXPECT_EQ(result, std::vector<WStr>{L"before"});
  EXPECT_EQ(g_hook.messages, (std::vector<UINT>{WM_INITDIALOG, WM_SIZE, CDN_INITDONE, WM_COMMAND, WM_DESTROY}));
  EXPECT_EQ(host::NumOpenWindows(), 1);
}

TEST_F(FileDialogTest, TypedNamesAreTakenFromTheFolderShown) {
  OpenFileDialog dialog;
  dialog.initialFolder = WStr::FromUTF8(dir_.string());
  dialog.multipleSelection = true;
  std::vector<WStr> result;
  host::QueueFileChoice({L"a.max", L"b.max"});
  ASSERT_TRUE(ShowOpenFileDialog(dialog, result));
  EXPECT_EQ(result, (std::vector<WStr>{WStr::FromUTF8(dir_.string()), L"a.max", L"b.max"}));
  // Not in the folder shown.
  host::QueueFileChoice({L"c.max"});
  EXPECT_FALSE(ShowOpenFileDialog(dialog, result));
  // Nowhere to start: a typed name is not found, a full path is.
  dialog.initialFolder = Path("nowhere/deeper");
  host::QueueFileChoice({L"a.max"});
  EXPECT_FALSE(ShowOpenFileDialog(dialog, result));
  host::QueueFileChoice({Path("sub/c.max")});
  ASSERT_TRUE(ShowOpenFileDialog(dialog, result));
  EXPECT_EQ(result, std::vector<WStr>{Path("sub/c.max")});
}

}  // namespace
