// File: tests/plugProjectCorwentU/StoryDayRun.h
//
// A day of the story in the real program, for the end-to-end runs on the
// synthetic ground course (support/story_treasure_disc.h): the disc of a
// fixture's files, a card whose first file holds a story saved between
// days (written by the game's own card manager in a child of the suite:
// `StoryTreasureSaveWriter.WritesALaterDayWithTuffletsInTheField`), the
// presses from the title into the course, and each tick's trace read back
// with the world line's tufflets, work and items.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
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
#include "support/game_run.h"
#include "support/replay_log_builder.h"
#include "support/scratch_dir.h"
#include "support/story_treasure_disc.h"
#include "support/tick_trace_fields.h"
#include "sysVTU/T2QME/MovieWindowFiles.h"

namespace story_day {

using Files = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;
using Presses = std::vector<std::pair<unsigned, std::uint16_t>>;

constexpr std::uint16_t kA = 0x0100, kB = 0x0200, kStart = 0x1000;
constexpr int kSelectData = 4, kLoadState = 2, kDayState = 3, kMapWaiting = 2, kEntryWindow = 10026;

// The course's files: the ship and a crown in the generator file, the
// collection scene's message window.
inline Files courseFiles() {
  Files files = test_support::story_treasure_program_files(150.0f, 60.0f, 400, 20);
  for (auto& file : message_test::movieWindowFiles()) files.push_back(std::move(file));
  return files;
}

// The same with the course's generator file replaced by `generators`.
inline Files courseFilesWith(const std::vector<std::uint8_t>& generators) {
  Files files = courseFiles();
  const std::string path = std::string("/") + test_support::kStoryTreasureCourse + "/defaultgen.txt";
  for (auto& [name, bytes] : files) {
    if (name == path) bytes = generators;
  }
  return files;
}

// One tick: the program's states and 2D scene, and from the world line
// the live tufflets, their work (" work A=N ...", by brain action) and
// the gates, obstacles and ways out by type (the first of each).
struct DayTick {
  struct Item {
    float life = 0.0f;
    int stage = -1, state = -1, alive = -1, counter = 0;
  };
  unsigned tick = 0;
  int screens = -1, select = -1, story = -1, map = -1, scene2d = -1;
  bool world = false;
  int tuffs = -1;
  std::string work;
  std::map<int, Item> items;

  const Item* item(int type) const {
    const auto it = items.find(type);
    return it != items.end() ? &it->second : nullptr;
  }
  // The tufflets at brain action `action`.
  int working(int action) const {
    const std::string key = " " + std::to_string(action) + "=";
    const std::size_t at = work.find(key);
    int count = 0;
    if (at != std::string::npos) std::sscanf(work.c_str() + at + key.size(), "%d", &count);
    return count;
  }
};

inline void readWorld(const std::string& s, DayTick& t) {
  t.world = true;
  const std::size_t at = s.find(" tuffs ");
  if (at != std::string::npos) std::sscanf(s.c_str() + at, " tuffs %d", &t.tuffs);
  const std::size_t work = s.find(" work ");
  if (work != std::string::npos) t.work = s.substr(work, s.find(" navi ", work) - work);
  // " iTYPE/LIFE/STAGE/STATE/ALIVE/COUNTER", the life as float bits.
  std::istringstream in(s);
  for (std::string token; in >> token;) {
    int type = 0, stage = 0, state = 0, alive = 0, counter = 0;
    unsigned life = 0;
    if (std::sscanf(token.c_str(), "i%d/%x/%d/%d/%d/%d", &type, &life, &stage, &state, &alive, &counter) != 6) continue;
    DayTick::Item item{0.0f, stage, state, alive, counter};
    std::memcpy(&item.life, &life, sizeof item.life);
    t.items.emplace(type, item);
  }
}

class StoryDayRun : public testing::Test {
 protected:
  void SetUp() override {
    test_support::DiscImageBuilder builder = test_support::game_disc_builder();
    for (const auto& [path, bytes] : discFiles()) builder.add_file(path, bytes);
    disc_ = (scratch_.path() / "story.iso").string();
    test_support::write_file(disc_, builder.build());
    std::filesystem::create_directories(data());
  }
  virtual Files discFiles() const { return courseFiles(); }
  std::filesystem::path data() const { return scratch_.path() / "qstl"; }

  // The card with the saved story and `tufflets` in the field.
  void writeSave(int tufflets) {
    test_support::write_save_in_child(
        "StoryTreasureSaveWriter.WritesALaterDayWithTuffletsInTheField",
        {{"QUISTAL_TREASURE_SAVE", data().string()}, {"QUISTAL_TREASURE_SAVE_TUFFS", std::to_string(tufflets)}},
        "treasure-save-written");
    savedCard_ = scratch_.path() / "saved.raw";
    std::filesystem::copy_file(data() / "MemoryCardA.USA.raw", savedCard_);
  }

