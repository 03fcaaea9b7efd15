// The Jigumo climbing a wall, through the real program: the cave families'
// floor (cave_families_e2e_test.cpp) with its Jigumo on the fixed spot of
// "room_a", whose floor here has a wall beside that spot (x 30 units on from it,
// facing it, 120 long and 200 high); every other unit is flat. The spider
// standing by its nest touches the wall with its map sphere (radius 40)
// and climbs it: a run with the tick trace prints a "spider tick T climb
// NX NY NZ up UX UY UZ" line at the tick a climb starts, with the wall's
// normal and the body's up on it, and
// "spider tick T climb end" where it ends. A pad script as the cave
// families' run has for 600 ticks.
// The digests have a golden, and the digests and the spider lines are the
// same in a second run and in the replay of the recorded run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/spider_wall_disc.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::ProcessResult;

class SpiderWallRun : public test_support::GameRunTest {
 protected:
  SpiderWallRun() : GameRunTest("spider-wall-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::spider_wall_disc_builder();
    writeDisc(builder);
  }
  static constexpr unsigned kTicks = 600;
};

TEST_F(SpiderWallRun, TheSpiderByTheWallClimbsItAlikeInTwoRunsAndTheReplay) {
  const RecordedRun recording =
      recordPadRun(test_support::floor_walk_script(8, kTicks), "spider-wall.iso", "spider-wall-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), kTicks - 10) << tail(recorded.out);
  // Born by the wall, the spider climbs it from the first world tick (the
  // wall's normal -x: the room is laid unturned), its body's up the normal
  // raised to 0.75 and made unit again, (-1, 0.75, 0) / 1.25; it stays on
  // the wall while it waits, searches and snaps at the tuffs that come by
  // its nest (no end).
  const std::vector<std::string> spider = test_support::spider_lines(recorded.out);
  EXPECT_EQ(spider, std::vector<std::string>{"spider tick 5 climb -1.000 0.000 0.000 up -0.800 0.600 0.000"});
  const std::vector<std::string> jigumo = test_support::enemy_state_trace(lines, "63");
  ASSERT_GE(jigumo.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(jigumo.begin(), jigumo.begin() + 4),
            (std::vector<std::string>{"appear", "wait", "search", "sattack"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "e8335c386ffc0610 x596") << "the golden digests";
  for (const std::string& log : {recording.pads, recording.record}) {
    const ProcessResult again = run({"--headless-ticks", "--replay=" + log, "--tick-trace"});
    ASSERT_EQ(again.exit_code, 0) << log << tail(again.err);
    EXPECT_EQ(worldLines(again.out), lines) << log;
    EXPECT_EQ(test_support::spider_lines(again.out), spider) << log;
  }
}

}  // namespace
