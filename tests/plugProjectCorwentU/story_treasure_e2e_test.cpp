// A treasure taken home on a story day of the real program: the synthetic
// boot disc with one ground course whose generator file places the ship
// and a half-buried crown beside it (support/story_treasure_disc.h), and a
// card whose first file holds a story saved between days with six
// tufflets in the field (written by the game's own card manager in a child
// of this suite). "Ngame", the first file, the world map's entry question
// into the course, and the day: the tufflets that fell with the captains
// dig the crown out of its mound, carry it along the route to the ship,
// the ship sucks it in, the crown's collection scene plays from the disc
// and its special actor opens the appraisal (2D scene 10018) over the
// ground HUD; A goes through the appraisal, the scene ends, the HUD comes
// back and the crown is gone. The per-tick trace shows the pellet's state,
// its carriers and the mound; two processes trace alike and print no
// problem. On the same day with other generator files: twenty wild
// tufflets of three colours placed by it live through the day; ten still
// waiting for a whistle work on a gate, and ten on a bridge, for nothing;
// groups of ten side by side sink a paper-bag floor and work on a bridge,
// a barrel and an obstacle rock for nothing; and ten whistled into the
// captain's squad and thrown at a gate break it segment by segment, each
// alike in two processes.
// On a growing course (growthDiscFiles) a fruit plant grows and bears, the
// weeds are pulled, a swarm flies, the wild tufflets leave a number
// pellet alone until the captain whistles them into his squad and throws
// one at it, which carries it into the red onyon; its seeds sprout and
// flower, and bud and flower tufflets live through the day, alike in two
// processes and (in a test of its own) in a wide window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "Game/GeneratorCache.h"
#include "Game/ItemTuffhead.h"
#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "Game/PelletState.h"
#include "Game/PlayData.h"
#include "Game/StageList.h"
#include "Game/TimeMgr.h"
#include "plugProjectCorwentU/StoryDayRun.h"
#include "support/artifacts.h"
#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/obstacle_files.h"
#include "support/process.h"
#include "support/game_run.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"
#include "support/story_growth_disc.h"
#include "support/story_treasure_disc.h"
#include "support/tick_trace_fields.h"
#include "support/world_writers.h"
#include "sysVTU/MemoryCardMgr.h"
#include "sysVTU/StorySaveCard.h"
#include "sysVTU/SystemFixture.h"
#include "sysVTU/T2QME/MovieWindowFiles.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "vesper/card/card.h"

namespace vesper::card {
void reset_card_module();
}  // namespace vesper::card

