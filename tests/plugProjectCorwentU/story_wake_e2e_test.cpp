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
// and in the replay of the recorded run. A third run has the scene move
// captain 0 by its own animation under its own camera; the "detail tick"
// line tells the level of detail he keeps meanwhile.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "plugProjectCorwentU/StoryDayRun.h"
#include "support/game_run.h"
#include "support/q3d_anim_writer.h"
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
                       test_support::stb_command_float(11, 2, kPlaceZ), test_support::stb_command_word(57, 25, 1)});
      if (animateCaptain_) {
        // Command 1 with the user value 1: the scene's own animation, the
        // archive's second file, moves him.
        captain.paragraphs({test_support::stb_command_word(58, 25, 1), {0x80, {0x3A, 1, 0, 1}}});
      }
      captain.wait(12).end();
      objects.push_back(test_support::stb_object("QACT", "*theVesk", captain));
      if (animateCaptain_) {
        // The scene's camera looks at him from behind, first from
        // kNearBack, then from kFarBack.
        StbSequence camera;
        camera
            .paragraphs({test_support::stb_command_float(21, 2, kPlaceX), test_support::stb_command_float(22, 2, 60.0f),
                         test_support::stb_command_float(23, 2, kPlaceZ - kNearBack),
                         test_support::stb_command_float(25, 2, kPlaceX), test_support::stb_command_float(26, 2, 0.0f),
                         test_support::stb_command_float(27, 2, kPlaceZ), test_support::stb_command_float(41, 2, 20000.0f)})
            .wait(6)
            .paragraphs({test_support::stb_command_float(23, 2, kPlaceZ - kFarBack)})
            .wait(6)
            .end();
        objects.push_back(test_support::stb_object("QCMR", "camera", camera));
      }
    }
    Files more = test_support::sprout_files();
    more.emplace_back("/user/Jossi/movie/demos.txt", std::vector<std::uint8_t>(demos.begin(), demos.end()));
    test_support::RarcWriter scene("demo");
    scene.add("demo.stb", test_support::write_stb(objects));
    if (animateCaptain_) scene.add("vesk_look.bck", test_support::sample_animation("bck1", 30));
    more.emplace_back("/user/Jossi/movie/g1F_meet_yellowtufflet/demo.szs", scene.build());
    for (auto& file : more) {
      test_support::put_file(files, file.first, std::move(file.second));
    }
    return files;
  }

  // The saved story's day with B (the whistle) held half a second from
  // kWhistle on: run, kept as `name` for the trace checks, and replayed
  // while recording its own log, keeping the lines that start with
  // `prefix`. Sets day_, ticks_, pads_, record_ and recorded_.
  void runWhistleDay(const std::string& name, const std::string& prefix) {
    writeSave(0);
    if (HasFatalFailure()) return;
    Presses presses;
    ASSERT_TRUE(reachTheDay(presses, day_)) << "the saved story's day on the course";
    for (unsigned t = 0; t < 30; t += 3) presses.emplace_back(day_ + kWhistle + t, story_day::kB);
    ticks_ = day_ + 150;
    runTrace(presses, ticks_);
    pads_ = lastLog_;
    keepForTraceChecks(name, pads_);
    record_ = (scratch_.path() / "recorded.qsnl").string();
    recorded_ = replayDay(pads_, ticks_, prefix, record_);
    ASSERT_GE(recorded_.world.size(), ticks_ - day_);
  }

  // The pad log and the recorded log replayed once more give the same
  // world lines and `prefix` lines.
  void expectAlikeInReplays(const std::string& prefix) {
    for (const std::string& log : {pads_, record_}) {
      const ReplayedDay again = replayDay(log, ticks_, prefix);
      EXPECT_EQ(again.world, recorded_.world) << log;
      EXPECT_EQ(again.lines, recorded_.lines) << log;
    }
  }

  static constexpr float kPlaceX = 120.0f, kPlaceZ = 240.0f;
  bool placeCaptain_ = false;
  bool animateCaptain_ = false;
  static constexpr float kNearBack = 3400.0f, kFarBack = 6000.0f;
  unsigned day_ = 0, ticks_ = 0;
  std::string pads_, record_;
  ReplayedDay recorded_;
};

// The same meeting scene with a second actor, "*theVesk", that holds
// captain 0 at (120, 0, 240) while the scene plays: the world line shows
// him there from the scene's first frame.
class StoryWakePlacedRun : public StoryWakeRun {
 protected:
  StoryWakePlacedRun() { placeCaptain_ = true; }
};

