#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "core/BlockPool.h"

namespace {

// Blocks are aligned as asked, hold at least what was asked, and never
// overlap, across slabs and after blocks were given back and taken again:
// filling every block whole leaves every other block's bytes as they were.
TEST(BlockPoolTest, BlocksAreAlignedAndApartAcrossSlabsAndReuse) {
  constexpr std::size_t kAsked = 40;
  constexpr std::size_t kAlign = 16;
  BlockPool pool(kAsked, kAlign, 3);
  EXPECT_GE(pool.BlockBytes(), kAsked);
  EXPECT_EQ(pool.BlockBytes() % kAlign, 0u);

  std::vector<void*> blocks;
  for (int i = 0; i < 10; ++i) blocks.push_back(pool.Take());
  pool.Give(blocks[4]);
  pool.Give(blocks[7]);
  blocks[4] = pool.Take();
  blocks[7] = pool.Take();
  pool.Give(nullptr);

  EXPECT_EQ(std::set<void*>(blocks.begin(), blocks.end()).size(), blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks[i]) % kAlign, 0u);
    std::memset(blocks[i], static_cast<int>(i + 1), pool.BlockBytes());
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const auto* bytes = static_cast<const unsigned char*>(blocks[i]);
    for (std::size_t b = 0; b < pool.BlockBytes(); ++b) ASSERT_EQ(bytes[b], i + 1) << "block " << i;
  }
  for (void* block : blocks) pool.Give(block);
}

}  // namespace
