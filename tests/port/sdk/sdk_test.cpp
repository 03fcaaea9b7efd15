// Console SDK shims that compute something.
#include "qstl/sdk/sdk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

namespace sdk = qstl::sdk;

// Checks the sdk functions for colour merging, block clearing, fixed answers, font steps and the
// fog table. rgba lays the channels out in memory order, so a colour's integer value depends on
// the machine, while the current colour passed to the merge is a plain number with red on top. The
// clear limit is state that the next cleared block uses up, so the order of calls matters there.
uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  const uint8_t bytes[4] = {r, g, b, a};
  uint32_t color;
  std::memcpy(&color, bytes, 4);
  return color;
}

TEST(SdkShims, ChannelColourMergeKeepsWhatTheIdLeaves) {
  const uint32_t current = 0x10203040;  // register order: red in the top byte
  // Id 0 takes the new red, green and blue and keeps alpha 0x40 from the low byte of current; id 2
  // does the reverse, and id 5 takes all four.
  EXPECT_EQ(sdk::merge_channel_color(0, current, rgba(1, 2, 3, 0x80)), rgba(1, 2, 3, 0x40));
  EXPECT_EQ(sdk::merge_channel_color(2, current, rgba(1, 2, 3, 0x80)), rgba(0x10, 0x20, 0x30, 0x80));
  EXPECT_EQ(sdk::merge_channel_color(5, current, rgba(1, 2, 3, 0x80)), rgba(1, 2, 3, 0x80));
}

TEST(SdkShims, ClearLimitAppliesToOneBlock) {
  unsigned char a[300], b[300];
  std::memset(a, 0xAA, sizeof a);
  std::memset(b, 0xAA, sizeof b);
  sdk::set_alloc_clear_limit(240);
  EXPECT_EQ(sdk::clear_new_block(a, sizeof a), a);
  // With a limit of 240, bytes 0 to 239 are cleared and byte 240 keeps its fill.
  EXPECT_EQ(a[239], 0);
  EXPECT_EQ(a[240], 0xAA);
  sdk::clear_new_block(b, sizeof b);
  EXPECT_EQ(b[299], 0) << "the limit was used up by the first block";
  EXPECT_EQ(sdk::clear_new_block(nullptr, 16), nullptr);
}

TEST(SdkShims, FixedAnswersAndFontSteps) {
  EXPECT_EQ(sdk::get_y_scale(480, 480), 1.0f);
  EXPECT_EQ(sdk::get_scaled_lines(480, 1.0f), 480u);
  const char* empty = "";
  EXPECT_EQ(sdk::get_font_glyph(empty, nullptr, nullptr, nullptr, nullptr), empty);
  const char* two = "ab";
  int32_t width = 7;
  EXPECT_EQ(sdk::get_font_width(two, &width), two + 1);
  EXPECT_EQ(width, 0);
  EXPECT_EQ(sdk::get_font_glyph(nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
  uint8_t status = 9;
  EXPECT_EQ(sdk::link_read(0, nullptr, &status), 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(sdk::aux_memory_base(), 0x4000u);
}

TEST(SdkShims, FogAdjustmentTableForAPerspectiveProjection) {
  // A perspective projection with m[0][0] = 1, m[2][2] = -1, m[2][3] = -2:
  // c = -2 / -2 = 1 and d = 1; every factor is sqrt(e^2 + 1) * 256.
  const float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, -2}, {0, 0, -1, 0}};
  uint16_t table[10] = {};
  sdk::init_fog_adj_table(table, 640, m);
  for (int i = 0; i < 10; ++i) {
    // For i = 0, e is 0.1 and the entry sqrt(1.01) * 256 = 257; for i = 9, e is 1 and the entry
    // 362.
    const float e = 32.0f * static_cast<float>(i + 1) * (2.0f / 640.0f);
    const float f = static_cast<float>(std::sqrt(static_cast<double>(e * e + 1.0f)));
    EXPECT_EQ(table[i], static_cast<uint16_t>(static_cast<int32_t>(f * 256.0f) & 0xFFF)) << i;
  }
  const float degenerate[4][4] = {};
  sdk::init_fog_adj_table(table, 0, degenerate);  // divisions by zero stay defined
}

}  // namespace
