// The PanModoki thieves through the real program: on the synthetic boot
// disc with their files, a versus stage whose cave info names both kinds
// lets the cave generator place them, each with its nest, on the generated
// floor and its route. A pad script lets go the squad captain 0 takes up at
// his start and walks him about the floor. The world digest carries the
// enemies' count, hash and states: every digest line is the same in two
// runs and in the replay of a recorded run.
#include <gtest/gtest.h>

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

// One floor of six rooms: both thieves on "teki A" spots (type 0), each
// fixed (weight 10 a member placed).
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 6\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n2\r\nPanModoki 10 0\r\nOoPanModoki 10 0\r\n0\r\n0\r\n";

class ThiefFamilyRun : public test_support::GameRunTest {
 protected:
  ThiefFamilyRun() : GameRunTest("thief-families-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kCaveInfo);
    writeDisc(builder);
  }
};

// Captain 0's pad script: standing for 40 ticks while his start tufflets
// join him, X at tick 32 lets them go; then the stick forward, to the
// right, back and to the left, 300 ticks each.
std::vector<std::uint8_t> padScript() { return test_support::floor_walk_script(9, 1240); }

TEST_F(ThiefFamilyRun, TheThievesComeUpAtTheirNestsAndWalkTheRouteAlikeInTwoRunsAndInTheReplay) {
  const RecordedRun recording = recordPadRun(padScript(), "thief-families.iso", "thief-family-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 1100u) << tail(recorded.out);

  // On the floor from the first world tick with a nest each (83), coming
  // up, then walking.
  const std::string first = test_support::trace_enemies(lines.front());
  for (const char* type : {"38", "40"}) EXPECT_EQ(test_support::enemy_count(first, type), 1) << type << first;
  EXPECT_EQ(test_support::enemy_count(first, "83"), 2) << first;
  for (const char* type : {"38", "40"}) {
    const std::vector<std::string> trace = test_support::enemy_state_trace(lines, type);
    ASSERT_GE(trace.size(), 2u) << type;
    EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.begin() + 2),
              (std::vector<std::string>{"appear", "walk"}))
        << type;
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "809e58cf73b2128b x1236") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
