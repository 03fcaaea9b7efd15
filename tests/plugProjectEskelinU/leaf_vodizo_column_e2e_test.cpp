// The LeafVodizo's column walking through the real program: on the
// synthetic boot disc with the families' files, a versus stage whose cave
// info puts the LeafVodizo alone on the fixed spots lets the cave
// generator place it on the generated floor with its column of ten
// tufflets born behind it. The captains stand at their starts with their
// squads, out of its sight, so it patrols the way points (turnpath,
// walkpath) the whole run and the column walks after it along its trail.
// The "follow tick" lines give the column's size and reach each tick, the
// "foe tick" lines the LeafVodizo's place; every digest line is the same in
// two runs and in the replay of a recorded run, and the same as the golden.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/game_run.h"
#include "support/process.h"
#include "support/throw_script.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::ProcessResult;

// One floor of six rooms with the LeafVodizo (67) on the fixed spots
// (type 6, weight 1 a member).
constexpr const char* kLeafCaveInfo =
    "{c000} 4 1\r\n{_eof}\r\n1\r\n{f000} 4 0\r\n{f001} 4 0\r\n{f002} 4 4\r\n{f005} 4 6\r\n"
    "{f008} -1 units.txt\r\n{_eof}\r\n1\r\nLeafVodizo 1 6\r\n0\r\n0\r\n";

class LeafVodizoColumnRun : public test_support::GameRunTest {
 protected:
  LeafVodizoColumnRun() : GameRunTest("leaf-vodizo-column-e2e") {}
  void SetUp() override {}
};

// Seed 41 lays the floor out with the LeafVodizo at (360, 360), some 1,350
// from captain 0's start and farther than it sees from captain 1's (some
// 400).
TEST_F(LeafVodizoColumnRun, TheLeafVodizoWalksItsPathWithItsColumnAfterItAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::enemy_family_disc_builder(kLeafCaveInfo);
  writeDisc(builder);
  const RecordedRun recording =
      recordPadRun(test_support::throw_script(41, 900, {}), "leaf-vodizo-column-41.iso", "leaf-vodizo-column-pads-41.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  const std::vector<std::string> follows = test_support::trace_lines(recorded.out, "follow tick ");
  ASSERT_GE(lines.size(), 890u);

  // Born with its column: thirty tufflets on the floor, all of them there
  // to the end (nobody fights).
  const std::string first = test_support::trace_enemies(lines.front());
  EXPECT_EQ(first.rfind(" enemies 1 ", 0), 0u) << first;
  for (const std::string& line : lines) {
    ASSERT_EQ(test_support::trace_tuffs(line), 30) << line;
  }

  // It only patrols, never noticing anyone, and walks its path: 1,860
  // along it, its last place some 420 from its first.
  EXPECT_EQ(test_support::foe_state_trace(foes, "67:0"),
            (std::vector<std::string>{"turnpath", "walkpath", "turnpath", "walkpath", "turnpath", "walkpath", "turnpath",
                                      "walkpath", "turnpath", "walkpath", "turnpath", "walkpath", "turnpath", "walkpath",
                                      "turnpath", "walkpath"}));
  test_support::FoeOn leaf;
  test_support::FoeOn start;
  ASSERT_TRUE(test_support::foe_on(foes.front(), "67:0", &start));
  EXPECT_EQ(start.x, 360);
  EXPECT_EQ(start.z, 360);
  double along = 0.0;
  test_support::FoeOn last = start;
  for (const std::string& line : foes) {
    ASSERT_TRUE(test_support::foe_on(line, "67:0", &leaf)) << line;
    along += std::hypot(leaf.x - last.x, leaf.z - last.z);
    last = leaf;
  }
  EXPECT_GE(along, 300.0);
  EXPECT_EQ(static_cast<int>(along), 1867);
  EXPECT_GE(std::hypot(last.x - start.x, last.z - start.z), 300.0);
  EXPECT_EQ(last.x, 501);
  EXPECT_EQ(last.z, 761);

  // All ten walk after it every tick of the walk: in a row behind it at its
  // birth, stretched out along its trail from tick 320 on (up to 200 from
  // it, the farthest), and never farther than that.
  ASSERT_EQ(follows.size(), foes.size());
  EXPECT_EQ(follows.front(), "follow tick 5 67:0/10/0");
  unsigned stretched = 0;
  for (const std::string& line : follows) {
    int count = 0;
    int reach = -1;
    char rest = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "follow tick %*u 67:0/%d/%d%c", &count, &reach, &rest), 2) << line;
    EXPECT_EQ(count, 10) << line;
    EXPECT_LE(reach, 200) << line;
    if (stretched == 0 && reach == 200) stretched = test_support::trace_tick(line);
  }
  EXPECT_EQ(stretched, 320u);
  EXPECT_EQ(follows.back(), "follow tick 900 67:0/10/200");

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "6d60c2fe91bd1d1b x896") << "the golden digests";
  expectAlikeAgainAndInReplay(recording, lines);
}

}  // namespace
