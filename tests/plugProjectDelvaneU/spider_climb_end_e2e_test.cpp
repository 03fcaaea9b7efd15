// The Jigumo's climb ending, through the real program: the floor of
// spider_wall_e2e_test.cpp (the cave families' six rooms, the Jigumo on
// room_a's fixed spot beside a wall 30 on from it), with the pad script of
// seed 100, whose floor turns room_a (the wall's normal +x). The spider
// climbs the wall from its birth and snaps at the tuffs that come by from
// it; when one stands beyond its snap's reach it leaves the wall to attack
// it, and the tick trace's "spider tick T climb end" line comes once the
// climb's hold has run out on the floor; it misses, goes back, hides and
// comes out again on the wall, climbing it again. The digests have a
// golden, and the digests and the spider lines are the same in a second run
// and in the replay of the recorded run.
#include <gtest/gtest.h>

#include <algorithm>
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
using test_support::trace_line_at;

class SpiderClimbEndRun : public test_support::GameRunTest {
 protected:
  SpiderClimbEndRun() : GameRunTest("spider-climb-end-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::spider_wall_disc_builder();
    writeDisc(builder);
  }
  static constexpr unsigned kTicks = 420;
};

TEST_F(SpiderClimbEndRun, TheSpiderLeavesTheWallToAttackAndClimbsItAgainAlikeInTwoRunsAndTheReplay) {
  const RecordedRun recording =
      recordPadRun(test_support::floor_walk_script(100, kTicks), "spider-climb-end.iso", "spider-climb-end-pads.qsnl");
  const ProcessResult& recorded = recording.result;
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  ASSERT_GE(lines.size(), kTicks - 10) << tail(recorded.out);
  // On the wall from its birth; the climb ends in the attack that takes it
  // off the wall, and a new one starts where it comes out of hiding.
  const std::vector<std::string> spider = test_support::spider_lines(recorded.out);
  // The squad stays by its nest, so it comes down for them three times.
  const std::string climb = " climb 1.000 -0.000 0.000 up 0.800 0.600 0.000";
  EXPECT_EQ(spider, (std::vector<std::string>{"spider tick 5" + climb, "spider tick 170 climb end", "spider tick 192" + climb,
                                              "spider tick 249 climb end", "spider tick 271" + climb,
                                              "spider tick 328 climb end", "spider tick 350" + climb}));
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 163), "63"), "search");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 170), "63"), "attack");
  EXPECT_EQ(test_support::enemy_state_on(trace_line_at(lines, 191), "63"), "hide");
  const std::vector<std::string> jigumo = test_support::enemy_state_trace(lines, "63");
  const std::vector<std::string> offTheWall = {"attack", "miss", "return", "hide", "appear"};
  EXPECT_NE(std::search(jigumo.begin(), jigumo.end(), offTheWall.begin(), offTheWall.end()), jigumo.end());

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "ea1f4eeb4aba63d3 x416") << "the golden digests";
  for (const std::string& log : {recording.pads, recording.record}) {
    const ProcessResult again = run({"--headless-ticks", "--replay=" + log, "--tick-trace"});
    ASSERT_EQ(again.exit_code, 0) << log << tail(again.err);
    EXPECT_EQ(worldLines(again.out), lines) << log;
    EXPECT_EQ(test_support::spider_lines(again.out), spider) << log;
  }
}

}  // namespace
