#include <gtest/gtest.h>

#include "MAXException.h"
#include "core/SparseTab.h"
#include "core/SparseWStr.h"

namespace {

// An empty table answers like an empty Tab and frees its storage when it
// becomes empty again; a table copied in keeps its entries in order.
TEST(SparseTabTest, ReadsAndEditsLikeATab) {
  SparseTab<int> tab;
  EXPECT_EQ(tab.Count(), 0);
  EXPECT_EQ(tab.begin(), tab.end());
  EXPECT_THROW(tab[0], MAXException);
  EXPECT_EQ(tab.Delete(0, 0), 0);
  EXPECT_THROW(tab.Delete(0, 1), MAXException);

  for (int v : {4, 5, 6}) tab.Append(v);
  const int front = 3;
  tab.Insert(0, 1, &front);
  ASSERT_EQ(tab.Count(), 4);
  int sum = 0;
  for (int v : tab) sum = sum * 10 + v;
  EXPECT_EQ(sum, 3456);
  EXPECT_EQ(tab.Delete(1, 2), 2);
  EXPECT_EQ(tab.View()[1], 6);
  EXPECT_EQ(tab.Delete(0, 2), 0);
  EXPECT_EQ(tab.begin(), tab.end());

  Tab<int> plain;
  plain.Append(7);
  plain.Append(8);
  tab = plain;
  SparseTab<int> copy = tab;
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy[1], 8);
  copy.SetCount(0);
  EXPECT_EQ(copy.Count(), 0);
  EXPECT_EQ(tab.Count(), 2);
}

TEST(SparseTabTest, TextAnswersEmptyUntilSet) {
  SparseWStr text;
  EXPECT_EQ(text.View(), WStr());
  text = WStr(L"props");
  SparseWStr copy = text;
  EXPECT_EQ(WStr(copy), WStr(L"props"));
  EXPECT_TRUE(copy == text);
  text = WStr();
  EXPECT_EQ(text.View().Length(), 0);
  EXPECT_FALSE(copy == text);
}

}  // namespace
