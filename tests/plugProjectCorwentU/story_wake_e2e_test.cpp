// A sleeping onyon woken by its cut scene gives its first seed, on a story
// day of the real program: the treasure day's course (StoryDayRun.h) whose
// generator file places, besides the ship, the yellow onyon asleep (its
// container not yet held) at (250, 0, 300) and five wild yellow leaf
// tufflets 70 ahead of captain 0. His whistle calls them; the first one it
// reaches meets the captains, which wakes the yellow onyon and plays the
// yellow meeting scene ("g1F_meet_yellowtufflet"), whose actor "*onyon_Y"
// is the onyon and gives it command 105 on the scene's third frame. The
// onyon throws its first seed straight along +z from 110 above it, and the
// seed stays in the field. The tick trace's "nest tick T wake COLOUR seed
// at X Y Z moving VX VY VZ" line tells the waking seed. The digests have a
// golden, and the digests and the nest lines are the same in a second run
// and in the replay of the recorded run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "plugProjectCorwentU/StoryDayRun.h"
#include "support/game_run.h"
#include "support/rarc_writer.h"
#include "support/sprout_files.h"
#include "support/studio_writers.h"

namespace {

using story_day::Files;
using story_day::Presses;
using test_support::StbSequence;

constexpr float kNestX = 250.0f, kNestZ = 300.0f;
constexpr int kYellow = 2, kYellows = 5;
constexpr unsigned kWhistle = 40;

class StoryWakeRun : public story_day::StoryDayRun {
 protected:
  Files discFiles() const override {
    // The nests' manager: nest index 2, the yellow onyon, placed only
    // while its container is not held ("after boot" 0).
    char onyon[96];
    std::snprintf(onyon, sizeof onyon, "{item} {0002} {onyn} 0.0 0.0 0.0 {0001} %d 0", kYellow);
    Files files = story_day::courseFilesWith(
        test_support::story_item_generators({{kYellow, kYellows, -40.0f, 70.0f}}, {{kNestX, kNestZ, onyon}}));
    // The scene's entry: no start position, skipped by the buttons.
    const std::string demos =
        "1\nv0.5 { demo_name meet_yellow folder g1F_meet_yellowtufflet end } 1 0 0 0 0 1 0 3 0 nomap\n";
    StbSequence nest;
    nest.wait(2).paragraphs({test_support::stb_command_word(58, 25, 105)}).wait(10).end();
    Files more = test_support::sprout_files();
    more.emplace_back("/user/Jossi/movie/demos.txt", std::vector<std::uint8_t>(demos.begin(), demos.end()));
    more.emplace_back("/user/Jossi/movie/g1F_meet_yellowtufflet/demo.szs",
                      test_support::RarcWriter("demo")
                          .add("demo.stb", test_support::write_stb({test_support::stb_object("QACT", "*onyon_Y", nest)}))
                          .build());
    for (auto& file : more) {
      bool replaced = false;
      for (auto& [name, bytes] : files) {
        if (name != file.first) continue;
        bytes = file.second;
        replaced = true;
      }
      if (!replaced) files.push_back(std::move(file));
    }
    return files;
  }

  // A replayed run of `log` with its "nest tick" lines.
  ReplayedDay runOf(const std::string& log, unsigned ticks, const std::string& record = "") {
    return replayDay(log, ticks, "nest tick ", record);
  }
};

TEST_F(StoryWakeRun, TheYellowMeetingWakesItsOnyonWhichGivesItsFirstSeedAlikeInTwoRunsAndTheReplay) {
  writeSave(0);
  if (HasFatalFailure()) return;
  Presses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachTheDay(presses, day)) << "the saved story's day on the course";
  // B (the whistle) held half a second.
  for (unsigned t = 0; t < 30; t += 3) presses.emplace_back(day + kWhistle + t, story_day::kB);
  const unsigned ticks = day + 150;
  runTrace(presses, ticks);
  const std::string pads = lastLog_;
  keepForTraceChecks("story_wake", pads);
  const std::string record = (scratch_.path() / "recorded.qsnl").string();
  const ReplayedDay recorded = runOf(pads, ticks, record);
  ASSERT_GE(recorded.world.size(), ticks - day);

  // One waking seed, after the whistle: thrown from 110 above the yellow
  // onyon straight along +z.
  ASSERT_EQ(recorded.lines.size(), 1u) << "the waking seed";
  unsigned woke = 0;
  ASSERT_EQ(std::sscanf(recorded.lines[0].c_str(), "nest tick %u", &woke), 1);
  EXPECT_GT(woke, day + kWhistle);
  char expected[128];
  std::snprintf(expected, sizeof expected, "nest tick %u wake 2 seed at %.1f 110.0 %.1f moving 0.0 700.0 130.0", woke,
                static_cast<double>(kNestX), static_cast<double>(kNestZ));
  EXPECT_EQ(recorded.lines[0], expected);
  // No sprout before it, the yellow seed in the field from then on.
  for (const std::string& w : recorded.world) {
    unsigned t = 0;
    std::sscanf(w.c_str(), "world tick %u", &t);
    if (t < woke) {
      EXPECT_EQ(w.find(" sprouts "), std::string::npos) << w;
    } else {
      EXPECT_NE(w.find(" sprouts 1 "), std::string::npos) << w;
      EXPECT_NE(w.find(" s2/"), std::string::npos) << w;
    }
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_lines(recorded.world), "c6fa1c70569d5b2e x653") << "the golden digests";
  for (const std::string& log : {pads, record}) {
    const ReplayedDay again = runOf(log, ticks);
    EXPECT_EQ(again.world, recorded.world) << log;
    EXPECT_EQ(again.lines, recorded.lines) << log;
  }
}

}  // namespace
