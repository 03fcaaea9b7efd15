// The engine through the port's real mixer: the note of the voice-trace
// test rendered into 32 kHz stereo blocks, checked for its length, period,
// amplitude and channel order, and written to a WAV file in
// build/test-artifacts for listening.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Quarto/QAS/QASMusicFixture.h"
#include "qstl/audio/dsp.h"

namespace {

struct Stereo {
  std::vector<std::int16_t> left;
  std::vector<std::int16_t> right;
};

void writeWav(const std::string& name, const Stereo& s) {
  const std::filesystem::path dir =
      std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "test-artifacts";
  std::filesystem::create_directories(dir);
  std::FILE* f = std::fopen((dir / name).c_str(), "wb");
  ASSERT_NE(f, nullptr);
  const std::uint32_t frames = static_cast<std::uint32_t>(s.left.size());
  const std::uint32_t data = frames * 4;
  auto u32 = [f](std::uint32_t v) {
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
  };
  auto u16 = [f](std::uint16_t v) {
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
  };
  std::fwrite("RIFF", 1, 4, f);
  u32(36 + data);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16);
  u16(1);
  u16(2);
  u32(32000);
  u32(32000 * 4);
  u16(4);
  u16(16);
  std::fwrite("data", 1, 4, f);
  u32(data);
  for (std::uint32_t i = 0; i < frames; ++i) {
    u16(static_cast<std::uint16_t>(s.left[i]));
    u16(static_cast<std::uint16_t>(s.right[i]));
  }
  std::fclose(f);
}

class QASMixerOutputTest : public qas_test::MusicTest {
 protected:
  void SetUp() override {
    MusicTest::SetUp();
    dsp_ = std::make_unique<qstl::audio::Dsp>();
    dsp_->set_voice_table(64, reinterpret_cast<qstl::audio::VoiceBlock*>(QASVoiceSlot::getBlocks()));
    qas_test::fake().dsp = dsp_.get();
    QASDriver::setMixerLevel(1.0f);
  }
  void TearDown() override {
    qas_test::fake().dsp = nullptr;
    MusicTest::TearDown();
  }
  // What the host device plays: every submitted block with its pairs
  // turned from (right, left) into left and right.
  Stereo render(bool panZero, int blocks) {
    startSequence(panZero);
    for (int i = 0; i < blocks; ++i) pumpBlock();
    Stereo out;
    for (const auto& block : qas_test::fake().submitted) {
      for (std::size_t i = 0; i + 1 < block.size(); i += 2) {
        out.right.push_back(block[i]);
        out.left.push_back(block[i + 1]);
      }
    }
    return out;
  }

  std::unique_ptr<qstl::audio::Dsp> dsp_;
};

TEST_F(QASMixerOutputTest, NoteIsASixtyFourSamplePeriodAtTheComputedLevel) {
  const Stereo s = render(false, 64);
  writeWav("audio_engine_note.wav", s);
  const int n = static_cast<int>(s.left.size());
  int onset = -1;
  for (int i = 0; i < n; ++i) {
    if (std::abs(s.left[i]) > 64) {
      onset = i;
      break;
    }
  }
  ASSERT_GE(onset, 0);
  EXPECT_LE(onset, 6 * 560);  // within the pipeline's few blocks of latency
  int lastSound = onset;
  for (int i = onset; i < n; ++i) {
    if (s.left[i] != 0 || s.right[i] != 0) lastSound = i;
  }
  for (int i = 0; i < n; ++i) ASSERT_NEAR(s.left[i], s.right[i], 1) << i;

  // The level the mixer applies: 8192 x 5791/32768 x mixer level 1.0 x
  // 32767 full scale, below the soft clipper's knee.
  const double expected = 8192.0 / 32768.0 * (5791.0 / 32768.0) * 32767.0;
  // Sustained: each 64-sample period peaks at the full level.
  int sustainEnd = onset;
  for (int p = onset; p + 64 <= n; p += 64) {
    const int peak = *std::max_element(s.left.begin() + p, s.left.begin() + p + 64);
    if (std::abs(peak - expected) > expected * 0.01) break;
    sustainEnd = p + 64;
  }
  const int sustained = sustainEnd - onset;
  EXPECT_NEAR(sustained, 16000, 560);
  // Exactly periodic while the level holds (pitch 0x1000: one source
  // sample per output sample); the last period may hold the fall's start.
  for (int i = onset + 64; i + 128 < sustainEnd; ++i) ASSERT_NEAR(s.left[i], s.left[i + 64], 1) << i;
  // Zero crossings of a sine: 32 samples apart.
  std::vector<int> crossings;
  for (int i = onset + 1; i < sustainEnd; ++i) {
    if (s.left[i - 1] < 0 && s.left[i] >= 0) crossings.push_back(i);
  }
  ASSERT_GE(crossings.size(), 10u);
  for (std::size_t k = 1; k < crossings.size(); ++k) EXPECT_EQ(crossings[k] - crossings[k - 1], 64);
  const int peak = *std::max_element(s.left.begin() + onset, s.left.begin() + sustainEnd);
  EXPECT_NEAR(peak, expected, std::max(expected * 0.01, 2.0));
  // The release fades over about 40 sub-frames, then exact silence.
  const int fade = lastSound - sustainEnd;
  EXPECT_NEAR(fade, 3203, 560);
  ASSERT_LT(lastSound + 1, n);
  for (int i = lastSound + 1; i < n; ++i) ASSERT_EQ(s.left[i], 0);
}

TEST_F(QASMixerOutputTest, PanZeroIsLeftOnly) {
  const Stereo s = render(true, 48);
  writeWav("audio_engine_note_pan0.wav", s);
  int loud = 0;
  for (std::size_t i = 0; i < s.left.size(); ++i) {
    ASSERT_EQ(s.right[i], 0) << i;
    if (std::abs(s.left[i]) > 1000) ++loud;
  }
  EXPECT_GT(loud, 1000);
}

}  // namespace