namespace {

using story_day::Files;
using story_day::kA;
using story_day::kDayState;
using story_day::Presses;
using test_support::ProcessResult;

constexpr int kGroundHud = 10000, kKanteiScene = 10018;
constexpr int kMoundType = 1038, kGateType = 1028, kBridgeType = 1037;
constexpr int kRockType = 1033, kFloorType = 1039, kBarrelType = 1040;
constexpr int kTufflets = 6;
// The growing day's red tufflets in the field: leaves, buds and flowers.
constexpr int kGrowthTufflets[3] = {3, 2, 1};

// The growing course on the same disc: the course's generator file places
// the ship, the red onyon, a fruit plant, a weed patch of 6 and a swarm of
// 8 (as on the in-process growing day), a red number pellet (three seeds)
// by the red onyon and five wild red leaf tufflets beside it; the plant's,
// the sprouts' and the number pellet's files.
Files growthDiscFiles() {
  test_support::StoryGrowthLayout at;
  at.swarmX = -100.0f;
  at.swarmZ = -250.0f;
  at.weedX = -50.0f;
  at.weedZ = 50.0f;
  const std::vector<std::uint8_t> growing = test_support::story_growth_generators(at);
  std::string text(growing.begin(), growing.end());
  // Two records more in the head's count.
  const std::size_t end = text.find("\r\n");
  const std::size_t space = text.rfind(' ', end);
  text.replace(space + 1, end - space - 1, std::to_string(std::stoi(text.substr(space + 1, end - space - 1)) + 2));
  std::string head = "{v0.3} 0 0 ";
  for (int k = 0; k < 32; ++k) head += "0 ";
  // A number pellet of colour 1, size 1; five self-sustaining red
  // tufflets.
  char records[600];
  std::snprintf(records, sizeof records,
                "%s%.1f 0.0 %.1f 0.0 0.0 0.0 {pelt} {0000} 0 0.0 0.0 0.0 {0000} 1 1 {_eof}\r\n"
                "%s%.1f 0.0 %.1f 0.0 0.0 0.0 {tuff} {0001} {p000} 4 1 {p001} 4 5 {p002} 4 1 {_eof}\r\n",
                head.c_str(), at.onyonX - 80.0f, at.onyonZ + 80.0f, head.c_str(), at.onyonX - 130.0f,
                at.onyonZ + 130.0f);
  text += records;
  Files files = story_day::courseFiles();
  const std::string treasureGenerators = std::string("/") + test_support::kStoryTreasureCourse + "/defaultgen.txt";
  const std::string growthGenerators = std::string("/") + test_support::kStoryGrowthCourse + "/defaultgen.txt";
  for (auto& [name, bytes] : files) {
    if (name == treasureGenerators) bytes.assign(text.begin(), text.end());
  }
  for (auto& [name, bytes] : test_support::story_growth_day_files(at)) {
    if (name == growthGenerators) continue;
    test_support::put_file(files, name, bytes);
  }
  return files;
}

// What one tick's lines show: the program's states and 2D scene, and of
// the world the crown (its state id, carriers and place while it is in
// play; a pellet the ship's suction has taken leaves the live list) and
// the mound (alive, and whether it still holds the crown).
struct Line {
  unsigned tick = 0;
  int screens = -1, select = -1, story = -1, map = -1, scene2d = -1;
  bool world = false, crown = false, mound = false;
  int tuffs = -1;
  unsigned tuffHash = 0;
  std::string work;
  int crownState = -1, crownCarriers = 0, moundAlive = -1, moundHolding = -1;
  bool gate = false;
  int gateSegments = -1, gateState = -1, gateAlive = -1;
  float gateLife = 0.0f;
  float crownX = 0.0f, crownZ = 0.0f;
  // The first item of each type: life, stage, state id, alive, counter.
  struct Item {
    float life = 0.0f;
    int stage = -1, state = -1, alive = -1, counter = 0;
  };
  std::map<int, Item> items;
};

float floatOf(unsigned bits) {
  float f = 0.0f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// The crown among " pellets N pCODE/X/Y/Z/CARRIERS/STATE ...", the mound
// among " items N iTYPE/DEPTH/STAGE/STATE/ALIVE/HOLDING ..." and the gate
// there as " iTYPE/LIFE/SEGMENTS DOWN/STATE/ALIVE/SHAKE".
void readWorld(const std::string& s, Line& l) {
  l.world = true;
  const std::size_t at = s.find(" tuffs ");
  if (at != std::string::npos) std::sscanf(s.c_str() + at, " tuffs %d %x", &l.tuffs, &l.tuffHash);
  const std::size_t work = s.find(" work ");
  if (work != std::string::npos) l.work = s.substr(work, s.find(" navi ", work) - work);
  std::istringstream in(s);
  for (std::string token; in >> token;) {
    unsigned code = 0, x = 0, y = 0, z = 0;
    int carriers = 0, state = 0;
    if (std::sscanf(token.c_str(), "p%x/%x/%x/%x/%d/%d", &code, &x, &y, &z, &carriers, &state) == 6 &&
        static_cast<int>(code >> 24) == Game::PelletList::kOtakara) {
      l.crown = true;
      l.crownState = state;
      l.crownCarriers = carriers;
      l.crownX = floatOf(x);
      l.crownZ = floatOf(z);
    }
    int type = 0, stage = 0, itemState = 0, alive = 0, holding = 0;
    unsigned depth = 0;
    if (std::sscanf(token.c_str(), "i%d/%x/%d/%d/%d/%d", &type, &depth, &stage, &itemState, &alive, &holding) == 6 &&
        type == kMoundType) {
      l.mound = true;
      l.moundAlive = alive;
      l.moundHolding = holding;
    }
    if (std::sscanf(token.c_str(), "i%d/%x/%d/%d/%d/%d", &type, &depth, &stage, &itemState, &alive, &holding) == 6) {
      l.items.emplace(type, Line::Item{floatOf(depth), stage, itemState, alive, holding});
    }
    if (std::sscanf(token.c_str(), "i%d/%x/%d/%d/%d/%d", &type, &depth, &stage, &itemState, &alive, &holding) == 6 &&
        type == kGateType) {
      l.gate = true;
      l.gateLife = floatOf(depth);
      l.gateSegments = stage;
      l.gateState = itemState;
      l.gateAlive = alive;
    }
  }
}

// The story day's runs (StoryDayRun.h), each tick read as a `Line`.
class StoryTreasureRun : public story_day::StoryDayRun {
 protected:
  std::vector<Line> run(const Presses& presses, unsigned ticks) {
    runTrace(presses, ticks);
    // A tick's line and its world line make one `Line`.
    std::map<unsigned, Line> byTick;
    for (const std::string& s : trace_) {
      unsigned tick = 0;
      if (std::sscanf(s.c_str(), "world tick %u", &tick) == 1) {
        Line& l = byTick[tick];
        l.tick = tick;
        readWorld(s, l);
        continue;
      }
      if (std::sscanf(s.c_str(), "tick %u", &tick) != 1) continue;
      Line& l = byTick[tick];
      l.tick = tick;
      test_support::read_trace_field(s, " screens ", &l.screens);
      test_support::read_trace_field(s, " select ", &l.select);
      test_support::read_trace_field(s, " story ", &l.story);
      test_support::read_trace_field(s, " map ", &l.map);
      test_support::read_trace_field(s, " 2d ", &l.scene2d);
    }
    std::vector<Line> lines;
    for (auto& [tick, l] : byTick) lines.push_back(l);
    return lines;
  }
  template <typename F>
  static const Line* first(const std::vector<Line>& lines, F f, unsigned from = 0) {
    return test_support::first_line(lines, f, from);
  }
};

TEST_F(StoryTreasureRun, OnALaterDayTheCrownIsDugOutCarriedToTheShipAndAppraised) {
  writeSave(kTufflets);
  if (HasFatalFailure()) return;
  Presses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachTheDay(presses, day)) << "the saved story's day on the course";

  // The appraisal waits for A: a run without it finds where it opens.
  const std::vector<Line> waited = run(presses, day + 1200);
  const Line* opened = first(waited, [](const Line& l) { return l.scene2d == kKanteiScene; }, day);
  ASSERT_NE(opened, nullptr) << "the appraisal";
  // A every eighth tick while it shows, up to the tick it is let go.
  constexpr int kPresses = 24;
  Presses withA = presses;
  for (int i = 0; i < kPresses; ++i) withA.emplace_back(opened->tick + 20 + 8 * i, kA);
  const std::vector<Line> answered = run(withA, opened->tick + 20 + 8 * kPresses + 300);
  const Line* closed = first(answered, [](const Line& l) { return l.scene2d != kKanteiScene; }, opened->tick + 1);
  ASSERT_NE(closed, nullptr) << "the appraisal goes";
  while (!withA.empty() && withA.back().first >= closed->tick) withA.pop_back();
  EXPECT_GT(withA.size(), presses.size() + 1) << "the appraisal waited for A";
  const unsigned ticks = closed->tick + 300;
  const std::vector<Line> lines = run(withA, ticks);
  const std::vector<std::string> trace = trace_;
  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedWorld(), "b4a8c9038e738917 x1299") << "the golden digests";
  const std::string pads = lastLog_;
  ASSERT_GE(lines.size(), ticks);

  // Where the day starts the crown lies in its mound, still buried.
  const Line* start = first(lines, [](const Line& l) { return l.world && l.mound; }, day);
  ASSERT_NE(start, nullptr) << "the mound";
  EXPECT_EQ(start->moundAlive, 1);
  EXPECT_EQ(start->moundHolding, 1) << "the crown is still in it";
  ASSERT_TRUE(start->crown);
  EXPECT_EQ(start->crownState, Game::PELSTATE_Normal);
  EXPECT_EQ(start->crownCarriers, 0);
  // Dug out (the mound lets it go and is done), then carried home, then
  // taken in by the ship's suction at the ship, in that order.
  const Line* dug = first(lines, [](const Line& l) { return l.world && l.moundAlive == 0; }, day);
  ASSERT_NE(dug, nullptr) << "the crown dug out";
  EXPECT_EQ(dug->moundHolding, 0);
  EXPECT_TRUE(dug->crown);
  const Line* carried = first(lines, [](const Line& l) { return l.crownCarriers > 0; }, day);
  ASSERT_NE(carried, nullptr) << "the crown carried";
  EXPECT_GE(carried->tick, dug->tick);
  const Line* taken = first(lines, [](const Line& l) { return l.world && !l.crown; }, carried->tick);
  ASSERT_NE(taken, nullptr) << "the ship's suction";
  ASSERT_GT(taken, lines.data());
  const Line& before = taken[-1];
  EXPECT_GT(before.crownCarriers, 0) << "carried up to the suction";
  EXPECT_LT(std::hypot(before.crownX, before.crownZ), 200.0f) << "at the ship";
  // The collection scene opens the appraisal over the ground HUD after the
  // suction; it shows until A has gone through it, then the HUD is back.
  const Line* hud = first(lines, [](const Line& l) { return l.scene2d == kGroundHud; }, day);
  ASSERT_NE(hud, nullptr) << "the ground HUD";
  EXPECT_LT(hud->tick, taken->tick);
  const Line* appraisal = first(lines, [](const Line& l) { return l.scene2d == kKanteiScene; }, day);
  ASSERT_NE(appraisal, nullptr) << "the appraisal";
  EXPECT_GT(appraisal->tick, taken->tick);
  EXPECT_EQ(appraisal->tick, opened->tick) << "the same day up to the appraisal as without A";
  const Line* back = first(lines, [](const Line& l) { return l.scene2d == kGroundHud; }, appraisal->tick);
  ASSERT_NE(back, nullptr) << "the ground HUD after the appraisal";
  EXPECT_GT(back->tick, withA.back().first) << "the last A let it go";
  // The crown is gone from the world and the day goes on.
  const Line& last = lines.back();
  EXPECT_FALSE(last.crown) << "the crown taken in";
  EXPECT_EQ(last.story, kDayState);
  EXPECT_EQ(last.scene2d, kGroundHud);

