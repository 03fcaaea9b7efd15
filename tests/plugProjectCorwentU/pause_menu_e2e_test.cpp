// The versus pause page in a program run: on the boot disc with the
// ready-go banner, the versus HUD, the stream list the go's music needs
// and the versus pause page's archive, a replay presses Start once the
// battle runs; the versus state opens its pause page (scene 10024) in
// place of the HUD (10002) and the battle's world stands while the page
// shows. A second Start closes the page, the HUD comes back and the world
// runs on. Two processes trace
// alike and print no problem.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/pause_menu_files.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"
#include "support/title_screen_files.h"

namespace {

using test_support::ProcessResult;

constexpr std::uint16_t kStart = 0x1000;

class PauseMenuRun : public testing::Test {
protected:
  // The versus pause page's archive as it is, as bytes that are no
  // archive, or left out.
  enum class PausePage { readable, unreadable, missing };
  std::string writeDisc(PausePage page = PausePage::readable) {
    auto files = test_support::title_screen_disc_files();
    if (page != PausePage::missing) {
      files.emplace_back("/new_screen/eng/res_s_menu_pause_VS.szs",
                         page == PausePage::readable ? test_support::pause_menu_archive("res_s_menu_pause_VS.szs")
                                                     : std::vector<std::uint8_t>(4096, 0x5A));
    }
    test_support::DiscImageBuilder builder;
    builder.game_code("ZTKE99").title("Tufflet 2");
    builder.add_file("/opening.bnr", std::vector<uint8_t>(96, 0x11));
    for (auto &[path, bytes] :
         test_support::game_boot_files_with(std::move(files))) {
      builder.add_file(path, std::move(bytes));
    }
    const char* name = page == PausePage::readable     ? "pause-menu.iso"
                       : page == PausePage::unreadable ? "bad-pause-menu.iso"
                                                       : "no-pause-menu.iso";
    const std::string disc = (scratch_ / name).string();
    test_support::write_file(disc, builder.build());
    return disc;
  }
  // Captain 0's pad presses Start at each tick of `presses`.
  static std::vector<std::uint8_t>
  startScript(unsigned ticks, const std::vector<unsigned> &presses) {
    test_support::ReplayLogBuilder b;
    b.seed = 5;
    b.flags = 1;
    b.start_mode = 1;
    b.stage = 0;
    b.captains = 2;
    for (unsigned t = 0; t < ticks; ++t) {
      std::array<std::uint8_t, 48> record{};
      for (unsigned at : presses) {
        if (t == at) {
          record[0] = static_cast<std::uint8_t>(kStart);
          record[1] = static_cast<std::uint8_t>(kStart >> 8);
        }
      }
      b.add_record(record);
    }
    return b.build();
  }
  ProcessResult run(const std::string &disc, const std::string &pads,
                    unsigned ticks,
                    std::map<std::string, std::string> env = {}) {
    env["SDL_AUDIO_DRIVER"] = "dummy";
    env["SDL_VIDEO_DRIVER"] = "dummy";
    env["XDG_DATA_HOME"] = scratch_.path().string();
    return test_support::run_process(
        {QUISTAL_EXE, disc, "--vs-stage=0", "--headless-ticks",
         "--exit-after-ticks=" + std::to_string(ticks), "--replay=" + pads,
         "--tick-trace"},
        env, {"QSTL_DISC", "DISPLAY", "WAYLAND_DISPLAY"});
  }
  static std::vector<std::string> traceLines(const std::string &out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("tick ", 0) == 0 || line.rfind("world tick ", 0) == 0)
        lines.push_back(line);
    }
    return lines;
  }
  // The 2D manager's scene of each tick line, by tick.
  static std::map<unsigned, int> scenes(const std::vector<std::string> &lines) {
    std::map<unsigned, int> out;
    for (const std::string &line : lines) {
      unsigned tick = 0;
      int scene = -1;
      const std::size_t at = line.find(" 2d ");
      if (std::sscanf(line.c_str(), "tick %u", &tick) != 1 ||
          at == std::string::npos ||
          std::sscanf(line.c_str() + at, " 2d %d", &scene) != 1) {
        continue;
      }
      out[tick] = scene;
    }
    return out;
  }
  // What each world tick line tells of the world past its tick and frame
  // counters (from its time of day on), by tick.
  static std::map<unsigned, std::string>
  worldStates(const std::vector<std::string> &lines) {
    std::map<unsigned, std::string> out;
    for (const std::string &line : lines) {
      unsigned tick = 0;
      const std::size_t at = line.find(" hour ");
      if (std::sscanf(line.c_str(), "world tick %u", &tick) == 1 &&
          at != std::string::npos)
        out[tick] = line.substr(at);
    }
    return out;
  }
  test_support::ScratchDir scratch_{"pause-menu-e2e"};
};

