// The movie audio decoder: samples computed by hand from the predictor,
// the scale and the nibbles, clamping, unit headers every 8 bytes, the two
// output layouts, one-channel blocks and refused blocks.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/vmf_writer.h"
#include "sysVTU/VMFDecode.h"

namespace {

using test_support::AdpcmChannel;
using test_support::Bytes;

// Channel 1: pair 1 = (1536, -512), history 100 and 40. Unit 1 (pair 1,
// scale 2): 3, -2, 7, -8, then ten zeros; unit 2 (pair 0 = (0, 0), scale
// 3): -3.
//   s0 = ((100*1536 + 40*-512)*32 + 3*4*65536 + 0x8000) >> 16 = 77
//   s1 = ((77*1536 + 100*-512)*32 - 2*4*65536 + 0x8000) >> 16 = 25
//   s2 = ((25*1536 + 77*-512)*32 + 7*4*65536 + 0x8000) >> 16 = 28
//   s3 = ((28*1536 + 25*-512)*32 - 8*4*65536 + 0x8000) >> 16 = -17
//   s14 = -3 * 8 = -24
AdpcmChannel handChannel() {
  AdpcmChannel c;
  c.coefficients[2] = 1536;
  c.coefficients[3] = -512;
  c.last = 100;
  c.beforeLast = 40;
  const Bytes one = test_support::adpcm_unit(1, 2, {3, -2, 7, -8});
  const Bytes two = test_support::adpcm_unit(0, 3, {-3});
  c.data = one;
  c.data.insert(c.data.end(), two.begin(), two.end());
  return c;
}

// Channel 2: pair 5 = (2048, 0) repeats the last sample; scale 15 drives
// it to the clamps: 7 x 32768 above 32767, then -8 x 32768 below -32768.
AdpcmChannel clampChannel() {
  AdpcmChannel c;
  c.coefficients[10] = 2048;
  c.last = -5;
  const Bytes one = test_support::adpcm_unit(5, 15, {0, 7, 0, -8});
  const Bytes two = test_support::adpcm_unit(5, 0, {1});
  c.data = one;
  c.data.insert(c.data.end(), two.begin(), two.end());
  return c;
}

TEST(VMFAudioDecoder, HandComputedSamplesInBothLayouts) {
  const AdpcmChannel one = handChannel();
  const AdpcmChannel two = clampChannel();
  const Bytes block = test_support::write_adpcm_block(15, one, &two);
  const std::int16_t left[] = {77, 25, 28, -17};
  const std::int16_t right[] = {-5, 32767, 32767, -32768};

  std::vector<std::int16_t> interleaved(30, 0x5555);
  ASSERT_EQ(VMFDecodeAudioBlock(interleaved.data(), block.data(), static_cast<std::uint32_t>(block.size()), 15, 0),
            15u);
  std::vector<std::int16_t> runs(30, 0x5555);
  ASSERT_EQ(VMFDecodeAudioBlock(runs.data(), block.data(), static_cast<std::uint32_t>(block.size()), 15, 1), 15u);
  for (int i = 0; i < 4; ++i) {
    // Mode 0: channel 1 at the odd positions, channel 2 at the even ones.
    EXPECT_EQ(interleaved[2 * i + 1], left[i]) << i;
    EXPECT_EQ(interleaved[2 * i], right[i]) << i;
    // Mode 1: channel 2 from 0, channel 1 from the count.
    EXPECT_EQ(runs[15 + i], left[i]) << i;
    EXPECT_EQ(runs[i], right[i]) << i;
  }
  // The 15th sample comes from the second unit's header.
  EXPECT_EQ(interleaved[29], -24);
  EXPECT_EQ(interleaved[28], -32767);  // -32768 repeated, plus 1
  EXPECT_EQ(runs[29], -24);
}

TEST(VMFAudioDecoder, OneChannelBlockGivesEqualChannels) {
  const Bytes block = test_support::write_adpcm_block(15, handChannel(), nullptr);
  std::vector<std::int16_t> out(30);
  ASSERT_EQ(VMFDecodeAudioBlock(out.data(), block.data(), static_cast<std::uint32_t>(block.size()), 64, 0), 15u);
  EXPECT_EQ(out[1], 77);
  EXPECT_EQ(out[29], -24);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(out[2 * i], out[2 * i + 1]) << i;
}

TEST(VMFAudioDecoder, RefusesMissingPointersAndBlocksThatDoNotFit) {
  const Bytes block = test_support::write_adpcm_block(15, handChannel(), nullptr);
  std::vector<std::int16_t> out(64);
  const auto size = static_cast<std::uint32_t>(block.size());
  EXPECT_EQ(VMFDecodeAudioBlock(nullptr, block.data(), size, 64, 0), 0u);
  EXPECT_EQ(VMFDecodeAudioBlock(out.data(), nullptr, size, 64, 0), 0u);
  // More samples than the movie's largest block.
  EXPECT_EQ(VMFDecodeAudioBlock(out.data(), block.data(), size, 14, 0), 0u);
  // 15 samples need two units: a block cut inside the second is refused.
  EXPECT_EQ(VMFDecodeAudioBlock(out.data(), block.data(), size - 1, 64, 0), 0u);
  // A second channel said to start past the block.
  Bytes far = block;
  test_support::put_big32(far, 0, 0x100);
  EXPECT_EQ(VMFDecodeAudioBlock(out.data(), far.data(), size, 64, 0), 0u);
}

}  // namespace
