#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HistoryList.h"
#include "HostFixture.h"
#include "IniFile.h"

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

}  // namespace
