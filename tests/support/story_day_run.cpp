/*
 * Finds the button presses that lead from boot to a playing story day. Each stage runs the program
 * again with the presses known so far, reads from the trace the tick at which the next screen
 * waits, and times further presses from it. This needs runs that repeat exactly: the same presses
 * must reach the same screens at the same ticks.
 */
#include "support/story_day_run.h"

#include <cstdio>

#include "support/game_run.h"
#include "support/tick_trace_fields.h"

namespace test_support {

namespace {

constexpr std::uint16_t kA = 0x0100, kStart = 0x1000;
constexpr int kPromptScreens = 2, kSelectData = 4, kMapWaiting = 2, kEntryWindow = 10026;

}  // namespace

std::vector<StoryMenuLine> story_menu_lines(const std::vector<std::string>& trace) {
  return tick_lines<StoryMenuLine>(trace, [](const std::string& s, StoryMenuLine& l) {
    read_trace_field(s, " screens ", &l.screens);
    read_trace_field(s, " select ", &l.select);
    read_trace_field(s, " story ", &l.story);
    read_trace_field(s, " map ", &l.map);
    read_trace_field(s, " 2d ", &l.scene2d);
  });
}

// Replaces whatever presses held once the prompt is found; choosing is set only on success.
bool reach_story_file_choice(const std::function<std::vector<std::string>(const StoryPresses&, unsigned)>& run,
                             StoryPresses& presses, unsigned& choosing) {
  auto lines = [&](const StoryPresses& p, unsigned ticks) { return story_menu_lines(run(p, ticks)); };
  const std::vector<StoryMenuLine> plain = lines({}, 400);
  const StoryMenuLine* prompt = first_line(plain, [](const StoryMenuLine& l) { return l.screens == kPromptScreens; });
  if (prompt == nullptr) return false;
  // Presses are timed from the prompt: seen at tick 200, it gives Start at 300 and A at 490, in a
  // run of 1400 ticks.
  presses = {{prompt->tick + 100, kStart}, {prompt->tick + 290, kA}};
  const std::vector<StoryMenuLine> files = lines(presses, prompt->tick + 1200);
  const StoryMenuLine* waiting =
      first_line(files, [](const StoryMenuLine& l) { return l.select == kSelectData; }, prompt->tick + 290);
  if (waiting == nullptr) return false;
  // The tick is copied out because waiting points into files, which ends with this call.
  choosing = waiting->tick;
  return true;
}

// Builds on the file choice's presses and appends three more. On failure presses may already hold
// some of them, while day keeps its old value.
bool reach_story_day(const std::function<std::vector<std::string>(const StoryPresses&, unsigned)>& run,
                     StoryPresses& presses, unsigned& day) {
  auto lines = [&](const StoryPresses& p, unsigned ticks) { return story_menu_lines(run(p, ticks)); };
  unsigned choosingTick = 0;
  if (!reach_story_file_choice(run, presses, choosingTick)) return false;
  presses.emplace_back(choosingTick + 40, kA);
  const std::vector<StoryMenuLine> opened = lines(presses, choosingTick + 1000);
  const StoryMenuLine* waiting =
      first_line(opened, [](const StoryMenuLine& l) { return l.map == kMapWaiting; }, choosingTick);
  if (waiting == nullptr) return false;
  // A: the entry question; A again once it takes input: into the course.
  presses.emplace_back(waiting->tick + 10, kA);
  presses.emplace_back(waiting->tick + 100, kA);
  // One run covers both presses, and the three searches below go through its lines in turn, each
  // handed the tick of the match before: entry question, loading, then the day.
  const std::vector<StoryMenuLine> entered = lines(presses, waiting->tick + 900);
  const StoryMenuLine* question =
      first_line(entered, [](const StoryMenuLine& l) { return l.scene2d == kEntryWindow; }, waiting->tick);
  if (question == nullptr) return false;
  const StoryMenuLine* load =
      first_line(entered, [](const StoryMenuLine& l) { return l.story == kStoryLoadState; }, question->tick);
  if (load == nullptr) return false;
  const StoryMenuLine* playing =
      first_line(entered, [](const StoryMenuLine& l) { return l.story == kStoryDayState; }, load->tick);
  if (playing == nullptr) return false;
  day = playing->tick;
  return true;
}

}  // namespace test_support
