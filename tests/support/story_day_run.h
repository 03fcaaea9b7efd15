// Program runs into a saved story's day: from the title's prompt, Start,
// the file select's first file, the world map's entry question into the
// course and its load, each press timed from a run without it.
//
//   test_support::StoryPresses presses;
//   unsigned day = 0;
//   ASSERT_TRUE(test_support::reach_story_day(
//       [&](const test_support::StoryPresses& p, unsigned ticks) { return traceOf(p, ticks); }, presses, day));
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace test_support {

// What a "tick N" line tells of the program's screens and states: the
// screen manager's, the file select's, the story's and the world map's
// state ids and the current 2D scene (-1 where the line has none).
struct StoryMenuLine {
  unsigned tick = 0;
  int screens = -1, select = -1, story = -1, map = -1, scene2d = -1;
};
std::vector<StoryMenuLine> story_menu_lines(const std::vector<std::string>& trace);

// Pad 1's presses: (tick, buttons), each held three ticks.
using StoryPresses = std::vector<std::pair<unsigned, std::uint16_t>>;

// The story states of the day: loading and playing.
inline constexpr int kStoryLoadState = 2;
inline constexpr int kStoryDayState = 3;

// Fills `presses` with those that take the program from the title's prompt
// to the file select waiting on its first file, and `choosing` with the
// tick it waits from (A there loads the first file). False when a step
// never came.
bool reach_story_file_choice(const std::function<std::vector<std::string>(const StoryPresses&, unsigned)>& run,
                             StoryPresses& presses, unsigned& choosing);

// Fills `presses` with those that take the program into the saved story's
// course and `day` with the tick its day begins; `run` gives the trace of
// a run of the given presses and length. False when a step never came.
bool reach_story_day(const std::function<std::vector<std::string>(const StoryPresses&, unsigned)>& run,
                     StoryPresses& presses, unsigned& day);

}  // namespace test_support
