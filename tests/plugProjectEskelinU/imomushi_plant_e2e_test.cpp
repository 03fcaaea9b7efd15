// The Imomushi and a fruit plant through the real program: a saved
// story's day on the treasure course (support/ground_enemy_disc.h) whose
// generator file holds, after the ship, a fruit plant and an Imomushi
// "teki" record beside it, with the growing course's plant files
// (support/story_growth_disc.h: a plant that grows in about a second a
// stage and bears every four). Nobody comes near: the Imomushi, hidden at
// its home, comes out once the plant bears, crawls to it, climbs its stalk
// and eats its fruit on top. On a disc where it does not heal, the captain
// whistles wild tufflets into his squad and throws them at it on top until
// it dies and falls. Every digest line is the same in a second run and in
// the replay of the run's recorded log.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/artifacts.h"
#include "support/disc_image_builder.h"
#include "support/frail_family_disc.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/ground_enemy_disc.h"
#include "support/replay_log_builder.h"
#include "support/story_day_run.h"
#include "support/story_growth_disc.h"
#include "support/tick_trace_fields.h"
#include "support/world_writers.h"

namespace {

using test_support::StoryPresses;

// The plant stands ahead of the captain's start and off to his left, the
// Imomushi's home 60 beyond it.
constexpr float kPlantX = -250.0f, kPlantZ = 200.0f;
constexpr float kImomushiX = -250.0f, kImomushiZ = 260.0f;

// The course's files, with `more` records after the plant's and the
// Imomushi's and the enemy families' files `enemies`.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> plantCourseFiles(
    std::vector<test_support::StoryItemRecord> more = {},
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> enemies = test_support::enemy_family_files()) {
  std::vector<test_support::StoryItemRecord> records = {
      {kPlantX, kPlantZ, "{item} {0002} {plnt} 0.0 0.0 0.0 {0001} 0"},
      {kImomushiX, kImomushiZ, test_support::teki_object(65, 1, "{????}")},
  };
  for (auto& record : more) records.push_back(std::move(record));
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files =
      test_support::ground_enemy_course_files(records, std::move(enemies));
  const std::string growthGenerators = std::string("/") + test_support::kStoryGrowthCourse + "/defaultgen.txt";
  for (auto& [name, bytes] : test_support::story_growth_day_files()) {
    if (name == growthGenerators) continue;
    test_support::put_file(files, name, bytes);
  }
  return files;
}

// Player 1's stick held at (x, y) over [from, to).
struct Walk {
  unsigned from = 0, to = 0;
  int x = 0, y = 0;
};

class ImomushiPlantRun : public test_support::GameRunTest {
 protected:
  ImomushiPlantRun() : GameRunTest("imomushi-plant-e2e") {}
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::game_disc_builder();
    for (auto& [path, bytes] : plantCourseFiles()) builder.add_file(path, bytes);
    writeDisc(builder);
    std::filesystem::create_directories(data());
  }
  std::filesystem::path data() const { return scratch_.path() / "qstl"; }

  // The card the runs start from: the story saved between days on the
  // growing course's disc (its pellet lists), six red tufflets in the
  // field, by the red onyon.
  void writeSave() {
    test_support::write_save_in_child("StoryTreasureSaveWriter.WritesALaterDayWithTuffletsInTheField",
                                      {{"QUISTAL_TREASURE_SAVE", data().string()},
                                       {"QUISTAL_TREASURE_SAVE_TUFFS", "0"},
                                       {"QUISTAL_TREASURE_SAVE_GROWTH", "1"},
                                       {"QUISTAL_TREASURE_SAVE_DEMOS", "35"}},
                                      "treasure-save-written");
    savedCard_ = scratch_.path() / "saved.raw";
    std::filesystem::copy_file(data() / "MemoryCardA.USA.raw", savedCard_);
  }
  void restoreCard() {
    std::filesystem::copy_file(savedCard_, data() / "MemoryCardA.USA.raw",
                               std::filesystem::copy_options::overwrite_existing);
  }
  // A pad log of the presses, with player 1's stick at (x, y) (y 100
  // forward) over [walk.from, walk.to).
  std::string padLog(const StoryPresses& presses, unsigned ticks, Walk walk = {}) {
    const std::string pads = (scratch_.path() / ("pads" + std::to_string(++logs_) + ".qsnl")).string();
    test_support::ReplayLogBuilder log;
    log.seed = 7;
    log.flags = 1;
    log.add_presses(presses, ticks);
    for (unsigned t = walk.from; t < walk.to && t < log.records.size(); ++t) {
      log.records[t][2] = static_cast<std::uint8_t>(walk.x);
      log.records[t][3] = static_cast<std::uint8_t>(walk.y);
    }
    test_support::write_file(pads, log.build());
    return pads;
  }
  std::vector<std::string> traced(const StoryPresses& presses, unsigned ticks) {
    const std::string pads = padLog(presses, ticks);
    restoreCard();
    return test_support::run_traced(QUISTAL_EXE, disc_, pads, ticks, scratch_.path());
  }

  std::filesystem::path savedCard_;
  int logs_ = 0;
};

