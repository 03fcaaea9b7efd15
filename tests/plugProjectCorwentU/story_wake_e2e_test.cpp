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

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "plugProjectCorwentU/StoryDayRun.h"
#include "support/game_run.h"
#include "support/rarc_writer.h"
#include "support/sprout_files.h"
#include "support/studio_writers.h"
#include "support/world_writers.h"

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
    std::vector<test_support::StbBlock> objects{test_support::stb_object("QACT", "*onyon_Y", nest)};
    if (placeCaptain_) {
      // Captain 0 held at the scene's place (placement mode 1) while it
      // plays.
      StbSequence captain;
      captain
          .paragraphs({test_support::stb_command_float(9, 2, kPlaceX), test_support::stb_command_float(10, 2, 0.0f),
                       test_support::stb_command_float(11, 2, kPlaceZ), test_support::stb_command_word(57, 25, 1)})
          .wait(12)
          .end();
      objects.push_back(test_support::stb_object("QACT", "*theVesk", captain));
    }
    Files more = test_support::sprout_files();
    more.emplace_back("/user/Jossi/movie/demos.txt", std::vector<std::uint8_t>(demos.begin(), demos.end()));
    more.emplace_back("/user/Jossi/movie/g1F_meet_yellowtufflet/demo.szs",
                      test_support::RarcWriter("demo")
                          .add("demo.stb", test_support::write_stb(objects))
                          .build());
    for (auto& file : more) {
      test_support::put_file(files, file.first, std::move(file.second));
    }
    return files;
  }

  // A replayed run of `log` with its "nest tick" lines.
  ReplayedDay runOf(const std::string& log, unsigned ticks, const std::string& record = "") {
    return replayDay(log, ticks, "nest tick ", record);
  }

  static constexpr float kPlaceX = 120.0f, kPlaceZ = 240.0f;
  bool placeCaptain_ = false;
};

// The same meeting scene with a second actor, "*theVesk", that holds
// captain 0 at (120, 0, 240) while the scene plays: the world line shows
// him there from the scene's first frame.
class StoryWakePlacedRun : public StoryWakeRun {
 protected:
  StoryWakePlacedRun() { placeCaptain_ = true; }
};

// Captain 0's position on a world line (its float bits), or false.
bool captainAt(const std::string& line, float& x, float& y, float& z) {
  const std::size_t at = line.find(" navi 0 ");
  if (at == std::string::npos) return false;
  std::uint32_t bits[3];
  if (std::sscanf(line.c_str() + at, " navi 0 %x %x %x", &bits[0], &bits[1], &bits[2]) != 3) return false;
  std::memcpy(&x, &bits[0], sizeof x);
  std::memcpy(&y, &bits[1], sizeof y);
  std::memcpy(&z, &bits[2], sizeof z);
  return true;
}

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

TEST_F(StoryWakePlacedRun, TheMeetingScenePlacesTheCaptainAtItsPlaceAlikeInTwoRunsAndTheReplay) {
  writeSave(0);
  if (HasFatalFailure()) return;
  Presses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachTheDay(presses, day)) << "the saved story's day on the course";
  for (unsigned t = 0; t < 30; t += 3) presses.emplace_back(day + kWhistle + t, story_day::kB);
  const unsigned ticks = day + 150;
  runTrace(presses, ticks);
  const std::string pads = lastLog_;
  keepForTraceChecks("story_wake_placed", pads);
  const std::string record = (scratch_.path() / "recorded.qsnl").string();
  const ReplayedDay recorded = runOf(pads, ticks, record);
  ASSERT_GE(recorded.world.size(), ticks - day);
  ASSERT_EQ(recorded.lines.size(), 1u) << "the meeting scene plays and wakes the onyon";
  unsigned woke = 0;
  ASSERT_EQ(std::sscanf(recorded.lines[0].c_str(), "nest tick %u", &woke), 1);

  // Away from the place until the scene starts (two frames before the
  // onyon's command), then there from the scene's first frame on.
  const auto atPlace = [](float x, float y, float z) {
    return std::fabs(x - kPlaceX) < 0.5f && std::fabs(z - kPlaceZ) < 0.5f && std::fabs(y) < 0.5f;
  };
  unsigned placed = 0;
  std::string around;
  for (const std::string& w : recorded.world) {
    unsigned t = 0;
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(w.c_str(), "world tick %u", &t), 1) << w;
    // The world before the course has no captains.
    if (!captainAt(w, x, y, z)) continue;
    if (t + 5 >= woke && t < woke + 15) {
      char at[64];
      std::snprintf(at, sizeof at, "%u: %.1f %.1f %.1f\n", t, static_cast<double>(x), static_cast<double>(y),
                    static_cast<double>(z));
      around += at;
    }
    if (placed == 0 && atPlace(x, y, z)) placed = t;
    if (placed == 0) {
      EXPECT_GT(std::fabs(x - kPlaceX) + std::fabs(z - kPlaceZ), 20.0f) << w;
    }
    if (placed != 0 && t < placed + 10) {
      EXPECT_TRUE(atPlace(x, y, z)) << "held there while the scene plays: " << w;
    }
  }
  ASSERT_NE(placed, 0u) << "the captain is placed by the scene; around it:\n" << around;
  EXPECT_LE(placed, woke);
  EXPECT_GE(placed + 3, woke);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_lines(recorded.world), "bc931554399b253b x653") << "the golden digests";
  for (const std::string& log : {pads, record}) {
    const ReplayedDay again = runOf(log, ticks);
    EXPECT_EQ(again.world, recorded.world) << log;
    EXPECT_EQ(again.lines, recorded.lines) << log;
  }
}

}  // namespace