  run(withA, ticks);
  EXPECT_EQ(trace_, trace) << "a second run";
  keepForTraceChecks("story_treasure", pads);
}

// Twenty wild tufflets placed by the course's generator file (instead of
// the crown) on the same story day, none in the field: seven of colour 0,
// seven of colour 1 and six of colour 2 (the wild yellow ones all at one
// point), left to themselves.
class StoryTuffletsRun : public StoryTreasureRun {
 protected:
  Files discFiles() const override {
    Files files = story_day::courseFiles();
    const std::string path = std::string("/") + test_support::kStoryTreasureCourse + "/defaultgen.txt";
    for (auto& [name, bytes] : files) {
      if (name == path) {
        bytes = test_support::story_tufflet_generators({{0, 7, 250.0f, 120.0f}, {1, 7, -250.0f, 160.0f},
                                                        {2, 6, 40.0f, -300.0f}});
      }
    }
    return files;
  }
};

TEST_F(StoryTuffletsRun, TwentyWildTuffletsFromTheCoursesGeneratorFileRunAlikeInTwoProcesses) {
  writeSave(0);
  if (HasFatalFailure()) return;
  Presses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachTheDay(presses, day)) << "the saved story's day on the course";
  const unsigned ticks = day + 600;
  const std::vector<Line> lines = run(presses, ticks);
  const std::vector<std::string> trace = trace_;
  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedWorld(), "842f8c6c1ac4e848 x1103") << "the golden digests";
  const std::string pads = lastLog_;
  ASSERT_GE(lines.size(), ticks);
  const Line* placed = first(lines, [](const Line& l) { return l.world && l.tuffs > 0; }, day);
  ASSERT_NE(placed, nullptr) << "the generated tufflets";
  EXPECT_EQ(placed->tuffs, 20);
  EXPECT_EQ(lines.back().tuffs, 20) << "all twenty live through the day";
  // They land and settle where they were placed, each in its brain's
  // free action.
  int changes = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].tick > placed->tick && lines[i].world && lines[i - 1].world &&
        lines[i].tuffHash != lines[i - 1].tuffHash) {
      ++changes;
    }
  }
  EXPECT_GT(changes, 10) << "the tufflets never moved";
  EXPECT_EQ(placed->work, " work 1=20");
  EXPECT_EQ(lines.back().work, " work 1=20");
  EXPECT_EQ(lines.back().story, kDayState);

  run(presses, ticks);
  EXPECT_EQ(trace_, trace) << "a second run";
  keepForTraceChecks("story_tufflets", pads);
}

// The same day on a course with water: "waterbox.txt" rings the ship's
// dry square (240 across) with four boxes (surface at 15), and the
// generator file places, besides the ship, the crown (a pellet) in the dry
// square, a pellet plant (a "teki" entry) beside it and five wild red
// tufflets out in the water to the east. The program reads both files:
// the pellet, the enemy and the tufflets are born; the tufflets drown (go
// under and struggle); the captain walked out of the square wades.
class StoryWaterRun : public StoryTreasureRun {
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
};

TEST_F(StoryWaterRun, TheCoursesGeneratorAndWaterFilesAreReadTheTuffletsInTheWaterDrownAndTheCaptainWades) {
  writeSave(0);
  if (HasFatalFailure()) return;
  Presses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachTheDay(presses, day)) << "the saved story's day on the course";
  walk_ = {day + 60, day + 240};
  const unsigned ticks = day + 600;
  const std::vector<Line> lines = run(presses, ticks);
  const std::vector<std::string> trace = trace_;
  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedWorld(), "7214f79e4cc9008b x1103") << "the golden digests";
  const std::string pads = lastLog_;
  ASSERT_GE(lines.size(), ticks);
  auto worldAt = [&](unsigned tick) -> const std::string* {
    const std::string head = "world tick " + std::to_string(tick) + " ";
    for (const std::string& s : trace) {
      if (s.rfind(head, 0) == 0) return &s;
    }
    return nullptr;
  };
  const Line* placed = first(lines, [](const Line& l) { return l.world && l.tuffs > 0; }, day);
  ASSERT_NE(placed, nullptr) << "the generated tufflets";
  EXPECT_EQ(placed->tuffs, 5);
  EXPECT_TRUE(placed->crown) << "the crown pellet of the generator file";
  const std::string* born = worldAt(placed->tick);
  ASSERT_NE(born, nullptr);
  EXPECT_NE(born->find(" enemies 1 "), std::string::npos) << "the teki entry's pellet plant: " << *born;
  EXPECT_NE(born->find(" nests "), std::string::npos);
  // In the water from the start, all five go under and struggle.
  const auto drowning = std::find_if(trace.begin(), trace.end(), [](const std::string& s) {
    return s.rfind("world tick ", 0) == 0 && s.find(" drown 5") != std::string::npos;
  });
  EXPECT_NE(drowning, trace.end()) << "the tufflets in the water never drowned";
  // Walked out of the dry square, the captain wades, and lives.
  const auto wading = std::find_if(trace.begin(), trace.end(), [](const std::string& s) {
    return s.rfind("world tick ", 0) == 0 && s.find(" wading 0") != std::string::npos;
  });
  ASSERT_NE(wading, trace.end()) << "the captain never reached the water";
  EXPECT_EQ(lines.back().story, kDayState);

  run(presses, ticks);
  EXPECT_EQ(trace_, trace) << "a second run";
  keepForTraceChecks("story_water", pads);
}

// A gate placed by the course's generator file, 100 of life a segment,
// facing +z 400 from the ship, with a box as its platform (153 broad, 40
// deep, 100 high), and ten wild red leaf tufflets around (0, 0, 450) in
// front of it, left to themselves: they find it as their work and strike
// it, for nothing while no whistle has called them, and live on.
class StoryGateRun : public StoryTreasureRun {
 protected:
  static constexpr float kGateLife = 100.0f;
  Files discFiles() const override {
    Files files = story_day::courseFiles();
    const std::string generators = std::string("/") + test_support::kStoryTreasureCourse + "/defaultgen.txt";
    const std::string texts = "/user/Arvell/objects/gates/gate-texts.szs";
    std::vector<std::uint8_t> gateTexts;
    for (auto& [name, bytes] : test_support::gate_files(test_support::box_platform(76.5f, 100.0f, 20.0f))) {
      if (name == texts) gateTexts = bytes;
    }
    bool replaced = false;
    for (auto& [name, bytes] : files) {
      if (name == generators) bytes = test_support::story_gate_generators({{0, 10, 0.0f, 450.0f}}, 0.0f, 400.0f, kGateLife);
      if (name == texts) {
        bytes = gateTexts;
        replaced = true;
      }
    }
    if (!replaced) files.emplace_back(texts, gateTexts);
    return files;
  }
};

