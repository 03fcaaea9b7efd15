// The video module's output-aspect rules.
#include "qstl/video/video.h"

#include <gtest/gtest.h>

#include "qstl/settings_enums.h"
#include "video/video_testing.h"

namespace {

using qstl::AspectRatio;
using qstl::video::choose_aspect;

uint8_t as_byte(AspectRatio a) { return static_cast<uint8_t>(a); }

TEST(VideoAspect, AutoFollowsTheWindowBetweenTheLimits) {
  const auto narrow = choose_aspect(as_byte(AspectRatio::automatic), 1280.0f / 1024.0f, false, false);
  EXPECT_EQ(narrow.width, 608);
  EXPECT_EQ(narrow.height, 448);
  EXPECT_EQ(choose_aspect(as_byte(AspectRatio::automatic), 1024.0f / 768.0f, false, false).width, 0);
  EXPECT_EQ(choose_aspect(as_byte(AspectRatio::automatic), 2560.0f / 1080.0f, false, false).width, 0);
  const auto widest = choose_aspect(as_byte(AspectRatio::automatic), 5120.0f / 1000.0f, false, false);
  EXPECT_EQ(widest.width, 2188);
  EXPECT_EQ(widest.height, 448);
}

TEST(VideoAspect, FixedShapesHoldAndTheStartMenu) {
  EXPECT_EQ(choose_aspect(as_byte(AspectRatio::wide_21_9), 2.0f, false, false).width, 64);
  EXPECT_EQ(choose_aspect(as_byte(AspectRatio::wide_21_9), 2.0f, false, false).height, 27);
  EXPECT_EQ(choose_aspect(as_byte(AspectRatio::wide_16_10), 2.0f, false, false).height, 10);
  EXPECT_EQ(choose_aspect(as_byte(AspectRatio::original), 2.0f, false, false).width, 608);
  EXPECT_EQ(choose_aspect(as_byte(AspectRatio::stretch), 2.0f, false, false).width, 0);
  // The picture book holds the console frame unless the picture is stretched.
  EXPECT_EQ(choose_aspect(as_byte(AspectRatio::wide_16_9), 2.0f, false, true).width, 608);
  EXPECT_EQ(choose_aspect(as_byte(AspectRatio::stretch), 2.0f, false, true).width, 0);
  // While the start menu is in front the output follows the window.
  EXPECT_EQ(choose_aspect(as_byte(AspectRatio::original), 2.0f, true, true).width, 0);
}

TEST(VideoModule, DoesNothingBeforeInit) {
  qstl::video::testing::reset();  // an earlier test in the process may have brought it up
  EXPECT_FALSE(qstl::video::initialized());
  EXPECT_FALSE(qstl::video::apply_msaa_live(8));
  qstl::video::apply_settings();  // no runtime calls before init
}

}  // namespace
