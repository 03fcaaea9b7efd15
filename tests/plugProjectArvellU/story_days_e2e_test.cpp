// Two story days through the real program, each ended at time-up and
// shown on its result pages, whose save prompt writes the day onto the
// card. Each day's run starts from a card whose first file holds a story
// saved on the world map after the day before (written by the game's own
// card manager in a child of this suite), on a disc whose day lasts a minute:
// "Ngame", the first file, the map's entry question into course 0, the
// course's load and its day; the clock runs to the day's end, the result
// cut scene (none on this disc: it ends as it starts) leads to the pages
// (the title, the items, the tufflet increase, the mail), and A every 20
// ticks turns them, answers the save prompt (the body goes onto the card)
// and chooses the course on the map again, whose load brings the next day.
// Every process prints the same trace, which each day's goldens keep (its
// digests, and the whole trace); with QUISTAL_WINDOW_RUNS set, in a test
// of its own, a run in a wide window traces as the golden up to the next
// day.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Game/GeneratorCache.h"
#include "Game/PlayData.h"
#include "Game/StageList.h"
#include "Game/TimeMgr.h"
#include "support/artifacts.h"
#include "support/disc_image_builder.h"
#include "support/game_boot_files.h"
#include "support/game_run.h"
#include "support/pause_menu_files.h"
#include "support/process.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"
#include "support/story_day_run.h"
#include "support/tick_trace_fields.h"
#include "support/title_screen_files.h"
#include "sysVTU/MemoryCardMgr.h"
#include "sysVTU/StorySaveCard.h"
#include "sysVTU/SystemFixture.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"
#include "vesper/card/card.h"

namespace vesper::card {
void reset_card_module();
}  // namespace vesper::card

namespace {

using test_support::ProcessResult;

constexpr std::uint16_t kA = 0x0100;
// The story's states and the pages' scenes.
constexpr int kMapState = 1, kLoadState = 2, kDayState = 3, kDayEndState = 5, kResultState = 7;
constexpr int kTitlePage = 20010, kItemsPage = 20003, kIncreasePage = 20004, kMailPage = 20005;
// The day saved on the card (the second: the counter counts from 0).
constexpr std::uint32_t kSavedDay = 1;

// The boot disc with the screens' texts, the day's HUD and pause pages
// (the map's question windows among them), the course names and a day of
// a minute (or of `daySeconds`).
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles(int daySeconds = 60) {
  auto files = test_support::title_screen_disc_files();
  for (auto& file : test_support::story_pause_files()) files.push_back(std::move(file));
  for (auto& file : test_support::course_name_disc_files()) files.push_back(std::move(file));
  const std::string hours =
      "{fp00} 4 7.0\r\n{fp01} 4 19.0\r\n{fp02} 4 " + std::to_string(daySeconds) + ".0\r\n{fp03} 4 5.25\r\n{fp04} 4 7.0\r\n{fp05} 4 8.0\r\n"
      "{fp06} 4 15.0\r\n{fp07} 4 15.5\r\n{fp11} 4 18.5\r\n{fp08} 4 19.0\r\n{fp09} 4 18.0\r\n{fp10} 4 18.5\r\n"
      "{_eof}\r\n";
  files.emplace_back("/user/Tresh/time/time.ini", std::vector<std::uint8_t>(hours.begin(), hours.end()));
  return test_support::game_boot_files_with(std::move(files));
}

struct Line {
  unsigned tick = 0;
  int screens = -1, select = -1, story = -1, map = -1, scene2d = -1, save = -1;
  // The ground HUD's hurry-up banner and day-end count digit.
  int hurry = -1, count = -1;
};

std::vector<std::uint8_t> readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Player 1's saved slots in a card image: where each starts, its save
// counter and the day it shows, and whether the save body (its version tag
// "j009" as written) follows the slot's header.
struct SavedSlot {
  std::size_t at = 0;
  std::uint32_t counter = 0, day = 0;
  bool body = false;
  bool operator==(const SavedSlot&) const = default;
};
std::vector<SavedSlot> savedSlots(const std::vector<std::uint8_t>& image) {
  const auto le32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(image[at] | image[at + 1] << 8 | image[at + 2] << 16 | image[at + 3] << 24);
  };
  static constexpr std::uint8_t kTag[4] = {0x39, 0x30, 0x30, 0x6A};
  std::vector<SavedSlot> out;
  for (std::size_t i = 0; i + Game::MemoryCard::kPlayerBodyOffset + 4 <= image.size(); ++i) {
    if (std::memcmp(&image[i], "aVlP3000", 8) != 0 || image[i + 8] != 0) continue;
    out.push_back({i, le32(i + 0x10), le32(i + 0x14),
                   std::memcmp(&image[i + Game::MemoryCard::kPlayerBodyOffset], kTag, 4) == 0});
  }
  return out;
}

