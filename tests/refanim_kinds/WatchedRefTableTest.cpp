#include <gtest/gtest.h>

#include "MAXException.h"
#include "refanim_kinds/WatchedRefs.h"

namespace {

// The table keeps one reference in place and more in a block: resizing
// either way keeps the entries that stay, new entries are null, and an
// index outside throws as a Tab does; the shared helpers read and store
// through it as through a Tab.
TEST(WatchedRefTableTest, ResizesKeepingEntriesLikeATab) {
  alignas(8) static unsigned char marks[3][8];
  auto mark = [](int i) { return reinterpret_cast<ReferenceTarget*>(marks[i]); };

  WatchedRefTable table;
  EXPECT_EQ(table.Count(), 0);
  EXPECT_THROW(table[0], MAXException);

  table.SetCount(1);
  EXPECT_EQ(table[0], nullptr);
  EXPECT_TRUE(StoreWatchedReference(table, 1, mark(0)));
  EXPECT_FALSE(StoreWatchedReference(table, 0, mark(1)));
  EXPECT_EQ(WatchedReference(nullptr, table, 1), mark(0));

  table.SetCount(3);
  ASSERT_EQ(table.Count(), 3);
  EXPECT_EQ(table[0], mark(0));
  EXPECT_EQ(table[1], nullptr);
  EXPECT_EQ(table[2], nullptr);
  table[2] = mark(2);
  EXPECT_EQ(WatchedReference(nullptr, table, 3), mark(2));
  EXPECT_EQ(WatchedReference(nullptr, table, 4), nullptr);
  EXPECT_THROW(table[3], MAXException);

  table.SetCount(1);
  ASSERT_EQ(table.Count(), 1);
  EXPECT_EQ(table[0], mark(0));
  EXPECT_THROW(table[1], MAXException);

  table.ZeroCount();
  EXPECT_EQ(table.Count(), 0);
  table.SetCount(2);
  EXPECT_EQ(table[0], nullptr);
  EXPECT_EQ(table[1], nullptr);
}

}  // namespace
