// "Reset Window Size" on a real window: a private X server with a window
// manager that maximises, goes full screen and, on leaving either, gives
// the window back the place it had before, as desktop window managers do.
// From a maximised and from a full-screen window of a size of the user's
// own, the reset ends windowed at 1280 x 960 in the middle of the screen,
// and the recorded window size is back at its default.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "qstl/settings/settings.h"
#include "qstl/video/video.h"
#include "support/window_manager.h"
#include "support/xvfb_server.h"
#include "vesper/window.h"

namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

struct Placement {
  int x = 0, y = 0, width = 0, height = 0;
  bool maximised = false, fullscreen = false;
  bool operator==(const Placement&) const = default;
};

// Where the window is once the server and the window manager are done with
// every request made so far: the same for a fifth of a second.
Placement placement(SDL_Window* window) {
  SDL_PumpEvents();
  Placement p;
  SDL_GetWindowPosition(window, &p.x, &p.y);
  SDL_GetWindowSize(window, &p.width, &p.height);
  const SDL_WindowFlags flags = SDL_GetWindowFlags(window);
  p.maximised = (flags & SDL_WINDOW_MAXIMIZED) != 0;
  p.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
  return p;
}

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

TEST(ResetWindowSize, FromAMaximisedOrFullScreenWindowEndsWindowedAndCentred) {
  test_support::XvfbServer server(kScreenWidth, kScreenHeight);
  if (!server.ok()) GTEST_SKIP() << "Xvfb did not start";
  const char* old_display = std::getenv("DISPLAY");
  const std::string restore_display = old_display != nullptr ? old_display : "";
  setenv("DISPLAY", server.display().c_str(), 1);
  // Before the window layer connects: SDL looks for a window manager once.
  test_support::WindowManager manager(server.display());
  ASSERT_TRUE(manager.ok());
  ASSERT_TRUE(vesper::window::initialize());
  ASSERT_TRUE(vesper::window::create_window(kVesperBackendNull));
  vesper::window::show();
  SDL_Window* window = vesper::window::get_sdl_window();
  ASSERT_NE(window, nullptr);

  auto& video = qstl::settings().video;
  struct Case {
    const char* state;
    std::function<void()> enter;
  };
  const Case cases[] = {
      {"maximised", [&] { SDL_MaximizeWindow(window); }},
      {"fullscreen",
       [&] {
         video.fullscreen.set(true);
         vesper::window::set_fullscreen(true);
       }},
  };
  for (const Case& c : cases) {
    // A size and place of the user's own, which the window manager gives
    // back when the window leaves the state.
    SDL_SetWindowSize(window, 800, 600);
    SDL_SetWindowPosition(window, 50, 40);
    video.windowWidth.set(800);
    video.windowHeight.set(600);
    const Placement before = settled(window);
    ASSERT_EQ(before.width, 800) << c.state;
    c.enter();
    const Placement entered = settled(window);
    ASSERT_TRUE(entered.maximised || entered.fullscreen) << c.state << ": the window manager took no state";
    ASSERT_EQ(entered.width, kScreenWidth) << c.state;

    qstl::video::reset_window();
    EXPECT_FALSE(video.fullscreen.get()) << c.state;
    EXPECT_EQ(video.windowWidth.get(), 0) << c.state;
    EXPECT_EQ(video.windowHeight.get(), 0) << c.state;
    const Placement after = settled(window);
    EXPECT_FALSE(after.maximised) << c.state;
    EXPECT_FALSE(after.fullscreen) << c.state;
    EXPECT_EQ(after.width, 1280) << c.state;
    EXPECT_EQ(after.height, 960) << c.state;
    EXPECT_EQ(after.x, (kScreenWidth - 1280) / 2) << c.state;
    EXPECT_EQ(after.y, (kScreenHeight - 960) / 2) << c.state;
  }
  EXPECT_GE(manager.requests(), 4) << "each state entered and left through the window manager";

  video.fullscreen.reset();
  video.windowWidth.reset();
  video.windowHeight.reset();
  vesper::window::shutdown();
  if (old_display != nullptr) {
    setenv("DISPLAY", restore_display.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

}  // namespace
