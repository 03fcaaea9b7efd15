// The audio settings as a user sets them reach the audio output: a dump
// path given by QSTL_AUDIO_DUMP makes the playing output (SDL's dummy
// driver) write a WAV file. The kit's audio thread is played by the test:
// it hands over one DMA block and starts DMA the way the kit does.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "qstl/audio/output.h"
#include "qstl/settings/overrides.h"
#include "qstl/settings/restart.h"
#include "qstl/settings/settings.h"
#include "support/scratch_dir.h"

namespace {

std::vector<std::uint8_t> read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The run in its own process: the audio output's shutdown lasts for the
// rest of the process. A failed check names itself on standard error.
bool dump_run() {
  bool ok = true;
  const auto check = [&ok](bool holds, const char* what) {
    if (!holds) std::fprintf(stderr, "not so: %s\n", what);
    ok = ok && holds;
  };
  test_support::ScratchDir scratch("qstl-audio-dump");
  const std::filesystem::path dump = scratch / "out.wav";
  setenv("SDL_AUDIO_DRIVER", "dummy", 1);
  setenv("QSTL_AUDIO_DUMP", dump.string().c_str(), 1);
  setenv("QSTL_AUDIO_DEBUG", "1", 1);
  qstl::apply_env_overrides();
  qstl::bind_game_config();
  unsetenv("QSTL_AUDIO_DUMP");
  unsetenv("QSTL_AUDIO_DEBUG");
  check(qstl::audio::stats_enabled(), "QSTL_AUDIO_DEBUG reached the audio output");
  check(std::abs(qstl::audio::master_volume() - 0.64f) < 1e-6f, "audio.masterVolume 80 gives 0.8 squared");

  // One block of 560 stereo frames in console order (right channel first).
  static std::array<std::int16_t, 1120> block;
  for (std::size_t i = 0; i < block.size(); i += 2) {
    block[i] = 1000;      // right
    block[i + 1] = -1000;  // left
  }
  qstl::audio::ai_init(nullptr);
  qstl::audio::ai_init_dma(block.data(), sizeof block);
  qstl::audio::ai_set_dsp_sample_rate(0);
  qstl::audio::ai_start_dma();

  // The push thread plays at the device's pace: wait for the first block.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::vector<std::uint8_t> bytes;
  while (std::chrono::steady_clock::now() < deadline) {
    bytes = read_all(dump);
    if (bytes.size() >= 44 + sizeof block) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  qstl::audio::shutdown();
  if (bytes.size() < 44 + sizeof block) {
    std::fprintf(stderr, "not so: a block reached %s (%zu bytes)\n", dump.c_str(), bytes.size());
    return false;
  }
  const auto header = qstl::audio::wav_header();
  check(std::equal(header.begin(), header.end(), bytes.begin()), "the WAV header");
  // The first frame, left first in the file.
  const auto sample = [&](std::size_t i) {
    return static_cast<std::int16_t>(bytes[44 + 2 * i] | (bytes[45 + 2 * i] << 8));
  };
  check(sample(0) == -1000, "left first");
  check(sample(1) == 1000, "right second");
  return ok;
}

TEST(AudioSettingsEndToEnd, DumpPathFromTheEnvironmentWritesAWavFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(std::_Exit(dump_run() ? 0 : 1), testing::ExitedWithCode(0), "");
}

}  // namespace
