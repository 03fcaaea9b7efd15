// The Delvane screens drawn for real through the kit's 2D layer and the
// renderer on lavapipe, read back, saved under test-artifacts and probed:
// the game-over picture on its upper and its lower half, the hurry-up in
// the middle of its wipe, the countdown showing 5, a scroll list clipped
// by its scissor at 4:3 and 16:9, and the graphics-state pane that draws
// nothing of its own and turns colour writes back on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "Delvane/HurryUp2D.h"
#include "Delvane/dvCounter.h"
#include "Delvane/gameOver2D.h"
#include "Delvane/scrollList.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "cw/DispMembers.h"
#include "plugProjectDelvaneU/DelvaneFixture.h"
#include "qstl/runtime/widescreen.h"
#include "runtime/widescreen_testing.h"
#include "support/artifacts.h"
#include "support/picture_probes.h"
#include "support/scratch_dir.h"
#include "sysVTU/Graphics.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vesper/vx/pixel.h"
#include "vx/state.h"

namespace {

constexpr test_support::Rgb kClear{51, 102, 153};

class DelvaneScreensGpu : public delvane_test::DelvaneTest {
 protected:
  void SetUp() override {
    DelvaneTest::SetUp();
    scene_.start(dir_.path().string());
    ASSERT_TRUE(scene_.started());
    qstl::widescreen::set_mode(false, 1, 0.0f);
    qstl::widescreen::testing::set_scale(1.0f);
  }
  void TearDown() override {
    qstl::widescreen::testing::set_scale(1.0f);
    scenes_.clear();
    scene_.stop();
    DelvaneTest::TearDown();
  }
  // Draws what `draw` draws over the clear colour and saves the picture.
  vesper::test::ScenePicture drawAndSave(const char* name, const std::function<void()>& draw) {
    vesper::vx::state().clear_color = {0.2f, 0.4f, 0.6f, 1.0f};
    EXPECT_TRUE(scene_.draw([&] {
      draw();
      vesper::vx::flush_and_publish();
    }));
    vesper::test::ScenePicture picture = scene_.read();
    EXPECT_TRUE(vesper::test::write_png(test_support::artifact_path(name), picture.pixels,
                                        static_cast<int>(picture.width), static_cast<int>(picture.height)));
    return picture;
  }
  // The pixel at a point of the 640 x 480 frame (widened like the frame).
  static test_support::Rgb at(const vesper::test::ScenePicture& p, float x, float y) {
    const float sx = qstl::widescreen::to_screen_x(x);
    return p.at(static_cast<std::uint32_t>(sx * static_cast<float>(p.width) / 640.0f),
                static_cast<std::uint32_t>(y * static_cast<float>(p.height) / 480.0f));
  }
  // A point at fractions of a pane's drawn box.
  static void inside(const Q2DPane* pane, float fx, float fy, float* x, float* y) {
    const Q2DPoint3 a = pane->getGlobalCorner(0), d = pane->getGlobalCorner(3);
    *x = a.x + (d.x - a.x) * fx;
    *y = a.y + (d.y - a.y) * fy;
  }
  static bool near(test_support::Rgb a, test_support::Rgb b, int tolerance = 10) { return test_support::colours_near(a, b, tolerance); }
  template <typename T>
  T* open(cw::Screen::DispMemberBase* member, T* object) {
    scenes_.push_back(std::make_unique<delvane_test::MemberScene>(member));
    scenes_.back()->addObject(object, archive_);
    EXPECT_TRUE(object->start(nullptr));
    return object;
  }

