// A treasure carried along a wall on a story day of the real program: the
// treasure day of story_treasure_e2e_test.cpp (the ship at the origin, the
// half-buried crown at (150, 0, 60), the route from (150, 0, 0) to the
// ship) on a course whose floor has a wall more, beside the way the crown
// is carried home. The tick trace's "wall tick T ground N pellet CODE/C"
// lines tell the ground map's wall contacts of the tick and the carried
// crown's wall counter while it runs; the crown still reaches the ship.
// The digests have a golden, and the digests and the wall lines are the
// same in a second run and in the replay of the recorded run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Game/PelletList.h"
#include "plugProjectCorwentU/StoryDayRun.h"
#include "support/artifacts.h"
#include "support/game_run.h"
#include "support/ground_course_files.h"
#include "support/process.h"
#include "support/story_treasure_disc.h"

namespace {

using story_day::Files;
using story_day::Presses;

// The course's floor as the treasure day has it, and a wall facing -x at
// x = 154 over z [-100, 100]: the crown (radius 8) dug out at x 150 and
// carried to the way point at (150, 0, 0) rubs along it.
std::vector<std::uint8_t> walledGrid() {
  std::vector<test_support::GridTriangle> triangles;
  test_support::add_floor(triangles, -1200.0f, -1200.0f, 1200.0f, 1200.0f, 0.0f);
  test_support::add_floor(triangles, -1500.0f, 4100.0f, -1000.0f, 4600.0f, 0.0f);
  test_support::add_wall_facing_minus_x(triangles, 154.0f, -100.0f, 100.0f, 0.0f, 200.0f);
  return test_support::grid_bin(triangles);
}

class StoryWallRun : public story_day::StoryDayRun {
 protected:
  Files discFiles() const override {
    Files files = story_day::courseFiles();
    test_support::GroundCourseSpec course;
    course.folder = test_support::kStoryTreasureCourse;
    course.grid = walledGrid();
    const std::string texts = std::string("/") + test_support::kStoryTreasureCourse + "/texts.szs";
    for (auto& [path, bytes] : test_support::ground_course_files(course)) {
      if (path != texts) continue;
      for (auto& [name, had] : files) {
        if (name == path) had = bytes;
      }
    }
    return files;
  }

  // A replayed run of `log` with its "wall tick" lines.
  ReplayedDay runOf(const std::string& log, unsigned ticks, const std::string& record = "") {
    return replayDay(log, ticks, "wall tick ", record);
  }
};

// The crown's wall counter on the run's wall lines: (tick, count).
std::vector<std::pair<unsigned, int>> crownCounts(const std::vector<std::string>& walls) {
  std::vector<std::pair<unsigned, int>> counts;
  char code[32];
  std::snprintf(code, sizeof code, " pellet %x/", static_cast<unsigned>(Game::PelletList::kOtakara) << 24);
  for (const std::string& line : walls) {
    unsigned tick = 0;
    std::sscanf(line.c_str(), "wall tick %u", &tick);
    const std::size_t at = line.find(code);
    if (at != std::string::npos) counts.emplace_back(tick, std::atoi(line.c_str() + at + std::strlen(code)));
  }
  return counts;
}

// The ground map's wall contacts on a wall line, 0 without.
int groundHits(const std::string& line) {
  const std::size_t at = line.find(" ground ");
  return at == std::string::npos ? 0 : std::atoi(line.c_str() + at + 8);
}

TEST_F(StoryWallRun, TheCrownCarriedAlongAWallCountsItAndStillReachesTheShip) {
  writeSave(6);
  if (HasFatalFailure()) return;
  Presses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachTheDay(presses, day)) << "the saved story's day on the course";
  const unsigned ticks = day + 900;
  runTrace(presses, ticks);
  const std::string pads = lastLog_;
  keepForTraceChecks("story_wall", pads);
  const std::string record = (scratch_.path() / "recorded.qsnl").string();
  const ReplayedDay recorded = runOf(pads, ticks, record);
  ASSERT_GE(recorded.world.size(), 800u);

  // The tufflets digging the crown out by the wall meet it first, through
  // the ground map; then the crown, lifted and carried toward the way
  // point at x 150 while the wall holds it at x 146, counts the wall 2 a
  // tick up to 36, until its carriers turn it away toward the ship, and
  // the count falls by 1 a tick to its end.
  ASSERT_FALSE(recorded.lines.empty()) << "no wall met";
  EXPECT_GT(groundHits(recorded.lines.front()), 0) << recorded.lines.front();
  const std::vector<std::pair<unsigned, int>> counts = crownCounts(recorded.lines);
  ASSERT_FALSE(counts.empty()) << "the crown's wall counter never ran";
  EXPECT_EQ(counts.front().second, 2);
  bool falling = false;
  int top = counts.front().second;
  for (std::size_t i = 1; i < counts.size(); ++i) {
    EXPECT_EQ(counts[i].first, counts[i - 1].first + 1) << "the count stopped and ran again";
    const int step = counts[i].second - counts[i - 1].second;
    if (!falling && step == 2) {
      top = counts[i].second;
      continue;
    }
    falling = true;
    EXPECT_EQ(step, -1) << "at tick " << counts[i].first;
  }
  EXPECT_EQ(top, 36);
  EXPECT_EQ(counts.back().second, 1);
  // Rubbing along the wall, the ground map counts a contact a tick at
  // least while the crown's count rises.
  for (const std::string& line : recorded.lines) {
    unsigned tick = 0;
    std::sscanf(line.c_str(), "wall tick %u", &tick);
    if (tick >= counts.front().first && tick < counts.front().first + 18) {
      EXPECT_GT(groundHits(line), 0) << line;
    }
  }
  // The crown still reaches the ship, which takes it in.
  const std::string& last = recorded.world.back();
  EXPECT_NE(last.find(" pellets 0 "), std::string::npos) << last.substr(0, 200);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_lines(recorded.world), "9439b624f6f723ac x1403") << "the golden digests";
  for (const std::string& log : {pads, record}) {
    const ReplayedDay again = runOf(log, ticks);
    EXPECT_EQ(again.world, recorded.world) << log;
    EXPECT_EQ(again.lines, recorded.lines) << log;
  }
}

}  // namespace
