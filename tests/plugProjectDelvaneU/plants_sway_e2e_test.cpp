// The plants through the real program: a saved story's day on the
// treasure course (support/ground_enemy_disc.h) whose generator file
// holds, after the ship, one "teki" record of each of the seventeen plant
// kinds in a row ahead of the captain's start, all but the first with
// pellet colour 0 and size 1 (a plant that carries butterflies), and five
// wild tufflets behind him. He whistles them into his squad and walks
// down the row with them after him: each plant he walks through sways,
// its motion's twenty frames, and a plant's first sway releases its flock
// of five butterflies while the butterfly manager (ten above ground) has
// room. In one run he walks straight down the row; in the other, on a row
// with twice the room, he walks past two plants at a time and waits
// while their flocks fly off and go, so every kind's flock comes. In
// each, every digest line and every plant line is the same in a second
// run and in the replay of the run's recorded log, and the digests are the
// same as the golden.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plugProjectCorwentU/StoryDayRun.h"
#include "support/ground_enemy_disc.h"
#include "support/tick_trace_fields.h"

namespace {

// Every plant kind, by its enemy type, in the order of the row, and
// whether its record gives it butterflies: the clover first, which carries
// none, then the fluff, whose own sway start runs the flock's before its
// fluff.
struct PlantKind {
  int type;
  const char* name;
  bool carries;
};
constexpr PlantKind kKinds[] = {
    {47, "Clover", false},      {81, "Watage", true},       {46, "Tanpopo", true},      {48, "HikariKinoko", true},
    {49, "Ooinu_s", true},      {50, "Ooinu_l", true},      {51, "Wakame_s", true},     {52, "Wakame_l", true},
    {80, "Tukushi", true},      {85, "DaiodoRed", true},    {86, "DaiodoGreen", true},  {87, "Magaret", true},
    {88, "Nekojarashi", true},  {89, "Chiyogami", true},    {90, "Zenmai", true},       {91, "KareOoinu_s", true},
    {92, "KareOoinu_l", true},
};
constexpr int kKindCount = static_cast<int>(sizeof kKinds / sizeof kKinds[0]);
// The row: along the captain's way, one plant every `rowStep()` from
// `kFirstZ`.
constexpr float kRowX = -40.0f;
constexpr float kFirstZ = 60.0f;
// Each plant's motion (the disc's "sway ps.bck"): twenty frames.
constexpr unsigned kSwayFrames = 20;

class PlantSwayRun : public story_day::StoryDayRun {
 protected:
  virtual float rowStep() const { return 30.0f; }
  story_day::Files discFiles() const override {
    std::vector<test_support::StoryItemRecord> records;
    for (int i = 0; i < kKindCount; ++i) {
      records.push_back({kRowX, kFirstZ + rowStep() * static_cast<float>(i),
                         test_support::teki_object(kKinds[i].type, 1, "{????}", kKinds[i].carries ? 0 : 3)});
    }
    records.push_back({kRowX, -40.0f, test_support::wild_tufflets_object(0, 5)});
    return test_support::ground_enemy_course_files(records);
  }

  // The ticks each "type:index" sways on, from a run's "plant tick" lines.
  static std::map<std::string, std::vector<unsigned>> swayTicks(const std::vector<std::string>& plantLines) {
    std::map<std::string, std::vector<unsigned>> ticks;
    for (const std::string& line : plantLines) {
      std::istringstream in(line);
      std::string word;
      unsigned tick = 0;
      in >> word >> word >> tick;
      for (std::string token; in >> token;) ticks[token].push_back(tick);
    }
    return ticks;
  }
  // Those ticks as runs of consecutive ticks: (first, length) each.
  static std::vector<std::pair<unsigned, unsigned>> spans(const std::vector<unsigned>& ticks) {
    std::vector<std::pair<unsigned, unsigned>> out;
    for (unsigned t : ticks) {
      if (!out.empty() && out.back().first + out.back().second == t) {
        ++out.back().second;
      } else {
        out.emplace_back(t, 1u);
      }
    }
    return out;
  }

