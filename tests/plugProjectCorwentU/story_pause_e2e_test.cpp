// The pause menu of the story in a program run: on the boot disc with the
// ground and cave HUDs, the pause pages' archives and the radar's map
// images, a new game on a blank card goes through the opening into the
// first day; once the ground HUD (scene 10000) shows, Start opens the menu
// on its radar map page (10013), R and L turn the ring (map, above-ground
// pause page 10010, item page 10012, in the R direction), the first day's
// ending choices are refused, and continue or B close the menu back to the
// HUD. The day's clock and world stand while the menu shows
// and run on after it; two processes trace alike and print no problem.
// On the same disc with the four courses' name screens, the first day's
// load shows course 0's name, which stays up until the ground HUD takes
// over.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/artifacts.h"
#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/pause_menu_files.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"
#include "support/tick_trace_fields.h"
#include "support/title_screen_files.h"

namespace {

using test_support::ProcessResult;

constexpr std::uint16_t kLeft = 0x0001, kDown = 0x0004, kUp = 0x0008, kR = 0x0020, kL = 0x0040, kA = 0x0100, kB = 0x0200, kStart = 0x1000;
constexpr int kCreateFile = 22, kSelectData = 4, kGroundHud = 10000, kCourseName = 10014;
constexpr int kLoadState = 2, kDayState = 3;
constexpr int kPausePage = 10010, kItemPage = 10012, kMapPage = 10013;

struct Line {
  unsigned tick = 0;
  int screens = -1, select = -1, card = -1, story = -1, scene = -1;
};

using Presses = std::vector<std::pair<unsigned, std::uint16_t>>;

class StoryPauseRun : public testing::Test {
 protected:
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::game_disc_builder();
    for (auto& [path, bytes] : test_support::game_boot_files_with(discFiles())) {
      builder.add_file(path, std::move(bytes));
    }
    disc_ = (scratch_.path() / "story-pause.iso").string();
    test_support::write_file(disc_, builder.build());
    std::filesystem::create_directories(scratch_.path() / "qstl");
  }
  std::filesystem::path image() const { return scratch_.path() / "qstl" / "MemoryCardA.USA.raw"; }
  // The files over the boot disc's: the HUDs, the pause pages and the
  // radar's map images.
  virtual std::vector<std::pair<std::string, std::vector<uint8_t>>> discFiles() const {
    return test_support::story_pause_files();
  }

  // A headless run with seed 7; `presses` hold pad 0's buttons for three
  // ticks each. Keeps the run's tick and world lines and its pad log.
  std::vector<Line> run(const Presses& presses, unsigned ticks) {
    log_ = (scratch_.path() / ("pads" + std::to_string(++logs_) + ".qsnl")).string();
    test_support::write_press_log(log_, presses, ticks);
    if (!blank_.empty()) {
      std::filesystem::copy_file(blank_, image(), std::filesystem::copy_options::overwrite_existing);
    }
    trace_ = test_support::run_traced(QUISTAL_EXE, disc_, log_, ticks, scratch_.path());
    world_.clear();
    for (const std::string& s : trace_) {
      unsigned tick = 0;
      const std::size_t at = s.find(" hour ");
      if (std::sscanf(s.c_str(), "world tick %u", &tick) == 1 && at != std::string::npos) {
        world_[tick] = s.substr(at);
      }
    }
    return test_support::tick_lines<Line>(trace_, [](const std::string& s, Line& l) {
      test_support::read_trace_field(s, " screens ", &l.screens);
      test_support::read_trace_field(s, " select ", &l.select);
      test_support::read_trace_field(s, " card ", &l.card);
      test_support::read_trace_field(s, " story ", &l.story);
      test_support::read_trace_field(s, " 2d ", &l.scene);
    });
  }
  template <typename F>
  static const Line* first(const std::vector<Line>& lines, F f, unsigned from = 0) {
    return test_support::first_line(lines, f, from);
  }
  static int sceneAt(const std::vector<Line>& lines, unsigned tick) {
    const Line* l = first(lines, [tick](const Line& x) { return x.tick == tick; });
    return l != nullptr ? l->scene : -1;
  }
  // The presses of a new game on a blank card up to the file select's A,
  // each timed from a run without them; the first day's ground HUD tick.
  bool reachTheFirstDay(Presses& presses, unsigned& hud) {
    const std::vector<Line> plain = run({}, 400);
    const Line* prompt = first(plain, [](const Line& l) { return l.screens == 2; });
    if (prompt == nullptr) return false;
    presses = {{prompt->tick + 100, kStart}, {prompt->tick + 290, kA}};
    const std::vector<Line> asked = run(presses, presses.back().first + 300);
    const Line* question = first(asked, [](const Line& l) { return l.card == kCreateFile; });
    if (question == nullptr) return false;
    blank_ = scratch_.path() / "blank.raw";
    std::filesystem::copy_file(image(), blank_);
    const unsigned q = question->tick;
    presses.emplace_back(q + 40, kLeft);
    presses.emplace_back(q + 60, kA);
    presses.emplace_back(q + 360, kA);
    const std::vector<Line> made = run(presses, q + 1000);
    const Line* choosing = first(made, [](const Line& l) { return l.select == kSelectData; }, q);
    if (choosing == nullptr) return false;
    presses.emplace_back(choosing->tick + 40, kA);
    const std::vector<Line> day = run(presses, choosing->tick + 1500);
    const Line* ground = first(day, [](const Line& l) { return l.scene == kGroundHud; }, choosing->tick);
    if (ground == nullptr) return false;
    hud = ground->tick;
    return true;
  }

