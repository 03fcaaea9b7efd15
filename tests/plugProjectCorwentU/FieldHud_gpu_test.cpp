// The field HUDs drawn for real: the ground HUD, the cave HUD and the
// treasure sensor from the layouts of the HUD test files with their digit
// and colour textures, driven for 120 frames by a scripted record
// sequence through the game 2D manager, drawn through the kit's 2D layer
// and the renderer on lavapipe at 4:3 and 16:9, read back, saved under
// test-artifacts and probed: counter digits, a gauge pin at its pulse's
// alpha, the life gauge's fan, the sun meter's stretched end (the mode-2
// offset) and the needle's drawn angle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "cw/FieldHud.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "cw/ScreenTags.h"
#include "qstl/runtime/widescreen.h"
#include "runtime/widescreen_testing.h"
#include "support/artifacts.h"
#include "support/picture_probes.h"
#include "support/scratch_dir.h"
#include "sysCommonU/SysMath.h"
#include "sysVTU/Graphics.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/vx/shadow.h"
#include "vx/state.h"

namespace {

using namespace cw::Screen;
using cw::newScreen::ObjCave;
using cw::newScreen::ObjGround;

constexpr test_support::Rgb kClear{51, 102, 153};

test_support::Rgb rgbOf(std::uint32_t rgba) {
  return {static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
          static_cast<std::uint8_t>(rgba >> 8)};
}

class FieldHudGpu : public screen_test::Game2DTest {
 protected:
  void SetUp() override {
    Game2DTest::SetUp();
    scene_.start(dir_.path().string());
    ASSERT_TRUE(scene_.started());
    qstl::widescreen::set_mode(false, 1, 0.0f);
    qstl::widescreen::testing::set_scale(1.0f);
  }
  void TearDown() override {
    qstl::widescreen::testing::set_scale(1.0f);
    scene_.stop();
    Game2DTest::TearDown();
  }
  // Draws the current scene and saves the picture.
  vesper::test::ScenePicture drawAndSave(const char* name) {
    Graphics graphics;
    vesper::vx::state().clear_color = {0.2f, 0.4f, 0.6f, 1.0f};
    EXPECT_TRUE(scene_.draw([&] {
      screens_->draw(graphics);
      vesper::vx::flush_and_publish();
    }));
    vesper::test::ScenePicture picture = scene_.read();
    EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path(name), picture.pixels,
                                        static_cast<int>(picture.width), static_cast<int>(picture.height)));
    return picture;
  }
  // The pixel at a point of the 640 x 480 layout space, compressed like
  // the frame.
  static test_support::Rgb at(const vesper::test::ScenePicture& p, float x, float y) {
    const float sx = qstl::widescreen::to_screen_x(x);
    return p.at(static_cast<std::uint32_t>(sx * static_cast<float>(p.width) / 640.0f),
                static_cast<std::uint32_t>(y * static_cast<float>(p.height) / 480.0f));
  }
  static void centre(const Q2DPane* pane, float* x, float* y) { getPaneCenter(pane, x, y); }
  static bool near(test_support::Rgb a, test_support::Rgb b, int tolerance = 10) { return test_support::colours_near(a, b, tolerance); }
  static void giveListStages(HudScreenList& list) {
    for (int i = 0; i < list.mCount; ++i) test_support::give_layout_stages(list.mScreens[i]);
  }
  ObjGround* openGround(DispMemberGround& member) {
    screens_->openGround(member);
    settle();
    auto* g = static_cast<ObjGround*>(mgr()->getCurrentScene()->searchObj("ground screen"));
    if (g != nullptr) giveListStages(g->mList);
    return g;
  }
  // The scripted day: creatures join and the first captain gets hurt.
  void driveGround(DispMemberGround& member) {
    for (int frame = 0; frame < 120; ++frame) {
      member.mCounters.mDayTime = 0.2f + 0.004f * static_cast<float>(frame);
      member.mCounters.mOwnedTotal = 1200 + frame / 20;
      member.mNavi[0].mLife = frame < 30 ? 1.0f : 0.3f;
      member.mNavi[0].mSquad = 5 + frame / 40;
      member.mTreasureDistance = 900.0f - 5.0f * static_cast<float>(frame);
      screens_->updateDispMember(&member);
      screens_->update();
    }
  }

  test_support::ScratchDir dir_{"field-hud"};
  vesper::test::VxScene scene_;
};

