// The stamping, spitting and shooting families through the real program:
// on the synthetic boot disc with the families' files, a versus stage
// whose cave info names a Miulin, the three Kabuto kinds and both
// MiniHoudai kinds lets the cave generator place them on the generated
// floor. A pad script lets go the squad captain 0 takes up at his start
// and walks him about the floor. The world digest carries the enemies'
// count, hash and states: every digest line is the same in two runs and
// in the replay of a recorded run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::ProcessResult;

// One floor of six rooms: the Miulin and the Kabuto kinds on "teki A"
// spots (type 0), the MiniHoudai kinds on "teki B" spots (type 1), each
// fixed (weight 10 a member placed).
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 6\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n6\r\nMiulin 10 0\r\nKabuto 10 0\r\nRkabuto 10 0\r\nFkabuto 10 0\r\n"
    "MiniHoudai 10 1\r\nFminiHoudai 10 1\r\n0\r\n0\r\n";

class GunFamilyRun : public test_support::GameRunTest {
 protected:
  GunFamilyRun() : GameRunTest("gun-families-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kCaveInfo);
    writeDisc(builder);
  }
};

// Captain 0's pad script: standing for 40 ticks while his start tufflets
// join him, X at tick 32 lets them go; then the stick forward, to the
// right, back and to the left, 300 ticks each, twice.
std::vector<std::uint8_t> padScript() { return test_support::floor_walk_script(8, 2400); }

TEST_F(GunFamilyRun, TheStampingSpittingAndShootingFamiliesRunAlikeInTwoRunsAndInTheReplay) {
  const RecordedRun recording = recordPadRun(padScript(), "gun-families.iso", "gun-family-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 2300u) << tail(recorded.out);

  // On the floor from the first world tick, each with the state it starts
  // in: the Miulin (54) and its five butterflies if the floor has their
  // manager, the walking Kabuto kinds (75, 95) waiting, the fixed one (96)
  // buried, both MiniHoudai kinds (78, 97) turning toward their way point.
  const std::string first = test_support::trace_enemies(lines.front());
  for (const char* type : {"54", "75", "95", "96", "78", "97"}) EXPECT_EQ(test_support::enemy_count(first, type), 1) << type << first;
  EXPECT_EQ(test_support::enemy_state_trace(lines, "54").front(), "wait");
  EXPECT_EQ(test_support::enemy_state_trace(lines, "75").front(), "wait");
  EXPECT_EQ(test_support::enemy_state_trace(lines, "96").front(), "fixstay");
  EXPECT_EQ(test_support::enemy_state_trace(lines, "78").front(), "turnpath");
  // The green Kabuto wanders (wait, turn, move, wait), then turns toward
  // the captain's company as it passes and spits a stone at it.
  const std::vector<std::string> green = test_support::enemy_state_trace(lines, "75");
  ASSERT_GE(green.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(green.begin(), green.begin() + 7),
            (std::vector<std::string>{"wait", "turn", "move", "wait", "turn", "attack", "turn"}));
  // The walking MiniHoudai patrols its way points (turnpath, walkpath)
  // until it sees the company and follows it (walk).
  const std::vector<std::string> gun = test_support::enemy_state_trace(lines, "78");
  ASSERT_GE(gun.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(gun.begin(), gun.begin() + 2), (std::vector<std::string>{"turnpath", "walkpath"}));
  EXPECT_NE(std::find(gun.begin(), gun.end(), "walk"), gun.end());

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "9962ce19e00a1b1a x2396") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
