// Channel colours and the fog range adjustment reach the stream and the
// emulated state.
#include "vesper/vx/channel_color.h"

#include <gtest/gtest.h>

#include <cstring>

#include "vesper/vx/shadow.h"
#include "vx/state.h"
#include "vx_api_fixture.h"

namespace vesper::vx::test {
namespace {

// Calls the colour and fog setters, then checks the exact bytes that take() returns and, for
// colours, the shadow register. This helper copies the bytes in memory order, so red comes first
// in memory whatever the host's endianness.
uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  const uint8_t bytes[4] = {r, g, b, a};
  uint32_t color;
  std::memcpy(&color, bytes, 4);
  return color;
}

class ChannelColorTest : public VxApiTest {};

TEST_F(ChannelColorTest, ColourAndAlphaChannelsShareTheRegister) {
  start_clean();
  set_chan_amb_color(4, rgba(0x11, 0x22, 0x33, 0x44));
  const std::vector<uint8_t> one_xf = {0x10, 0x00, 0x00, 0x10, 0x0A, 0x11, 0x22, 0x33, 0x44};
  std::vector<uint8_t> twice = one_xf;
  twice.insert(twice.end(), one_xf.begin(), one_xf.end());
  EXPECT_EQ(take(), twice) << "channel 4 writes colour 0 for its colour and alpha channel";
  EXPECT_EQ(shadow().amb_color[0], 0x11223344u);

  // Channel 3 is the second alpha channel, yet all four bytes of material colour 1 are replaced,
  // by a single write this time.
  set_chan_mat_color(3, rgba(1, 2, 3, 4));
  EXPECT_EQ(take(), (std::vector<uint8_t>{0x10, 0x00, 0x00, 0x10, 0x0D, 1, 2, 3, 4}));
  EXPECT_EQ(shadow().mat_color[1], 0x01020304u);
}

// Ten factors pack two to a register, the odd-indexed one in the upper 12 bits: 0x102 << 12 |
// 0x101 gives 0x102101 in register 0xE9.
TEST_F(ChannelColorTest, FogRangeAdjustmentWritesFactorsThenTheCentre) {
  start_clean();
  const uint16_t table[10] = {0x101, 0x102, 0x103, 0x104, 0x105, 0x106, 0x107, 0x108, 0x109, 0x1FFF};
  set_fog_range_adj(true, 320, table);
  const std::vector<uint8_t> bytes = take();
  ASSERT_EQ(bytes.size(), 6u * 5u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 5),
            (std::vector<uint8_t>{0x61, 0xE9, 0x10, 0x21, 0x01}));
  // The last factor keeps its low 12 bits only.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 20, bytes.begin() + 25),
            (std::vector<uint8_t>{0x61, 0xED, 0xFF, 0xF1, 0x09}));
  // Centre 320 + 342 = 662 (0x296) with the enable bit 10.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 25, bytes.end()),
            (std::vector<uint8_t>{0x61, 0xE8, 0x00, 0x06, 0x96}));
  // With the enable bit clear, only the offset remains: 0 + 342 = 0x156.
  set_fog_range_adj(false, 0, table);
  EXPECT_EQ(take(), (std::vector<uint8_t>{0x61, 0xE8, 0x00, 0x01, 0x56})) << "disabled: centre only";
}

}  // namespace
}  // namespace vesper::vx::test