TEST_F(StoryGateRun, WildTuffletsWaitingForAWhistleWorkOnTheCoursesGateForNothingAlikeInTwoProcesses) {
  writeSave(0);
  if (HasFatalFailure()) return;
  Presses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachTheDay(presses, day)) << "the saved story's day on the course";
  const unsigned ticks = day + 900;
  const std::vector<Line> lines = run(presses, ticks);
  const std::vector<std::string> trace = trace_;
  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedWorld(), "72a5db1954b6b1e9 x1403") << "the golden digests";
  const std::string pads = lastLog_;
  ASSERT_GE(lines.size(), ticks);
  const Line* placed = first(lines, [](const Line& l) { return l.world && l.gate; }, day);
  ASSERT_NE(placed, nullptr) << "the generated gate";
  EXPECT_EQ(placed->gateAlive, 1);
  EXPECT_EQ(placed->gateSegments, 0);
  EXPECT_FLOAT_EQ(placed->gateLife, kGateLife);
  EXPECT_EQ(placed->tuffs, 10);
  // Still in their generator's care they find it as their gate work, but
  // their blows do nothing until a whistle has called them (the squad run
  // below breaks it).
  const Line* working = first(lines, [](const Line& l) { return l.world && l.work == " work 6=10"; }, placed->tick);
  ASSERT_NE(working, nullptr) << "the tufflets never took the gate as their work";
  for (const Line& l : lines) {
    if (!l.gate || l.tick < placed->tick) continue;
    EXPECT_FLOAT_EQ(l.gateLife, kGateLife) << "tick " << l.tick;
    EXPECT_EQ(l.gateSegments, 0) << "tick " << l.tick;
    EXPECT_EQ(l.gateAlive, 1) << "tick " << l.tick;
    if (l.world) {
      EXPECT_EQ(l.tuffs, 10) << "tick " << l.tick;
    }
  }
  EXPECT_EQ(lines.back().work, " work 6=10");
  EXPECT_EQ(lines.back().story, kDayState);

  run(presses, ticks);
  EXPECT_EQ(trace_, trace) << "a second run";
  keepForTraceChecks("story_gate", pads);
}

// A bridge placed by the course's generator file 600 to the side of the
// ship, built along +z, with ten wild red leaf tufflets just behind its
// start, left to themselves: they find it as their work and strike its
// first stage's front, for nothing while no whistle has called them.
class StoryBridgeRun : public StoryTreasureRun {
 protected:
  Files discFiles() const override {
    Files files = story_day::courseFiles();
    const std::string generators = std::string("/") + test_support::kStoryTreasureCourse + "/defaultgen.txt";
    for (auto& [name, bytes] : files) {
      // The bridges' manager, object version 2, no turn; local version 1:
      // the type (0, the ordinary bridge).
      if (name == generators) {
        bytes = test_support::story_item_generators({{0, 10, 600.0f, -470.0f}},
                                                    {{600.0f, -400.0f, "{item} {0002} {brdg} 0.0 0.0 0.0 {0001} 0"}});
      }
    }
    for (auto& file : test_support::bridge_files()) files.push_back(std::move(file));
    return files;
  }
};

TEST_F(StoryBridgeRun, WildTuffletsWaitingForAWhistleWorkOnTheCoursesBridgeForNothingAlikeInTwoProcesses) {
  writeSave(0);
  if (HasFatalFailure()) return;
  Presses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachTheDay(presses, day)) << "the saved story's day on the course";
  const unsigned ticks = day + 900;
  const std::vector<Line> lines = run(presses, ticks);
  const std::vector<std::string> trace = trace_;
  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedWorld(), "4303eac1a352f98d x1403") << "the golden digests";
  const std::string pads = lastLog_;
  ASSERT_GE(lines.size(), ticks);
  auto bridge = [](const Line& l) { return l.items.count(kBridgeType) != 0 ? &l.items.at(kBridgeType) : nullptr; };
  const Line* placed = first(lines, [&](const Line& l) { return bridge(l) != nullptr; }, day);
  ASSERT_NE(placed, nullptr) << "the generated bridge";
  EXPECT_EQ(bridge(*placed)->alive, 1);
  // Still in their generator's care they find it as their bridge work, but
  // build nothing until a whistle has called them: every stage keeps the
  // parameters' default life of 100.
  const Line* working = first(lines, [](const Line& l) { return l.world && l.work == " work 10=10"; }, placed->tick);
  ASSERT_NE(working, nullptr) << "the tufflets never took the bridge as their work";
  for (const Line& l : lines) {
    if (l.tick < placed->tick || bridge(l) == nullptr) continue;
    EXPECT_EQ(bridge(l)->stage, 0) << "tick " << l.tick;
    EXPECT_FLOAT_EQ(bridge(l)->life, 100.0f) << "tick " << l.tick;
    EXPECT_EQ(bridge(l)->alive, 1) << "tick " << l.tick;
  }
  EXPECT_EQ(lines.back().tuffs, 10);
  EXPECT_EQ(lines.back().story, kDayState);

  run(presses, ticks);
  EXPECT_EQ(trace_, trace) << "a second run";
  keepForTraceChecks("story_bridge", pads);
}

// The captain's squad on a gate: ten wild blue leaf tufflets placed by the
// generator file 70 ahead of captain 0 (who faces +z, his cursor 50
// ahead) and the gate 300 ahead of him, beyond their work search. On the
// story's first day the first captain's whistle calls the generated ones:
// B gathers them into his squad, the stick walks him and his squad to the
// gate and each A throws one at it, where it takes the gate as its work;
// together they break it whole and go back to their captain.
class StorySquadGateRun : public StoryTreasureRun {
 protected:
  Files discFiles() const override {
    Files files = story_day::courseFiles();
    const std::string generators = std::string("/") + test_support::kStoryTreasureCourse + "/defaultgen.txt";
    const std::string texts = "/user/Arvell/objects/gates/gate-texts.szs";
    std::vector<std::uint8_t> gateTexts;
    for (auto& [name, bytes] : test_support::gate_files(test_support::box_platform(76.5f, 100.0f, 20.0f))) {
      if (name == texts) gateTexts = bytes;
    }
    bool replaced = false;
    for (auto& [name, bytes] : files) {
      if (name == generators) bytes = test_support::story_gate_generators({{0, 10, -40.0f, 70.0f}}, -40.0f, 300.0f, 100.0f);
      if (name == texts) {
        bytes = gateTexts;
        replaced = true;
      }
    }
    if (!replaced) files.emplace_back(texts, gateTexts);
    return files;
  }
};

