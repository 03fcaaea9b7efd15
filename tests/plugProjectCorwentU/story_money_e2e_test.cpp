// A treasure's money shown at the ship outside a cut scene, on a story day
// of the real program: the treasure day of story_treasure_e2e_test.cpp
// (the ship at the origin facing +z, the half-buried crown worth 30 at
// (150, 0, 60)) on a disc whose cut-scene list is empty, so that the crown
// comes home with no collection scene. The tick trace's "money tick T
// VALUE at X Y Z shown S" line tells the money pop-up: its value, its
// place (20 before the ship along its facing and 117 up) and whether a
// display was free for it. The digests have a golden, and the digests and
// the money lines are the same in a second run and in the replay of the
// recorded run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "plugProjectCorwentU/StoryDayRun.h"
#include "support/game_run.h"
#include "support/process.h"

namespace {

using story_day::Files;
using story_day::Presses;

class StoryMoneyRun : public story_day::StoryDayRun {
 protected:
  Files discFiles() const override {
    Files files = story_day::courseFiles();
    for (auto& [name, bytes] : files) {
      if (name == "/user/Jossi/movie/demos.txt") bytes = {'0', '\n'};
    }
    return files;
  }

  // A replayed run of `log` with its "money tick" lines.
  ReplayedDay runOf(const std::string& log, unsigned ticks, const std::string& record = "") {
    return replayDay(log, ticks, "money tick ", record);
  }
};

TEST_F(StoryMoneyRun, TheCrownTakenInAtTheShipWithoutItsSceneShowsItsMoneyAlikeInTwoRunsAndTheReplay) {
  writeSave(6);
  if (HasFatalFailure()) return;
  Presses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachTheDay(presses, day)) << "the saved story's day on the course";
  const unsigned ticks = day + 500;
  runTrace(presses, ticks);
  const std::string pads = lastLog_;
  keepForTraceChecks("story_money", pads);
  const std::string record = (scratch_.path() / "recorded.qsnl").string();
  const ReplayedDay recorded = runOf(pads, ticks, record);
  ASSERT_GE(recorded.world.size(), 900u);

  // Dug out, carried home and sucked in, the crown is gone from the world;
  // the ship's taking it in then shows its 30 once, 20 before the ship
  // (facing +z) and 117 up.
  unsigned seen = 0, gone = 0;
  for (const std::string& w : recorded.world) {
    unsigned t = 0;
    std::sscanf(w.c_str(), "world tick %u", &t);
    if (seen == 0 && w.find(" pellets 1 p3000000/") != std::string::npos) seen = t;
    if (seen != 0 && gone == 0 && w.find(" pellets 0 ") != std::string::npos) gone = t;
  }
  ASSERT_NE(gone, 0u) << "the crown never taken in";
  EXPECT_EQ(recorded.lines, std::vector<std::string>{"money tick 1373 30 at 0.0 117.0 20.0 shown 1"});
  EXPECT_LT(gone, 1373u);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_lines(recorded.world), "948153f6bb893569 x1003") << "the golden digests";
  for (const std::string& log : {pads, record}) {
    const ReplayedDay again = runOf(log, ticks);
    EXPECT_EQ(again.world, recorded.world) << log;
    EXPECT_EQ(again.lines, recorded.lines) << log;
  }
}

}  // namespace