  // A run of `ticks` from the saved card, player 1 pressing `presses` and
  // pushing the stick forward over `walk_`.
  std::vector<DayTick> run(const Presses& presses, unsigned ticks) {
    lastLog_ = (scratch_.path() / ("pads" + std::to_string(++logs_) + ".qsnl")).string();
    if (walk_.second > walk_.first) {
      test_support::ReplayLogBuilder log;
      log.seed = 7;
      log.flags = 1;
      log.add_presses(presses, ticks);
      for (unsigned t = walk_.first; t < walk_.second && t < log.records.size(); ++t) log.records[t][3] = 100;
      test_support::write_file(lastLog_, log.build());
    } else {
      test_support::write_press_log(lastLog_, presses, ticks);
    }
    std::filesystem::copy_file(savedCard_, data() / "MemoryCardA.USA.raw",
                               std::filesystem::copy_options::overwrite_existing);
    trace_ = test_support::run_traced(QUISTAL_EXE, disc_, lastLog_, ticks, scratch_.path());
    std::map<unsigned, DayTick> byTick;
    for (const std::string& s : trace_) {
      unsigned tick = 0;
      if (std::sscanf(s.c_str(), "world tick %u", &tick) == 1) {
        byTick[tick].tick = tick;
        readWorld(s, byTick[tick]);
        continue;
      }
      if (std::sscanf(s.c_str(), "tick %u", &tick) != 1) continue;
      DayTick& t = byTick[tick];
      t.tick = tick;
      test_support::read_trace_field(s, " screens ", &t.screens);
      test_support::read_trace_field(s, " select ", &t.select);
      test_support::read_trace_field(s, " story ", &t.story);
      test_support::read_trace_field(s, " map ", &t.map);
      test_support::read_trace_field(s, " 2d ", &t.scene2d);
    }
    std::vector<DayTick> ticksRead;
    for (auto& [tick, t] : byTick) ticksRead.push_back(t);
    return ticksRead;
  }
  template <typename F>
  static const DayTick* first(const std::vector<DayTick>& ticks, F f, unsigned from = 0) {
    return test_support::first_line(ticks, f, from);
  }

  // The presses from the title into the saved story's course, each timed
  // from a run without it; the tick the day begins.
  bool reachTheDay(Presses& presses, unsigned& day) {
    const std::vector<DayTick> plain = run({}, 400);
    const DayTick* prompt = first(plain, [](const DayTick& t) { return t.screens == 2; });
    if (prompt == nullptr) return false;
    presses = {{prompt->tick + 100, kStart}, {prompt->tick + 290, kA}};
    const std::vector<DayTick> files = run(presses, prompt->tick + 1200);
    const DayTick* choosing = first(files, [](const DayTick& t) { return t.select == kSelectData; }, prompt->tick + 290);
    if (choosing == nullptr) return false;
    presses.emplace_back(choosing->tick + 40, kA);
    const std::vector<DayTick> opened = run(presses, choosing->tick + 1000);
    const DayTick* waiting = first(opened, [](const DayTick& t) { return t.map == kMapWaiting; }, choosing->tick);
    if (waiting == nullptr) return false;
    // A: the entry question; A again once it takes input: into the course.
    presses.emplace_back(waiting->tick + 10, kA);
    presses.emplace_back(waiting->tick + 100, kA);
    const std::vector<DayTick> entered = run(presses, waiting->tick + 900);
    const DayTick* question = first(entered, [](const DayTick& t) { return t.scene2d == kEntryWindow; }, waiting->tick);
    if (question == nullptr) return false;
    const DayTick* load = first(entered, [](const DayTick& t) { return t.story == kLoadState; }, question->tick);
    if (load == nullptr) return false;
    const DayTick* playing = first(entered, [](const DayTick& t) { return t.story == kDayState; }, load->tick);
    if (playing == nullptr) return false;
    day = playing->tick;
    return true;
  }

  // The run's disc, pad log `pads` and card kept as `name`.iso,
  // -pads.qsnl and -card.raw among the test artifacts, for
  // scripts/check-tick-trace (TRACE_DISC, --replay and TRACE_CARD).
  void keepForTraceChecks(const std::string& name, const std::string& pads) const {
    const auto keep = std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy_file(disc_, test_support::artifact_path(name + ".iso"), keep);
    std::filesystem::copy_file(pads, test_support::artifact_path(name + "-pads.qsnl"), keep);
    std::filesystem::copy_file(savedCard_, test_support::artifact_path(name + "-card.raw"), keep);
  }

  // Ticks [first, second) of player 1's walk forward (none when empty).
  std::pair<unsigned, unsigned> walk_{0, 0};
  test_support::ScratchDir scratch_{"story-day-e2e"};
  std::string disc_;
  std::filesystem::path savedCard_;
  int logs_ = 0;
  std::vector<std::string> trace_;
  std::string lastLog_;
};

}  // namespace story_day
