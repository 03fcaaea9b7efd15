// The Imomushi and a fruit plant through the real program: a saved
// story's day on the treasure course (support/ground_enemy_disc.h) whose
// generator file holds, after the ship, a fruit plant and an Imomushi
// "teki" record beside it, with the growing course's plant files
// (support/story_growth_disc.h: a plant that grows in about a second a
// stage and bears every four). Nobody comes near: the Imomushi, hidden at
// its home, comes out once the plant bears, crawls to it, climbs its stalk
// and eats its fruit on top. Every digest line is the same in a second run
// and in the replay of the run's recorded log.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/disc_image_builder.h"
#include "support/game_run.h"
#include "support/ground_enemy_disc.h"
#include "support/replay_log_builder.h"
#include "support/story_day_run.h"
#include "support/story_growth_disc.h"
#include "support/tick_trace_fields.h"

namespace {

using test_support::StoryPresses;

// The plant stands ahead of the captain's start and off to his left, the
// Imomushi's home 60 beyond it.
constexpr float kPlantX = -250.0f, kPlantZ = 200.0f;
constexpr float kImomushiX = -250.0f, kImomushiZ = 260.0f;

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> plantCourseFiles() {
  const std::vector<test_support::StoryItemRecord> records = {
      {kPlantX, kPlantZ, "{item} {0002} {plnt} 0.0 0.0 0.0 {0001} 0"},
      {kImomushiX, kImomushiZ, test_support::teki_object(65, 1, "{????}")},
  };
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files =
      test_support::ground_enemy_course_files(records);
  const std::string growthGenerators = std::string("/") + test_support::kStoryGrowthCourse + "/defaultgen.txt";
  for (auto& [name, bytes] : test_support::story_growth_day_files()) {
    if (name == growthGenerators) continue;
    bool replaced = false;
    for (auto& [had, old] : files) {
      if (had == name) {
        old = bytes;
        replaced = true;
      }
    }
    if (!replaced) files.emplace_back(name, bytes);
  }
  return files;
}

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
  std::string padLog(const StoryPresses& presses, unsigned ticks) {
    const std::string pads = (scratch_.path() / ("pads" + std::to_string(++logs_) + ".qsnl")).string();
    test_support::ReplayLogBuilder log;
    log.seed = 7;
    log.flags = 1;
    log.add_presses(presses, ticks);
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

}  // namespace
