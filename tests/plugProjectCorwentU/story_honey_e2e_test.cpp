// Honey drunk on a story day of the real program: the treasure course's
// disc (support/story_treasure_disc.h) with the honey drops' archives and
// animations, and a generator file placing the ship, ten wild blue leaf
// tufflets 70 ahead of the first captain and a line of honey drops further
// along his way, each of a colour the game draws as it places it. The
// captain whistles the tufflets into his squad (B held) and walks them
// over the drops: a tufflet of the squad that touches a resting yellow
// drop drinks it (ABSORB), the drop shrinks and is gone, and the tufflet
// blooms (GROWUP) from leaf to flower. A red or black drop is no
// tufflet's: the captain, walking into it first, stops and drinks it
// (his Absorb state), then walks on over the yellow ones, which are his
// squad's. Two processes trace alike and print no problem.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/artifacts.h"
#include "support/disc_image_builder.h"
#include "support/game_run.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"
#include "support/story_day_run.h"
#include "support/story_treasure_disc.h"
#include "support/world_writers.h"

namespace {

using Files = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;
using test_support::StoryPresses;

constexpr std::uint16_t kB = 0x0200;
constexpr int kYellow = 0;
// Honey states: 0 fall, 1 bounce, 2 wait, 3 shrink, 4 touch, 5 demo.
constexpr int kHoneyWait = 2, kHoneyShrink = 3, kHoneyTouch = 4;
// The captain's states: walking and drinking a drop.
constexpr int kNaviWalk = 0, kNaviAbsorb = 11;
constexpr float kTuffletsX = -40.0f, kTuffletsZ = 70.0f;
// The drops, on the captain's way forward.
constexpr float kDropZ[] = {170.0f, 215.0f, 260.0f, 305.0f, 350.0f};

Files honeyDiscFiles() {
  Files files = test_support::story_treasure_program_files(150.0f, 60.0f, 400, 20);
  std::vector<test_support::StoryItemRecord> drops;
  for (float z : kDropZ) drops.push_back({kTuffletsX, z, "{item} {0002} {mitu} 0.0 0.0 0.0 {0000}"});
  const std::string generators = std::string("/") + test_support::kStoryTreasureCourse + "/defaultgen.txt";
  for (auto& [name, bytes] : files) {
    if (name == generators) bytes = test_support::story_item_generators({{0, 10, kTuffletsX, kTuffletsZ}}, drops);
  }
  for (auto& file : test_support::honey_files("mitu1", true)) files.push_back(std::move(file));
  return files;
}

// A world line's tufflets, drops and first captain.
struct World {
  unsigned tick = 0;
  int tuffs = -1, buds = 0, flowers = 0, drinking = 0, blooming = 0;
  std::string work;
  // Each live drop by its slot: colour and state.
  std::map<int, std::pair<int, int>> drops;
  int naviState = -1, sprays[2] = {0, 0};
  float naviZ = 0.0f;
};

std::vector<World> worldOf(const std::vector<std::string>& trace) {
  std::vector<World> lines;
  for (const std::string& s : trace) {
    World w;
    if (std::sscanf(s.c_str(), "world tick %u", &w.tick) != 1) continue;
    unsigned hash = 0;
    if (const std::size_t at = s.find(" tuffs "); at != std::string::npos) {
      std::sscanf(s.c_str() + at, " tuffs %d %x", &w.tuffs, &hash);
    }
    if (const std::size_t at = s.find(" grown "); at != std::string::npos) {
      std::sscanf(s.c_str() + at, " grown %d/%d", &w.buds, &w.flowers);
    }
    if (const std::size_t at = s.find(" drink "); at != std::string::npos) {
      std::sscanf(s.c_str() + at, " drink %d/%d", &w.drinking, &w.blooming);
    }
    if (const std::size_t at = s.find(" work "); at != std::string::npos) {
      w.work = s.substr(at, s.find(" navi ", at) - at);
    }
    if (const std::size_t at = s.find(" navi 0 "); at != std::string::npos) {
      unsigned x = 0, y = 0, z = 0, life = 0;
      int alive = 0;
      std::sscanf(s.c_str() + at, " navi 0 %x %x %x %x %d %d %d %d", &x, &y, &z, &life, &alive, &w.naviState,
                  &w.sprays[0], &w.sprays[1]);
      std::memcpy(&w.naviZ, &z, sizeof z);
    }
    if (const std::size_t at = s.find(" honey "); at != std::string::npos) {
      std::istringstream in(s.substr(at + 7));
      std::string token;
      in >> token >> token;
      while (in >> token) {
        int slot = 0, colour = 0, state = 0;
        if (std::sscanf(token.c_str(), "d%d/%d/%d", &slot, &colour, &state) != 3) break;
        w.drops[slot] = {colour, state};
      }
    }
    lines.push_back(w);
  }
  return lines;
}

template <typename F>
const World* firstWorld(const std::vector<World>& lines, F f, unsigned from = 0) {
  for (const World& w : lines) {
    if (w.tick >= from && f(w)) return &w;
  }
  return nullptr;
}

class StoryHoneyRun : public testing::Test {
 protected:
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::game_disc_builder();
    for (const auto& [path, bytes] : honeyDiscFiles()) builder.add_file(path, bytes);
    disc_ = (scratch_.path() / "story.iso").string();
    test_support::write_file(disc_, builder.build());
    std::filesystem::create_directories(data());
  }
  std::filesystem::path data() const { return scratch_.path() / "qstl"; }

