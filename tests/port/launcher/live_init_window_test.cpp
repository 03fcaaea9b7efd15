// The relaunched instance puts its window back on a real window: a private
// X server with a window manager. The resume text's place moves the window
// there, its maximised mark maximises it, and a text with "y" but no "x"
// leaves the window where it is.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "qstl/launcher/live.h"
#include "qstl/runtime/restart.h"
#include "support/managed_window.h"
#include "vesper/window.h"

namespace {

constexpr int kScreenWidth = 1600, kScreenHeight = 1000;

using test_support::settled_placement;
using test_support::WindowPlacement;

TEST(LiveModeWindow, TheResumedWindowGoesBackToItsPlaceOrIsMaximised) {
  test_support::ManagedDisplay display(kScreenWidth, kScreenHeight);
  if (!display.server_ok()) GTEST_SKIP() << "Xvfb did not start";
  ASSERT_TRUE(display.manager_ok());
  ASSERT_TRUE(vesper::window::initialize());
  ASSERT_TRUE(vesper::window::create_window(kVesperBackendNull));
  vesper::window::show();
  SDL_Window* window = vesper::window::get_sdl_window();
  ASSERT_NE(window, nullptr);
  SDL_SetWindowSize(window, 640, 480);

  namespace live = qstl::launcher::live;
  const struct {
    const char* resume;
    int x, y;
    bool maximised;
  } cases[] = {
      {"tab=video;x=310;y=220;max=0;t=1700000000000", 310, 220, false},
      {"y=220;max=0;t=1700000000000", 50, 40, false},
      {"x=310;max=0", 50, 40, false},
      {"x=310;y=220;max=1;t=1700000000000", 0, 0, true},
  };
  for (const auto& c : cases) {
    SDL_RestoreWindow(window);
    SDL_SetWindowPosition(window, 50, 40);
    const WindowPlacement before = settled_placement(window);
    ASSERT_FALSE(before.maximised) << c.resume;
    ASSERT_EQ(before.x, 50) << c.resume;
    live::testing::reset();
    setenv("QSTL_RESUME", c.resume, 1);
    live::read_resume_env();
    EXPECT_EQ(std::getenv("QSTL_RESUME"), nullptr) << "read once and removed";
    ASSERT_TRUE(live::resume_state().present) << c.resume;
    live::init();
    const WindowPlacement after = settled_placement(window);
    EXPECT_EQ(after.maximised, c.maximised) << c.resume;
    if (!c.maximised) {
      EXPECT_EQ(after.x, c.x) << c.resume;
      EXPECT_EQ(after.y, c.y) << c.resume;
    }
  }
  // Without a resume text the window stays as it is.
  SDL_RestoreWindow(window);
  SDL_SetWindowPosition(window, 70, 60);
  const WindowPlacement placed = settled_placement(window);
  ASSERT_EQ(placed.x, 70);
  live::testing::reset();
  live::init();
  const WindowPlacement left = settled_placement(window);
  EXPECT_EQ(left, placed);
  EXPECT_EQ(left.y, 60);
  EXPECT_FALSE(left.maximised);
  EXPECT_GE(display.requests(), 1) << "the maximise went through the window manager";

  live::testing::reset();
  vesper::window::shutdown();
}

}  // namespace