// The placed captain is also moved by the scene's own animation, so his
// level of detail is weighed against the cut scene's bounds while it
// plays.
class StoryWakeAnimatedRun : public StoryWakeRun {
 protected:
  StoryWakeAnimatedRun() {
    placeCaptain_ = true;
    animateCaptain_ = true;
  }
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
  ASSERT_NO_FATAL_FAILURE(runWhistleDay("story_wake", "nest tick "));

  // One waking seed, after the whistle: thrown from 110 above the yellow
  // onyon straight along +z.
  ASSERT_EQ(recorded_.lines.size(), 1u) << "the waking seed";
  unsigned woke = 0;
  ASSERT_EQ(std::sscanf(recorded_.lines[0].c_str(), "nest tick %u", &woke), 1);
  EXPECT_GT(woke, day_ + kWhistle);
  char expected[128];
  std::snprintf(expected, sizeof expected, "nest tick %u wake 2 seed at %.1f 110.0 %.1f moving 0.0 700.0 130.0", woke,
                static_cast<double>(kNestX), static_cast<double>(kNestZ));
  EXPECT_EQ(recorded_.lines[0], expected);
  // No sprout before it, the yellow seed in the field from then on.
  for (const std::string& w : recorded_.world) {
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
  EXPECT_EQ(test_support::folded_lines(recorded_.world), "c6fa1c70569d5b2e x653") << "the golden digests";
  expectAlikeInReplays("nest tick ");
}

TEST_F(StoryWakePlacedRun, TheMeetingScenePlacesTheCaptainAtItsPlaceAlikeInTwoRunsAndTheReplay) {
  ASSERT_NO_FATAL_FAILURE(runWhistleDay("story_wake_placed", "nest tick "));
  ASSERT_EQ(recorded_.lines.size(), 1u) << "the meeting scene plays and wakes the onyon";
  unsigned woke = 0;
  ASSERT_EQ(std::sscanf(recorded_.lines[0].c_str(), "nest tick %u", &woke), 1);

  // Away from the place until the scene starts (two frames before the
  // onyon's command), then there from the scene's first frame on.
  const auto atPlace = [](float x, float y, float z) {
    return std::fabs(x - kPlaceX) < 0.5f && std::fabs(z - kPlaceZ) < 0.5f && std::fabs(y) < 0.5f;
  };
  unsigned placed = 0;
  std::string around;
  for (const std::string& w : recorded_.world) {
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
  EXPECT_EQ(test_support::folded_lines(recorded_.world), "bc931554399b253b x653") << "the golden digests";
  expectAlikeInReplays("nest tick ");
}

TEST_F(StoryWakeAnimatedRun, ACaptainTheSceneAnimatesKeepsALowerDetailAlikeInTwoRunsAndTheReplay) {
  ASSERT_NO_FATAL_FAILURE(runWhistleDay("story_wake_animated", "detail tick "));

  // Only captain 0 is moved by the scene, from a tick after the whistle
  // on. The line's first tick is weighed before the scene moves him; then
  // five ticks 3400 behind him (his screen size about 0.0175, between the
  // scene's bounds 0.015 and 0.02: the middle level 1) and from then on
  // 6000 behind (about 0.0099, below 0.015: the far level 2), a level he
  // keeps while the scene fades out. Outside a cut scene the bounds are
  // 0.01 and 0.009, so these sizes would be levels 0 and 1. He stays seen
  // throughout.
  ASSERT_GE(recorded_.lines.size(), 12u) << "the scene moves the captain";
  unsigned first = 0;
  ASSERT_EQ(std::sscanf(recorded_.lines[0].c_str(), "detail tick %u", &first), 1);
  EXPECT_GT(first, day_ + kWhistle);
  for (std::size_t i = 0; i < recorded_.lines.size(); ++i) {
    unsigned tick = 0, navi = 9, lod = 0, layout = 0;
    char rest = 0;
    ASSERT_EQ(std::sscanf(recorded_.lines[i].c_str(), "detail tick %u navi %u/%u/%u%c", &tick, &navi, &lod, &layout,
                          &rest),
              4)
        << recorded_.lines[i];
    EXPECT_EQ(tick, first + i) << "every tick while he is moved";
    EXPECT_EQ(navi, 0u) << recorded_.lines[i];
    EXPECT_NE(lod & 4u, 0u) << "seen: " << recorded_.lines[i];
    if (i == 0) continue;
    const unsigned expected = i <= 5 ? 1u : 2u;
    EXPECT_EQ(lod & 3u, expected) << recorded_.lines[i];
    EXPECT_EQ(layout & 3u, expected) << recorded_.lines[i];
  }

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_lines(recorded_.world), "76f0155487341e65 x653") << "the golden digests";
  expectAlikeInReplays("detail tick ");
}

}  // namespace
