// The widescreen scale, the 2D mapping and the HUD anchors.
#include "qstl/runtime/widescreen.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "runtime/widescreen_testing.h"

namespace {

namespace ws = qstl::widescreen;

// Checks the widescreen scale, the x mapping, the suspend and hold counts and the HUD anchors.
// scale_for_output takes all its inputs as arguments and is tested without the fixture. The other
// functions read a scale and mode kept inside ws, which set_scale and set_mode write. That state
// outlives a test, so the fixture sets the mode before each one and puts scale 1 and the mode back
// afterwards.
class WidescreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ws::set_mode(false, 1, 16.0f / 9.0f); }
  void TearDown() override {
    ws::testing::set_scale(1.0f);
    ws::set_mode(false, 1, 16.0f / 9.0f);
  }
};

TEST(WidescreenScale, FollowsTheOutputShape) {
  // The scale is the output's shape over the 608 by 448 frame's: 1.7778 / 1.3571 = 1.31. 10000 by
  // 1000 would give 7.37 and is capped at 3.6.
  EXPECT_NEAR(ws::scale_for_output(1280, 720, false, false), 1.31f, 0.005f);
  EXPECT_EQ(ws::scale_for_output(640, 480, false, false), 1.0f);  // below 1.002
  EXPECT_NEAR(ws::scale_for_output(3840, 800, false, false), 3.54f, 0.005f);
  EXPECT_EQ(ws::scale_for_output(10000, 1000, false, false), 3.6f);
  EXPECT_EQ(ws::scale_for_output(1280, 720, true, false), 1.0f) << "held";
  EXPECT_EQ(ws::scale_for_output(1280, 720, false, true), 1.0f) << "stretched";
  EXPECT_EQ(ws::scale_for_output(0, 720, false, false), 1.0f);
}

TEST_F(WidescreenTest, ScissorsMapIntoTheCompressedFrame) {
  ws::testing::set_scale(2.0f);
  const auto whole = ws::map_scissor(0, 0, 608, 448);
  EXPECT_EQ(whole.x, 0u);
  EXPECT_EQ(whole.width, 608u);
  const auto part = ws::map_scissor(100, 0, 200, 448);
  // x shrinks towards the centre at 304: 304 + (100 - 304) / 2 = 202, and the width 200 / 2 = 100.
  // The full-width scissor above is exempt and still covers the whole frame.
  EXPECT_EQ(part.x, 202u);
  EXPECT_EQ(part.width, 100u);
  ws::set_mode(false, 2, 0.0f);  // a stretched HUD: 2D as at scale 1
  EXPECT_EQ(ws::map_scissor(100, 0, 200, 448).x, 100u);
  EXPECT_EQ(ws::to_screen_x(100.0f), 100.0f);
}

TEST_F(WidescreenTest, SuspendAndHoldCountAndNeverGoNegative) {
  ws::testing::set_scale(2.0f);
  ws::resume();  // without a suspend: stays 0
  EXPECT_EQ(ws::effective_scale(), 2.0f);
  ws::suspend();
  EXPECT_EQ(ws::effective_scale(), 1.0f);
  ws::resume();
  EXPECT_EQ(ws::effective_scale(), 2.0f);
  ws::hold(false);
  EXPECT_FALSE(ws::held());
  ws::hold(true);
  EXPECT_TRUE(ws::held());
  ws::hold(false);
  EXPECT_FALSE(ws::held());
}

TEST_F(WidescreenTest, HudAnchors) {
  EXPECT_EQ(ws::anchor_kind("vesk.blo"), -1);
  EXPECT_EQ(ws::anchor_kind("sensor.blo"), 1);
  EXPECT_EQ(ws::anchor_kind("sun_meter.blo"), 2);
  EXPECT_EQ(ws::anchor_kind("other.blo"), 0);
  EXPECT_EQ(ws::anchor_kind(nullptr), 0);
  // The variable must take effect although anchor_kind has already run. The x entry turns the
  // built-in 1 of sensor.blo into 0.
  setenv("QSTL_HUD_ANCHORS", "vesk.blo:R,sensor.blo:x,gr_tufflet.blo:RR", 1);
  EXPECT_EQ(ws::anchor_kind("vesk.blo"), 1);
  EXPECT_EQ(ws::anchor_kind("sensor.blo"), 0);
  EXPECT_EQ(ws::anchor_kind("gr_tufflet.blo"), 1) << "no exact entry: the built-in kind";
  unsetenv("QSTL_HUD_ANCHORS");

  // A 21:9 output with the HUD limited to 16:9 moves out by about 94 units.
  ws::testing::set_scale(ws::scale_for_output(2560, 1080, false, false));
  EXPECT_NEAR(ws::anchor_offset(1), (1.7777778f / 1.3571428f - 1.0f) * 304.0f, 0.01f);
  EXPECT_NEAR(ws::anchor_offset(1), 94.2f, 0.5f);
  EXPECT_EQ(ws::anchor_offset(-1), -ws::anchor_offset(1));
  EXPECT_EQ(ws::anchor_offset(2), 0.0f);
  ws::set_mode(false, 0, 0.0f);  // centred HUD
  EXPECT_EQ(ws::anchor_offset(1), 0.0f);
}

}  // namespace