TEST_F(FieldHudGpu, GroundHudAtFourThirdsShowsItsDigitsAndPins) {
  DispMemberGround member;
  member.mCounters.mDay = 2;
  member.mSensorOwned = 1;
  ObjGround* g = openGround(member);
  ASSERT_NE(g, nullptr);
  driveGround(member);
  const vesper::test::ScenePicture picture = drawAndSave("hud_ground_4x3.png");
  ASSERT_GT(picture.width, 0u);
  // The owned total's units digit: 1205 shows a 5.
  CallBack_CounterRV* owned = nullptr;
  for (CNode* n = g->mCounter->mNodes.getChild(); n != nullptr; n = n->getNext()) {
    if (auto* c = dynamic_cast<CallBack_CounterRV*>(n); c != nullptr && c->mValue == 1205) owned = c;
  }
  ASSERT_NE(owned, nullptr);
  float x, y;
  centre(owned->mDigitRecords[0].mPane, &x, &y);
  const test_support::Rgb digit = at(picture, x, y);
  EXPECT_TRUE(near(digit, rgbOf(test_support::digit_colour(5)))) << "owned units digit: " << test_support::colour_text(digit);
  centre(owned->mDigitRecords[3].mPane, &x, &y);
  EXPECT_TRUE(near(at(picture, x, y), rgbOf(test_support::digit_colour(1)))) << "owned thousands digit";
  // Captain 1's first pin pulses over the gauge at its alpha.
  const Q2DPane* pin = g->mGauges[0]->findByTag(Q2DTag("pin1"));
  ASSERT_TRUE(pin->isVisible());
  EXPECT_LT(pin->getAlpha(), 255) << "pulsing";
  centre(pin, &x, &y);
  const float a = static_cast<float>(pin->getAlpha()) / 255.0f;
  const test_support::Rgb expected{static_cast<std::uint8_t>(255.0f * a + kClear.r * (1 - a)),
                                   static_cast<std::uint8_t>(kClear.g * (1 - a)),
                                   static_cast<std::uint8_t>(kClear.b * (1 - a))};
  const test_support::Rgb seen = at(picture, x, y);
  EXPECT_TRUE(near(seen, expected, 14)) << "pin at alpha " << int(pin->getAlpha()) << ": " << test_support::colour_text(seen)
                                        << " expected " << test_support::colour_text(expected);
  // The gauge's fan: captain 2's full gauge lies over captain 1's, green.
  const Q2DPane* life = g->mGauges[1]->findByTag(Q2DTag("life"));
  centre(life, &x, &y);
  const test_support::Rgb fan = at(picture, x, y - 8.0f);
  EXPECT_TRUE(near(fan, {0, 255, 0})) << "the gauge fan: " << test_support::colour_text(fan);
}

// Below half its life a gauge shows its second pin once more over its
// centre, on top of the fan: the top gauge (captain 2) at low life.
TEST_F(FieldHudGpu, ALowGaugeDrawsItsSecondPinOverItsCentre) {
  DispMemberGround member;
  member.mCounters.mDay = 2;
  ObjGround* g = openGround(member);
  ASSERT_NE(g, nullptr);
  driveGround(member);
  for (int frame = 0; frame < 15; ++frame) {
    member.mNavi[1].mLife = 0.3f;
    screens_->updateDispMember(&member);
    screens_->update();
  }
  const vesper::test::ScenePicture picture = drawAndSave("hud_ground_low_life.png");
  ASSERT_GT(picture.width, 0u);
  const Q2DPane* life = g->mGauges[1]->findByTag(Q2DTag("life"));
  const Q2DPane* pin = g->mGauges[1]->findByTag(Q2DTag("pin2"));
  ASSERT_TRUE(pin->isVisible());
  float x, y;
  centre(life, &x, &y);
  // Beside the centre the short fan leaves the clear colour; the centre
  // itself is the red pin's.
  const test_support::Rgb beside = at(picture, x, y - 20.0f);
  EXPECT_TRUE(near(beside, {51, 102, 153})) << "beside: " << test_support::colour_text(beside);
  const test_support::Rgb seen = at(picture, x, y);
  EXPECT_GT(seen.r, beside.r + 60) << "the pin over the centre: " << test_support::colour_text(seen);
  EXPECT_LT(seen.b, beside.b - 60) << "the pin over the centre: " << test_support::colour_text(seen);
}