class StoryDaysRun : public testing::Test {
 protected:
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::game_disc_builder();
    for (const auto& [path, bytes] : discFiles(daySeconds())) builder.add_file(path, bytes);
    disc_ = (scratch_.path() / "story_days.iso").string();
    test_support::write_file(disc_, builder.build());
    std::filesystem::create_directories(data());
  }
  virtual int daySeconds() const { return 60; }
  std::filesystem::path data() const { return scratch_.path() / "qstl"; }
  std::filesystem::path image() const { return data() / "MemoryCardA.USA.raw"; }

  // The card with the story saved after day `savedDay` (the counter's),
  // written by a child of this suite.
  void writeSave(std::uint32_t savedDay = kSavedDay) {
    test_support::write_save_in_child("StoryDaySaveWriter.WritesTheSecondDayOnTheMap",
                                      {{"QUISTAL_STORY_DAY_SAVE", data().string()},
                                       {"QUISTAL_STORY_DAY_SAVE_DAY", std::to_string(savedDay)}},
                                      "story-day-save-written");
    savedCard_ = scratch_.path() / "saved.raw";
    std::filesystem::copy_file(image(), savedCard_, std::filesystem::copy_options::overwrite_existing);
  }

  std::vector<Line> run(const std::vector<std::pair<unsigned, std::uint16_t>>& presses, unsigned ticks) {
    lastLog_ = (scratch_.path() / ("days" + std::to_string(++logs_) + ".qsnl")).string();
    test_support::write_press_log(lastLog_, presses, ticks);
    std::filesystem::copy_file(savedCard_, image(), std::filesystem::copy_options::overwrite_existing);
    trace_ = test_support::run_traced(QUISTAL_EXE, disc_, lastLog_, ticks, scratch_.path());
    if (std::getenv("STORY_DAYS_DUMP") != nullptr) {
      for (const std::string& t : trace_) std::printf("%s\n", t.substr(0, 220).c_str());
    }
    return test_support::tick_lines<Line>(trace_, [](const std::string& s, Line& l) {
      test_support::read_trace_field(s, " screens ", &l.screens);
      test_support::read_trace_field(s, " select ", &l.select);
      test_support::read_trace_field(s, " story ", &l.story);
      test_support::read_trace_field(s, " map ", &l.map);
      test_support::read_trace_field(s, " 2d ", &l.scene2d);
      test_support::read_trace_field(s, " save ", &l.save);
      test_support::read_trace_field(s, " hurry ", &l.hurry);
      test_support::read_trace_field(s, " count ", &l.count);
    });
  }
  template <typename F>
  static const Line* first(const std::vector<Line>& lines, F f, unsigned from = 0) {
    return test_support::first_line(lines, f, from);
  }
  // The hour each "world tick" line shows, by tick.
  std::vector<std::pair<unsigned, float>> hours() const {
    std::vector<std::pair<unsigned, float>> out;
    for (const std::string& l : trace_) {
      unsigned tick = 0, bits = 0;
      if (std::sscanf(l.c_str(), "world tick %u frame %*d hour %x", &tick, &bits) != 2) continue;
      float h = 0.0f;
      std::memcpy(&h, &bits, sizeof h);
      out.emplace_back(tick, h);
    }
    return out;
  }

  // A every 20 ticks from tick `from` up to `to`.
  static void aEvery20(std::vector<std::pair<unsigned, std::uint16_t>>& presses, unsigned from, unsigned to) {
    for (unsigned t = from; t < to; t += 20) presses.emplace_back(t, kA);
  }

  // The run from the saved card to the next day: the way into the saved
  // story's day (support/story_day_run.h: the prompt, "Ngame", the first
  // file, the map's entry question and its first row), no presses during
  // the day (the clock runs to time-up), then A every 20 ticks (the pages,
  // the save and the map again, whose course load brings the next day).
  // The presses end at the next day's first tick; nothing comes back when a
  // step is missed. The card is left as the run to the map's second choice
  // wrote it.
  struct ToTheNextDay {
    std::vector<std::pair<unsigned, std::uint16_t>> presses;
    unsigned day = 0, timeUp = 0, nextDay = 0;
    // The last run, up to `ticks` with the presses before they were cut
    // at the next day: its lines and its trace.
    std::vector<std::pair<unsigned, std::uint16_t>> allPresses;
    unsigned ticks = 0;
    std::vector<Line> lines;
    std::vector<std::string> trace;
  };
  std::optional<ToTheNextDay> runToTheNextDay() {
    ToTheNextDay out;
    std::vector<std::pair<unsigned, std::uint16_t>>& presses = out.presses;
    unsigned dayTick = 0;
    if (!test_support::reach_story_day(
            [this](const test_support::StoryPresses& p, unsigned ticks) {
              run(p, ticks);
              return trace_;
            },
            presses, dayTick)) {
      return missed("the day on course 0");
    }
    // A day's second lasts 15 ticks; its pages come some 200 ticks after
    // its time-up.
    const std::vector<Line> played = run(presses, dayTick + 15 * daySeconds() + 600);
    const Line* timeUp = first(played, [](const Line& l) { return l.story == kDayEndState; }, dayTick);
    if (timeUp == nullptr) return missed("the first day's time-up");
    const Line* pages = first(played, [](const Line& l) { return l.scene2d == kTitlePage; }, timeUp->tick);
    if (pages == nullptr) return missed("the first day's title page");
    aEvery20(presses, pages->tick + 20, pages->tick + 1200);
    const std::vector<Line> next = run(presses, pages->tick + 1200);
    const Line* nextDay = first(next, [](const Line& l) { return l.story == kDayState; }, pages->tick);
    if (nextDay == nullptr) return missed("the next day");
    out.allPresses = presses;
    out.ticks = pages->tick + 1200;
    out.lines = next;
    out.trace = trace_;
    presses.erase(std::remove_if(presses.begin(), presses.end(), [&](const auto& p) { return p.first > nextDay->tick; }),
                  presses.end());
    out.day = dayTick;
    out.timeUp = timeUp->tick;
    out.nextDay = nextDay->tick;
    return out;
  }
  // From the card saved after day `savedDay`: the day runs to its time-up,
  // its result shows its pages in their order and its save prompt writes
  // the story's slot anew in the other place on the card (the old one
  // marked, the counter one up, the next day shown); the map's course
  // loads the next day. The clock runs to the evening, where the HUD shows
  // its hurry-up banner and counts the day's end down. The run's digests
  // fold to `golden`, its whole trace to `traceGolden`.
  void expectADayToTheNext(std::uint32_t savedDay, const char* golden, const char* traceGolden) {
    writeSave(savedDay);
    if (HasFatalFailure()) return;
    const std::vector<SavedSlot> slots = savedSlots(readAll(savedCard_));
    ASSERT_EQ(slots.size(), 1u) << "the saved story on the card";
    ASSERT_TRUE(slots[0].body);
    // The day each save shows: the one after the day it ends.
    EXPECT_EQ(slots[0].day, savedDay + 1);

    const std::optional<ToTheNextDay> toNext = runToTheNextDay();
    ASSERT_TRUE(toNext.has_value());
    const std::vector<SavedSlot> after = savedSlots(readAll(image()));
    const std::vector<Line>& lines = toNext->lines;
    // Self-generated: the run's digests as this simulation first gave them.
    EXPECT_EQ(test_support::folded_world(toNext->trace), golden) << "the golden digests";

    // The states in their order, each change once from the day on.
    std::vector<int> states;
    for (const Line& l : lines) {
      if (l.tick >= toNext->day && (states.empty() || states.back() != l.story)) states.push_back(l.story);
    }
    EXPECT_EQ(states, (std::vector<int>{kDayState, kDayEndState, kResultState, kMapState, kLoadState, kDayState}));
    // The result's pages in their order, and the save prompt run to its
    // end (states 1 to 7 and closed) before the result closes.
    std::vector<int> shown, save;
    for (const Line& l : lines) {
      if (l.tick < toNext->timeUp) continue;
      if (l.story != kResultState && l.story != kDayEndState) break;
      if (l.scene2d >= kItemsPage && (shown.empty() || shown.back() != l.scene2d)) shown.push_back(l.scene2d);
      if (l.save >= 0 && (save.empty() || save.back() != l.save)) save.push_back(l.save);
    }
    shown.resize(std::min<std::size_t>(shown.size(), 4));
    EXPECT_EQ(shown, (std::vector<int>{kTitlePage, kItemsPage, kIncreasePage, kMailPage}));
    // The question, yes, the card checked, the body written, done, closed.
    EXPECT_EQ(save, (std::vector<int>{1, 3, 4, 5, 6, 7, 0}));
    EXPECT_EQ(lines.back().story, kDayState);
    // The save wrote the story's slot anew in the other place on the card,
    // the old one marked: one slot with its body, the counter one up.
    ASSERT_EQ(after.size(), 1u);
    EXPECT_TRUE(after[0].body);
    EXPECT_NE(after[0].at, slots[0].at);
    EXPECT_EQ(after[0].counter, slots[0].counter + 1);
    EXPECT_EQ(after[0].day, savedDay + 2);
    // The day's clock ran to the evening.
    const std::vector<std::pair<unsigned, float>> shownHours = hours();
    float most = 0.0f;
    for (const auto& [tick, h] : shownHours) {
      if (tick > toNext->day && tick < toNext->timeUp) most = std::max(most, h);
    }
    EXPECT_GT(most, 18.9f);
    // The day's evening on its HUD: the hurry-up banner from the first
    // tick after the clock passed the night warning (18.0), the day-end
    // count from the first after the countdown's hour (18.5), counting 10
    // down to 0 before the time-up.
    const auto hourAt = [&](unsigned tick) {
      float h = -1.0f;
      for (const auto& [t, hour] : shownHours) h = t < tick ? hour : h;
      return h;
    };
    const unsigned from = toNext->day, to = toNext->timeUp;
    const Line* banner = first(lines, [to](const Line& l) { return l.hurry == 1 && l.tick < to; }, from);
    ASSERT_NE(banner, nullptr) << "the hurry-up";
    EXPECT_GE(hourAt(banner->tick), 18.0f) << banner->tick;
    EXPECT_LT(hourAt(banner->tick - 1), 18.0f) << banner->tick;
    const Line* count = first(lines, [to](const Line& l) { return l.count >= 0 && l.tick < to; }, from);
    ASSERT_NE(count, nullptr) << "the day-end count";
    EXPECT_GE(hourAt(count->tick), 18.5f) << count->tick;
    EXPECT_LT(hourAt(count->tick - 1), 18.5f) << count->tick;
    std::vector<int> digits;
    for (const Line& l : lines) {
      if (l.tick < from || l.tick >= to || l.count < 0) continue;
      if (digits.empty() || digits.back() != l.count) digits.push_back(l.count);
    }
    EXPECT_EQ(digits, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    // Self-generated too: the whole trace, its tick lines and world lines,
    // which every process gives alike.
    EXPECT_EQ(test_support::folded_lines(toNext->trace), traceGolden) << "the golden trace";
  }
  static std::optional<ToTheNextDay> missed(const char* step) {
    ADD_FAILURE() << step;
    return std::nullopt;
  }

  test_support::ScratchDir scratch_{"story-days-e2e"};
  std::string disc_;
  std::filesystem::path savedCard_;
  int logs_ = 0;
  std::vector<std::string> trace_;
  std::string lastLog_;
};

