// Cache and locked-cache transfers over host memory.
#include "vesper/os/cache.h"

#include <gtest/gtest.h>

#include <vector>

namespace vesper::os {
namespace {

TEST(Cache, ZeroRangeClearsExactlyTheRange) {
  std::vector<std::uint8_t> bytes(64, 0xFF);
  dcache_zero_range(bytes.data() + 8, 0);
  EXPECT_EQ(bytes[8], 0xFF);
  // Covers bytes 8 to 47. Neither 8 nor 40 is a multiple of 32, so the untouched neighbours at 7
  // and 48 show that the range is not widened to whole blocks.
  dcache_zero_range(bytes.data() + 8, 40);
  EXPECT_EQ(bytes[7], 0xFF);
  EXPECT_EQ(bytes[8], 0);
  EXPECT_EQ(bytes[47], 0);
  EXPECT_EQ(bytes[48], 0xFF);
  dcache_zero_range(nullptr, 40);  // ignored
  dcache_flush_range(bytes.data(), 64);
  dcache_invalidate_range(bytes.data(), 64);
  EXPECT_EQ(bytes[48], 0xFF) << "range operations leave memory alone";
}

TEST(Cache, LockedCacheCopiesWholeBlocks) {
  // copied is length rounded up to 32-byte blocks, and transfers is the block count divided by
  // 128, rounded up. 4097 bytes take 129 blocks, so 4128 bytes are copied in two transfers.
  struct Row {
    std::uint32_t length;
    std::size_t copied;
    std::uint32_t transfers;
  };
  const Row rows[] = {
      {0, 0, 0},
      {1, 32, 1},           // rounded up to one block
      {32, 32, 1},
      {33, 64, 1},
      {128 * 32, 4096, 1},  // 128 blocks: one transfer
      {128 * 32 + 1, 4128, 2},
  };
  for (const Row& row : rows) {
    // Fresh buffers for each row; bytes left from a longer copy would spoil the check just past
    // the end.
    std::vector<std::uint8_t> source(8192, 0x5A);
    std::vector<std::uint8_t> destination(8192, 0);
    EXPECT_EQ(lc_load_data(destination.data(), source.data(), row.length), row.transfers) << row.length;
    // For a zero length copied - 1 would wrap round to a huge index.
    if (row.copied > 0) {
      EXPECT_EQ(destination[row.copied - 1], 0x5A) << row.length;
    }
    EXPECT_EQ(destination[row.copied], 0) << row.length;
    EXPECT_EQ(lc_store_data(destination.data(), source.data(), row.length), row.transfers);
  }

  std::vector<std::uint8_t> source(8192, 0x5A);
  std::vector<std::uint8_t> destination(8192, 0);
  // The count is in blocks here, not bytes: 2 blocks end at byte 64.
  lc_load_blocks(destination.data(), source.data(), 2);
  EXPECT_EQ(destination[63], 0x5A);
  EXPECT_EQ(destination[64], 0);
  lc_store_blocks(destination.data(), source.data(), 0);  // 0 means 128 blocks
  EXPECT_EQ(destination[4095], 0x5A);
  EXPECT_EQ(destination[4096], 0);
  // Nothing is left queued once the calls above have returned.
  EXPECT_EQ(lc_queue_length(), 0u);
  EXPECT_EQ(lc_get_base(), lc_get_base());
  EXPECT_NE(lc_get_base(), nullptr);
}

}  // namespace
}  // namespace vesper::os
