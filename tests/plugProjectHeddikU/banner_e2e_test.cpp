// The ready-go banner in a program run: on the synthetic boot disc with
// the banners' archives and the versus HUD's, the versus start waits for
// the banner's go (the play state's ready-go flag 0x80 stays set through
// the banner's 112 updates) where the plain boot disc, which lacks them,
// goes at once; two runs trace alike and print no problem.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/scratch_dir.h"
#include "support/title_screen_files.h"

namespace {

using test_support::ProcessResult;

class BannerRun : public testing::Test {
 protected:
  std::string writeDisc(const char* name, std::vector<std::pair<std::string, std::vector<uint8_t>>> files) {
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99").title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    for (auto& [path, bytes] : files) builder.add_file(path, std::move(bytes));
    const std::string disc = (scratch_ / name).string();
    test_support::write_file(disc, builder.build());
    return disc;
  }
  ProcessResult run(const std::string& disc) {
    std::vector<std::string> args = {QUISTAL_EXE,           disc,     "--vs-stage=0", "--headless-ticks",
                                     "--exit-after-ticks=300", "--seed=5", "--tick-trace"};
    std::map<std::string, std::string> env;
    env["SDL_AUDIO_DRIVER"] = "dummy";
    env["SDL_VIDEO_DRIVER"] = "dummy";
    env["XDG_DATA_HOME"] = scratch_.path().string();
    return test_support::run_process(args, env, {"QSTL_DISC", "DISPLAY", "WAYLAND_DISPLAY"});
  }
  static std::vector<std::string> worldLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("world tick ", 0) == 0) lines.push_back(line);
    }
    return lines;
  }
  // The first world tick whose play state no longer waits for the go; -1
  // when it always does.
  static int firstGo(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::size_t at = lines[i].find(" m ");
      unsigned flags = 0;
      if (at == std::string::npos || std::sscanf(lines[i].c_str() + at, " m %x", &flags) != 1) continue;
      if ((flags & 0x80) == 0) return static_cast<int>(i);
    }
    return -1;
  }
  test_support::ScratchDir scratch_{"banner-e2e"};
};

TEST_F(BannerRun, TheVersusStartWaitsForTheReadyGoBannerWhenTheDiscHasIt) {
  const std::string plain = writeDisc("plain.iso", test_support::game_boot_files());
  const std::string banners =
      writeDisc("banners.iso", test_support::game_boot_files_with(test_support::title_screen_disc_files()));
  std::vector<std::string> traces[3];
  const std::string discs[3] = {plain, banners, banners};
  for (int i = 0; i < 3; ++i) {
    const ProcessResult r = run(discs[i]);
    ASSERT_EQ(r.exit_code, 0) << "run " << i << ": " << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
    EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{}) << i;
    traces[i] = worldLines(r.out);
    ASSERT_GE(traces[i].size(), 200u) << i;
  }
  EXPECT_LE(firstGo(traces[0]), 2) << "no banner on the plain disc: " << traces[0].front();
  const int go = firstGo(traces[1]);
  EXPECT_GE(go, 100) << "the banner's go: " << traces[1][0];
  EXPECT_LE(go, 130);
  EXPECT_EQ(traces[1], traces[2]);
  EXPECT_EQ(test_support::folded_lines(traces[0]), "a648c7e3cdb7c977 x296") << "the golden digests";
  EXPECT_EQ(test_support::folded_lines(traces[1]), "c00802809027eb40 x296") << "the golden digests";
}

}  // namespace
