// The per-tick trace line: every field in its place, told apart by value,
// and nothing printed outside a run that asked for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "sysVTU/GameFlow.h"
#include "sysVTU/TickTrace.h"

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
  // No harness run asked for the trace here: nothing is printed.
  testing::internal::CaptureStdout();
  TickTrace::emit();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
