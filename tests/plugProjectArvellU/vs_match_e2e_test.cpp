// A versus match and a challenge floor through the real program on the
// synthetic boot disc with the floor title's archive. The match: the
// floor title held for its 15 s (450 ticks) while the floor loads, then a
// replay event takes captain 0 down at tick 1600; team 0 loses (captain down),
// team 1's win is counted and the title takes over (the forced stage's
// run waits there for its limit, status 0).
// The challenge: the floor title while the floor loads, then a course of
// one 30 s floor whose clock runs at half speed until time is up, then
// the result. The digests (match state, card wheels, clock) are the same
// in a second process.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"
#include "support/two_player_files.h"

namespace {

using test_support::ProcessResult;

class VsMatchRun : public testing::Test {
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
  ProcessResult run(const std::string& disc, std::vector<std::string> args) {
    args.insert(args.begin(), disc);
    args.insert(args.begin(), QUISTAL_EXE);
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
  // Idle pads for `ticks` ticks; at `killAt` the event that takes captain 0
  // down.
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
  struct Match {
    int state = -1;
    unsigned flags = 0;
    int decided = 0, loss0 = 0, loss1 = 0, wins0 = 0, wins1 = 0, draws = 0;
    bool parsed = false;
  };
  static Match matchOf(const std::string& line) {
    Match m;
    const std::size_t vs = line.find(" vs ");
    if (vs == std::string::npos || std::sscanf(line.c_str() + vs, " vs %d", &m.state) != 1) return m;
    const std::size_t at = line.find(" m ", vs);
    if (at == std::string::npos) return m;
    m.parsed = std::sscanf(line.c_str() + at, " m %x/%d/%d/%d %d/%d/%d", &m.flags, &m.decided, &m.loss0, &m.loss1,
                           &m.wins0, &m.wins1, &m.draws) == 7;
    return m;
  }
  // The per-tick lines' two-player state and 2D scene, in tick order
  // ({-1, -1} before the section).
  static std::vector<std::pair<int, int>> twoPlayerTicks(const std::string& out) {
    std::vector<std::pair<int, int>> ticks;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("tick ", 0) != 0) continue;
      int state = -1, scene = -1;
      const std::size_t two = line.find(" two ");
      if (two != std::string::npos) std::sscanf(line.c_str() + two, " two %d", &state);
      const std::size_t screen = line.find(" 2d ");
      if (screen != std::string::npos) std::sscanf(line.c_str() + screen, " 2d %d", &scene);
      ticks.emplace_back(state, scene);
    }
    return ticks;
  }
  // How many ticks the load (state 1) showed the floor title (10003), and
  // the state of the first tick after them.
  static std::pair<int, int> floorTitleTicks(const std::vector<std::pair<int, int>>& ticks) {
    int shown = 0;
    std::size_t i = 0;
    while (i < ticks.size() && ticks[i] != std::pair<int, int>(1, 10003)) ++i;
    for (; i < ticks.size() && ticks[i] == std::pair<int, int>(1, 10003); ++i) ++shown;
    return {shown, i < ticks.size() ? ticks[i].first : -1};
  }
  std::string titleDisc(const char* name, std::vector<std::pair<std::string, std::vector<uint8_t>>> more = {}) {
    for (auto& file : test_support::two_player_title_files()) more.push_back(std::move(file));
    return writeDisc(name, test_support::game_boot_files_with(std::move(more)));
  }
  test_support::ScratchDir scratch_{"vs-match-e2e"};
};