TEST_F(FieldHudGpu, GroundHudAtSixteenNinthsStretchesTheSunTrack) {
  qstl::widescreen::testing::set_scale((16.0f / 9.0f) / (608.0f / 448.0f));
  DispMemberGround member;
  member.mCounters.mDay = 2;
  ObjGround* g = openGround(member);
  ASSERT_NE(g, nullptr);
  driveGround(member);
  const float b = qstl::widescreen::right_anchor_offset() / g->mSunMeter->mTuneScaleX;
  ASSERT_GT(b, 1.0f) << "a wide frame has a stretch";
  EXPECT_FLOAT_EQ(g->mSunMeter->mMeter->mAppliedOffset, b);
  const vesper::test::ScenePicture picture = drawAndSave("hud_ground_16x9.png");
  // The track's goal moved right by the mode-2 offset, out into the
  // frame's widened right side.
  const Q2DPane* goal = g->mSunMeter->findByTag(Q2DTag("goal"));
  EXPECT_FLOAT_EQ(paneRect(goal).x, 216.0f + b);
  float x, y;
  centre(goal, &x, &y);
  const test_support::Rgb end = at(picture, x, y);
  EXPECT_TRUE(near(end, {255, 0, 0})) << "the goal's red: " << test_support::colour_text(end);
  // Where the goal sat before the stretch there is no red.
  const test_support::Rgb before = at(picture, x - b * g->mSunMeter->mTuneScaleX, y);
  EXPECT_FALSE(near(before, {255, 0, 0}, 60)) << test_support::colour_text(before);
}

TEST_F(FieldHudGpu, CaveHudAndSensorPictures) {
  DispMemberCave cave;
  cave.mCounters.mFloor = 3;
  cave.mSensorOwned = 1;
  cave.mSensorState = 1;
  screens_->openCave(cave, 0);
  settle();
  auto* c = static_cast<ObjCave*>(mgr()->getCurrentScene()->searchObj("cave screen"));
  ASSERT_NE(c, nullptr);
  giveListStages(c->mList);
  for (int frame = 0; frame < 120; ++frame) {
    cave.mCounters.mPokos = frame < 40 ? 0 : 75;
    cave.mTreasureDistance = 450.0f;
    screens_->updateDispMember(&cave);
    screens_->update();
  }
  const vesper::test::ScenePicture cavePicture = drawAndSave("hud_cave.png");
  ASSERT_TRUE(c->mPoko->mShown) << "the money changed 1.3 s ago";
  EXPECT_EQ(c->mPoko->mShownValue, 75u);
  float x, y;
  centre(c->mPoko->mCounter->mDigitRecords[0].mPane, &x, &y);
  EXPECT_TRUE(near(at(cavePicture, x, y), rgbOf(test_support::digit_colour(5)))) << "the money's units digit";

  // The needle at its drawn angle: a point along it is red, the pivot's
  // mirror across the upright is the body's grey.
  const Q2DPane* needle = c->mSensorScreen->findByTag(Q2DTag("Nhari"));
  const Q2DPoint3 top0 = needle->getGlobalCorner(0), top1 = needle->getGlobalCorner(1);
  const Q2DPoint3 bottom2 = needle->getGlobalCorner(2), bottom3 = needle->getGlobalCorner(3);
  const float px = (bottom2.x + bottom3.x) / 2, py = (bottom2.y + bottom3.y) / 2;
  const float tx = (top0.x + top1.x) / 2, ty = (top0.y + top1.y) / 2;
  const float drawn = std::atan2(tx - px, py - ty) * 180.0f / 3.1415927f;
  EXPECT_NEAR(std::fabs(drawn), std::fabs(needle->getRotationZ()), 0.5f) << "the corners follow the angle";
  EXPECT_GT(std::fabs(drawn), 10.0f) << "half way to the treasure the needle leans";
  const vesper::test::ScenePicture sensor = cavePicture;
  EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path("hud_sensor.png"), sensor.pixels,
                                      static_cast<int>(sensor.width), static_cast<int>(sensor.height)));
  const test_support::Rgb along = at(sensor, px + (tx - px) * 0.7f, py + (ty - py) * 0.7f);
  EXPECT_TRUE(near(along, {255, 0, 0}, 30)) << "along the needle: " << test_support::colour_text(along);
  const test_support::Rgb mirror = at(sensor, px - (tx - px) * 0.7f, py + (ty - py) * 0.7f);
  EXPECT_FALSE(near(mirror, {255, 0, 0}, 60)) << "mirrored across the upright: " << test_support::colour_text(mirror);
}

}  // namespace