  test_support::ScratchDir dir_{"delvane-screens"};
  vesper::test::VxScene scene_;
  std::vector<std::unique_ptr<delvane_test::MemberScene>> scenes_;
  Graphics graphics_;
};

TEST_F(DelvaneScreensGpu, GameOverMasksOnlyItsHalf) {
  cw::Screen::DispMemberGround none;
  for (int letterbox : {1, 2}) {
    auto* over = open(&none, new Delvane::TVeskDown2D("VeskDown"));
    ASSERT_NE(over->mLayoutSet->mLayout, nullptr);
    test_support::give_layout_stages(over->mLayoutSet->mLayout);
    over->mLetterbox = letterbox;
    over->mFadeFrame = 150;
    for (int i = 0; i < 40; ++i) over->update();
    ASSERT_EQ(over->mOverAlpha, 255);
    const vesper::test::ScenePicture picture =
        drawAndSave(letterbox == 1 ? "delvane_gameover_upper.png" : "delvane_gameover_lower.png", [&] {
          VXSetPixelFmt(1, 0);
          over->draw(graphics_);
        });
    ASSERT_GT(picture.width, 0u);
    // Away from the mask's shape the effect shows; the other half keeps
    // the backdrop.
    const Q2DPane* effect = over->mLayoutSet->mLayout->findByTag(Q2DTag("efect_01"));
    float x, yUpper, yLower, unused;
    inside(effect, 0.75f, 0.25f, &x, &yUpper);
    inside(effect, 0.75f, 0.75f, &unused, &yLower);
    const test_support::Rgb upper = at(picture, x, yUpper), lower = at(picture, x, yLower);
    const test_support::Rgb shown = letterbox == 1 ? upper : lower, kept = letterbox == 1 ? lower : upper;
    EXPECT_FALSE(near(shown, kClear, 30)) << "letterbox " << letterbox << ": " << test_support::colour_text(shown);
    EXPECT_TRUE(near(shown, {0, 255, 0}, 40)) << "the green effect: " << test_support::colour_text(shown);
    EXPECT_TRUE(near(kept, kClear, 4)) << "letterbox " << letterbox << ": " << test_support::colour_text(kept);
    scenes_.clear();
  }
}

TEST_F(DelvaneScreensGpu, HurryUpMidWipeRevealsTheLeftOfItsPicture) {
  cw::Screen::DispMemberGround ground;
  ground.mHurryUp.mRatio = 0.5f;
  // 84 + 60 frames since the warning began: phase 3 at 60 of its frames.
  ground.mHurryUp.mCurrent = 0.5f + 144.5f * 0.000043f;
  auto* h = open(&ground, new Delvane::THurryUp2D());
  test_support::give_layout_stages(h->mScreen);
  for (int i = 0; i < 30; ++i) {
    ground.mHurryUp.mCurrent += 0.000043f;
    if (i < 29) h->update();
  }
  ASSERT_EQ(h->mPhase, 3);
  ASSERT_GT(h->mWhitePane->mWipeAlpha, 100);
  ASSERT_LT(h->mWhitePane->mWipeAlpha, 200);
  const vesper::test::ScenePicture picture = drawAndSave("delvane_hurryup_wipe.png", [&] {
    VXSetPixelFmt(1, 0);
    h->draw(graphics_);
  });
  float x, y;
  // Left of the wipe's edge (and of its fan) the white picture shows over
  // the light; right of it the mask still hides it.
  inside(h->mSunw, 0.03f, 0.5f, &x, &y);
  const test_support::Rgb left = at(picture, x, y);
  inside(h->mSunw, 0.97f, 0.5f, &x, &y);
  const test_support::Rgb right = at(picture, x, y);
  EXPECT_GT(left.b, right.b + 60) << "revealed " << test_support::colour_text(left) << " against masked " << test_support::colour_text(right);
  EXPECT_GT(left.r, 200) << test_support::colour_text(left);
  // The fan over the edge is translucent white.
  inside(h->mSunw, 0.45f, 0.5f, &x, &y);
  const test_support::Rgb fan = at(picture, x, y);
  EXPECT_GT(fan.r, 150) << "no colour channel is lost: " << test_support::colour_text(fan);
  inside(h->mHur2, 0.5f, 0.5f, &x, &y);
  EXPECT_TRUE(near(at(picture, x, y), {255, 0, 0}, 30)) << "the echo label: " << test_support::colour_text(at(picture, x, y));
}

TEST_F(DelvaneScreensGpu, CountdownShowsFive) {
  cw::Screen::DispMemberGround ground;
  ground.mDayEndCount.mStart = 0.0f;
  ground.mDayEndCount.mCurrent = 0.5f;
  auto* c = open(&ground, new Delvane::TDayEndCount());
  test_support::give_layout_stages(c->mScreen);
  for (int i = 0; i < 31; ++i) c->update();
  ASSERT_EQ(c->mCurrentDigit, 5);
  const vesper::test::ScenePicture picture = drawAndSave("delvane_countdown_5.png", [&] { c->draw(graphics_); });
  float x, y;
  inside(c->mCurrentDigitPane, 0.5f, 0.5f, &x, &y);
  const test_support::Rgb digit = at(picture, x, y);
  EXPECT_GT(digit.g, digit.r + 60) << "digit 5 is the green one: " << test_support::colour_text(digit);
  EXPECT_GT(digit.g, 200);
  // Beyond the digit and "gath", the backdrop.
  EXPECT_TRUE(near(at(picture, 40.0f, 40.0f), kClear, 4));
}

TEST_F(DelvaneScreensGpu, ScrollListRowsOutsideTheScissorAreLeftUntouched) {
  for (bool wide : {false, true}) {
    const float s = wide ? (16.0f / 9.0f) / (608.0f / 448.0f) : 1.0f;
    qstl::widescreen::testing::set_scale(s);
    // Rows at 100, 140, ... 260; the box clips x 200 ... 400 of rows 2 to 3.
    T2DScreen::Mgr_tuning* screen = loadNodes(test_support::list_nodes(40.0f));
    screen->mTuneScaleX = screen->mTuneScaleY = 1.0f;
    screen->mTuneOffsetX = screen->mTuneOffsetY = 0.0f;
    test_support::give_layout_stages(screen);
    auto* scissor = new Delvane::TCallbackScissor();
    scissor->mX0 = 200.0f;
    scissor->mY0 = 175.0f;
    scissor->mX1 = 400.0f;
    scissor->mY1 = 235.0f;
    screen->addCallBack(Q2DTag("row0"), scissor);
    Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
    // The callback sets the perspective port and the scissor; the rows
    // drawn after it through that port are clipped.
    const vesper::test::ScenePicture picture =
        drawAndSave(wide ? "delvane_list_16x9.png" : "delvane_list_4x3.png", [&] {
          scissor->draw(graphics_, ortho);
          static_cast<Q2DScreen*>(screen)->draw(0.0f, 0.0f, &graphics_.mPerspGraph);
          vesper::vx::set_scissor(0, 0, 640, 480);
        });
    // Row 2 (red, y 180 ... 210) inside the box, and left of it.
    EXPECT_TRUE(near(at(picture, 300.0f, 195.0f), {255, 0, 0}, 30)) << wide << " " << test_support::colour_text(at(picture, 300, 195));
    EXPECT_TRUE(near(at(picture, 175.0f, 195.0f), kClear, 4)) << wide << " left of the box: "
                                                               << test_support::colour_text(at(picture, 175, 195));
    EXPECT_TRUE(near(at(picture, 425.0f, 195.0f), kClear, 4)) << wide << " right of the box";
    // Row 0 (y 100 ... 130) above the box.
    EXPECT_TRUE(near(at(picture, 300.0f, 115.0f), kClear, 4)) << wide << " above the box";
  }
}

TEST_F(DelvaneScreensGpu, TheGraphicsStatePaneDrawsNothingAndTurnsColourBackOn) {
  // A green picture after the pane; colour writes off before the draw.
  T2DScreen::Mgr_tuning* screen =
      loadNodes({{"N", 0, 0, 640, 480}, {"Pafter", 360, 200, 100, 100, test_support::kGreen, 1}});
  screen->mTuneScaleX = screen->mTuneScaleY = 1.0f;
  screen->mTuneOffsetX = screen->mTuneOffsetY = 0.0f;
  test_support::give_layout_stages(screen);
  auto* pane = new (4) Delvane::TVXSetPane(Q2DTag("test"), Q2DBox{100.0f, 200.0f, 200.0f, 300.0f}, "red.bti",
                                           0x1100000);
  Q2DPane* root = screen->findByTag(Q2DTag("N"));
  root->prependChild(pane);
  Q2DOrthoGraph ortho(0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f);
  const vesper::test::ScenePicture picture = drawAndSave("delvane_vxset_pane.png", [&] {
    ortho.setPort();
    vesper::vx::set_color_update(false);
    static_cast<Q2DScreen*>(screen)->draw(0.0f, 0.0f, &ortho);
  });
  EXPECT_TRUE(near(at(picture, 150.0f, 250.0f), kClear, 4)) << "its own box: " << test_support::colour_text(at(picture, 150, 250));
  EXPECT_TRUE(near(at(picture, 410.0f, 250.0f), {0, 255, 0}, 30)) << "drawn after it: " << test_support::colour_text(at(picture, 410, 250));
}

}  // namespace
