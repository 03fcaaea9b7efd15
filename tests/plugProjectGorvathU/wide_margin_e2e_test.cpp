// An enemy in a wide window's margin through the real program: on the
// challenge floor of the enemy families' disc (seed 7 puts the Kovodizo
// some 490 units behind the captain's start, to his right), whose
// Kovodizo sees 1,000 units far, the captain steps back toward the camera
// and L turns the camera behind him. The Kovodizo then stands where a
// 16:9 window shows it but the console's 4:3 frame does not: it is drawn
// there but not animated, so it never finishes its idle motion to go for
// the captain it sees. In a 1280x540 window the run traces tick for tick
// as headless; had the window's margin let it animate, it would walk.
// Only with QUISTAL_WINDOW_RUNS set (a window's run draws every frame).
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/replay_log_builder.h"
#include "support/tick_trace_fields.h"

namespace {

// One floor of four rooms: one Kovodizo and one pellet plant on "teki A"
// spots and one red Vodizo on a "teki B" spot, each fixed (weight 10).
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 3\r\n{f005} 4 4\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nKovodizo 10 0\r\nPelplant 10 0\r\nVodizo 10 1\r\n0\r\n0\r\n";
// The Kovodizo's parameters with a sight of 1,000 (fp12).
constexpr const char* kFarSightedKovodizo =
    "_eof\nfp00 4 45.0\nfp12 4 1000.0\nfp24 4 15.0\nfp31 4 0.0\n_eof\nfp03 4 60.0\n_eof\n";

constexpr unsigned kTicks = 300;

class MarginWindowRun : public test_support::GameRunTest {
 protected:
  MarginWindowRun() : GameRunTest("margin-e2e") {}
  void SetUp() override {
    const std::string caveInfoPath = "/user/Jossi/mapunits/caveinfo/caveinfo.txt";
    test_support::DiscImageBuilder builder =
        test_support::boot_disc_builder({caveInfoPath, "/enemy/enemyResList.txt"});
    for (auto& [path, bytes] : test_support::enemy_family_files_with_parms("Kovodizo", kFarSightedKovodizo)) {
      builder.add_file(path, std::move(bytes));
    }
    builder.add_file(caveInfoPath, std::vector<std::uint8_t>(kCaveInfo, kCaveInfo + std::strlen(kCaveInfo)));
    writeDisc(builder);
  }
  // The challenge's pad: the stick down (toward the camera) over
  // [140, 152), L over [170, 173).
  static std::vector<std::uint8_t> padScript() {
    test_support::ReplayLogBuilder b = test_support::challenge_script_builder();
    for (unsigned t = 0; t < kTicks; ++t) {
      std::array<std::uint8_t, 48> record{};
      if (t >= 140 && t < 152) record[3] = static_cast<std::uint8_t>(-100);
      if (t >= 170 && t < 173) record[0] = 0x40;
      b.add_record(record);
    }
    return b.build();
  }
};

TEST_F(MarginWindowRun, AnEnemyOnlyAWideWindowShowsStaysAsTheConsoleFrameLeavesIt) {
  const char* asked = std::getenv("QUISTAL_WINDOW_RUNS");
  if (asked == nullptr || asked[0] == '\0' || std::strcmp(asked, "0") == 0) {
    GTEST_SKIP() << "set QUISTAL_WINDOW_RUNS=1 to run it";
  }
  const std::string pads = (scratch_.path() / "pads.qsnl").string();
  test_support::keep_run_artifacts(disc_, padScript(), pads, "margin-run.iso", "margin-run-pads.qsnl");
  const std::vector<std::string> headless = test_support::run_traced(QUISTAL_EXE, disc_, pads, kTicks, scratch_.path());
  if (HasFatalFailure()) return;
  // The three enemies stand as born, the Kovodizo (type 1) waiting, on
  // every world line; the count of world lines.
  const auto waiting = [](const std::vector<std::string>& trace) {
    unsigned world = 0;
    for (const std::string& line : trace) {
      if (line.rfind("world tick ", 0) != 0) continue;
      ++world;
      const std::string enemies = test_support::trace_enemies(line);
      EXPECT_NE(enemies.find(" enemies 3 "), std::string::npos) << line;
      if (enemies.find(" 1:wait") == std::string::npos) {
        ADD_FAILURE() << "the Kovodizo left its wait: " << line.substr(0, 24) << enemies;
        break;
      }
    }
    return world;
  };
  EXPECT_GE(waiting(headless), 280u);
  const std::optional<std::vector<std::string>> windowed = test_support::run_traced_in_window(
      QUISTAL_EXE, disc_, pads, kTicks, scratch_.path(),
      {"--cvar", "video.windowWidth=1280", "--cvar", "video.windowHeight=540", "--cvar", "video.aspectRatio=auto"});
  ASSERT_TRUE(windowed.has_value()) << "no virtual display (Xvfb) for the window's run";
  EXPECT_GE(waiting(*windowed), 280u) << "a wide window";
  EXPECT_TRUE(*windowed == headless) << "a wide window traces as headless";
}

}  // namespace
