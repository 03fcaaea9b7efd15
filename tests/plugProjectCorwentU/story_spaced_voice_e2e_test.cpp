// The plant creatures' spaced voices on a story day of the real program:
// the water day of story_treasure_e2e_test.cpp (the course's floor under
// water but for a dry square about the ship, five wild red tufflets placed
// out in the water to the east, a crown and a pellet plant by the ship).
// The disc's sound table has the voices' effects. The tufflets born in the
// water, and those of the captain's squad he walks into it, cry as they go
// in (sound 10257, a spaced voice of guard kind 6). A run with the tick
// trace prints "spaced tick T ID kind K tuff SLOT S" for each such voice,
// S whether it sounded. The digests have a golden, and the digests and the
// voice lines are the same in a second run and in the replay of the
// recorded run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plugProjectCorwentU/StoryDayRun.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/process.h"
#include "support/sound_disc.h"
#include "support/story_treasure_disc.h"
#include "support/world_writers.h"
#include "sysVTU/T2QME/MovieWindowFiles.h"

namespace {

using story_day::Files;
using story_day::Presses;

class StorySpacedVoiceRun : public story_day::StoryDayRun {
 protected:
  Files discFiles() const override {
    const std::string water = test_support::waterbox_text({{{120, -50, -1100}, {1100, 15, 1100}},
                                                           {{-1100, -50, -1100}, {-120, 15, 1100}},
                                                           {{-120, -50, 120}, {120, 15, 1100}},
                                                           {{-120, -50, -1100}, {120, 15, -120}}});
    Files files = test_support::story_treasure_program_files(150.0f, 60.0f, 400, 20, water);
    for (auto& file : message_test::movieWindowFiles()) files.push_back(std::move(file));
    for (auto& file : test_support::enemy_family_files()) {
      test_support::put_file(files, file.first, std::move(file.second));
    }
    // The sound table with the voices' effects.
    test_support::SoundDiscChanges changes;
    changes.effects = {10257, 10302, 10315};
    for (auto& file : test_support::sound_disc_files(changes)) {
      for (auto& [name, bytes] : files) {
        if (name == file.first) bytes = file.second;
      }
    }
    const std::string path = std::string("/") + test_support::kStoryTreasureCourse + "/defaultgen.txt";
    for (auto& [name, bytes] : files) {
      if (name != path) continue;
      bytes = test_support::story_item_generators(
          {{1, 5, 500.0f, 0.0f}},
          {{60.0f, 60.0f, "{pelt} {0000} 3 0.0 0.0 0.0 {0000} 0"},
           {-70.0f, 70.0f, "{teki} {0005} 0 0 1 0.0 1 0.0 0.0 0 0 1 1 1 0.0 {0001} 0 1 2"}});
    }
    return files;
  }

  // A replayed run of `log` with its "spaced tick" lines.
  ReplayedDay runOf(const std::string& log, unsigned ticks, const std::string& record = "") {
    return replayDay(log, ticks, "spaced tick ", record);
  }
};

TEST_F(StorySpacedVoiceRun, TheTuffletsGoingIntoTheWaterCryWithTheirGuardAlikeInTwoRunsAndTheReplay) {
  writeSave(6);
  if (HasFatalFailure()) return;
  Presses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachTheDay(presses, day)) << "the saved story's day on the course";
  // B over the day's first second whistles the six tufflets of the field
  // into the captain's squad; the stick forward then walks him, and them
  // after him, out of the dry square into the water.
  for (unsigned t = day + 30; t < day + 45; t += 3) presses.emplace_back(t, story_day::kB);
  walk_ = {day + 60, day + 240};
  const unsigned ticks = day + 400;
  runTrace(presses, ticks);
  const std::string pads = lastLog_;
  keepForTraceChecks("story_spaced_voice", pads);
  const std::string record = (scratch_.path() / "recorded.qsnl").string();
  const ReplayedDay recorded = runOf(pads, ticks, record);
  ASSERT_GE(recorded.world.size(), 800u);

  // The five wild ones, born in the water as the day starts, cry as they
  // go in, before the day's sound scene plays, so none sounds; two of the
  // squad that follow the captain into the water cry there and sound.
  EXPECT_EQ(recorded.lines, (std::vector<std::string>{
                                 "spaced tick 1015 10257 kind 6 tuff 0 0", "spaced tick 1015 10257 kind 6 tuff 1 0",
                                 "spaced tick 1015 10257 kind 6 tuff 2 0", "spaced tick 1015 10257 kind 6 tuff 3 0",
                                 "spaced tick 1015 10257 kind 6 tuff 4 0", "spaced tick 1268 10257 kind 6 tuff 6 1",
                                 "spaced tick 1274 10257 kind 6 tuff 9 1"}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_lines(recorded.world), "ace630386e981469 x903") << "the golden digests";
  for (const std::string& log : {pads, record}) {
    const ReplayedDay again = runOf(log, ticks);
    EXPECT_EQ(again.world, recorded.world) << log;
    EXPECT_EQ(again.lines, recorded.lines) << log;
  }
}

}  // namespace