  // The treasure runs' card: the saved story between days on the course,
  // nobody in the field (the course's lists are those of this disc).
  void writeSave() {
    test_support::write_save_in_child("StoryTreasureSaveWriter.WritesALaterDayWithTuffletsInTheField",
                                      {{"QUISTAL_TREASURE_SAVE", data().string()}, {"QUISTAL_TREASURE_SAVE_TUFFS", "0"}},
                                      "treasure-save-written");
    savedCard_ = scratch_.path() / "saved.raw";
    std::filesystem::copy_file(data() / "MemoryCardA.USA.raw", savedCard_);
  }

  // A run of the presses, player 1's stick pushed forward over the ticks
  // [walk_.first, walk_.second).
  std::vector<std::string> run(const StoryPresses& presses, unsigned ticks) {
    pads_ = (scratch_.path() / ("pads" + std::to_string(++logs_) + ".qsnl")).string();
    test_support::ReplayLogBuilder log;
    log.seed = 7;
    log.flags = 1;
    log.add_presses(presses, ticks);
    for (unsigned t = walk_.first; t < walk_.second && t < log.records.size(); ++t) log.records[t][3] = 100;
    test_support::write_file(pads_, log.build());
    std::filesystem::copy_file(savedCard_, data() / "MemoryCardA.USA.raw",
                               std::filesystem::copy_options::overwrite_existing);
    return test_support::run_traced(QUISTAL_EXE, disc_, pads_, ticks, scratch_.path());
  }

  std::pair<unsigned, unsigned> walk_{0, 0};
  test_support::ScratchDir scratch_{"story-honey-e2e"};
  std::string disc_;
  std::filesystem::path savedCard_;
  std::string pads_;
  int logs_ = 0;
};

