// The deep cave's floater and bosses through the real program: on the
// synthetic boot disc with their files, a versus stage whose cave info
// names two Kurage, the Damagumo and the SnakeWhole lets the cave generator
// place them on the generated floor. A pad script lets go the squad
// captain 0 takes up at his start and walks him about the floor. The world
// digest carries the enemies' count, hash and states: every digest line is
// the same in two runs and in the replay of a recorded run, and the same
// as the golden.
#include <gtest/gtest.h>

#include <algorithm>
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

// One floor of six rooms: the Kurage (two members) and the SnakeWhole on
// "teki A" spots (type 0), the Damagumo on a "teki B" spot (type 1), each
// fixed (weight 10 a member placed).
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 6\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n3\r\nKurage 20 0\r\nSnakeWhole 10 0\r\nDamagumo 10 1\r\n0\r\n0\r\n";

class DeepCaveFamilyRun : public test_support::GameRunTest {
 protected:
  DeepCaveFamilyRun() : GameRunTest("deep-cave-families-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kCaveInfo);
    writeDisc(builder);
  }
};

// Captain 0's pad script on seed 80's floor: standing for 40 ticks while
// his start tufflets join him, X at tick 32 lets them go; then the stick
// forward, to the right, back and to the left, 300 ticks each, twice.
std::vector<std::uint8_t> padScript() { return test_support::floor_walk_script(80, 2400); }

TEST_F(DeepCaveFamilyRun, TheFloatersAndBossesRunAlikeInTwoRunsAndInTheReplay) {
  const RecordedRun recording = recordPadRun(padScript(), "deep-cave-families.iso", "deep-cave-family-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 2300u) << tail(recorded.out);

  // On the floor from the first world tick: the two Kurage (57) floating,
  // the Damagumo (56) hanging hidden and the SnakeWhole (70) underground.
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(test_support::enemy_count(first, "57"), 2) << first;
  EXPECT_EQ(test_support::enemy_count(first, "56"), 1) << first;
  EXPECT_EQ(test_support::enemy_count(first, "70"), 1) << first;
  const auto prefix = [&](const char* type, std::size_t n) {
    const std::vector<std::string> trace = test_support::enemy_state_trace(lines, type);
    return std::vector<std::string>(trace.begin(), trace.begin() + std::min(n, trace.size()));
  };
  // The Kurage drifts about its home between its waits; the Damagumo,
  // whom the company never comes near, stays hidden; the snake surfaces as
  // the company passes, strikes, crawls home, waits, dives, and surfaces
  // again the other way to crawl after it.
  EXPECT_EQ(prefix("57", 4), (std::vector<std::string>{"wait", "move", "wait", "move"}));
  EXPECT_EQ(prefix("56", 2), (std::vector<std::string>{"stay"}));
  EXPECT_EQ(prefix("70", 9), (std::vector<std::string>{"stay", "appear1", "attack", "home", "wait", "disappear",
                                                          "stay", "appear2", "walk"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "5ca01ab22a8e071f x2396") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