TEST_F(ImomushiPlantRun, TheImomushiComesOutForTheBearingPlantClimbsItAndEatsItsFruitAlikeInTwoRunsAndInTheReplay) {
  writeSave();
  if (HasFatalFailure()) return;
  StoryPresses presses;
  unsigned day = 0;
  ASSERT_TRUE(test_support::reach_story_day(
      [this](const StoryPresses& p, unsigned ticks) { return traced(p, ticks); }, presses, day))
      << "the saved story's day on the course";
  const unsigned ticks = day + 900;
  const std::vector<std::string> args = {"--headless-ticks", "--seed=7", "--tick-trace",
                                         "--exit-after-ticks=" + std::to_string(ticks)};
  const std::string pads = padLog(presses, ticks);
  const auto keep = std::filesystem::copy_options::overwrite_existing;
  std::filesystem::copy_file(disc_, test_support::artifact_path("imomushi-eats.iso"), keep);
  std::filesystem::copy_file(pads, test_support::artifact_path("imomushi-eats-pads.qsnl"), keep);
  std::filesystem::copy_file(savedCard_, test_support::artifact_path("imomushi-eats-card.raw"), keep);
  const std::string record = (scratch_.path() / "recorded.qsnl").string();
  const auto play = [&](const std::string& log, const std::string& recordTo) {
    std::vector<std::string> a = args;
    a.push_back("--replay=" + log);
    if (!recordTo.empty()) a.push_back("--record=" + recordTo);
    restoreCard();
    return run(a);
  };
  const test_support::ProcessResult recorded = play(pads, record);
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  ASSERT_GE(lines.size(), 800u);

  // Hidden at its home from the day's start (stay), it comes out (appear)
  // six seconds on, the plant having grown and borne its five fruit by
  // then; it crawls to the plant (move), climbs its stalk (climb) and sits
  // on top eating (attack) to the run's end.
  EXPECT_EQ(test_support::foe_state_trace(foes, "65:0"),
            (std::vector<std::string>{"stay", "appear", "move", "climb", "attack"}));
  const auto firstFoe = [&](const char* state, test_support::FoeOn* at = nullptr) {
    for (const std::string& line : foes) {
      test_support::FoeOn on;
      if (test_support::foe_on(line, "65:0", &on) && on.state == state) {
        if (at != nullptr) *at = on;
        return test_support::trace_tick(line);
      }
    }
    return 0u;
  };
  test_support::FoeOn home, climbing;
  const unsigned hidden = firstFoe("stay", &home);
  EXPECT_EQ(home.x, -250);
  EXPECT_EQ(home.z, 260);
  const unsigned out = firstFoe("appear");
  EXPECT_EQ(out, hidden + 180);
  const auto bearing = [](const std::string& line) { return line.find(" growth p2/5/") != std::string::npos; };
  unsigned bore = 0;
  for (const std::string& line : lines) {
    if (bore == 0 && bearing(line)) bore = test_support::trace_tick(line);
  }
  ASSERT_NE(bore, 0u) << "the plant bears";
  EXPECT_LT(bore, out);
  EXPECT_EQ(firstFoe("climb", &climbing), 1250u);
  const int dx = climbing.x - static_cast<int>(kPlantX), dz = climbing.z - static_cast<int>(kPlantZ);
  EXPECT_LE(dx * dx + dz * dz, 31 * 31) << "it climbs from the plant's foot";
  const unsigned eating = firstFoe("attack");
  EXPECT_EQ(eating, 1260u);

  // On top it takes a fruit (the plant's and the pellets' count down by
  // one) at tick 1571, ten seconds on, and another 300 ticks after that;
  // the plant refills the emptied slot after each.
  std::vector<std::pair<unsigned, int>> fruit;
  int was = -1;
  for (const std::string& line : lines) {
    int count = -1;
    test_support::read_trace_field(line, " pellets ", &count);
    if (count < 0 || count == was) continue;
    if (was >= 0) {
      fruit.emplace_back(test_support::trace_tick(line), count);
      if (count < was) {
        EXPECT_EQ(test_support::enemy_state_on(line, "65"), "attack") << line;
      }
    }
    was = count;
  }
  EXPECT_EQ(fruit, (std::vector<std::pair<unsigned, int>>{{1142, 5}, {1571, 4}, {1696, 5}, {1871, 4}, {1881, 5}}));

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "6e92910455f49242 x1403") << "the golden digests";
  for (const std::string& log : {pads, record}) {
    const test_support::ProcessResult again = play(log, "");
    ASSERT_EQ(again.exit_code, 0) << tail(again.err);
    EXPECT_EQ(worldLines(again.out), lines) << log;
  }
}