// Each of the two days: from the card saved after the day before (the
// first from the card's first day, the second from one saved a day later),
// the day to its time-up, its pages, the save and the next day's load.
TEST_F(StoryDaysRun, TheFirstDayEndsAtTimeUpThroughItsResultPagesAndTheSaveOntoTheCard) {
  expectADayToTheNext(kSavedDay, "7bbe6e537f7039b6 x2800", "69c0af8087c7e18f x6153");
  // For scripts/check-tick-trace (TRACE_DISC, --replay and the card).
  const auto keep = std::filesystem::copy_options::overwrite_existing;
  std::filesystem::copy_file(disc_, test_support::artifact_path("story-days.iso"), keep);
  std::filesystem::copy_file(lastLog_, test_support::artifact_path("story-days-pads.qsnl"), keep);
  std::filesystem::copy_file(savedCard_, test_support::artifact_path("story-days-card.raw"), keep);
}

TEST_F(StoryDaysRun, TheNextDayEndsAtTimeUpThroughItsResultPagesAndTheSaveOntoTheCardToo) {
  expectADayToTheNext(kSavedDay + 1, "7bbe6e537f7039b6 x2800", "69c0af8087c7e18f x6153");
}

// In a 1280x540 window (the picture widened to it) the first day ends and
// the next day loads tick for tick as without one: the window's size and
// the widescreen picture leave the world alone (the golden trace of the
// same run without a window). A window's run draws every
// frame (on the processor: some minutes on a busy machine), so its disc's
// day lasts 15 seconds, it runs only to the next day, and only when
// QUISTAL_WINDOW_RUNS asks for it (scripts/test does). A suite named
// *WindowRun runs beside the rest of the suite, with a longer time limit.
class StoryDaysWindowRun : public StoryDaysRun {
 protected:
  int daySeconds() const override { return 15; }
};

