// The window's size rules: initial size, aspect fitting and the framebuffer
// size under aspect override, internal resolution and fit to video mode.
#include <gtest/gtest.h>

#include "vesper/window.h"

namespace vesper::window {
namespace {

// Pins the window's size arithmetic with literal inputs and exact pixel results. Each case passes
// plain numbers to one function and compares the returned Size, so no window is opened and the
// tests share no state or order. The framebuffer rules are table-driven: each FramebufferCase
// reaches a single call through GetParam().
TEST(WindowSize, InitialSizeDefaultsAndMinimums) {
  // A zero in either dimension discards both: 1920 x 0 gives 1280 x 960, not 1920 x 960.
  EXPECT_EQ(initial_window_size(0, 720), (Size{1280, 960}));
  EXPECT_EQ(initial_window_size(1920, 0), (Size{1280, 960}));
  // The minimum applies to each dimension alone, without keeping the aspect: 1920 x 300 keeps its
  // width and becomes 1920 x 480.
  EXPECT_EQ(initial_window_size(320, 200), (Size{640, 480}));
  EXPECT_EQ(initial_window_size(1920, 300), (Size{1920, 480}));
  EXPECT_EQ(initial_window_size(1024, 768), (Size{1024, 768}));
}

TEST(WindowSize, FitWithinKeepsAspectInsideTheBounds) {
  struct Case {
    Size size, bounds, expected;
  };
  // The smaller of the two ratios decides. For 1280 x 960 in 1280 x 720 that is 720 / 960 = 0.75,
  // giving 960 x 720. For 4000 x 1 in 100 x 100 the height would be 0.025 and is held at 1.
  const Case cases[] = {
      {{1280, 960}, {1280, 720}, {960, 720}},    // too tall: the height decides
      {{1280, 960}, {1024, 768}, {1024, 768}},   // same aspect
      {{1920, 1080}, {1280, 1024}, {1280, 720}},  // too wide: the width decides
      {{1280, 960}, {1920, 1080}, {1280, 960}},  // fits already
      {{1280, 960}, {0, 0}, {1280, 960}},        // bounds unknown
      {{4000, 1}, {100, 100}, {100, 1}},         // never below one pixel
  };
  for (const Case& c : cases) {
    // EXPECT lets the loop go on after a mismatch, so the message has to identify the row.
    EXPECT_EQ(fit_within(c.size, c.bounds), c.expected)
        << c.size.width << "x" << c.size.height << " in " << c.bounds.width << "x"
        << c.bounds.height;
  }
}

struct FramebufferCase {
  const char* why;
  Size native;
  // 0 means no aspect override.
  float aspect;
  // 0 keeps the window's own resolution; other factors multiply the video mode's size.
  float scale;
  bool fit;
  Size video_mode;
  Size expected;
};

class Framebuffer : public ::testing::TestWithParam<FramebufferCase> {};

TEST_P(Framebuffer, FollowsTheRules) {
  const FramebufferCase& c = GetParam();
  EXPECT_EQ(framebuffer_size(c.native, c.aspect, c.scale, c.fit, c.video_mode), c.expected)
      << c.why;
}

constexpr Size kVideo{640, 480};

// The 853 is 480 * 1920 / 1080 = 853.3 with the fraction dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, Framebuffer,
    ::testing::Values(
        FramebufferCase{"no rule: the native size", {1920, 1080}, 0, 0, false, kVideo, {1920, 1080}},
        FramebufferCase{"4:3 override shrinks the width", {1920, 1080}, 4.0f / 3, 0, false, kVideo,
                        {1440, 1080}},
        FramebufferCase{"4:3 override on a tall window shrinks the height", {1000, 1000},
                        4.0f / 3, 0, false, kVideo, {1000, 750}},
        FramebufferCase{"override and factor 2 scale the video mode", {1920, 1080}, 4.0f / 3, 2,
                        false, kVideo, {1280, 960}},
        FramebufferCase{"factor 1 widens the video mode to the window", {1920, 1080}, 0, 1, false,
                        kVideo, {853, 480}},
        FramebufferCase{"fit to the video mode's aspect", {1920, 1080}, 0, 0, true, kVideo,
                        {1440, 1080}},
        FramebufferCase{"fit ignores an empty video mode", {1920, 1080}, 0, 0, true, {0, 0},
                        {1920, 1080}},
        FramebufferCase{"a zero-sized window gives at least one pixel", {0, 0}, 4.0f / 3, 0,
                        false, kVideo, {1, 1}}));

TEST(WindowSize, FitScaledGrowsTowardsTheAspect) {
  // 640 x 480 at 1.5: 960 x 720, then widened to 16:9.
  EXPECT_EQ(fit_scaled({640, 480}, 1.5f, 16.0f / 9), (Size{1280, 720}));
  // Narrower aspect: the height grows instead.
  EXPECT_EQ(fit_scaled({640, 480}, 1, 1.0f), (Size{640, 640}));
  // Scale 0 switches the aspect step off too: the 1:1 aspect that gave 640 x 640 at scale 1
  // changes nothing here.
  EXPECT_EQ(fit_scaled({640, 480}, 0, 1.0f), (Size{640, 480}));
}

}  // namespace
}  // namespace vesper::window