  test_support::ScratchDir scratch_{"story-pause-e2e"};
  std::string disc_;
  std::filesystem::path blank_;
  int logs_ = 0;
  std::vector<std::string> trace_;
  std::map<unsigned, std::string> world_;
  std::string log_;
};

// The same disc with the four courses' name screens.
class CourseNameRun : public StoryPauseRun {
 protected:
  std::vector<std::pair<std::string, std::vector<uint8_t>>> discFiles() const override {
    auto files = StoryPauseRun::discFiles();
    for (auto& file : test_support::course_name_disc_files()) files.push_back(std::move(file));
    return files;
  }
};

// The new game's course load opens course 0's name screen; the load ends
// under it and the first day begins with the name still up; the ground
// HUD follows it with no other screen between. Two processes agree on
// every tick of it.
TEST_F(CourseNameRun, TheFirstDaysLoadShowsTheCourseNameUntilTheGroundHudTakesOver) {
  Presses presses;
  unsigned hud = 0;
  ASSERT_TRUE(reachTheFirstDay(presses, hud)) << "the first day's ground HUD";
  const unsigned ticks = hud + 60;
  const std::vector<Line> lines = run(presses, ticks);
  const std::vector<std::string> trace = trace_;
  const Line* load = first(lines, [](const Line& l) { return l.story == kLoadState; });
  ASSERT_NE(load, nullptr) << "the course's load";
  const Line* name = first(lines, [](const Line& l) { return l.scene == kCourseName; });
  ASSERT_NE(name, nullptr) << "the course name";
  EXPECT_EQ(name->story, kLoadState) << "the name opens with the load, at tick " << name->tick;
  EXPECT_LE(name->tick, load->tick + 2);
  const Line* day = first(lines, [](const Line& l) { return l.story == kDayState; }, load->tick);
  ASSERT_NE(day, nullptr) << "the first day";
  EXPECT_EQ(day->scene, kCourseName) << "the day begins under the name";
  const Line* after = first(lines, [](const Line& l) { return l.scene != kCourseName; }, name->tick);
  ASSERT_NE(after, nullptr) << "the name goes";
  EXPECT_EQ(after->scene, kGroundHud) << "at tick " << after->tick;
  EXPECT_EQ(after->tick, hud);
  EXPECT_GT(after->tick, day->tick) << "the name stays over the day's start";
  EXPECT_EQ(first(lines, [](const Line& l) { return l.scene == kCourseName; }, hud), nullptr) << "it comes once";

  const std::string pads = log_;
  run(presses, ticks);
  EXPECT_EQ(trace_, trace) << "a second run";
  EXPECT_EQ(test_support::folded_lines(trace), "2b25e9360a58d6ed x2008") << "the golden digests";
  const auto keep = std::filesystem::copy_options::overwrite_existing;
  std::filesystem::copy_file(disc_, test_support::artifact_path("course-name.iso"), keep);
  std::filesystem::copy_file(pads, test_support::artifact_path("course-name-pads.qsnl"), keep);
}