TEST_F(VsMatchRun, AVersusMatchPlaysToItsResultAndTheStageStartsAgain) {
  const std::string disc = titleDisc("match.iso");
  const std::string pads = downScript(5400, 1600);
  std::vector<std::string> digests[2];
  std::vector<std::pair<int, int>> ticks;
  for (auto& digest : digests) {
    const ProcessResult r =
        run(disc, {"--vs-stage=0", "--headless-ticks", "--exit-after-ticks=5400", "--replay=" + pads, "--tick-trace"});
    ASSERT_EQ(r.exit_code, 0) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
    EXPECT_EQ(r.err.find("PANIC"), std::string::npos) << r.err.substr(0, 4000);
    EXPECT_EQ(r.err.find("[warning]"), std::string::npos) << r.err.substr(0, 4000);
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err.substr(0, 4000);
    digest = worldLines(r.out);
    ticks = twoPlayerTicks(r.out);
  }
  ASSERT_GE(digests[0].size(), 550u);
  EXPECT_EQ(digests[0], digests[1]);
  // The floor title stays up the 15 s (the game's frames are 1/30 s) from
  // the load's start (nobody presses A or Start), then play.
  const auto [titleTicks, after] = floorTitleTicks(ticks);
  EXPECT_GE(titleTicks, 15 * 30 - 5);
  EXPECT_LE(titleTicks, 15 * 30 + 60);
  EXPECT_EQ(after, 2);

  // Play (state 2) with no loss and both wheels idle until the captain
  // goes down; then team 0's captain-down bit and team 1's win counted;
  // the world stops with the battle.
  int firstLoss = -1, firstWin = -1;
  for (std::size_t i = 0; i < digests[0].size(); ++i) {
    const std::string& line = digests[0][i];
    const Match m = matchOf(line);
    ASSERT_NE(m.state, -1) << line;
    if (!m.parsed) continue;
    if (firstLoss < 0 && m.loss0 != 0) {
      firstLoss = static_cast<int>(i);
      EXPECT_EQ(m.loss0 & 1, 1) << line;
      EXPECT_EQ(m.loss1, 0) << line;
    }
    if (firstWin < 0 && m.wins1 == 1) {
      firstWin = static_cast<int>(i);
      EXPECT_EQ(m.wins0, 0) << line;
      EXPECT_EQ(m.draws, 0) << line;
    }
    if (firstLoss < 0) {
      EXPECT_EQ(line.find(" c0/0/0/65535/00000000 c0/0/0/65535/00000000"), line.find(" c0/")) << line;
    }
  }
  EXPECT_GT(firstLoss, 550) << digests[0].back();
  EXPECT_GE(firstWin, firstLoss);
  EXPECT_LE(digests[0].size(), static_cast<std::size_t>(firstWin + 10)) << "no world ticks after the result";
}

TEST_F(VsMatchRun, AChallengeFloorRunsItsClockToTimeUp) {
  const std::string course =
      "1\r\n4 caveinfo.txt 0 4 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n300 0 1 1 0 3 30.0\r\n";
  const std::string disc =
      titleDisc("course.iso", {{"/user/Ruvel/challenge/stages.txt", std::vector<uint8_t>(course.begin(), course.end())}});
  std::vector<std::string> digests[2];
  std::vector<std::pair<int, int>> ticks;
  for (auto& digest : digests) {
    const ProcessResult r = run(disc, {"--ch-stage=0", "--headless-ticks", "--exit-after-ticks=5400", "--seed=5", "--tick-trace"});
    ASSERT_EQ(r.exit_code, 0) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
    EXPECT_EQ(r.err.find("PANIC"), std::string::npos) << r.err.substr(0, 4000);
    EXPECT_EQ(r.err.find("[warning]"), std::string::npos) << r.err.substr(0, 4000);
    EXPECT_EQ(r.err.find("[error]"), std::string::npos) << r.err.substr(0, 4000);
    digest = worldLines(r.out);
    ticks = twoPlayerTicks(r.out);
  }
  ASSERT_GE(digests[0].size(), 1000u);
  EXPECT_EQ(digests[0], digests[1]);
  // The floor title while the floor loads (a challenge does not hold it),
  // then play.
  const auto [titleTicks, after] = floorTitleTicks(ticks);
  EXPECT_GE(titleTicks, 1);
  EXPECT_LT(titleTicks, 15 * 30 - 5);
  EXPECT_EQ(after, 2);
  // The floor's 30 s on an empty clock, then down at half the frame time
  // while the floor runs; at 0 time is up (flag 8).
  float first = -1.0f;
  float last = -1.0f;
  bool timeUp = false;
  for (const std::string& line : digests[0]) {
    const std::size_t at = line.find(" ch ");
    if (at == std::string::npos) continue;
    int state = -1, floor = -1;
    unsigned clock = 0, bonus = 0, flags = 0;
    ASSERT_EQ(std::sscanf(line.c_str() + at, " ch %d %d %x %x %x", &state, &floor, &clock, &bonus, &flags), 5) << line;
    float seconds = 0.0f;
    std::memcpy(&seconds, &clock, sizeof seconds);
    if (first < 0.0f) {
      first = seconds;
      float floorTime = 0.0f;
      std::memcpy(&floorTime, &bonus, sizeof floorTime);
      EXPECT_FLOAT_EQ(floorTime, 30.0f) << line;
      EXPECT_EQ(floor, 0) << line;
    }
    if (state == 2) last = seconds;
    timeUp = timeUp || (flags & 8) != 0;
  }
  EXPECT_LE(first, 30.0f);
  EXPECT_GT(first, 29.0f);
  EXPECT_FLOAT_EQ(last, 0.0f);
  EXPECT_TRUE(timeUp);
}

}  // namespace