TEST_F(StorySquadGateRun, TheCaptainWhistlesHisSquadThrowsItAtTheGateAndItBreaksItWholeAlikeInTwoProcesses) {
  writeSave(0);
  if (HasFatalFailure()) return;
  Presses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachTheDay(presses, day)) << "the saved story's day on the course";
  // B (the whistle) held half a second, the stick forward for 45 ticks,
  // then an A every 25 ticks.
  constexpr std::uint16_t kB = 0x0200;
  constexpr unsigned kWhistle = 40, kFirstThrow = 160;
  for (unsigned t = 0; t < 30; t += 3) presses.emplace_back(day + kWhistle + t, kB);
  walk_ = {day + 90, day + 135};
  for (unsigned i = 0; i < 12; ++i) presses.emplace_back(day + kFirstThrow + 25 * i, kA);
  const unsigned ticks = day + 900;
  const std::vector<Line> lines = run(presses, ticks);
  const std::vector<std::string> trace = trace_;
  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedWorld(), "e29f39b7bd05f4f8 x1403") << "the golden digests";
  const std::string pads = lastLog_;
  ASSERT_GE(lines.size(), ticks);
  const Line* placed = first(lines, [](const Line& l) { return l.world && l.gate; }, day);
  ASSERT_NE(placed, nullptr) << "the generated gate";
  EXPECT_EQ(placed->tuffs, 10);
  EXPECT_EQ(placed->work, " work 1=10") << "left to themselves";
  // All ten in the squad (action 0) before the walk.
  const Line* gathered = first(lines, [](const Line& l) { return l.world && l.work == " work 0=10"; }, day);
  ASSERT_NE(gathered, nullptr) << "the whistle gathered nobody";
  EXPECT_GT(gathered->tick, day + kWhistle);
  EXPECT_LT(gathered->tick, walk_.first);
  const Line* struck = first(lines, [](const Line& l) { return l.gate && l.gateLife < 100.0f; }, placed->tick);
  ASSERT_NE(struck, nullptr) << "the gate was never struck";
  EXPECT_GT(struck->tick, day + kFirstThrow) << "struck before the first throw";
  EXPECT_NE(struck->work.find(" 6="), std::string::npos) << "thrown at it, they take it as their work: " << struck->work;
  // The thrown ones join the gate's work one at a time, the others wait in
  // the squad.
  int working = 0;
  for (const Line& l : lines) {
    if (!l.world || l.tick < gathered->tick) continue;
    EXPECT_EQ(l.tuffs, 10) << "tick " << l.tick;
    int gate = 0;
    const std::size_t at = l.work.find(" 6=");
    if (at != std::string::npos) std::sscanf(l.work.c_str() + at, " 6=%d", &gate);
    if (l.gateAlive == 1) {
      EXPECT_GE(gate, working) << "tick " << l.tick << l.work;
      working = gate;
    }
  }
  EXPECT_EQ(working, 10) << "every tufflet thrown at the gate";
  // Each segment in turn: struck below 0 the gate goes down (state 2), the
  // fall animation's key event takes the segment away and the next one
  // stands with its life back, less what was struck while it fell; the
  // last one down takes the gate out of play.
  const Line* from = struck;
  for (int segment = 0; segment < 3; ++segment) {
    SCOPED_TRACE("segment " + std::to_string(segment));
    const Line* falling = first(lines, [&](const Line& l) { return l.gate && l.gateState == 2; }, from->tick);
    ASSERT_NE(falling, nullptr) << "the gate never went down";
    EXPECT_LT(falling->gateLife, 0.0f);
    EXPECT_EQ(falling->gateSegments, segment);
    EXPECT_EQ(falling->gateAlive, 1);
    const Line* fallen = first(lines, [&](const Line& l) { return l.gate && l.gateSegments == segment + 1; },
                               falling->tick);
    ASSERT_NE(fallen, nullptr) << "the segment never fell";
    EXPECT_LE(fallen->gateLife, 100.0f) << "the next segment's life";
    EXPECT_GT(fallen->gateLife, 0.0f) << "the next segment's life";
    EXPECT_EQ(fallen->gateAlive, segment < 2 ? 1 : 0);
    from = fallen;
  }
  const Line& last = lines.back();
  EXPECT_EQ(last.gateSegments, 3);
  EXPECT_EQ(last.gateAlive, 0);
  EXPECT_EQ(last.gateState, 2);
  EXPECT_EQ(last.work, " work 0=10") << "their work done, back in the squad";
  EXPECT_EQ(last.story, kDayState);

  run(presses, ticks);
  EXPECT_EQ(trace_, trace) << "a second run";
  keepForTraceChecks("story_squad_gate", pads);
}

// The course's obstacles side by side, each 800 or more from the others
// and with a group of ten wild red leaf tufflets of its own: the bridge as
// above, a barrel and an obstacle rock on the other side of the ship,
// each with its tufflets 60 away, and a paper-bag floor that five sink,
// with its tufflets placed on it. Only the floor gives way: waiting for a
// whistle, the others' blows do nothing.
class StoryObstaclesRun : public StoryTreasureRun {
 protected:
  static constexpr int kSinkCount = 5;
  Files discFiles() const override {
    Files files = story_day::courseFiles();
    const std::string generators = std::string("/") + test_support::kStoryTreasureCourse + "/defaultgen.txt";
    for (auto& [name, bytes] : files) {
      if (name != generators) continue;
      // Object version 2 and no turn for each; the bridge's local version
      // 1 (type 0), the barrel's and rock's 0 (nothing), the floor's 2
      // (sink count, look 0, no seesaw, no partner id).
      bytes = test_support::story_item_generators(
          {{0, 10, 600.0f, -470.0f}, {0, 10, -600.0f, -460.0f}, {0, 10, -600.0f, 460.0f}, {0, 10, 600.0f, 400.0f}},
          {{600.0f, -400.0f, "{item} {0002} {brdg} 0.0 0.0 0.0 {0001} 0"},
           {-600.0f, -400.0f, "{item} {0002} {barl} 0.0 0.0 0.0 {0000}"},
           {-600.0f, 400.0f, "{item} {0002} {rock} 0.0 0.0 0.0 {0000}"},
           {600.0f, 400.0f, "{item} {0002} {dwfl} 0.0 0.0 0.0 {0002} " + std::to_string(kSinkCount) + " 0 0 {none}"}});
    }
    for (auto files_of : {test_support::bridge_files, test_support::barrel_files, test_support::rock_files,
                          test_support::down_floor_files}) {
      for (auto& file : files_of()) files.push_back(std::move(file));
    }
    return files;
  }
};