TEST_F(StoryDaysWindowRun, TheFirstDayEndsAndTheNextLoadsTickForTickAsWithoutAWindow) {
  const char* asked = std::getenv("QUISTAL_WINDOW_RUNS");
  if (asked == nullptr || asked[0] == '\0' || std::strcmp(asked, "0") == 0) {
    GTEST_SKIP() << "set QUISTAL_WINDOW_RUNS=1 to run it";
  }
  writeSave();
  if (HasFatalFailure()) return;
  const std::optional<ToTheNextDay> toNext = runToTheNextDay();
  ASSERT_TRUE(toNext.has_value());
  const unsigned ticks = toNext->nextDay + 5;
  lastLog_ = (scratch_.path() / "window.qsnl").string();
  test_support::write_press_log(lastLog_, toNext->presses, ticks);
  std::filesystem::copy_file(savedCard_, image(), std::filesystem::copy_options::overwrite_existing);
  const std::optional<std::vector<std::string>> windowed = test_support::run_traced_in_window(
      QUISTAL_EXE, disc_, lastLog_, ticks, scratch_.path(),
      {"--cvar", "video.windowWidth=1280", "--cvar", "video.windowHeight=540", "--cvar", "video.aspectRatio=auto"});
  ASSERT_TRUE(windowed.has_value()) << "no virtual display (Xvfb) for the window's run";
  const auto upToNextDay = [&](const std::vector<std::string>& all) {
    std::vector<std::string> out;
    for (const std::string& l : all) {
      unsigned tick = 0;
      if ((std::sscanf(l.c_str(), "tick %u", &tick) == 1 || std::sscanf(l.c_str(), "world tick %u", &tick) == 1) &&
          tick <= toNext->nextDay + 1) {
        out.push_back(l);
      }
    }
    return out;
  };
  // Self-generated: the headless run's trace (its tick lines and world
  // lines) up to the next day as this simulation first gave it.
  EXPECT_EQ(test_support::folded_lines(upToNextDay(*windowed)), "81b785927ff7f6cc x3389") << "a wide window";
}