  // What a kind's plant did in a run: its sways as (first tick, ticks)
  // runs of its plant lines, and the butterflies born at its first sway's
  // start.
  struct Seen {
    int type;
    std::vector<std::pair<unsigned, unsigned>> spans;
    int flock;
  };
  // Every kind born from its record on the day's first world line, one of
  // each and no butterfly yet; each kind of the row (in its order) seen as
  // `expected` says, its sways whole motions; and no butterfly born but in
  // those flocks.
  void expectBornSwayingAndFlocks(const ReplayedDay& run, const std::vector<Seen>& expected) {
    const auto firstWorld = std::find_if(run.world.begin(), run.world.end(), [](const std::string& line) {
      return !test_support::trace_enemies(line).empty();
    });
    ASSERT_NE(firstWorld, run.world.end());
    const std::string born = test_support::trace_enemies(*firstWorld);
    EXPECT_EQ(born.rfind(" enemies 17 ", 0), 0u) << born;
    for (const PlantKind& kind : kKinds) {
      EXPECT_EQ(test_support::enemy_count(born, std::to_string(kind.type)), 1) << kind.name << born;
    }
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kKindCount));
    std::map<unsigned, int> butterflies;
    for (const std::string& line : run.world) {
      butterflies[test_support::trace_tick(line)] = test_support::enemy_count(test_support::trace_enemies(line), "77");
    }
    const auto swaying = swayTicks(run.lines);
    int flocks = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const Seen& seen = expected[i];
      SCOPED_TRACE(kKinds[i].name);
      ASSERT_EQ(seen.type, kKinds[i].type);
      const auto it = swaying.find(std::to_string(seen.type) + ":0");
      ASSERT_NE(it, swaying.end()) << "never swayed";
      EXPECT_EQ(spans(it->second), seen.spans);
      for (const auto& [from, length] : spans(it->second)) EXPECT_EQ(length % kSwayFrames, 0u) << from;
      const unsigned start = it->second.front();
      EXPECT_EQ(butterflies[start] - butterflies[start - 1], seen.flock) << start;
      flocks += seen.flock;
    }
    int rises = 0;
    for (auto at = std::next(butterflies.begin()); at != butterflies.end(); ++at) {
      rises += std::max(0, at->second - std::prev(at)->second);
    }
    EXPECT_EQ(rises, flocks);
  }
};

// The same row with twice the room between the plants.
class SpacedPlantSwayRun : public PlantSwayRun {
 protected:
  float rowStep() const override { return 61.0f; }
};

TEST_F(PlantSwayRun, EveryKindWalkedThroughSwaysAndTheFirstSwaysReleaseButterfliesAlikeInTwoRunsAndTheReplay) {
  writeSave(0);
  if (HasFatalFailure()) return;
  story_day::Presses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachTheDay(presses, day)) << "the saved story's day on the course";
  // B over the day's first second whistles the five behind him; the stick
  // forward then walks him, and them after him, down the row.
  for (unsigned t = day + 30; t < day + 45; t += 3) presses.emplace_back(t, story_day::kB);
  walk_ = {day + 60, day + 190};
  const unsigned ticks = day + 240;
  writeLog(presses, ticks);
  const std::string pads = lastLog_;
  keepForTraceChecks("plants_sway", pads);
  const std::string record = (scratch_.path() / "recorded.qsnl").string();
  const ReplayedDay recorded = replayDay(pads, ticks, "plant tick ", record);
  ASSERT_GE(recorded.world.size(), 200u);

  // Each kind's sways, as (first tick, ticks) runs of its plant lines, and
  // the butterflies born at its first sway's start. The captain walking
  // through it starts the first, which plays its twenty frames to the end;
  // the squad after him starts it again once it has ended: at once, for
  // the fluff, the dandelion and the glowing mushroom (forty ticks on
  // end), later for the others. The clover carries no butterflies; the
  // fluff and the dandelion, the next two, each release their five; the
  // manager's ten above ground are then all out, and the later kinds'
  // flocks find no room and bring none.
  expectBornSwayingAndFlocks(recorded, {
                                           {47, {{1085, 20}}, 0},
                                           {81, {{1091, 40}}, 5},
                                           {46, {{1096, 40}}, 5},
                                           {48, {{1102, 40}}, 0},
                                           {49, {{1108, 20}, {1129, 20}}, 0},
                                           {50, {{1113, 20}, {1136, 20}}, 0},
                                           {51, {{1119, 20}, {1143, 20}}, 0},
                                           {52, {{1125, 20}, {1150, 20}}, 0},
                                           {80, {{1130, 20}, {1157, 20}}, 0},
                                           {85, {{1136, 20}, {1165, 20}}, 0},
                                           {86, {{1141, 20}, {1172, 20}}, 0},
                                           {87, {{1147, 20}, {1179, 20}}, 0},
                                           {88, {{1153, 20}, {1186, 20}}, 0},
                                           {89, {{1158, 20}, {1193, 20}}, 0},
                                           {90, {{1164, 20}, {1201, 20}}, 0},
                                           {91, {{1170, 20}, {1208, 20}}, 0},
                                           {92, {{1175, 20}, {1215, 20}}, 0},
                                       });
  if (HasFatalFailure()) return;

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_lines(recorded.world), "15c56c811ddc6e3d x743") << "the golden digests";
  for (const std::string& log : {pads, record}) {
    const ReplayedDay again = replayDay(log, ticks, "plant tick ");
    EXPECT_EQ(again.world, recorded.world) << log;
    EXPECT_EQ(again.lines, recorded.lines) << log;
  }
}