TEST_F(StoryObstaclesRun, WildTuffletsSinkTheirPaperBagFloorAndWorkOnTheOthersForNothingAlikeInTwoProcesses) {
  writeSave(0);
  if (HasFatalFailure()) return;
  Presses presses;
  unsigned day = 0;
  ASSERT_TRUE(reachTheDay(presses, day)) << "the saved story's day on the course";
  const unsigned ticks = day + 900;
  const std::vector<Line> lines = run(presses, ticks);
  const std::vector<std::string> trace = trace_;
  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedWorld(), "69aa8bd12b29d414 x1403") << "the golden digests";
  const std::string pads = lastLog_;
  keepForTraceChecks("story_obstacles", pads);
  ASSERT_GE(lines.size(), ticks);
  auto of = [](const Line& l, int type) { return l.items.count(type) != 0 ? &l.items.at(type) : nullptr; };
  const Line* placed = first(lines, [&](const Line& l) { return l.world && of(l, kBridgeType) != nullptr; }, day);
  ASSERT_NE(placed, nullptr) << "the generated obstacles";
  EXPECT_EQ(placed->tuffs, 40);
  for (int type : {kBridgeType, kBarrelType, kRockType, kFloorType}) {
    ASSERT_NE(of(*placed, type), nullptr) << type;
    EXPECT_EQ(of(*placed, type)->alive, 1) << type;
    EXPECT_EQ(of(*placed, type)->stage, 0) << type;
  }
  EXPECT_FLOAT_EQ(of(*placed, kBarrelType)->life, 100.0f) << "the barrel's default life";
  EXPECT_FLOAT_EQ(of(*placed, kRockType)->life, 1500.0f) << "the rock's default life at stage 0";

  // Still in their generators' care the groups find the bridge, the barrel
  // and the rock as their work, but their blows do nothing until a whistle
  // has called them: each keeps its stage and its life.
  for (const Line& l : lines) {
    if (!l.world || l.tick < placed->tick) continue;
    for (const auto& [type, life] : {std::pair{kBridgeType, 100.0f}, std::pair{kBarrelType, 100.0f},
                                     std::pair{kRockType, 1500.0f}}) {
      ASSERT_NE(of(l, type), nullptr) << type << " tick " << l.tick;
      EXPECT_EQ(of(l, type)->stage, 0) << type << " tick " << l.tick;
      EXPECT_FLOAT_EQ(of(l, type)->life, life) << type << " tick " << l.tick;
      EXPECT_EQ(of(l, type)->alive, 1) << type << " tick " << l.tick;
    }
  }
  EXPECT_NE(lines.back().work.find(" 7="), std::string::npos) << "barrel and rock work: " << lines.back().work;
  EXPECT_NE(lines.back().work.find(" 10=10"), std::string::npos) << "bridge work: " << lines.back().work;

  // The floor: its tufflets standing on it weigh five or more, and it
  // sinks and stays down.
  const Line* sunk = first(lines, [&](const Line& l) { return of(l, kFloorType) != nullptr && of(l, kFloorType)->stage == 1; },
                           placed->tick);
  ASSERT_NE(sunk, nullptr) << "the floor never sank";
  int weight = 0;
  for (const Line& l : lines) {
    if (&l == sunk) break;
    if (l.tick < placed->tick || of(l, kFloorType) == nullptr) continue;
    EXPECT_EQ(of(l, kFloorType)->stage, 0) << "tick " << l.tick;
    weight = std::max(weight, of(l, kFloorType)->counter);
  }
  EXPECT_GE(weight, kSinkCount) << "the weight that sank it";
  EXPECT_EQ(of(lines.back(), kFloorType)->stage, 1) << "it stays sunk";

  // Nobody dies and the day goes on.
  EXPECT_EQ(lines.back().tuffs, 40);
  EXPECT_EQ(lines.back().story, kDayState);

  run(presses, ticks);
  EXPECT_EQ(trace_, trace) << "a second run";
}

// The growing course's day (growthDiscFiles), with red tufflets of every
// head in the field: what grows and swarms, read from the world lines.
struct Growth {
  unsigned tick = 0;
  int tuffs = -1, buds = 0, flowers = 0;
  int plantStage = -1, fruit = -1, weeds = -1, insects = -1;
  unsigned swarmHash = 0;
  int sprouts = 0, sproutState = -1, sproutHead = -1, sproutColour = -1;
  // The number pellet while it is in play: its carriers and place.
  bool number = false;
  int numberCarriers = 0;
  float numberX = 0.0f, numberZ = 0.0f;
  std::string work;
};

std::vector<Growth> growthLines(const std::vector<std::string>& trace) {
  std::vector<Growth> lines;
  for (const std::string& s : trace) {
    Growth g;
    if (std::sscanf(s.c_str(), "world tick %u", &g.tick) != 1) continue;
    unsigned hash = 0;
    if (const std::size_t at = s.find(" tuffs "); at != std::string::npos) {
      std::sscanf(s.c_str() + at, " tuffs %d %x", &g.tuffs, &hash);
    }
    if (const std::size_t at = s.find(" grown "); at != std::string::npos) {
      std::sscanf(s.c_str() + at, " grown %d/%d", &g.buds, &g.flowers);
    }
    if (const std::size_t at = s.find(" work "); at != std::string::npos) {
      g.work = s.substr(at, s.find(" navi ", at) - at);
    }
    if (const std::size_t at = s.find(" pellets "); at != std::string::npos) {
      std::istringstream in(s.substr(at, s.find(" honey ", at) - at));
      for (std::string token; in >> token;) {
        unsigned code = 0, x = 0, y = 0, z = 0;
        int carriers = 0, state = 0;
        if (std::sscanf(token.c_str(), "p%x/%x/%x/%x/%d/%d", &code, &x, &y, &z, &carriers, &state) == 6 &&
            static_cast<int>(code >> 24) == Game::PelletList::kNumber) {
          g.number = true;
          g.numberCarriers = carriers;
          g.numberX = floatOf(x);
          g.numberZ = floatOf(z);
          break;
        }
      }
    }
    if (const std::size_t at = s.find(" sprouts "); at != std::string::npos) {
      std::sscanf(s.c_str() + at, " sprouts %d %x s%d/%d/%d", &g.sprouts, &hash, &g.sproutColour, &g.sproutState,
                  &g.sproutHead);
    }
    if (const std::size_t at = s.find(" growth "); at != std::string::npos) {
      std::istringstream in(s.substr(at + 8));
      for (std::string token; in >> token;) {
        int state = 0;
        if (std::sscanf(token.c_str(), "p%d/%d/%d", &g.plantStage, &g.fruit, &state) == 3) continue;
        if (std::sscanf(token.c_str(), "w%d/%x", &g.weeds, &hash) == 2) continue;
        if (std::sscanf(token.c_str(), "u%d/%x", &g.insects, &g.swarmHash) == 2) continue;
        break;
      }
    }
    lines.push_back(g);
  }
  return lines;
}

// The virtual display's runner on the search path, empty without one.
std::string xvfbRunner() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    std::error_code ec;
    const std::filesystem::path candidate = std::filesystem::path(dir) / "xvfb-run";
    if (!dir.empty() && std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
  }
  return {};
}