// Two visits to the menu. The first goes to the pause page and asks for
// the first ending choice (row 1): on the first day it is refused, so the
// Up and A that would confirm it there take row 0, continue, and close the
// menu. The second turns the ring both ways and B closes it.
TEST_F(StoryPauseRun, OnTheFirstDayTheRingTurnsTheEndingsAreRefusedAndTheMenuClosesBackToPlay) {
  Presses presses;
  unsigned hud = 0;
  ASSERT_TRUE(reachTheFirstDay(presses, hud)) << "the first day's ground HUD";
  // Each press and the page it leads to; each comes once the page before
  // rests (and its rows take A).
  struct Step {
    std::uint16_t button;
    int page;
    const char* what;
  };
  const Step steps[] = {{kStart, kMapPage, "Start opens the radar map page"},
                        {kR, kPausePage, "R: the above-ground pause page"},
                        {kDown, kPausePage, "Down: row 1"},
                        {kA, kPausePage, "A on row 1 is refused on the first day"},
                        {kUp, kPausePage, "Up: row 0 (the confirmation's yes had it opened)"},
                        {kA, kGroundHud, "A on row 0 continues"},
                        {kStart, kMapPage, "Start again"},
                        {kR, kPausePage, "R: the pause page"},
                        {kR, kItemPage, "R: the item page"},
                        {kR, kMapPage, "R: round to the map page"},
                        {kL, kItemPage, "L: back to the item page"},
                        {kL, kPausePage, "L: the pause page"},
                        {kB, kGroundHud, "B closes the menu"}};
  constexpr unsigned kGap = 90;
  const unsigned open = hud + 60;
  for (unsigned i = 0; i < std::size(steps); ++i) presses.emplace_back(open + i * kGap, steps[i].button);
  const unsigned ticks = open + std::size(steps) * kGap + 120;

  const std::vector<Line> lines = run(presses, ticks);
  const std::vector<std::string> trace = trace_;
  const std::map<unsigned, std::string> world = world_;
  const std::string pads = log_;
  ASSERT_GE(lines.size(), ticks);
  EXPECT_EQ(sceneAt(lines, open - 1), kGroundHud) << "the HUD before Start";
  for (unsigned i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(sceneAt(lines, open + (i + 1) * kGap - 1), steps[i].page) << steps[i].what;
  }
  EXPECT_EQ(sceneAt(lines, ticks - 1), kGroundHud) << "the HUD stays after the menu";
  const Line* shown = first(lines, [](const Line& l) { return l.scene == kMapPage; }, open);
  ASSERT_NE(shown, nullptr);
  EXPECT_LE(shown->tick, open + 20) << "the page comes up at once";
  const Line* left = first(lines, [](const Line& l) { return l.story != 3; }, hud);
  EXPECT_EQ(left, nullptr) << "the first day went on (story state " << (left != nullptr ? left->story : 3) << ")";

  // The day's world stands under the menu: it keeps its tick while a page
  // shows, up to the tick at which the game takes the menu's answer (the
  // last page's last tick); it runs before and after.
  ASSERT_TRUE(world.count(open - 30) != 0 && world.count(open - 1) != 0 && world.count(ticks - 1) != 0 &&
              world.count(ticks - 60) != 0);
  EXPECT_NE(world.at(open - 30), world.at(open - 1)) << "the day runs before the menu";
  EXPECT_NE(world.at(ticks - 60), world.at(ticks - 1)) << "the day runs on after the menu";
  const auto isPage = [&](unsigned tick) {
    const int scene = sceneAt(lines, tick);
    return scene == kMapPage || scene == kPausePage || scene == kItemPage;
  };
  std::vector<unsigned> changed;
  int pageTicks = 0;
  for (unsigned tick = open; tick + 2 < ticks; ++tick) {
    if (!isPage(tick) || !isPage(tick + 1) || !isPage(tick + 2)) continue;
    ++pageTicks;
    if (world.count(tick) == 0 || world.count(tick + 1) == 0 || world.at(tick) != world.at(tick + 1)) {
      changed.push_back(tick + 1);
    }
  }
  EXPECT_GT(pageTicks, static_cast<int>(8 * kGap)) << "both visits";
  EXPECT_EQ(changed, std::vector<unsigned>{}) << "the world changed under the menu";

  run(presses, ticks);
  EXPECT_EQ(trace_, trace) << "a second run";
  EXPECT_EQ(test_support::folded_lines(trace), "717d6d63ccfa9be7 x4516") << "the golden digests";
  // For scripts/check-tick-trace (TRACE_DISC and --replay: an empty data
  // folder gets the same blank card).
  const auto keep = std::filesystem::copy_options::overwrite_existing;
  std::filesystem::copy_file(disc_, test_support::artifact_path("story-pause.iso"), keep);
  std::filesystem::copy_file(pads, test_support::artifact_path("story-pause-pads.qsnl"), keep);
}

}  // namespace