TEST_F(StoryHoneyRun, TheSquadWalkedOverAYellowDropDrinksItAndTheDrinkerBloomsAlikeInTwoProcesses) {
  writeSave();
  if (HasFatalFailure()) return;
  StoryPresses presses;
  unsigned day = 0;
  ASSERT_TRUE(test_support::reach_story_day([this](const StoryPresses& p, unsigned ticks) { return run(p, ticks); },
                                            presses, day))
      << "the saved story's day on the course";
  // B (the whistle) held half a second, then the stick forward.
  constexpr unsigned kWhistle = 40;
  for (unsigned t = 0; t < 30; t += 3) presses.emplace_back(day + kWhistle + t, kB);
  walk_ = {day + 90, day + 300};
  const unsigned ticks = day + 800;
  const std::vector<std::string> trace = run(presses, ticks);
  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(test_support::folded_world(trace), "f1bd02ed9363fe20 x1303") << "the golden digests";
  const std::string pads = pads_;
  const std::vector<World> lines = worldOf(trace);
  ASSERT_GE(lines.size(), 100u);
  EXPECT_EQ(lines.back().tuffs, 10);

  // The course's drops, each with the colour drawn as it was placed, come
  // to rest where they lie.
  const World* placed = firstWorld(lines, [](const World& w) { return w.drops.size() == std::size(kDropZ); }, day);
  ASSERT_NE(placed, nullptr) << "the course's drops";
  EXPECT_EQ(placed->work, " work 1=10") << "the wild tufflets, left to themselves";
  std::map<int, int> colours;
  for (const auto& [slot, drop] : placed->drops) colours[slot] = drop.first;
  int yellow = -1;
  for (const auto& [slot, colour] : colours) {
    EXPECT_TRUE(colour >= 0 && colour <= 2) << "slot " << slot;
    if (colour == kYellow && yellow < 0) yellow = slot;
  }
  ASSERT_GE(yellow, 0) << "none of the drops came out yellow (their colours are drawn)";
  const World* resting =
      firstWorld(lines, [](const World& w) {
        for (const auto& [slot, drop] : w.drops) {
          if (drop.second != kHoneyWait) return false;
        }
        return !w.drops.empty();
      }, placed->tick);
  ASSERT_NE(resting, nullptr) << "the drops never came to rest (landing, then waiting)";
  EXPECT_LT(resting->tick, day + kWhistle);

  // The whistle gathers the ten into the squad before the walk.
  const World* gathered = firstWorld(lines, [](const World& w) { return w.work == " work 0=10"; }, day + kWhistle);
  ASSERT_NE(gathered, nullptr) << "the whistle gathered nobody";
  EXPECT_LT(gathered->tick, walk_.first);

  // Tufflets of the squad touch the first yellow drop on the way and drink
  // it; its shrink ends it, and those that drank bloom.
  const World* drinking = firstWorld(lines, [](const World& w) { return w.drinking > 0; }, gathered->tick);
  ASSERT_NE(drinking, nullptr) << "no tufflet drank";
  EXPECT_GT(drinking->tick, walk_.first);
  ASSERT_EQ(drinking->drops.count(yellow), 1u);
  const int before = drinking->drops.at(yellow).second;
  EXPECT_TRUE(before == kHoneyWait || before == kHoneyTouch) << "drinkers start on a resting drop: " << before;
  const World* shrinking = firstWorld(lines, [&](const World& w) {
    return w.drops.count(yellow) != 0 && w.drops.at(yellow).second == kHoneyShrink;
  }, drinking->tick);
  ASSERT_NE(shrinking, nullptr) << "the yellow drop never shrank";
  const World* gone = firstWorld(lines, [&](const World& w) { return w.drops.count(yellow) == 0; }, shrinking->tick);
  ASSERT_NE(gone, nullptr) << "the drunk drop is still there";
  const World* blooming = firstWorld(lines, [](const World& w) { return w.blooming > 0; }, drinking->tick);
  ASSERT_NE(blooming, nullptr) << "nobody bloomed after drinking";
  EXPECT_GT(blooming->tick, shrinking->tick);
  const World* flowered = firstWorld(lines, [](const World& w) { return w.flowers > 0; }, drinking->tick);
  ASSERT_NE(flowered, nullptr) << "no head grew";
  EXPECT_GE(flowered->tick, blooming->tick);
  int drank = 0;
  for (const World& w : lines) {
    if (w.tick < drinking->tick) {
      EXPECT_EQ(w.flowers, 0) << "tick " << w.tick;
    }
    // From leaf straight to flower.
    EXPECT_EQ(w.buds, 0) << "tick " << w.tick;
    drank = std::max(drank, w.drinking + w.blooming);
    // Nothing but a yellow drop is drunk by a tufflet: a red or black one
    // shrinks only while the captain drinks it.
    for (const auto& [slot, drop] : w.drops) {
      if (colours[slot] != kYellow && drop.second == kHoneyShrink) {
        EXPECT_EQ(w.naviState, kNaviAbsorb) << "slot " << slot << " tick " << w.tick;
      }
    }
  }
  // The captain stops at each red or black drop on his way and drinks it,
  // standing where he stopped, then walks on; he passes the yellow ones.
  std::vector<std::pair<const World*, const World*>> sips;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const bool sipping = lines[i].naviState == kNaviAbsorb, sipped = lines[i - 1].naviState == kNaviAbsorb;
    if (sipping && !sipped) sips.push_back({&lines[i], nullptr});
    if (!sipping && sipped && !sips.empty()) sips.back().second = &lines[i];
  }
  int others = 0;
  for (const auto& [slot, colour] : colours) others += colour != kYellow ? 1 : 0;
  ASSERT_GT(others, 0) << "all the drops came out yellow (their colours are drawn)";
  ASSERT_EQ(sips.size(), static_cast<std::size_t>(others)) << "one drink for each red or black drop";
  for (const auto& [from, to] : sips) {
    ASSERT_NE(to, nullptr) << "the captain still drinks at the end";
    EXPECT_GT(from->tick, walk_.first);
    EXPECT_LT(to->tick, walk_.second) << "he walks on within the walk";
    EXPECT_EQ(to->naviState, kNaviWalk);
    const World* stood = firstWorld(lines, [&](const World& w) { return w.tick >= from->tick + 10; }, from->tick);
    for (const World& w : lines) {
      if (w.tick > stood->tick && w.tick < to->tick) {
        EXPECT_NEAR(w.naviZ, stood->naviZ, 1.0f) << "the drinking captain stands: tick " << w.tick;
      }
    }
  }
  EXPECT_GT(lines.back().naviZ, kDropZ[std::size(kDropZ) - 1]) << "the captain walked past the last drop";
  const World& last = lines.back();
  EXPECT_EQ(last.flowers, drank) << "every drinker's head is a flower";
  EXPECT_EQ(last.drinking + last.blooming, 0);
  EXPECT_EQ(last.work, " work 0=10") << "back in the squad";
  for (const auto& [slot, colour] : colours) {
    if (colour != kYellow) {
      EXPECT_EQ(last.drops.count(slot), 0u) << "the captain drank the red or black drop in slot " << slot;
    }
  }
  // A squad of flowers drinks no more: the drops still lying are drunk by
  // none of them.
  if (last.flowers == 10) {
    const World* allFlowers = firstWorld(lines, [](const World& w) { return w.flowers == 10; });
    for (const World& w : lines) {
      if (w.tick >= allFlowers->tick) {
        EXPECT_EQ(w.drinking, 0) << "tick " << w.tick;
        EXPECT_EQ(w.drops.size(), last.drops.size()) << "tick " << w.tick;
      }
    }
  }

  EXPECT_EQ(run(presses, ticks), trace) << "a second run";
  // For scripts/check-tick-trace (TRACE_DISC, TRACE_CARD and --replay).
  const auto keep = std::filesystem::copy_options::overwrite_existing;
  std::filesystem::copy_file(disc_, test_support::artifact_path("story_honey.iso"), keep);
  std::filesystem::copy_file(pads, test_support::artifact_path("story_honey-pads.qsnl"), keep);
  std::filesystem::copy_file(savedCard_, test_support::artifact_path("story_honey-card.raw"), keep);
}

}  // namespace
