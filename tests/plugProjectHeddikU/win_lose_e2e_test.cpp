// The versus battle's end in a program run: on the boot disc with the
// win/lose and reason screens' archives, a replay takes captain 0 down;
// the versus state opens the reason screen (scene 20009), holds it until
// its game-over half is done (126 frames; its picture then goes at once),
// then the win/lose screen
// (20008) until its state word reads 3 (181 frames), and only then goes
// back to the stage's title, where the battle's world stops. Two
// processes trace alike and print no problem.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"
#include "support/win_lose_files.h"

namespace {

using test_support::ProcessResult;

struct SceneSpan {
  int first = -1;
  int last = -1;
};

class WinLoseRun : public testing::Test {
 protected:
  std::string writeDisc() {
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99").title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    for (auto& [path, bytes] : test_support::game_boot_files_with(test_support::win_lose_disc_files())) {
      builder.add_file(path, std::move(bytes));
    }
    const std::string disc = (scratch_ / "win-lose.iso").string();
    test_support::write_file(disc, builder.build());
    return disc;
  }
  // Idle pads; at `killAt` the event that takes captain 0 down.
  std::string downScript(unsigned ticks, unsigned killAt) {
    test_support::ReplayLogBuilder b;
    b.seed = 5;
    b.flags = 1;
    b.start_mode = 1;
    b.stage = 0;
    b.captains = 2;
    for (unsigned t = 0; t < ticks; ++t) {
      std::array<std::uint8_t, 48> record{};
      if (t == killAt) record[11] = 1;
      b.add_record(record);
    }
    const std::string path = (scratch_.path() / "down.qsnl").string();
    test_support::write_file(path, b.build());
    return path;
  }
  ProcessResult run(const std::string& disc, const std::string& pads, unsigned ticks) {
    std::map<std::string, std::string> env;
    env["SDL_AUDIO_DRIVER"] = "dummy";
    env["SDL_VIDEO_DRIVER"] = "dummy";
    env["XDG_DATA_HOME"] = scratch_.path().string();
    return test_support::run_process({QUISTAL_EXE, disc, "--vs-stage=0", "--headless-ticks",
                                      "--exit-after-ticks=" + std::to_string(ticks), "--replay=" + pads,
                                      "--tick-trace"},
                                     env, {"QSTL_DISC", "DISPLAY", "WAYLAND_DISPLAY"});
  }
  // The "tick N ..." and "world tick N ..." lines and, per scene type, the
  // first and last tick the 2D manager showed it.
  static std::vector<std::string> traceLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("tick ", 0) == 0 || line.rfind("world tick ", 0) == 0) lines.push_back(line);
    }
    return lines;
  }
  static SceneSpan spanOf(const std::vector<std::string>& lines, int type) {
    SceneSpan span;
    for (const std::string& line : lines) {
      unsigned tick = 0;
      int scene = -1;
      const std::size_t at = line.find(" 2d ");
      if (std::sscanf(line.c_str(), "tick %u", &tick) != 1 || at == std::string::npos ||
          std::sscanf(line.c_str() + at, " 2d %d", &scene) != 1 || scene != type) {
        continue;
      }
      if (span.first < 0) span.first = static_cast<int>(tick);
      span.last = static_cast<int>(tick);
    }
    return span;
  }
  test_support::ScratchDir scratch_{"win-lose-e2e"};
};

TEST_F(WinLoseRun, ACaptainDownShowsTheReasonThenTheWinLoseScreenBeforeTheTitle) {
  constexpr unsigned kTicks = 1800;
  const std::string disc = writeDisc();
  const std::string pads = downScript(kTicks, 600);
  std::vector<std::string> lines[2];
  for (auto& run_lines : lines) {
    const ProcessResult r = run(disc, pads, kTicks);
    ASSERT_EQ(r.exit_code, 0) << test_support::text_tail(r.err);
    EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
    run_lines = traceLines(r.out);
  }
  ASSERT_GE(lines[0].size(), kTicks);
  EXPECT_EQ(lines[0], lines[1]);
  EXPECT_EQ(test_support::folded_lines(lines[0]), "01e3284261560d0b x2779") << "the golden digests";

  const SceneSpan reason = spanOf(lines[0], 20009);
  const SceneSpan result = spanOf(lines[0], 20008);
  ASSERT_GT(reason.first, 600) << "after the captain went down";
  ASSERT_GT(result.first, reason.last) << "the win/lose screen follows the reason";
  EXPECT_GE(result.first - reason.first, 126) << "the game-over half is done after frame 125";
  // Its down picture goes with the screen, without a fade of its own, so
  // the next screen starts within a few frames.
  EXPECT_LE(result.first - reason.first, 126 + 10);
  // The battle's world runs on under the screens until the state word
  // reads 3 on the win/lose screen's frame 181; then the title takes over
  // (the forced stage's run waits there, the screen left as it was).
  unsigned lastWorld = 0;
  for (const std::string& line : lines[0]) {
    unsigned tick = 0;
    if (std::sscanf(line.c_str(), "world tick %u", &tick) == 1) lastWorld = tick;
  }
  EXPECT_GE(static_cast<int>(lastWorld) - result.first, 179) << "until the state word reads 3";
  EXPECT_LE(static_cast<int>(lastWorld) - result.first, 185);
  EXPECT_EQ(result.last, static_cast<int>(kTicks));
}

}  // namespace
