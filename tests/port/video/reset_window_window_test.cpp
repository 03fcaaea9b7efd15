// "Reset Window Size" on a real window: a private X server with a window
// manager that maximises, goes full screen and, on leaving either, gives
// the window back the place it had before, as desktop window managers do.
// From a maximised and from a full-screen window of a size of the user's
// own, the reset ends windowed at 1280 x 960 in the middle of the screen,
// and the recorded window size is back at its default.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <functional>

#include "qstl/settings/settings.h"
#include "qstl/video/video.h"
#include "support/managed_window.h"
#include "vesper/window.h"

namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

using test_support::settled_placement;
using test_support::WindowPlacement;

TEST(ResetWindowSize, FromAMaximisedOrFullScreenWindowEndsWindowedAndCentred) {
  test_support::ManagedDisplay display(kScreenWidth, kScreenHeight);
  if (!display.server_ok()) GTEST_SKIP() << "Xvfb did not start";
  ASSERT_TRUE(display.manager_ok());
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
    const WindowPlacement before = settled_placement(window);
    ASSERT_EQ(before.width, 800) << c.state;
    c.enter();
    const WindowPlacement entered = settled_placement(window);
    ASSERT_TRUE(entered.maximised || entered.fullscreen) << c.state << ": the window manager took no state";
    ASSERT_EQ(entered.width, kScreenWidth) << c.state;

    qstl::video::reset_window();
    EXPECT_FALSE(video.fullscreen.get()) << c.state;
    EXPECT_EQ(video.windowWidth.get(), 0) << c.state;
    EXPECT_EQ(video.windowHeight.get(), 0) << c.state;
    const WindowPlacement after = settled_placement(window);
    EXPECT_FALSE(after.maximised) << c.state;
    EXPECT_FALSE(after.fullscreen) << c.state;
    EXPECT_EQ(after.width, 1280) << c.state;
    EXPECT_EQ(after.height, 960) << c.state;
    EXPECT_EQ(after.x, (kScreenWidth - 1280) / 2) << c.state;
    EXPECT_EQ(after.y, (kScreenHeight - 960) / 2) << c.state;
  }
  EXPECT_GE(display.requests(), 4) << "each state entered and left through the window manager";

  video.fullscreen.reset();
  video.windowWidth.reset();
  video.windowHeight.reset();
  vesper::window::shutdown();
}

}  // namespace