// The card the runs start from (only when asked for, by the tests above):
// the game's lists from the run's disc, a new save file, and player 1 saved
// on the world map after the day QUISTAL_STORY_DAY_SAVE_DAY names (the day
// counter's, from 0; the second by default), on course 0.
class StoryDaySaveWriter : public system_test::SystemTest {};

TEST_F(StoryDaySaveWriter, WritesTheSecondDayOnTheMap) {
  const char* folder = std::getenv("QUISTAL_STORY_DAY_SAVE");
  if (folder == nullptr) GTEST_SKIP() << "run by the story days' run";
  kit().insertDisc(discFiles());
  system_test::begin_story_save();
  ASSERT_GE(Game::stageList->getCourseCount(), 1);
  Game::TimeMgr clock;
  Game::TimeMgr* const wasClock = Game::timeMgr;
  Game::timeMgr = &clock;
  const char* day = std::getenv("QUISTAL_STORY_DAY_SAVE_DAY");
  clock.mDayCount = day != nullptr ? static_cast<std::uint32_t>(std::atoi(day)) : kSavedDay;
  system_test::StorySaveCard card(folder);
  ASSERT_EQ(card.error(), "");
  Game::PlayData& d = *Game::playData;
  d.visitCourse(0);
  d.mCaveSaveData.mCurrentCourse = 0;
  // Saved between days: the story resumes on the world map.
  d.mSaveFlag = 1;
  ASSERT_EQ(card.savePlayer(), "");
  Game::timeMgr = wasClock;
  std::printf("story-day-save-written\n");
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