class StoryGrowthRun : public StoryTreasureRun {
 protected:
  Files discFiles() const override { return growthDiscFiles(); }

  // The day's run lasts this long from the day's first tick; its "tick"
  // and "world tick" lines fold to this (self-generated: as this
  // simulation first gave them).
  static constexpr unsigned kTicks = 1200;
  static constexpr const char* kTraceGolden = "a064b393cc855b63 x3953";
  // The captain walks from beside the ship toward the five wild tufflets
  // by the number pellet (stick back and left), B held half a second
  // whistles them into his squad 75 short of them, and one A throws one of
  // them at the pellet, 145 on. He sets off a second into the day.
  static constexpr unsigned kWalk = 60, kWhistle = 120, kThrow = 170;

  // The card with the growing day's tufflets, the presses into the saved
  // story's day (whose first tick is `day`) and the captain's walk,
  // whistle and throw on it. False when the day never came.
  bool playTheDay(Presses& presses, unsigned& day) {
    writeSave(0, true);
    if (HasFatalFailure()) return false;
    if (!reachTheDay(presses, day)) {
      ADD_FAILURE() << "the saved story's day on the course";
      return false;
    }
    walk_ = {day + kWalk, day + kWalk + 50};
    stick_ = {-76, -65};
    for (unsigned t = 0; t < 30; t += 3) presses.emplace_back(day + kWhistle + t, story_day::kB);
    presses.emplace_back(day + kThrow, kA);
    return true;
  }

  // The same pad script in a window of the given size and shape on a
  // virtual display of its own: its "tick" and "world tick" lines.
  std::vector<std::string> runInWindow(unsigned ticks, const std::vector<std::string>& window) {
    std::filesystem::copy_file(savedCard_, data() / "MemoryCardA.USA.raw",
                               std::filesystem::copy_options::overwrite_existing);
    // Short enough for the display's socket names.
    const std::filesystem::path runtime =
        std::filesystem::temp_directory_path() / ("qstl-gr-" + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    const std::map<std::string, std::string> env{{"SDL_AUDIO_DRIVER", "dummy"},
                                                 {"XDG_DATA_HOME", scratch_.path().string()},
                                                 {"XDG_RUNTIME_DIR", runtime.string()}};
    std::vector<std::string> command{xvfbRunner(), "-a", "-s", "-screen 0 1920x1080x24", QUISTAL_EXE, disc_,
                                     "--seed=7", "--tick-trace", "--replay=" + lastLog_,
                                     "--exit-after-ticks=" + std::to_string(ticks)};
    command.insert(command.end(), window.begin(), window.end());
    const ProcessResult r =
        test_support::run_process(command, env, {"QSTL_DISC", "DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEO_DRIVER"}, 300);
    std::filesystem::remove_all(runtime);
    EXPECT_EQ(r.exit_code, 0) << test_support::text_tail(r.err) << test_support::text_tail(r.out);
    std::vector<std::string> trace;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("tick ", 0) == 0 || line.rfind("world tick ", 0) == 0) trace.push_back(line);
    }
    return trace;
  }
};

TEST_F(StoryGrowthRun, ThePlantBearsTheWeedsGoAThrownSquadTuffletCarriesThePelletItsSproutsFlowerAlikeInEveryRun) {
  Presses presses;
  unsigned day = 0;
  ASSERT_TRUE(playTheDay(presses, day));
  const unsigned ticks = day + kTicks;
  const std::vector<Line> lines = run(presses, ticks);
  const std::vector<std::string> trace = trace_;
  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedWorld(), "71453a187482c0bc x1703") << "the golden digests";
  EXPECT_EQ(test_support::folded_lines(trace), kTraceGolden) << "the golden trace";
  const std::string pads = lastLog_;
  ASSERT_GE(lines.size(), ticks);
  EXPECT_EQ(lines.back().story, kDayState);
  std::vector<Growth> day1;
  for (const Growth& g : growthLines(trace)) {
    if (g.tick >= day && g.plantStage >= 0) day1.push_back(g);
  }
  ASSERT_FALSE(day1.empty()) << "the course's plant";
  const Growth start = day1.front();
  ASSERT_TRUE(start.number) << "the generated number pellet";
  // What changed, in order.
  std::vector<int> stages, weeds, sproutStates, sproutHeads;
  int mostSprouts = 0, fullFruit = -1, swarmMoves = 0;
  unsigned lastSwarmMove = 0;
  const Growth* gathered = nullptr;
  const Growth* carried = nullptr;
  const Growth* delivered = nullptr;
  const Growth* seeded = nullptr;
  for (std::size_t i = 0; i < day1.size(); ++i) {
    const Growth& g = day1[i];
    if (stages.empty() || stages.back() != g.plantStage) stages.push_back(g.plantStage);
    if (weeds.empty() || weeds.back() != g.weeds) weeds.push_back(g.weeds);
    if (fullFruit < 0 && g.fruit == 5) fullFruit = static_cast<int>(g.tick);
    if (i > 0 && g.swarmHash != day1[i - 1].swarmHash) {
      ++swarmMoves;
      lastSwarmMove = g.tick;
    }
    if (gathered == nullptr && g.work.find(" 0=5") != std::string::npos) gathered = &g;
    if (carried == nullptr && g.number && g.numberCarriers > 0) carried = &g;
    if (delivered == nullptr && !g.number) delivered = &g;
    // Until a thrown tufflet takes it, the pellet lies where it was placed.
    if (carried == nullptr && g.number) {
      EXPECT_EQ(g.numberCarriers, 0) << g.tick;
      EXPECT_FLOAT_EQ(g.numberX, start.numberX) << g.tick;
      EXPECT_FLOAT_EQ(g.numberZ, start.numberZ) << g.tick;
    }
    mostSprouts = std::max(mostSprouts, g.sprouts);
    if (g.sprouts == 0) continue;
    if (seeded == nullptr) seeded = &g;
    if (sproutStates.empty() || sproutStates.back() != g.sproutState) sproutStates.push_back(g.sproutState);
    if (sproutHeads.empty() || sproutHeads.back() != g.sproutHead) sproutHeads.push_back(g.sproutHead);
    EXPECT_EQ(g.sproutColour, 1) << "the red onyon's seeds";
  }
  // The plant grows small, medium, large and bears its five fruit.
  EXPECT_EQ(stages, (std::vector<int>{0, 1, 2}));
  EXPECT_GT(fullFruit, 0);
  // The field's tufflets pull the patch bare, member by member.
  EXPECT_EQ(weeds, (std::vector<int>{6, 5, 4, 3, 2, 1, 0}));
  // The swarm flies from placement, every tick while the camera sees it
  // from beside the ship, and holds still once the captain's walk has
  // taken the camera away from it.
  EXPECT_EQ(start.insects, 8);
  EXPECT_EQ(static_cast<unsigned>(swarmMoves), lastSwarmMove - start.tick) << "the swarm flies";
  EXPECT_GE(lastSwarmMove, walk_.second) << "the swarm flies";
  EXPECT_LT(lastSwarmMove, day + kThrow) << "unseen, the swarm still flies";
  // Waiting for a whistle, the wild tufflets leave the pellet alone; the
  // whistle calls all five into the squad, and the one thrown lands on the
  // pellet and carries it (its one carrier's place) into the red onyon.
  EXPECT_EQ(start.work, " work 1=11") << "left to themselves";
  ASSERT_NE(gathered, nullptr) << "the whistle gathered nobody";
  EXPECT_GT(gathered->tick, day + kWhistle);
  EXPECT_LT(gathered->tick, day + kThrow);
  ASSERT_NE(carried, nullptr) << "nobody carried the pellet";
  EXPECT_GT(carried->tick, day + kThrow) << "carried before the throw";
  EXPECT_EQ(carried->numberCarriers, 1);
  EXPECT_NE(carried->work.find(" 4=1"), std::string::npos) << carried->work;
  ASSERT_NE(delivered, nullptr) << "the pellet never reached the onyon";
  // Its three seeds come out of the onyon, fall and bury themselves; the
  // first sprouts, waits, grows (leaf, bud, flower), waits as a flower,
  // wilts back to a leaf and buries itself again.
  ASSERT_NE(seeded, nullptr) << "no seed came out";
  EXPECT_GT(seeded->tick, delivered->tick);
  EXPECT_EQ(mostSprouts, 3);
  using namespace Game::ItemTuffhead;
  ASSERT_GE(sproutStates.size(), 8u);
  EXPECT_EQ(std::vector<int>(sproutStates.begin(), sproutStates.begin() + 8),
            (std::vector<int>{kFall, kBury, kHatuga, kWait, kGrow, kWait, kSiore, kBury}));
  ASSERT_GE(sproutHeads.size(), 4u);
  EXPECT_EQ(std::vector<int>(sproutHeads.begin(), sproutHeads.begin() + 4),
            (std::vector<int>{kLeaf, kBud, kFlower, kLeaf}));
  // The carrier goes back to the squad.
  EXPECT_NE(day1.back().work.find(" 0=10"), std::string::npos) << day1.back().work;
  // The field's buds and flower fall in with their heads and live through
  // the day beside the leaves and the wild ones.
  for (const Growth& g : day1) {
    EXPECT_EQ(g.tuffs, kGrowthTufflets[0] + kGrowthTufflets[1] + kGrowthTufflets[2] + 5) << g.tick;
    EXPECT_EQ(g.buds, kGrowthTufflets[1]) << g.tick;
    EXPECT_EQ(g.flowers, kGrowthTufflets[2]) << g.tick;
  }

  run(presses, ticks);
  EXPECT_EQ(trace_, trace) << "a second run";
  keepForTraceChecks("story_growth", pads);
}

