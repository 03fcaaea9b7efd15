// What the program's window shows under Xvfb after real presents: the game
// image cleared to a known colour, letterboxed by a 16:9 aspect override in
// a 4:3 window. The screen is grabbed over X11 and kept as a PNG artefact
// in the build folder (test-artifacts/window_screenshot.png). On an X server
// of its own, so no other test's window covers it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "gfx/frame/frame.h"
#include "gfx/frame/render_worker.h"
#include "gpu_fixture.h"
#include "png_artifact.h"
#include "support/artifacts.h"
#include "support/xvfb_server.h"
#include "vesper/window.h"
#include "vx/state.h"

namespace vesper::test {
namespace {

using test_support::Rgb;

bool near(const Rgb& p, const Rgb& q) {
  return std::abs(p.r - q.r) <= 1 && std::abs(p.g - q.g) <= 1 && std::abs(p.b - q.b) <= 1;
}

TEST(PresentScreenshot, WindowShowsTheClearedLetterboxedImage) {
  const test_support::XvfbServer server(1280, 1024);
  if (!server.ok()) GTEST_SKIP() << "no Xvfb";
  const std::string display = server.display();
  if (test_support::grab_screen(display, 1, 1).empty()) GTEST_SKIP() << "no X display";
  const char* old = std::getenv("DISPLAY");
  const std::string old_display = old != nullptr ? old : "";
  setenv("DISPLAY", display.c_str(), 1);
  VesperConfig config = vulkan_config();
  const VesperInfo info = initialize_vulkan(config);
  ASSERT_EQ(info.backend, uint32_t{kVesperBackendVulkan});
  vx::state().clear_color = {0.2f, 0.4f, 0.8f, 1.0f};
  set_aspect_ratio(16, 9);
  std::vector<Rgb> pixels;
  const Rgb blue{51, 102, 204}, black{0, 0, 0};
  const int width = info.windowSize.native_width, height = info.windowSize.native_height;
  for (int attempt = 0; attempt < 50; ++attempt) {
    update();  // applies the deferred resize
    if (begin_frame()) end_frame(true);
    gfx::wait_idle();
    pixels = test_support::grab_screen(display, width, height);
    ASSERT_EQ(pixels.size(), size_t(width) * height);
    if (near(pixels[size_t(height / 2) * width + width / 2], blue) && near(pixels[width / 2], black)) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  const auto artefact = test_support::artifact_path("window_screenshot.png");
  EXPECT_TRUE(write_png(artefact, pixels, width, height)) << artefact;
  vesper::shutdown();
  if (old_display.empty()) {
    unsetenv("DISPLAY");
  } else {
    setenv("DISPLAY", old_display.c_str(), 1);
  }

  // 1280 x 720 in 1280 x 960: bars of 120 rows above and below.
  auto at = [&](int x, int y) { return pixels[size_t(y) * width + x]; };
  EXPECT_TRUE(near(at(640, 480), blue));
  EXPECT_TRUE(near(at(0, 120), blue));
  EXPECT_TRUE(near(at(1279, 839), blue));
  EXPECT_TRUE(near(at(640, 119), black));
  EXPECT_TRUE(near(at(640, 840), black));
  EXPECT_TRUE(near(at(5, 5), black));
}

}  // namespace
}  // namespace vesper::test
