// Console main memory: boot information and arena.
#include "vesper/os/memory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vesper::os {
namespace {

std::uint32_t read_u32(const void* base, std::uint32_t offset) {
  std::uint32_t value;
  std::memcpy(&value, static_cast<const std::uint8_t*>(base) + offset, sizeof value);
  return value;
}

TEST(MainMemory, InitWritesBootInformationAndArenaOnce) {
  constexpr std::uint32_t kSize = 1 << 20;
  init(kSize);
  auto* start = static_cast<std::uint8_t*>(main_memory());
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(main_memory_size(), kSize);
  EXPECT_EQ(read_u32(start, kMemorySizeOffset), kSize);
  EXPECT_EQ(read_u32(start, kBusClockOffset), 162'000'000u);
  EXPECT_EQ(get_physical_mem_size(), kSize);
  EXPECT_EQ(get_arena_lo(), start + 0x4000);
  EXPECT_EQ(get_arena_hi(), start + kSize);
  EXPECT_EQ(start[kSize - 1], 0) << "zero-filled";

  init(2 * kSize);  // later calls do nothing
  EXPECT_EQ(main_memory(), start);
  EXPECT_EQ(get_physical_mem_size(), kSize);

  set_arena_lo(start + 0x8000);
  set_arena_hi(start + 0x9000);
  EXPECT_EQ(get_arena_lo(), start + 0x8000);
  EXPECT_EQ(get_arena_hi(), start + 0x9000);
}

}  // namespace
}  // namespace vesper::os
