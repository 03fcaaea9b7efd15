// Console main memory: boot information and arena.
#include "vesper/os/memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vesper::os {
namespace {

std::uint32_t read_u32(const void* base, std::uint32_t offset) {
  std::uint32_t value;
  std::memcpy(&value, static_cast<const std::uint8_t*>(base) + offset, sizeof value);
  return value;
}

// init runs once per process and other tests call it first or move the
// arena, so the first call is checked in a fresh process; a failed check
// names itself on standard error and exits 1.
TEST(MainMemory, InitWritesBootInformationAndArenaOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool ok = true;
        const auto check = [&ok](bool holds, const char* what) {
          if (!holds) std::fprintf(stderr, "not so: %s\n", what);
          ok = ok && holds;
        };
        constexpr std::uint32_t kSize = 1 << 20;
        init(kSize);
        auto* start = static_cast<std::uint8_t*>(main_memory());
        if (start == nullptr) std::_Exit(2);
        check(main_memory_size() == kSize, "main_memory_size");
        check(read_u32(start, kMemorySizeOffset) == kSize, "memory size field");
        check(read_u32(start, kBusClockOffset) == 162'000'000u, "bus clock field");
        check(get_physical_mem_size() == kSize, "physical size");
        check(get_arena_lo() == start + 0x4000, "arena low");
        check(get_arena_hi() == start + kSize, "arena high");
        check(start[kSize - 1] == 0, "zero-filled");

        init(2 * kSize);  // later calls do nothing
        check(main_memory() == start, "same block after a second init");
        check(get_physical_mem_size() == kSize, "same size after a second init");

        set_arena_lo(start + 0x8000);
        set_arena_hi(start + 0x9000);
        check(get_arena_lo() == start + 0x8000, "arena low set");
        check(get_arena_hi() == start + 0x9000, "arena high set");
        std::_Exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(MainMemory, PhysicalAddressesConvertInsideTheBlockOnly) {
  init(1 << 20);
  auto* start = static_cast<std::uint8_t*>(main_memory());
  ASSERT_NE(start, nullptr);
  const std::uint32_t size = main_memory_size();
  EXPECT_EQ(physical_to_host(0), start);
  EXPECT_EQ(physical_to_host(0x1234), start + 0x1234);
  EXPECT_EQ(physical_to_host(size), start + size) << "the end is a valid bound";
  EXPECT_EQ(physical_to_host(size + 1), nullptr);
  EXPECT_EQ(physical_to_host(0xFFFFFFFF), nullptr);
  EXPECT_EQ(host_to_physical(start + 0x1234), 0x1234u);
  EXPECT_EQ(host_to_physical(physical_to_host(size)), size);
  EXPECT_EQ(cached_to_uncached(start + 8), start + 8);
  EXPECT_EQ(uncached_to_cached(start + 8), start + 8);
}

struct ArenaStep {
  bool low;
  std::uint32_t size;
  std::uint32_t alignment;
  std::int64_t result;  // offset from main memory start; -1: refused
  std::uint32_t lo_after;
  std::uint32_t hi_after;
};

TEST(MainMemory, ArenaAllocationsAlignAndStayInsideTheArena) {
  init(1 << 20);
  auto* start = static_cast<std::uint8_t*>(main_memory());
  ASSERT_NE(start, nullptr);
  set_arena_lo(start + 0x4004);
  set_arena_hi(start + 0x5010);
  const ArenaStep steps[] = {
      {true, 0x10, 32, 0x4020, 0x4040, 0x5010},   // start and end rounded up
      {true, 0x11, 1, 0x4040, 0x4051, 0x5010},
      {true, 0x11, 0, 0x4051, 0x4062, 0x5010},    // alignment 0 counts as 1
      {false, 0x20, 32, 0x4FE0, 0x4062, 0x4FE0},  // high rounded down first
      {false, 0x18, 16, 0x4FC0, 0x4062, 0x4FC0},  // 0x4FC8 rounded down
      {true, 0x20, 3, -1, 0x4062, 0x4FC0},        // not a power of two
      {true, 0x1000, 32, -1, 0x4062, 0x4FC0},     // more than is left
      {false, 0x1000, 32, -1, 0x4062, 0x4FC0},
      {true, 0xF40, 32, 0x4080, 0x4FC0, 0x4FC0},  // exactly what is left
      {false, 1, 1, -1, 0x4FC0, 0x4FC0},          // nothing left
      {true, 0, 1, 0x4FC0, 0x4FC0, 0x4FC0},
  };
  for (const ArenaStep& s : steps) {
    void* result = s.low ? alloc_from_arena_lo(s.size, s.alignment) : alloc_from_arena_hi(s.size, s.alignment);
    SCOPED_TRACE(testing::Message() << (s.low ? "lo " : "hi ") << s.size << " align " << s.alignment);
    EXPECT_EQ(result, s.result < 0 ? nullptr : start + s.result);
    EXPECT_EQ(get_arena_lo(), start + s.lo_after);
    EXPECT_EQ(get_arena_hi(), start + s.hi_after);
  }
}

}  // namespace
}  // namespace vesper::os