// The Imomushi's block with the families' life of 60 that does not heal
// (fp31 0, 1% a frame by default).
constexpr const char* kUnhealingImomushiParms = "_eof\nfp00 4 60.0\nfp31 4 0.0\n_eof\n_eof\n";

// The same day with ten wild blue tufflets 80 to the captain's left and 60
// ahead, on a disc where the Imomushi does not heal. B over the day's
// first second whistles them into his squad; once it sits on the plant he
// walks up to it (the stick right and forward) and throws them at it with
// an A every 10 ticks.
TEST_F(ImomushiPlantRun, TuffletsThrownAtTheImomushiOnThePlantKillItAndItFallsAsACarcassAlikeInTwoRunsAndInTheReplay) {
  test_support::DiscImageBuilder builder = test_support::game_disc_builder();
  for (auto& [path, bytes] :
       plantCourseFiles({{40.0f, 60.0f, test_support::wild_tufflets_object(0, 10)}},
                        test_support::enemy_family_files_with_parms("Imomushi", kUnhealingImomushiParms))) {
    builder.add_file(path, bytes);
  }
  writeDisc(builder);
  writeSave();
  if (HasFatalFailure()) return;
  StoryPresses presses;
  unsigned day = 0;
  ASSERT_TRUE(test_support::reach_story_day(
      [this](const StoryPresses& p, unsigned ticks) { return traced(p, ticks); }, presses, day))
      << "the saved story's day on the course";
  for (unsigned t = day + 30; t < day + 45; t += 3) presses.emplace_back(t, 0x0200);
  for (unsigned t = day + 300; t < day + 500; t += 10) presses.emplace_back(t, 0x0100);
  const unsigned ticks = day + 600;
  const std::vector<std::string> args = {"--headless-ticks", "--seed=7", "--tick-trace",
                                         "--exit-after-ticks=" + std::to_string(ticks)};
  const std::string pads = padLog(presses, ticks, {day + 250, day + 290, 70, 70});
  const auto keep = std::filesystem::copy_options::overwrite_existing;
  std::filesystem::copy_file(disc_, test_support::artifact_path("imomushi-dies.iso"), keep);
  std::filesystem::copy_file(pads, test_support::artifact_path("imomushi-dies-pads.qsnl"), keep);
  std::filesystem::copy_file(savedCard_, test_support::artifact_path("imomushi-dies-card.raw"), keep);
  const std::string record = (scratch_.path() / "recorded.qsnl").string();
  const auto play = [&](const std::string& log, const std::string& recordTo) {
    std::vector<std::string> a = args;
    a.push_back("--replay=" + log);
    if (!recordTo.empty()) a.push_back("--record=" + recordTo);
    restoreCard();
    return run(a);
  };
  const test_support::ProcessResult recorded = play(pads, record);
  ASSERT_EQ(recorded.exit_code, 0) << tail(recorded.err) << tail(recorded.out);
  EXPECT_EQ(test_support::problem_lines(recorded.err), std::vector<std::string>{});
  const std::vector<std::string> lines = worldLines(recorded.out);
  const std::vector<std::string> foes = test_support::trace_lines(recorded.out, "foe tick ");
  const std::vector<std::string> hurts = test_support::trace_lines(recorded.out, "hurt tick ");
  ASSERT_GE(lines.size(), 500u);

  // It comes out for the bearing plant, climbs it and sits on top eating
  // (attack), as on the day without the squad. The tufflets thrown at it
  // there take its life down 10 at a time, never up, to 0 at tick 1497,
  // every blow while it sits on top; dead on the plant, it falls off
  // (falldive, 1498) and dies on the ground (dead, 1508).
  EXPECT_EQ(test_support::foe_state_trace(foes, "65:0"),
            (std::vector<std::string>{"stay", "appear", "move", "climb", "attack", "falldive", "dead"}));
  const std::vector<std::pair<unsigned, int>> lives = test_support::hurt_lives(hurts, "65:0");
  EXPECT_EQ(lives, (std::vector<std::pair<unsigned, int>>{
                       {1395, 50}, {1440, 40}, {1453, 30}, {1454, 20}, {1485, 10}, {1497, 0}}));
  for (const auto& [tick, life] : lives) {
    test_support::FoeOn on;
    ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, tick), "65:0", &on)) << tick;
    EXPECT_EQ(on.state, "attack") << "hurt at " << tick << " to " << life;
  }
  test_support::FoeOn fell;
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, 1498), "65:0", &fell));
  EXPECT_EQ(fell.state, "falldive");
  ASSERT_TRUE(test_support::foe_on(test_support::trace_line_at(foes, 1508), "65:0", &fell));
  EXPECT_EQ(fell.state, "dead");
  // Its carcass (a pellet of kind 1) lies where it fell from 1523 to the
  // run's end. This course has no onyon to carry it to: a tufflet takes it
  // up at 1545 and, with nowhere to go, puts it down again at 1566, and the
  // program goes on to the run's end.
  std::vector<std::pair<unsigned, std::string>> carriers;
  for (const std::string& line : lines) {
    const unsigned tick = test_support::trace_tick(line);
    float x = 0.0f;
    float z = 0.0f;
    const bool carcass = test_support::carcass_at(line, &x, &z);
    EXPECT_EQ(carcass, tick >= 1523) << line;
    if (!carcass) continue;
    EXPECT_NEAR(x, static_cast<float>(fell.x), 2.0f) << line;
    EXPECT_NEAR(z, static_cast<float>(fell.z), 2.0f) << line;
    const std::size_t at = line.find(" p1ffffff/");
    const std::string pellet = line.substr(at, line.find(' ', at + 1) - at);
    const std::string held = pellet.substr(pellet.size() - 4);
    if (carriers.empty() || carriers.back().second != held) carriers.emplace_back(tick, held);
  }
  using Held = std::vector<std::pair<unsigned, std::string>>;
  ASSERT_GE(carriers.size(), 3u);
  EXPECT_EQ(Held(carriers.begin(), carriers.begin() + 3), (Held{{1523, "/0/0"}, {1545, "/1/0"}, {1566, "/0/0"}}));
  EXPECT_EQ(test_support::trace_tick(lines.back()), ticks);

  // Self-generated: the run's digests as this simulation first gave them.
  EXPECT_EQ(foldedLines(lines), "cadc0b5ab8abc6ec x1103") << "the golden digests";
  for (const std::string& log : {pads, record}) {
    const test_support::ProcessResult again = play(log, "");
    ASSERT_EQ(again.exit_code, 0) << tail(again.err);
    EXPECT_EQ(worldLines(again.out), lines) << log;
  }
}

}  // namespace
