// The versus HUD and the one-player challenge HUD drawn for real: opened
// through the game 2D manager from the HUD test archive, fed their records
// frame by frame, drawn through the kit's 2D layer and the renderer on
// lavapipe, read back and kept as "vs_hud.png" and "challenge_1p.png".
// Probes: every marble slot of both players (yellow or the empty cup), the
// second player's ghost and the divider between the halves; at 16:9 the
// timer's first digit in its warning colours beside a digit in its normal
// ones, and the timer's menu pane "Nmenu01" drawn moved by the
// widescreen offset while its neighbour keeps its place.
#include <gtest/gtest.h>

#include <string>

#include "Quarto/Q2D/Q2DPicture.h"
#include "cw/ChallengeScenes.h"
#include "cw/ScreenTags.h"
#include "cw/VsHud.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "qstl/runtime/widescreen.h"
#include "runtime/widescreen_testing.h"
#include "support/artifacts.h"
#include "support/picture_probes.h"
#include "support/scratch_dir.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "vesper/gpu/png_artifact.h"
#include "vesper/gpu/vx_scene.h"
#include "vx/state.h"

namespace {

using test_support::Rgb;

constexpr Rgb kClear{51, 102, 153};

Rgb rgbOf(std::uint32_t rgba) {
  return {static_cast<std::uint8_t>(rgba >> 24), static_cast<std::uint8_t>(rgba >> 16),
          static_cast<std::uint8_t>(rgba >> 8)};
}

class VsHudGpu : public screen_test::Game2DTest {
 protected:
  void SetUp() override {
    Game2DTest::SetUp();
    sys->mDeltaTime = 1.0f / 60.0f;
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
  static void giveListStages(const cw::Screen::HudScreenList& list) {
    for (int i = 0; i < list.mCount; ++i) test_support::give_layout_stages(list.mScreens[i]);
  }
  // Draws the current scene and keeps the picture under `name`.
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
  static Rgb at(const vesper::test::ScenePicture& p, float x, float y) {
    const float sx = qstl::widescreen::to_screen_x(x);
    return p.at(static_cast<std::uint32_t>(sx * static_cast<float>(p.width) / 640.0f),
                static_cast<std::uint32_t>(y * static_cast<float>(p.height) / 480.0f));
  }
  static Rgb atPane(const vesper::test::ScenePicture& p, const Q2DPane* pane) {
    float x, y;
    cw::Screen::getPaneCenter(pane, &x, &y);
    return at(p, x, y);
  }

  test_support::ScratchDir dir_{"vs-hud-gpu"};
  vesper::test::VxScene scene_;
};

// Mid-battle: player 1 holds three yellow marbles, player 2 one and its
// ghost is on with half a minute left; both panels have slid in.
TEST_F(VsHudGpu, TheTwoPlayerHudShowsBothPlayersMarblesTheGhostAndTheDivider) {
  cw::Screen::DispMemberVs member;
  member.mMarbles[0] = 3;
  member.mMarbles[1] = 1;
  member.mHideRunning[1] = 1;
  member.mHideTimer[1] = 30.0f;
  screens_->openVs(member, 0);
  settle();
  auto* hud = static_cast<cw::newScreen::ObjVs*>(mgr()->getCurrentScene()->searchObj("Vs screen"));
  ASSERT_NE(hud, nullptr);
  for (int f = 0; f < 110; ++f) {
    screens_->updateDispMember(&member);
    screens_->update();
  }
  ASSERT_EQ(hud->getState(), ::Screen::ObjBase::kMain);
  ASSERT_FLOAT_EQ(hud->mPanels[1].mScreen->mTuneOffsetY, -15.2f) << "slid in";
  ASSERT_EQ(hud->mGhost[1]->getAlpha(), 255);
  ASSERT_EQ(hud->mFinish, 0u);
  giveListStages(hud->mList);
  const vesper::test::ScenePicture picture = drawAndSave("vs_hud.png");
  ASSERT_GT(picture.width, 0u);

  // Every slot of both players: a yellow marble below the count, the grey
  // cup from it on (the own-colour copies above them stay hidden).
  const Rgb yellow = rgbOf(test_support::kHudColours[test_support::kYellow]);
  const Rgb cup = rgbOf(test_support::kHudColours[test_support::kGrey]);
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < cw::newScreen::ObjVs::kSlots; ++i) {
      const bool held = i < member.mMarbles[p];
      const Q2DPane* pane = held ? hud->mYellow[p][i] : hud->mCup[p][i];
      ASSERT_NE(pane, nullptr);
      const Rgb seen = atPane(picture, pane);
      EXPECT_TRUE(test_support::colours_near(seen, held ? yellow : cup, 30))
          << "player " << p + 1 << " slot " << i << ": " << test_support::colour_text(seen);
    }
  }
  // Player 2's ghost in full, player 1's nowhere (its place is the clear
  // colour).
  const Rgb ghost = atPane(picture, hud->mGhost[1]);
  EXPECT_TRUE(test_support::colours_near(ghost, {255, 255, 255}, 30)) << test_support::colour_text(ghost);
  const Rgb noGhost = atPane(picture, hud->mGhost[0]);
  EXPECT_TRUE(test_support::colours_near(noGhost, kClear, 12)) << test_support::colour_text(noGhost);
  // The divider: black at 200 over the clear colour.
  const float a = 200.0f / 255.0f;
  const Rgb band = at(picture, 40.0f, 224.5f);
  const Rgb dark{static_cast<std::uint8_t>(kClear.r * (1 - a)), static_cast<std::uint8_t>(kClear.g * (1 - a)),
                 static_cast<std::uint8_t>(kClear.b * (1 - a))};
  EXPECT_TRUE(test_support::colours_near(band, dark, 12)) << test_support::colour_text(band);
  const Rgb above = at(picture, 40.0f, 218.0f);
  EXPECT_TRUE(test_support::colours_near(above, kClear, 12)) << test_support::colour_text(above);
  EXPECT_EQ(panics_.only(), "");
}

