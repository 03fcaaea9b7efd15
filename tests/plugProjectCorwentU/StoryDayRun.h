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
#include "support/story_day_run.h"
#include "support/story_treasure_disc.h"
#include "support/tick_trace_fields.h"
#include "sysVTU/T2QME/MovieWindowFiles.h"

namespace story_day {

using Files = std::vector<std::pair<std::string, std::vector<std::uint8_t>>>;
using Presses = test_support::StoryPresses;

constexpr std::uint16_t kA = 0x0100, kB = 0x0200;
constexpr int kDayState = test_support::kStoryDayState;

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

  // The card with the saved story and `tufflets` in the field; with
  // `growth`, for the growing course's disc, red tufflets of every head in
  // the field instead and the red onyon woken; with `nestTufflets` above
  // 0, on the story's second day, the red onyon woken and keeping that
  // many red leaf tufflets.
  void writeSave(int tufflets, bool growth = false, int nestTufflets = 0) {
    std::map<std::string, std::string> env{{"QUISTAL_TREASURE_SAVE", data().string()},
                                           {"QUISTAL_TREASURE_SAVE_TUFFS", std::to_string(tufflets)}};
    if (growth) env["QUISTAL_TREASURE_SAVE_GROWTH"] = "1";
    if (nestTufflets > 0) env["QUISTAL_TREASURE_SAVE_NEST"] = std::to_string(nestTufflets);
    test_support::write_save_in_child("StoryTreasureSaveWriter.WritesALaterDayWithTuffletsInTheField", env,
                                      "treasure-save-written");
    savedCard_ = scratch_.path() / "saved.raw";
    std::filesystem::copy_file(data() / "MemoryCardA.USA.raw", savedCard_);
  }

  // A run of `ticks` from the saved card, player 1 pressing `presses` and
  // holding the stick at `stick_` over `walk_`: its trace lines into
  // `trace_`, its pad log `lastLog_`.
  void runTrace(const Presses& presses, unsigned ticks) {
    writeLog(presses, ticks);
    std::filesystem::copy_file(savedCard_, data() / "MemoryCardA.USA.raw",
                               std::filesystem::copy_options::overwrite_existing);
    trace_ = test_support::run_traced(QUISTAL_EXE, disc_, lastLog_, ticks, scratch_.path());
  }

  // The pad log of such a run, as `lastLog_`.
  void writeLog(const Presses& presses, unsigned ticks) {
    lastLog_ = (scratch_.path() / ("pads" + std::to_string(++logs_) + ".qsnl")).string();
    if (walk_.second > walk_.first) {
      test_support::ReplayLogBuilder log;
      log.seed = 7;
      log.flags = 1;
      log.add_presses(presses, ticks);
      for (unsigned t = walk_.first; t < walk_.second && t < log.records.size(); ++t) {
        log.records[t][2] = static_cast<std::uint8_t>(stick_.first);
        log.records[t][3] = static_cast<std::uint8_t>(stick_.second);
      }
      test_support::write_file(lastLog_, log.build());
    } else {
      test_support::write_press_log(lastLog_, presses, ticks);
    }
  }

  // What a replayed run printed: its world lines and, in order, its lines
  // that start with the prefix asked for.
  struct ReplayedDay {
    std::vector<std::string> world, lines;
    // Every line of its standard output.
    std::vector<std::string> output;
  };
  // A run of the pad log `log` from the saved card, `ticks` long, recording
  // its own log into `record` when given; its exit status and problem
  // lines are checked (a failure is recorded and the output still read).
  ReplayedDay replayDay(const std::string& log, unsigned ticks, const std::string& prefix,
                        const std::string& record = "") {
    std::filesystem::copy_file(savedCard_, data() / "MemoryCardA.USA.raw",
                               std::filesystem::copy_options::overwrite_existing);
    std::vector<std::string> args = {"--headless-ticks", "--seed=7", "--tick-trace", "--replay=" + log,
                                     "--exit-after-ticks=" + std::to_string(ticks)};
    if (!record.empty()) args.push_back("--record=" + record);
    const test_support::ProcessResult r = test_support::run_game(QUISTAL_EXE, disc_, args, scratch_.path());
    EXPECT_EQ(r.exit_code, 0) << test_support::ending(r) << test_support::text_tail(r.err);
    EXPECT_EQ(test_support::problem_lines(r.err), std::vector<std::string>{});
    ReplayedDay run;
    run.world = test_support::world_lines(r.out);
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(prefix, 0) == 0) run.lines.push_back(line);
      run.output.push_back(line);
    }
    return run;
  }

  // The world lines of the last run folded with their count: the golden
  // its digests are kept as.
  std::string foldedWorld() const {
    std::vector<std::string> world;
    for (const std::string& s : trace_) {
      if (s.rfind("world tick ", 0) == 0) world.push_back(s);
    }
    return test_support::folded_lines(world);
  }

  // The same run read tick by tick.
  std::vector<DayTick> run(const Presses& presses, unsigned ticks) {
    runTrace(presses, ticks);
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

  // The presses from the title into the saved story's course; the tick
  // the day begins.
  bool reachTheDay(Presses& presses, unsigned& day) {
    return test_support::reach_story_day(
        [this](const Presses& p, unsigned ticks) {
          runTrace(p, ticks);
          return trace_;
        },
        presses, day);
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

  // Ticks [first, second) of player 1's walk (none when empty) and the
  // stick's x and y over it: forward (+100) walks the captain away from
  // the camera, along +z; right (+100) along -x.
  std::pair<unsigned, unsigned> walk_{0, 0};
  std::pair<std::int8_t, std::int8_t> stick_{0, 100};
  test_support::ScratchDir scratch_{"story-day-e2e"};
  std::string disc_;
  std::filesystem::path savedCard_;
  int logs_ = 0;
  std::vector<std::string> trace_;
  std::string lastLog_;
};

}  // namespace story_day
