// The fog manager's settings as the decoded VX state shows them.
#include "sysVTU/FogMgr.h"

#include <gtest/gtest.h>

#include "Quarto/Q2D/Q2DTestVX.h"
#include "sysCommonU/Camera.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/Viewport.h"

namespace {

// Calls set() and off() inside DecodedVX::run and reads the fog from the decoded state, so the
// checks cover what was sent, not the manager's own fields. The order set, off, set shows that
// off() clears the type but loses no settings. The colour accessors come last and need no run.
TEST(FogMgr, TheDefaultFogReachesTheVXStateAndOffKeepsItsSettings) {
  q2d_test::DecodedVX vx;
  FogMgr fog;
  EXPECT_STREQ(fog.getName(), "フォグマネージャ");
  float projection[4][4] = {{1.5f, 0, 0, 0}, {0, 2.0f, 0, 0}, {0, 0, -1.0f, -2.0f}, {0, 0, -1.0f, 0}};
  ASSERT_TRUE(vx.run([&] { fog.set(10.0f, 128000.0f, projection); }));
  const auto& f = vx.state().fog;
  EXPECT_EQ(f.type, 2u);
  // a = far x near / ((end - start) x (far - near)), b = far / (far - near).
  EXPECT_NEAR(f.a, 10.0f * 128000.0f / (2384.0f * 127990.0f), 1e-6f);  // held in 11 bits
  // With these planes a is about 0.004195 and b about 1.000078, so the 1e-6 tolerance still tells
  // b from a plain 1.
  EXPECT_NEAR(f.b, 128000.0f / 127990.0f, 1e-6f);
  EXPECT_FLOAT_EQ(f.color[0], 0xAD / 255.0f);
  EXPECT_FLOAT_EQ(f.color[1], 0xB1 / 255.0f);
  EXPECT_FLOAT_EQ(f.color[2], 0xFC / 255.0f);
  EXPECT_EQ(f.range_enabled, 1);
  EXPECT_EQ(f.range_center, 304) << "half the 608-wide frame buffer";

  ASSERT_TRUE(vx.run([&] { fog.off(); }));
  EXPECT_EQ(vx.state().fog.type, 0u);
  EXPECT_FLOAT_EQ(vx.state().fog.color[0], 0xAD / 255.0f) << "the colour stays";
  ASSERT_TRUE(vx.run([&] { fog.set(10.0f, 128000.0f, projection); }));
  EXPECT_EQ(vx.state().fog.type, 2u) << "a later set restores the stored settings";

  const std::uint8_t red[4] = {0xFF, 0x10, 0x20, 0x80};
  fog.setColor(red);
  // Zeroed first, so the bytes checked below must have been written by getColor().
  std::uint8_t out[4] = {};
  fog.getColor(out);
  EXPECT_EQ(out[1], 0x10);
  EXPECT_EQ(out[3], 0x80);
}

}  // namespace
