// The scene writer's id table: an address keeps the id it got first, ids
// survive the table's growth, and unknown addresses have none.
#include <gtest/gtest.h>

#include <vector>

#include "PointerIds.h"

namespace {

using host::PointerIds;

TEST(PointerIdsTest, AddressesKeepTheirFirstIdsThroughGrowth) {
  constexpr int kObjects = 5000;  // several doublings of the table
  std::vector<int> objects(kObjects);
  PointerIds ids;
  EXPECT_EQ(ids.Find(&objects[0]), PointerIds::kAbsent);
  for (int i = 0; i < kObjects; ++i) {
    bool added = false;
    EXPECT_EQ(ids.FindOrAdd(&objects[static_cast<size_t>(i)], i, added), i);
    EXPECT_TRUE(added);
  }
  for (int i = 0; i < kObjects; ++i) {
    bool added = true;
    EXPECT_EQ(ids.FindOrAdd(&objects[static_cast<size_t>(i)], kObjects + i, added), i);
    EXPECT_FALSE(added);
    EXPECT_EQ(ids.Find(&objects[static_cast<size_t>(i)]), i);
  }
  int outsider = 0;
  EXPECT_FALSE(ids.Contains(&outsider));
  EXPECT_FALSE(ids.Contains(nullptr));
}

}  // namespace