TEST_F(SpacedPlantSwayRun, EveryCarryingKindReleasesItsFlockWhenTheCaptainWaitsForTheLastToLeaveAlikeInTwoRunsAndTheReplay) {
  writeSave(0);
  if (HasFatalFailure()) return;
  story_day::Presses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachTheDay(presses, day)) << "the saved story's day on the course";
  for (unsigned t = day + 30; t < day + 45; t += 3) presses.emplace_back(t, story_day::kB);
  // Forward past the clover, the fluff and the dandelion, then past two
  // plants at a time, standing between while the flocks fly off.
  std::vector<std::pair<unsigned, unsigned>> walks = {{day + 60, day + 100}};
  for (int pair = 0; pair < 7; ++pair) {
    const unsigned from = walks.back().second + 400;
    walks.emplace_back(from, from + 23);
  }
  const unsigned ticks = walks.back().second + 60;
  const std::string pads = (scratch_.path() / "spaced-pads.qsnl").string();
  test_support::ReplayLogBuilder log;
  log.seed = 7;
  log.flags = 1;
  log.add_presses(presses, ticks);
  for (const auto& [from, to] : walks) {
    for (unsigned t = from; t < to && t < log.records.size(); ++t) log.records[t][3] = 100;
  }
  test_support::write_file(pads, log.build());
  keepForTraceChecks("plants_sway_spaced", pads);
  const std::string record = (scratch_.path() / "recorded.qsnl").string();
  const ReplayedDay recorded = replayDay(pads, ticks, "plant tick ", record);
  ASSERT_GE(recorded.world.size(), 200u);

  // The clover carries none; each pair of carriers after it releases two
  // flocks of five, the manager's ten, and those have all flown off and
  // gone by the time the captain walks through the next pair: every kind's
  // first sway brings its five. Each sway is its motion's twenty frames,
  // the fluff's and the dandelion's twice (the squad after the captain).
  expectBornSwayingAndFlocks(recorded, {
                                           {47, {{1085, 20}}, 0},
                                           {81, {{1097, 40}}, 5},
                                           {46, {{1108, 20}, {1129, 20}}, 5},
                                           {48, {{1519, 20}}, 5},
                                           {49, {{1531, 20}}, 5},
                                           {50, {{1941, 20}}, 5},
                                           {51, {{1954, 20}}, 5},
                                           {52, {{2364, 20}}, 5},
                                           {80, {{2377, 20}}, 5},
                                           {85, {{2787, 20}}, 5},
                                           {86, {{2800, 20}}, 5},
                                           {87, {{3210, 20}}, 5},
                                           {88, {{3222, 20}}, 5},
                                           {89, {{3632, 20}}, 5},
                                           {90, {{3645, 20}}, 5},
                                           {91, {{4055, 20}}, 5},
                                           {92, {{4068, 20}}, 5},
                                       });
  if (HasFatalFailure()) return;

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_lines(recorded.world), "1c67de647e041212 x3624") << "the golden digests";
  for (const std::string& log : {pads, record}) {
    const ReplayedDay again = replayDay(log, ticks, "plant tick ");
    EXPECT_EQ(again.world, recorded.world) << log;
    EXPECT_EQ(again.lines, recorded.lines) << log;
  }
}

}  // namespace