// In a wide window (the picture widened to 1280 x 540) the day runs tick
// for tick as without one (the golden trace of the run above): the
// window's size and shape leave the world alone. A window's run draws
// every frame, the title's and the map's too, so it takes much longer: a
// suite named *WindowRun has a longer time limit.
class StoryGrowthWindowRun : public StoryGrowthRun {};

TEST_F(StoryGrowthWindowRun, TheGrowingDayRunsTickForTickInAWideWindowAsWithoutOne) {
  if (xvfbRunner().empty()) GTEST_SKIP() << "no virtual display (xvfb-run) for the window's run";
  Presses presses;
  unsigned day = 0;
  ASSERT_TRUE(playTheDay(presses, day));
  writeLog(presses, day + kTicks);
  const std::vector<std::string> windowed =
      runInWindow(day + kTicks, {"--cvar", "video.windowWidth=1280", "--cvar", "video.windowHeight=540", "--cvar",
                                 "video.aspectRatio=auto"});
  EXPECT_EQ(test_support::folded_lines(windowed), kTraceGolden) << "a wide window";
}

// The card the runs start from (only when asked for, by the tests above):
// the game's lists from the run's disc, a new save file, and player 1
// saved between days with the course open and the asked number of leaf
// tufflets of the first colour (or of QUISTAL_TREASURE_SAVE_COLOUR) in the
// field; the cut scenes named in
// QUISTAL_TREASURE_SAVE_DEMOS (demo flag numbers, comma-separated) count
// as seen; with QUISTAL_TREASURE_SAVE_NEST the red onyon is woken and
// keeps that many red leaf tufflets, and the story has lived its first day
// (whose captains cannot open a nest's container).
class StoryTreasureSaveWriter : public system_test::SystemTest {};

TEST_F(StoryTreasureSaveWriter, WritesALaterDayWithTuffletsInTheField) {
  const char* folder = std::getenv("QUISTAL_TREASURE_SAVE");
  if (folder == nullptr) GTEST_SKIP() << "run by the treasure run";
  const char* tufflets = std::getenv("QUISTAL_TREASURE_SAVE_TUFFS");
  const bool growth = std::getenv("QUISTAL_TREASURE_SAVE_GROWTH") != nullptr;
  kit().insertDisc(growth ? growthDiscFiles() : story_day::courseFiles());
  system_test::begin_story_save();
  ASSERT_EQ(Game::stageList->getCourseCount(), 1);
  system_test::StorySaveCard card(folder);
  ASSERT_EQ(card.error(), "");
  Game::PlayData& d = *Game::playData;
  d.visitCourse(0);
  d.mCaveSaveData.mCurrentCourse = 0;
  Game::TuffContainer& field = d.mCaveSaveData.mFormation;
  field.clear();
  const char* colour = std::getenv("QUISTAL_TREASURE_SAVE_COLOUR");
  field.getCount(colour != nullptr ? std::atoi(colour) : 0, 0) = tufflets != nullptr ? std::atoi(tufflets) : kTufflets;
  if (growth) {
    for (int head = 0; head < 3; ++head) field.getCount(1, head) = kGrowthTufflets[head];
    d.setContainer(1);
  }
  if (const char* nest = std::getenv("QUISTAL_TREASURE_SAVE_NEST")) {
    d.setBootContainer(1);
    d.setContainer(1);
    d.mContainer.getCount(1, 0) = std::atoi(nest);
  }
  if (const char* demos = std::getenv("QUISTAL_TREASURE_SAVE_DEMOS")) {
    std::istringstream list(demos);
    for (std::string flag; std::getline(list, flag, ',');) d.setDemoFlag(std::stoi(flag));
  }
  d.mSaveFlag = 1;
  Game::TimeMgr time;
  Game::TimeMgr* const kept = Game::timeMgr;
  if (std::getenv("QUISTAL_TREASURE_SAVE_NEST") != nullptr) {
    time.mDayCount = 1;
    Game::timeMgr = &time;
  }
  const std::string saved = card.savePlayer();
  Game::timeMgr = kept;
  ASSERT_EQ(saved, "");
  std::printf("treasure-save-written\n");
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
