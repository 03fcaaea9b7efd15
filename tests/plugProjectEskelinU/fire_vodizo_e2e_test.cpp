// The FireVodizo through the real program: on the synthetic boot disc
// with its files (model, motions, the fire's texture and colour
// animations, and in the parameter archive its "enemyParm.txt" and
// "enemyColl.txt"), a versus stage whose cave info names two FireVodizo
// lets the cave generator place them on "teki B" spots of the generated
// floor. A pad script lets go the squad captain 0 takes up at his start
// and walks him about the floor. The world digest carries the enemies'
// count, hash and states: every digest line is the same in two runs and
// in the replay of a recorded run, and the same as the golden.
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

// One floor of six rooms: two FireVodizo on "teki B" spots (type 1),
// fixed (weight 10 a member placed).
constexpr const char* kCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 6\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n1\r\nFireVodizo 20 1\r\n0\r\n0\r\n";

class FireVodizoRun : public test_support::GameRunTest {
 protected:
  FireVodizoRun() : GameRunTest("fire-vodizo-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kCaveInfo);
    writeDisc(builder);
  }
};

// Captain 0's pad script: standing while his start tufflets join him, X
// lets them go; then the stick about the floor, past the first FireVodizo.
std::vector<std::uint8_t> padScript() { return test_support::floor_walk_script(6, 1800); }

TEST_F(FireVodizoRun, TheFireVodizoOnAGeneratedFloorRunAlikeInTwoRunsAndInTheReplay) {
  const RecordedRun recording = recordPadRun(padScript(), "fire-vodizo.iso", "fire-vodizo-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  // The manager stops the game without its fire animations: the disc's
  // files load and the run goes on to its end.
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), 1700u) << tail(recorded.out);

  // Both on the floor from the first world tick, asleep. Touched as the
  // company passes, the first wakes, turns and walks after the nearest of
  // them, turns home when it loses them, walks home and sleeps again.
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(test_support::enemy_count(first, "33"), 2) << first;
  EXPECT_EQ(test_support::enemy_state_trace(lines, "33"),
            (std::vector<std::string>{"sleep", "turn", "Walk", "TurnToHome", "GoHome", "sleep"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "efb8aedd251ef095 x1796") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
