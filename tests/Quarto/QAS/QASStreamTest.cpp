// Stream-file header and block-header checks.
#include "Quarto/QAS/QASStream.h"

#include <gtest/gtest.h>

#include <string>

#include "support/audio_writers.h"

namespace {

test_support::StreamSpec stereo() {
  test_support::StreamSpec s;
  s.channels = 2;
  s.end = 1440;
  s.blocks = 10;
  s.blockSize = 288;
  return s;
}

TEST(QASStreamReader, ReadsAPcmStereoHeader) {
  const auto file = test_support::write_stream(stereo());
  QASStreamHeader h{};
  ASSERT_TRUE(QASStreamReader::readHeader(file.data(), static_cast<std::uint32_t>(file.size()), 288, &h));
  EXPECT_EQ(h.mChannels, 2);
  EXPECT_EQ(h.mRate, 32000u);
  EXPECT_EQ(h.mSamplesPerBlock, 144u);
  EXPECT_EQ(h.mLastBlock, 9u);
  EXPECT_FLOAT_EQ(h.mVolume, 1.0f);
  EXPECT_EQ(QASStreamReader::blockSamples(0, 288), 512u);
}

struct BadHeader {
  const char* name;
  void (*mutate)(test_support::StreamSpec&);
  const char* reason;
};

class QASStreamHeaderTest : public ::testing::TestWithParam<BadHeader> {};

TEST_P(QASStreamHeaderTest, RefusesWhatThePlayerCannotHold) {
  test_support::StreamSpec s = stereo();
  GetParam().mutate(s);
  const auto file = test_support::write_stream(s);
  QASStreamHeader h{};
  const char* error = nullptr;
  EXPECT_FALSE(QASStreamReader::readHeader(file.data(), static_cast<std::uint32_t>(file.size()), 288, &h, &error));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(std::string(error), GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, QASStreamHeaderTest,
    ::testing::Values(
        // The channel array holds six.
        BadHeader{"SevenChannels", [](auto& s) { s.channels = 7; }, "the channel count is outside 1-6"},
        // Zero channels would divide the ring by zero.
        BadHeader{"NoChannels", [](auto& s) { s.channels = 0; }, "the channel count is outside 1-6"},
        // A rate of 0 divides the position and the pitch by zero.
        BadHeader{"RateZero", [](auto& s) { s.rate = 0; }, "the sample rate is 0"},
        // A loop that starts past its end has a negative length.
        BadHeader{"LoopPastEnd", [](auto& s) { s.loop = 1; s.loopStart = 1440; }, "the loop starts at or past the end"},
        BadHeader{"FormatTwo", [](auto& s) { s.format = 2; }, "the format is neither 0 nor 1"},
        BadHeader{"Empty", [](auto& s) { s.end = 0; }, "the stream has no samples"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QASStreamReader, ShortHeaderIsRefused) {
  const auto file = test_support::write_stream(stereo());
  QASStreamHeader h{};
  EXPECT_FALSE(QASStreamReader::readHeader(file.data(), 63, 288, &h));
  EXPECT_FALSE(QASStreamReader::readHeader(nullptr, 64, 288, &h));
}

TEST(QASStreamReader, BlocksAreBoundedByTheFileAndTheBlockSize) {
  auto file = test_support::write_stream(stereo());
  QASStreamHeader h{};
  ASSERT_TRUE(QASStreamReader::readHeader(file.data(), static_cast<std::uint32_t>(file.size()), 288, &h));
  std::uint32_t offset = 0;
  std::uint32_t length = 0;
  ASSERT_TRUE(QASStreamReader::blockRange(h, 288, static_cast<std::uint32_t>(file.size()), 9, &offset, &length));
  EXPECT_EQ(offset, 64u + 9u * (2u * 288u + 32u));
  EXPECT_EQ(length, 2u * 288u + 32u);
  EXPECT_FALSE(QASStreamReader::blockRange(h, 288, static_cast<std::uint32_t>(file.size()), 10, &offset, &length));
  // The last block ends with the file.
  ASSERT_TRUE(QASStreamReader::blockRange(h, 288, static_cast<std::uint32_t>(file.size()) - 100, 9, &offset, &length));
  EXPECT_EQ(length, 2u * 288u + 32u - 100u);

  QASStreamBlockHeader b{};
  EXPECT_TRUE(QASStreamReader::readBlockHeader(file.data() + 64, 608, h, 288, &b));
  EXPECT_EQ(b.mStride, 288u);
  // A stride larger than the block size would run past the ring slot.
  file[64 + 6] = 0x12;
  EXPECT_FALSE(QASStreamReader::readBlockHeader(file.data() + 64, 608, h, 288, &b));
  file[64 + 6] = 0x00;
  file[64 + 7] = 0x10;  // stride 16, fine
  EXPECT_TRUE(QASStreamReader::readBlockHeader(file.data() + 64, 608, h, 288, &b));
  // Data running past the bytes read.
  file[64 + 7] = 0x20;
  file[64 + 6] = 0x01;  // stride 288 but only 300 bytes read
  EXPECT_FALSE(QASStreamReader::readBlockHeader(file.data() + 64, 300, h, 288, &b));
}

}  // namespace
