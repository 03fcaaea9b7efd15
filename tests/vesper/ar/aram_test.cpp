// Auxiliary RAM: the block stack and DMA copies with their bounds.
#include "vesper/ar/aram.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <numeric>
#include <vector>

namespace vesper::ar {
namespace {

constexpr std::uint32_t k16MiB = 16 * 1024 * 1024;

// Each alloc returns the old top and raises it by the length asked for, starting at 0x4000, the
// first address above the reserved area. After blocks of 0x100000, 0x100000, 0x20 and 0x40 the top
// is 0x204060, and free walks the same addresses back in reverse order.
TEST(Aram, BlockStackHandsOutAddressesAboveTheReservedArea) {
  // Slot 4 is a guard the stack must never write.
  std::array<std::uint32_t, 5> lengths{};
  lengths[4] = 0xDEADBEEF;
  Aram aram;
  ASSERT_EQ(aram.init(lengths.data(), 4, k16MiB), 0x4000u);
  EXPECT_TRUE(aram.initialized());
  EXPECT_EQ(aram.size(), k16MiB);

  EXPECT_EQ(aram.alloc(0x100000), 0x4000u);
  EXPECT_EQ(aram.alloc(0x100000), 0x104000u);
  EXPECT_EQ(aram.alloc(0x20), 0x204000u);
  EXPECT_EQ(aram.alloc(0x40), 0x204020u);
  EXPECT_EQ(aram.free_slots(), 0);
  EXPECT_EQ(aram.alloc(0x80), 0u) << "no slot left";
  EXPECT_EQ(aram.top(), 0x204060u);
  EXPECT_EQ(lengths[4], 0xDEADBEEFu);
  // The stack keeps its block lengths in the caller's array, so that array has to outlive the
  // blocks.
  EXPECT_EQ(lengths[1], 0x100000u);

  std::uint32_t popped = 0;
  EXPECT_EQ(aram.free(&popped), 0x204020u);
  EXPECT_EQ(popped, 0x40u);
  EXPECT_EQ(aram.free(nullptr), 0x204000u);
  EXPECT_EQ(aram.free(&popped), 0x104000u);
  EXPECT_EQ(popped, 0x100000u);
  EXPECT_EQ(aram.free(&popped), 0x4000u);
  // Popping an empty stack returns the base address and reports a length of 0, so the returned
  // address alone does not tell a popped first block from no block.
  EXPECT_EQ(aram.free(&popped), 0x4000u) << "empty stack";
  EXPECT_EQ(popped, 0u);
  EXPECT_EQ(aram.free_slots(), 4);

  // A second init keeps everything and ignores its arguments.
  std::uint32_t other[1];
  EXPECT_EQ(aram.init(other, 1, 1024), 0x4000u);
  EXPECT_EQ(aram.size(), k16MiB);
  EXPECT_EQ(aram.free_slots(), 4);
}

TEST(Aram, WithoutSizeStaysAbsentAndTransfersStillComplete) {
  std::uint32_t lengths[2];
  Aram aram;
  EXPECT_EQ(aram.init(lengths, 2, 0), 0u);
  EXPECT_FALSE(aram.initialized());
  EXPECT_EQ(aram.base(), nullptr);
  EXPECT_EQ(aram.to_host(0x4000), nullptr);
  EXPECT_EQ(aram.alloc(0x100), 0u);

  // A lambda that captures nothing is used as the callback, so the count needs static storage. It
  // is reset by hand because a static survives a repeated run of the test.
  static int completions;
  completions = 0;
  std::uint8_t host[16] = {1};
  aram.dma(host, kAramToMain, 0x4000, reinterpret_cast<std::uintptr_t>(host), sizeof host,
           [](void* request) { completions += request != nullptr; });
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(host[0], 1);
}

// The ARAM address is 64 bits wide so that a row can hold one that does not fit in 32 bits.
struct DmaCase {
  const char* why;
  std::uint32_t direction;
  std::uint64_t aram_address;
  std::uint32_t length;
  bool host_null;
  bool copies;
};

class AramDma : public testing::TestWithParam<DmaCase> {};

TEST_P(AramDma, CopiesOnlyInsideTheBufferAndAlwaysCompletes) {
  constexpr std::uint32_t kSize = 0x8000;
  const DmaCase& c = GetParam();
  Aram aram;
  // DMA needs no block stack, so init gets no length array and zero slots.
  ASSERT_EQ(aram.init(nullptr, 0, kSize), 0x4000u);
  // Byte i holds i mod 256, so the expected content can be worked out from the address alone.
  std::iota(aram.base(), aram.base() + kSize, std::uint8_t{0});

  std::vector<std::uint8_t> host(0x10000, 0xAA);
  const std::uint64_t host_address = c.host_null ? 0 : reinterpret_cast<std::uintptr_t>(host.data());
  const bool to_main = c.direction != kMainToAram;
  static void* completed;
  completed = nullptr;
  int request = 0;
  // The two addresses are passed as source, then destination, so they swap with the direction.
  aram.dma(&request, c.direction, to_main ? c.aram_address : host_address,
           to_main ? host_address : c.aram_address, c.length,
           [](void* r) { completed = r; });
  EXPECT_EQ(completed, &request);

  bool aram_changed = false;
  for (std::uint32_t i = 0; i < kSize; ++i) aram_changed |= aram.base()[i] != static_cast<std::uint8_t>(i);
  // This samples the first byte, the last byte and the last byte a full copy would have reached.
  const bool host_changed = host[0] != 0xAA || host[host.size() - 1] != 0xAA ||
                            (c.length > 0 && host[c.length - 1] != 0xAA);
  if (!c.copies) {
    EXPECT_FALSE(aram_changed);
    EXPECT_FALSE(host_changed);
    return;
  }
  if (to_main) {
    EXPECT_EQ(std::memcmp(host.data(), aram.base() + c.aram_address, c.length), 0);
    EXPECT_EQ(host[c.length], 0xAA) << "copied past the length";
  } else {
    for (std::uint32_t i = 0; i < c.length; ++i) ASSERT_EQ(aram.base()[c.aram_address + i], 0xAA);
    // This reads the byte after the copy, so a writing row that copies must end below kSize. For
    // 0x7F00 and 0xFF that byte is 0x7FFF, which still holds 0xFF.
    EXPECT_EQ(aram.base()[c.aram_address + c.length], static_cast<std::uint8_t>(c.aram_address + c.length));
  }
}

// The refused rows sit close to the limit of 0x8000: 0x7F00 + 0x200 is 0x8100, and 0x7FFF + 2 is
// 0x8001. Cut to 32 bits, 0x1'0000'4000 would become the valid 0x4000, so that row fails if the
// bounds check narrows the address first.
INSTANTIATE_TEST_SUITE_P(
    Transfers, AramDma,
    testing::Values(
        DmaCase{"ARAM to main", kAramToMain, 0x4000, 0x100, false, true},
        DmaCase{"any non-zero direction reads ARAM", 7, 0x4020, 0x40, false, true},
        DmaCase{"main to ARAM", kMainToAram, 0x4000, 0x100, false, true},
        DmaCase{"ends exactly at the end", kMainToAram, 0x7F00, 0xFF, false, true},
        DmaCase{"zero length", kAramToMain, 0x4000, 0, false, false},
        DmaCase{"runs past the end", kAramToMain, 0x7F00, 0x200, false, false},
        DmaCase{"runs past the end, writing", kMainToAram, 0x7FFF, 2, false, false},
        DmaCase{"starts at the end", kMainToAram, 0x8000, 0x10, false, false},
        DmaCase{"address above 32 bits", kAramToMain, 0x1'0000'4000, 0x10, false, false},
        DmaCase{"host address 0", kAramToMain, 0x4000, 0x10, true, false},
        DmaCase{"host address 0, writing", kMainToAram, 0x4000, 0x10, true, false}),
    [](const testing::TestParamInfo<DmaCase>& info) { return "Row" + std::to_string(info.index); });

}  // namespace
}  // namespace vesper::ar

namespace vesper::ar {
namespace {

TEST(Aram, ProcessInstanceWithoutConfiguredSizeIsAbsent) {
  // These free functions share one instance for the whole process, so the test applies only when
  // no size was configured.
  if (get_size() != 0) GTEST_SKIP() << "the runtime was started with ARAM";
  std::uint32_t lengths[4];
  EXPECT_EQ(ARInit(lengths, 4), 0u);
  post_init();
  EXPECT_FALSE(check_init());
  EXPECT_EQ(get_base_address(), nullptr);
  EXPECT_EQ(to_host(0x4000), nullptr);
}

}  // namespace
}  // namespace vesper::ar
