// A settings file far larger than any the program writes, met at start-up:
// the program moves it aside without reading it, so its memory stays that
// of a run without the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/process.h"
#include "support/scratch_dir.h"

namespace {

using test_support::ProcessResult;
using test_support::run_process;

// Above the peak of the same run without the file: room for the log lines
// and the move, far below the 100 MB file (held whole, or parsed at many
// times its size, it would pass this at once).
constexpr long kExtraKib = 32 * 1024;

class SettingsSizeTest : public testing::Test {
 protected:
  ProcessResult run() {
    std::map<std::string, std::string> env = {{"SDL_AUDIO_DRIVER", "dummy"},
                                              {"SDL_VIDEO_DRIVER", "dummy"},
                                              {"XDG_DATA_HOME", scratch_.path().string()}};
    return run_process({QUISTAL_EXE, (scratch_.path() / "missing.iso").string()}, env,
                       {"QSTL_DISC", "DISPLAY", "WAYLAND_DISPLAY"});
  }
  test_support::ScratchDir scratch_{"quistal-settings-size"};
  const std::filesystem::path folder_ = scratch_.path() / "qstl";
  const std::filesystem::path config_ = folder_ / "config.json";
};

TEST_F(SettingsSizeTest, AHundredMegabyteFileIsMovedAsideWithoutBeingRead) {
  std::filesystem::create_directories(folder_);
  const ProcessResult plain = run();
  ASSERT_EQ(plain.exit_code, 1) << plain.err;
  ASSERT_GT(plain.peak_rss_kib, 0);
  std::filesystem::remove(config_);  // the plain run may have left one

  // One array of 100,000,000 bytes: the form that parsed at twenty times
  // its size.
  constexpr std::uintmax_t kSize = 100'000'000;
  {
    std::ofstream out(config_, std::ios::binary);
    out << "{\"a\": [";
    const std::string zeros(1 << 20, '0');
    std::string chunk;
    for (std::size_t i = 0; i < zeros.size() / 2; ++i) chunk += "0,";
    std::uintmax_t written = 7;
    while (written + chunk.size() + 3 < kSize) {
      out << chunk;
      written += chunk.size();
    }
    out << std::string(kSize - written - 3, '0') << "]}\n";
  }
  ASSERT_EQ(std::filesystem::file_size(config_), kSize);

  const ProcessResult r = run();
  EXPECT_EQ(r.exit_code, 1) << "the start goes on to the missing disc\n" << r.err;
  EXPECT_NE(r.err.find("[error] [skellan::config] Could not parse config '" + config_.string() +
                       "' (the file holds 100000000 bytes, more than the 4194304 a settings file may "
                       "hold); moved it to '" + config_.string() + ".bad' and using defaults\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(std::filesystem::file_size(config_.string() + ".bad"), kSize);
  EXPECT_LT(r.peak_rss_kib, plain.peak_rss_kib + kExtraKib)
      << "peak " << r.peak_rss_kib << " KiB against " << plain.peak_rss_kib << " KiB without the file";
}

}  // namespace