TEST_F(PauseMenuRun,
       StartInTheBattleOpensTheVersusPausePageAndASecondStartClosesIt) {
  constexpr unsigned kTicks = 700;
  constexpr unsigned kOpen = 300, kClose = 500;
  const std::string disc = writeDisc();
  const std::string pads = (scratch_.path() / "start.qsnl").string();
  test_support::keep_run_artifacts(disc, startScript(kTicks, {kOpen, kClose}),
                                   pads, "pause_menu.iso",
                                   "pause_menu-pads.qsnl");
  std::vector<std::string> lines[2];
  for (auto &runLines : lines) {
    const ProcessResult r = run(disc, pads, kTicks);
    ASSERT_EQ(r.exit_code, 0) << test_support::text_tail(r.err);
    EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
    runLines = traceLines(r.out);
  }
  ASSERT_GE(lines[0].size(), kTicks);
  EXPECT_EQ(lines[0], lines[1]);
  EXPECT_EQ(test_support::folded_lines(lines[0]), "c71031f9d76b5ce6 x1468") << "the golden digests";

  const std::map<unsigned, int> scene = scenes(lines[0]);
  ASSERT_FALSE(scene.empty());
  EXPECT_EQ(scene.at(kOpen - 1), 10002) << "the versus HUD before Start";
  // The page shows from the press on until the second press closes it
  // (the page slides out first), then the HUD again.
  unsigned first = 0, last = 0;
  for (const auto &[tick, type] : scene) {
    if (type != 10024)
      continue;
    if (first == 0)
      first = tick;
    last = tick;
  }
  ASSERT_NE(first, 0u) << "the pause page never showed";
  EXPECT_GE(first, kOpen);
  // After the versus HUD's 0.2 s fade-out (12 frames).
  EXPECT_LE(first, kOpen + 16);
  EXPECT_GT(last, kClose);
  EXPECT_LE(last, kClose + 60);
  EXPECT_EQ(scene.at(kTicks - 1), 10002) << "back to the HUD";

  // The battle's world stands while the page shows (its ticks still
  // count) and runs on after it.
  const std::map<unsigned, std::string> world = worldStates(lines[0]);
  ASSERT_TRUE(world.count(first) != 0 && world.count(last) != 0 &&
              world.count(last + 20) != 0);
  int still = 0;
  for (unsigned tick = first; tick <= last; ++tick)
    still += world.count(tick) != 0 && world.at(tick) == world.at(first);
  EXPECT_EQ(still, static_cast<int>(last - first + 1))
      << "the world changed under the page";
  EXPECT_NE(world.at(last + 20), world.at(last)) << "the world runs on";
}

// A disc whose versus pause page's archive cannot be read: the game stops
// when Start asks for the page. By default the kit's panic prints its report
// line and aborts the program; with QSTL_PANIC_SCREEN=1 the game's error
// screen takes over, which ends a headless run with status 5.
TEST_F(PauseMenuRun, AnUnreadablePausePageStopsTheGameAtStart) {
  constexpr unsigned kTicks = 420;
  constexpr unsigned kOpen = 300;
  const std::string disc = writeDisc(PausePage::unreadable);
  const std::string pads = (scratch_.path() / "start.qsnl").string();
  test_support::keep_run_artifacts(disc, startScript(kTicks, {kOpen}), pads, "bad_pause_menu.iso",
                                   "bad_pause_menu-pads.qsnl");
  auto last_tick = [](const std::string &out) {
    unsigned last = 0;
    for (const std::string &line : traceLines(out)) {
      unsigned tick = 0;
      if (std::sscanf(line.c_str(), "tick %u", &tick) == 1 && tick > last)
        last = tick;
    }
    return last;
  };

  const ProcessResult aborted = run(disc, pads, kTicks);
  EXPECT_EQ(aborted.signal, SIGABRT) << test_support::ending(aborted) << "\n"
                                     << test_support::text_tail(aborted.err);
  // The report line is the game's own, on standard output.
  const std::size_t panic = aborted.out.find("PANIC: ");
  ASSERT_NE(panic, std::string::npos) << test_support::text_tail(aborted.out);
  EXPECT_NE(aborted.out.find("screenScene", panic), std::string::npos)
      << aborted.out.substr(panic, 200);
  EXPECT_GE(last_tick(aborted.out), kOpen - 1) << "played up to the press";
  EXPECT_LT(last_tick(aborted.out), kTicks - 1) << "and not on after it";

  const ProcessResult screen =
      run(disc, pads, kTicks, {{"QSTL_PANIC_SCREEN", "1"}});
  EXPECT_EQ(screen.exit_code, 5) << test_support::ending(screen) << "\n"
                                 << test_support::text_tail(screen.err);
  EXPECT_NE(screen.out.find("PANIC: "), std::string::npos);
  EXPECT_LT(last_tick(screen.out), kTicks - 1);
}

// A disc without the versus pause page's archive: Start in the battle
// opens no page, the HUD stays and the run plays on to its end with status
// 0 and no problem.
TEST_F(PauseMenuRun, WithoutThePausePagesArchiveStartOpensNoPageAndPlayGoesOn) {
  constexpr unsigned kTicks = 420;
  constexpr unsigned kOpen = 300;
  const std::string disc = writeDisc(PausePage::missing);
  const std::string pads = (scratch_.path() / "start.qsnl").string();
  test_support::write_file(pads, startScript(kTicks, {kOpen}));
  const ProcessResult r = run(disc, pads, kTicks);
  ASSERT_EQ(r.exit_code, 0) << test_support::ending(r) << "\n" << test_support::text_tail(r.err);
  EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
  EXPECT_EQ(r.out.find("PANIC: "), std::string::npos) << test_support::text_tail(r.out);
  const std::vector<std::string> lines = traceLines(r.out);
  EXPECT_EQ(test_support::folded_lines(lines), "88cfdad066c9b312 x908") << "the golden digests";
  const std::map<unsigned, int> scene = scenes(lines);
  ASSERT_EQ(scene.count(kTicks - 1), 1u) << "played to the end";
  EXPECT_EQ(scene.at(kOpen - 1), 10002) << "the versus HUD before Start";
  for (const auto &[tick, type] : scene) EXPECT_NE(type, 10024) << "a pause page at tick " << tick;
  EXPECT_EQ(scene.at(kTicks - 1), 10002) << "the HUD stays";
}

} // namespace