using ChallengeHudGpu = VsHudGpu;

// The one-player challenge at 16:9 with ten seconds left on the first
// floor: both timer digits (1 and 0) in the warning colours, the pokos'
// digits in their normal ones; the timer's menu pane moved right by the
// widescreen offset out into the frame's widened right side, the pokos'
// pane at its moved home.
TEST_F(ChallengeHudGpu, TheOnePlayerHudAtSixteenNinthsShowsTheWarningTimerOnItsWidenedPane) {
  qstl::widescreen::testing::set_scale((16.0f / 9.0f) / (608.0f / 448.0f));
  const float offset = qstl::widescreen::right_anchor_offset();
  ASSERT_GT(offset, 1.0f) << "a wide frame has an offset";
  cw::Screen::DispMemberChallenge1P member;
  member.mTimeLeft = 10.5f;
  member.mPokosCollected = 75;
  member.mDeadTufflets = 6;
  screens_->openChallenge1P(member, 0);
  settle();
  auto* hud = static_cast<cw::newScreen::ObjChallenge1P*>(mgr()->getCurrentScene()->searchObj("challenge1P screen"));
  ASSERT_NE(hud, nullptr);
  for (int f = 0; f < 40; ++f) {
    screens_->updateDispMember(&member);
    screens_->update();
  }
  ASSERT_EQ(hud->getState(), ::Screen::ObjBase::kMain);
  ASSERT_EQ(hud->mShownSeconds, 10u);
  T2DScreen::Mgr_tuning* poko = hud->mPoko.mScreen;
  ASSERT_FLOAT_EQ(poko->mTuneOffsetX, -15.2f) << "slid in";
  ASSERT_EQ(poko->mAnchorMode, 2) << "the panel is stretched";
  // The menu panes in the layout: the timer's moved by the offset in the
  // panel's units, the pokos' by its fixed amount.
  EXPECT_FLOAT_EQ(hud->mPoko.mMenu[1]->getTranslateX(), hud->mPoko.mMenuHomeX[1] + offset / poko->mTuneScaleX);
  EXPECT_FLOAT_EQ(hud->mPoko.mMenu[0]->getTranslateX(), hud->mPoko.mMenuHomeX[0] - 293.0f);
  giveListStages(hud->mList);
  const vesper::test::ScenePicture picture = drawAndSave("challenge_1p.png");
  ASSERT_GT(picture.width, 0u);

  // The stretched panel is drawn in place, widened to the frame. A
  // picture's colour is its black plus the texture times white less black:
  // the digits' glyphs under (255, 0, 0) over (64, 0, 0), no green or blue.
  const cw::Screen::CallBack_CounterRV* timer = hud->mPoko.mTime;
  ASSERT_NE(timer, nullptr);
  const struct {
    const char* what;
    const Q2DPane* pane;
    int glyph;
    bool warning;
  } probes[] = {
      {"the timer's units", timer->mDigitRecords[0].mPane, 0, true},
      {"the timer's tens", timer->mDigitRecords[1].mPane, 1, true},
      {"the pokos' units", poko->findByTag(Q2DTag("Ppoko1")), 5, false},
  };
  for (const auto& p : probes) {
    ASSERT_NE(p.pane, nullptr) << p.what;
    const Rgb glyph = rgbOf(test_support::digit_colour(p.glyph));
    const Rgb expected = p.warning ? Rgb{static_cast<std::uint8_t>(64 + glyph.r * (255 - 64) / 255), 0, 0} : glyph;
    const Rgb seen = atPane(picture, p.pane);
    EXPECT_TRUE(test_support::colours_near(seen, expected, 20))
        << p.what << ": " << test_support::colour_text(seen) << " expected " << test_support::colour_text(expected);
  }
  // Where the units digit would be without its pane's widening there is
  // no digit.
  float x, y;
  cw::Screen::getPaneCenter(timer->mDigitRecords[0].mPane, &x, &y);
  const Rgb unwidened = at(picture, x - offset, y);
  EXPECT_TRUE(test_support::colours_near(unwidened, kClear, 12)) << test_support::colour_text(unwidened);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
