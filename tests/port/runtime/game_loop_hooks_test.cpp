// Game-loop hooks: reset guard, title advance, frame time before the game.
#include "qstl/runtime/game_loop_hooks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A refused request sets the notice in both cases: the text the first time, an empty string rather
// than null the second. A guard that has already refused still lets through a request made outside
// a harness run.
TEST(GameLoopHooks, HarnessRunIgnoresResetsWithOneNotice) {
  qstl::ResetGuard guard;
  const char* notice = nullptr;
  EXPECT_FALSE(guard.request(true, &notice));
  EXPECT_EQ(std::string(notice), "qstl: net: Reset Game ignored in a harness run");
  EXPECT_FALSE(guard.request(true, &notice));
  EXPECT_EQ(std::string(notice), "");
  EXPECT_TRUE(guard.request(false, &notice));
}

TEST(GameLoopHooks, ResetRaisesThePadFlagFromPortZero) {
  // Static, so the lambda can write it without a capture. It starts at -1 so that port 0 differs
  // from a hook that never ran.
  static int raised_port = -1;
  qstl::GameLoopBindings bindings;
  bindings.raise_pad_reset = [](int port) { raised_port = port; };
  qstl::set_game_loop_bindings(bindings);
  qstl::request_game_reset();  // no harness run here
  EXPECT_EQ(raised_port, 0);
  qstl::set_game_loop_bindings({});
}

TEST(GameLoopHooks, TitleAdvancesOnItsThirtiethFrameOnce) {
  for (const bool challenge : {true, false}) {
    qstl::TitleAdvance advance;
    // Frames 1 to 29 are not due and the call after the loop is the 30th. Asking for the choice
    // between them must not count as a frame.
    for (int frame = 1; frame < 30; ++frame) {
      EXPECT_FALSE(advance.due(true)) << frame;
      EXPECT_EQ(advance.choice(0, true, challenge), 0);
    }
    EXPECT_TRUE(advance.due(true));
    EXPECT_EQ(advance.choice(0, true, challenge), challenge ? 1 : 2);
    EXPECT_FALSE(advance.due(true)) << "once per process";
    EXPECT_EQ(advance.choice(0, true, challenge), 0);
  }
  qstl::TitleAdvance idle;
  for (int frame = 0; frame < 40; ++frame) EXPECT_FALSE(idle.due(false));
  EXPECT_EQ(idle.choice(0, false, false), 0) << "without a stage the player answers";
}

TEST(GameLoopHooks, FrameTimeIsZeroBeforeTheGameSystemExists) {
  qstl::set_game_loop_bindings({});
  EXPECT_EQ(qstl::frame::game_delta_time(), 0.0f);
  qstl::frame::held_sound_step();  // reaches nothing
}

}  // namespace
