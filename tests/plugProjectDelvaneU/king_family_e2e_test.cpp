// The KingVodizo through the real program: on the synthetic boot disc with
// the families' files, a versus stage whose cave info names a KingVodizo
// lets the cave generator place it on the generated floor. A pad script
// lets go the squad captain 0 takes up at his start and walks him about
// the floor. The world digest carries the enemies' count, hash and states:
// every digest line is the same in two runs and in the replay of a
// recorded run.
#include <gtest/gtest.h>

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

// One floor of six rooms, the KingVodizo on a "teki A" spot (type 0,
// weight 10: one placed).
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 6\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n1\r\nKingVodizo 10 0\r\n0\r\n0\r\n";

class KingFamilyRun : public test_support::GameRunTest {
 protected:
  KingFamilyRun() : GameRunTest("king-family-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kCaveInfo);
    writeDisc(builder);
  }
};

// Captain 0's pad script: standing for 40 ticks while his start tufflets
// join him, X at tick 32 lets them go; then the stick forward, to the
// right, back and to the left, 300 ticks each, twice.
std::vector<std::uint8_t> padScript() { return test_support::floor_walk_script(8, 2400); }

TEST_F(KingFamilyRun, TheBuriedKingVodizoRunsAlikeInTwoRunsAndInTheReplay) {
  const RecordedRun recording = recordPadRun(padScript(), "king-family.iso", "king-family-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 2300u) << tail(recorded.out);

  // On the floor from the first world tick, buried; the passing company
  // makes it surface, and it walks after them, turning as they move.
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(test_support::enemy_count(first, "53"), 1) << first;
  const std::vector<std::string> king = test_support::enemy_state_trace(lines, "53");
  ASSERT_FALSE(king.empty());
  EXPECT_EQ(king.front(), "hidewait");
  std::string states;
  for (const std::string& s : king) states += s + " ";
  EXPECT_EQ(states, "hidewait appear caution walk turn walk turn walk turn walk turn walk turn walk ");

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "9bc7123806646668 x2396") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
