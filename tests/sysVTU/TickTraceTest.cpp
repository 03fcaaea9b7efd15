// The per-tick trace line: every field in its place, told apart by value,
// and nothing printed outside a run that asked for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sysVTU/GameFlow.h"
#include "sysVTU/TickTrace.h"
#include "sysVTU/Wipe.h"

namespace {

TEST(TickTrace, TheLineHoldsEveryFieldInItsPlace) {
  const struct {
    TickTrace::Fields fields;
    const char* line;
  } cases[] = {
      {{1, 0, -1, -1, 0, 0}, "tick 1 flag 0 boot -1 title -1 draws 0 rng 00000000"},
      {{600, 22, 10, 1, 5'000'000'000ull, 0x1A2B3C4Du},
       "tick 600 flag 22 boot 10 title 1 draws 5000000000 rng 1a2b3c4d"},
      {{4'294'967'295u, 30, 4, 3, 7, 0xFFFFFFFFu}, "tick 4294967295 flag 30 boot 4 title 3 draws 7 rng ffffffff"},
      // With the title screens: their state and the scene's.
      {{130, 22, -1, 1, 2004, 0x0BADF00Du, 2, 6},
       "tick 130 flag 22 boot -1 title 1 draws 2004 rng 0badf00d screens 2 scene 6"},
      // The line after the menu's choice.
      {{400, 22, -1, 1, 3000, 0x12345678u, 0, 1, 3},
       "tick 400 flag 22 boot -1 title 1 draws 3000 rng 12345678 screens 0 scene 1 choice 3"},
      // The story's file screen, then the game 2D manager's scene.
      {{900, 5, -1, -1, 40, 0x00C0FFEEu, -1, -1, -1, 7, 4, 2, 10014},
       "tick 900 flag 5 boot -1 title -1 draws 40 rng 00c0ffee file 7 select 4 card 2 2d 10014"},
      // In the two-player section: its state after the 2D scene.
      {{900, 24, -1, -1, 41, 0x00C0FFEEu, -1, -1, -1, -1, -1, -1, 10003, 1},
       "tick 900 flag 24 boot -1 title -1 draws 41 rng 00c0ffee 2d 10003 two 1"},
      // In the story section: its state last.
      {{1200, 22, -1, -1, 42, 0x00C0FFEEu, -1, -1, -1, -1, -1, -1, 0, -1, 3},
       "tick 1200 flag 22 boot -1 title -1 draws 42 rng 00c0ffee 2d 0 story 3"},
      // With a save prompt: its state and its card dialog's after the story's.
      {{1300, 22, -1, -1, 43, 0x00C0FFEEu, -1, -1, -1, -1, -1, -1, 20005, -1, 7, 6, 2},
       "tick 1300 flag 22 boot -1 title -1 draws 43 rng 00c0ffee 2d 20005 story 7 save 6/2"},
      // On the world map: its state and the course chosen, last.
      {{1400, 22, -1, -1, 44, 0x00C0FFEEu, -1, -1, -1, -1, -1, -1, 0, -1, 5, -1, -1, 4, 2},
       "tick 1400 flag 22 boot -1 title -1 draws 44 rng 00c0ffee 2d 0 story 5 map 4 course 2"},
      // With a current screen fader: its kind, progress bits, running and
      // covering flags, last.
      {{1500, 22, -1, -1, 45, 0x00C0FFEEu, -1, -1, -1, -1, -1, -1, 0, -1, 3, -1, -1, -1, -1, 2, 0x3F400000u, 1, 0},
       "tick 1500 flag 22 boot -1 title -1 draws 45 rng 00c0ffee 2d 0 story 3 fader 2 3f400000 1 0"},
      // With the ground HUD: the hurry-up banner and the day-end count's
      // digit, last; neither running yet, then both.
      {{1600, 22, -1, -1, 46, 0x00C0FFEEu, -1, -1, -1, -1, -1, -1, 10000, -1, 3, -1, -1, -1, -1, -1, 0, 0, 0, 0, -1},
       "tick 1600 flag 22 boot -1 title -1 draws 46 rng 00c0ffee 2d 10000 story 3 hurry 0 count -1"},
      {{1700, 22, -1, -1, 47, 0x00C0FFEEu, -1, -1, -1, -1, -1, -1, 10000, -1, 3, -1, -1, -1, -1, 2, 0x3F400000u, 1, 0,
        1, 7},
       "tick 1700 flag 22 boot -1 title -1 draws 47 rng 00c0ffee 2d 10000 story 3 fader 2 3f400000 1 0 hurry 1 count 7"},
  };
  for (const auto& c : cases) {
    char line[224];
    const int length = TickTrace::format(line, sizeof line, c.fields);
    EXPECT_STREQ(line, c.line);
    EXPECT_EQ(length, static_cast<int>(std::string(c.line).size()));
  }
  char small[8];
  TickTrace::format(small, sizeof small, cases[1].fields);
  EXPECT_STREQ(small, "tick 60");
}

TEST(TickTrace, TheCurrentFieldsFollowTheFlowAndTheSections) {
  const std::int32_t flag = GameFlow::mActiveSectionFlag;
  GameFlow::mActiveSectionFlag = 23;
  TickTrace::sBootState = 7;
  TickTrace::sTitleMode = 2;
  const TickTrace::Fields now = TickTrace::current();
  EXPECT_EQ(now.sectionFlag, 23);
  EXPECT_EQ(now.bootState, 7);
  EXPECT_EQ(now.titleMode, 2);
  TickTrace::sBootState = -1;
  TickTrace::sTitleMode = -1;
  GameFlow::mActiveSectionFlag = flag;
  // The section's current fader, each kind by its number.
  BlackFader black;
  WipeInFader in;
  WipeOutFader out;
  WipeOutInFader outIn;
  BallFader ball;
  black.mCovered = false;
  in.mProgress = 0.25f;
  in.mActive = true;
  out.mProgress = 0.375f;
  outIn.mCovering = true;
  outIn.mProgress = 0.5f;
  ball.mProgress = 0.75f;
  ball.mActive = true;
  const struct {
    WipeBase* fader;
    TickTrace::Fields expected;
  } faders[] = {
      {nullptr, {.fader = -1}},
      {&black, {.fader = 0, .faderProgress = 0x00000000u, .faderActive = 0, .faderCovered = 0}},
      {&in, {.fader = 1, .faderProgress = 0x3E800000u, .faderActive = 1, .faderCovered = 1}},
      {&out, {.fader = 2, .faderProgress = 0x3EC00000u, .faderActive = 0, .faderCovered = 0}},
      {&outIn, {.fader = 3, .faderProgress = 0x3F000000u, .faderActive = 0, .faderCovered = 1}},
      // A fader of no section kind (the ball fader) counts as its own.
      {&ball, {.fader = 4, .faderProgress = 0x3F400000u, .faderActive = 1, .faderCovered = 0}},
  };
  WipeBase* slot = nullptr;
  TickTrace::sCurrentFader = &slot;
  for (const auto& c : faders) {
    slot = c.fader;
    const TickTrace::Fields f = TickTrace::current();
    EXPECT_EQ(f.fader, c.expected.fader);
    EXPECT_EQ(f.faderProgress, c.expected.faderProgress) << f.fader;
    EXPECT_EQ(f.faderActive, c.expected.faderActive) << f.fader;
    EXPECT_EQ(f.faderCovered, c.expected.faderCovered) << f.fader;
  }
  TickTrace::sCurrentFader = nullptr;
  EXPECT_EQ(TickTrace::current().fader, -1) << "no game section";
  // No harness run asked for the trace here: nothing is printed.
  testing::internal::CaptureStdout();
  TickTrace::emit();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
