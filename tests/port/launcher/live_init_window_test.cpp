// The relaunched instance puts its window back on a real window: a private
// X server with a window manager. The resume text's place moves the window
// there, its maximised mark maximises it, and a text with "y" but no "x"
// leaves the window where it is.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "qstl/launcher/live.h"
#include "qstl/runtime/restart.h"
#include "support/window_manager.h"
#include "support/xvfb_server.h"
#include "vesper/window.h"

namespace {

constexpr int kScreenWidth = 1600, kScreenHeight = 1000;

struct Placement {
  int x = 0, y = 0;
  bool maximised = false;
  bool operator==(const Placement&) const = default;
};

Placement placement(SDL_Window* window) {
  SDL_PumpEvents();
  Placement p;
  SDL_GetWindowPosition(window, &p.x, &p.y);
  p.maximised = (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
  return p;
}

// Where the window is once the server and the window manager are done: the
// same for a fifth of a second.
Placement settled(SDL_Window* window) {
  SDL_SyncWindow(window);
  Placement last = placement(window);
  int same = 0;
  for (int i = 0; i < 250 && same < 10; ++i) {
    SDL_Delay(20);
    const Placement now = placement(window);
    same = now == last ? same + 1 : 0;
    last = now;
  }
  return last;
}

TEST(LiveModeWindow, TheResumedWindowGoesBackToItsPlaceOrIsMaximised) {
  test_support::XvfbServer server(kScreenWidth, kScreenHeight);
  if (!server.ok()) GTEST_SKIP() << "Xvfb did not start";
  const char* old_display = std::getenv("DISPLAY");
  const std::string restore_display = old_display != nullptr ? old_display : "";
  setenv("DISPLAY", server.display().c_str(), 1);
  test_support::WindowManager manager(server.display());
  ASSERT_TRUE(manager.ok());
  ASSERT_TRUE(vesper::window::initialize());
  ASSERT_TRUE(vesper::window::create_window(kVesperBackendNull));
  vesper::window::show();
  SDL_Window* window = vesper::window::get_sdl_window();
  ASSERT_NE(window, nullptr);
  SDL_SetWindowSize(window, 640, 480);

  namespace live = qstl::launcher::live;
  const struct {
    const char* resume;
    Placement want;
  } cases[] = {
      {"tab=video;x=310;y=220;max=0;t=1700000000000", {310, 220, false}},
      {"y=220;max=0;t=1700000000000", {50, 40, false}},
      {"x=310;max=0", {50, 40, false}},
      {"x=310;y=220;max=1;t=1700000000000", {0, 0, true}},
  };
  for (const auto& c : cases) {
    SDL_RestoreWindow(window);
    SDL_SetWindowPosition(window, 50, 40);
    const Placement before = settled(window);
    ASSERT_FALSE(before.maximised) << c.resume;
    ASSERT_EQ(before.x, 50) << c.resume;
    live::testing::reset();
    setenv("QSTL_RESUME", c.resume, 1);
    live::read_resume_env();
    EXPECT_EQ(std::getenv("QSTL_RESUME"), nullptr) << "read once and removed";
    ASSERT_TRUE(live::resume_state().present) << c.resume;
    live::init();
    const Placement after = settled(window);
    EXPECT_EQ(after.maximised, c.want.maximised) << c.resume;
    if (!c.want.maximised) {
      EXPECT_EQ(after.x, c.want.x) << c.resume;
      EXPECT_EQ(after.y, c.want.y) << c.resume;
    }
  }
  // Without a resume text the window stays as it is.
  SDL_RestoreWindow(window);
  SDL_SetWindowPosition(window, 70, 60);
  settled(window);
  live::testing::reset();
  live::init();
  EXPECT_EQ(settled(window), (Placement{70, 60, false}));
  EXPECT_GE(manager.requests(), 1) << "the maximise went through the window manager";

  live::testing::reset();
  vesper::window::shutdown();
  if (old_display != nullptr) {
    setenv("DISPLAY", restore_display.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

}  // namespace
