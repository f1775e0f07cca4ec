#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FileDialog.h"
#include "HistoryList.h"
#include "HostFixture.h"
#include "IniFile.h"
#include "UIRecorder.h"

namespace {

WStr Ini() { return WStr::FromUTF8(host::IniFilePath()); }

std::vector<WStr> Items(const HistoryList& list) {
  std::vector<WStr> items;
  for (int i = 0; i < list.NumItems(); ++i) items.push_back(list.Item(i));
  return items;
}

HistoryList Loaded(const MCHAR* title) {
  HistoryList list;
  list.Init(title);
  list.LoadItems();
  return list;
}

using HistoryListTest = HostFixture;

TEST_F(HistoryListTest, NewestFirstWithoutRepeatsAndSavedUnderItsTitle) {
  HistoryList list;
  list.Init(L"Scenes");
  for (const MCHAR* path : {L"/a", L"/b/", L"", L"/a"}) list.NewPath(path);
  list.NewPath(nullptr);
  EXPECT_EQ(Items(list), (std::vector<WStr>{L"/a", L"/b"}));
  list.SetMode(0);
  ASSERT_TRUE(list.SaveList());
  EXPECT_EQ(host::GetINISetting(Ini(), L"Scenes History", L"Dir1"), WStr(L"/a"));

  HistoryList again = Loaded(L"Scenes");
  EXPECT_EQ(Items(again), Items(list));
  EXPECT_EQ(again.GetMode(), 0);
  // Another title has a history of its own; a fresh one offers mode 1.
  EXPECT_EQ(Loaded(L"Maps").NumItems(), 0);
  EXPECT_EQ(Loaded(L"Maps").GetMode(), HistoryList::kDefaultMode);

  // A shorter list saved over a longer one leaves none of the old entries.
  HistoryList shorter;
  shorter.Init(L"Scenes");
  shorter.NewPath(L"/c");
  ASSERT_TRUE(shorter.SaveList());
  EXPECT_EQ(Items(Loaded(L"Scenes")), std::vector<WStr>{L"/c"});
}

TEST_F(HistoryListTest, KeepsTheNewestTwentyAndReadsOnlyWhatItCanUse) {
  HistoryList list;
  list.Init(L"Scenes");
  for (int i = 0; i <= HistoryList::kMaxItems; ++i) list.NewPath(WStr((L"/f" + std::to_wstring(i)).c_str()));
  ASSERT_EQ(list.NumItems(), HistoryList::kMaxItems);
  EXPECT_EQ(list.Item(0), WStr(L"/f20"));
  EXPECT_EQ(list.Item(HistoryList::kMaxItems - 1), WStr(L"/f1"));

  // Written by hand: gaps, a repeat, an entry past the last key and an
  // unknown mode are not taken.
  const WStr ini = Ini();
  host::SetINISetting(ini, L"Scenes History", L"Dir1", L"/x");
  host::SetINISetting(ini, L"Scenes History", L"Dir3", L"/y/");
  host::SetINISetting(ini, L"Scenes History", L"Dir5", L"/x");
  host::SetINISetting(ini, L"Scenes History", L"Dir21", L"/z");
  host::SetINISetting(ini, L"Scenes History", L"Mode", L"7");
  HistoryList read = Loaded(L"Scenes");
  EXPECT_EQ(Items(read), (std::vector<WStr>{L"/x", L"/y"}));
  EXPECT_EQ(read.GetMode(), HistoryList::kDefaultMode);
}

// A dialog part showing a history in its drop-down list 40; choosing an
// entry applies it with the working folder changed too.
HistoryList* g_list = nullptr;
UINT_PTR HistoryHook(HWND hDlg, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    g_list->SetDlgInfo(GetParent(hDlg), hDlg, 40);
    g_list->LoadList();
  } else if (message == WM_COMMAND && LOWORD(wParam) == 40 && HIWORD(wParam) == CBN_SELCHANGE) {
    g_list->SetPath(TRUE);
  }
  return 0;
}

TEST_F(HistoryListTest, ChoosingAnEntryMovesTheDialogThere) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(host::IniFilePath()).parent_path() / "scenes";
  fs::create_directories(folder);
  std::ofstream(folder / "a.max") << "x";
  const fs::path before = fs::current_path();
  HistoryList list;
  list.Init(L"Scenes");
  list.NewPath(WStr::FromUTF8((folder / "gone").string()).data());
  list.NewPath(WStr::FromUTF8(folder.string()).data());
  g_list = &list;
  DialogTemplate part;
  part.controls.push_back({40, DialogControlKind::ComboBox, WStr(), 0, 0, 10, 10, 0});
  OpenFileDialog dialog;
  dialog.hookTemplate = &part;
  dialog.hook = &HistoryHook;

  // A folder that is not there moves nothing: the typed name is not found.
  std::vector<WStr> result;
  host::QueueFileChoice({L"a.max"});
  host::QueueDialogSelection(40, 1);
  EXPECT_FALSE(ShowOpenFileDialog(dialog, result));
  EXPECT_EQ(fs::current_path(), before);
  host::QueueFileChoice({L"a.max"});
  host::QueueDialogSelection(40, 0);
  const BOOL confirmed = ShowOpenFileDialog(dialog, result);
  const fs::path working = fs::current_path();
  fs::current_path(before);
  ASSERT_TRUE(confirmed);
  EXPECT_EQ(result, std::vector<WStr>{WStr::FromUTF8((folder / "a.max").string())});
  EXPECT_TRUE(fs::equivalent(working, folder));
  g_list = nullptr;
}

}  // namespace
