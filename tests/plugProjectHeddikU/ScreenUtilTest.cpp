// The result screens' pane fader, colour cycler and pane-tree helpers.
#include <gtest/gtest.h>

#include "Quarto/Q2D/Q2DPicture.h"
#include "hd/ScreenUtil.h"
#include "sysVTU/SystemFixture.h"

namespace {

// Builds a fresh three-level tree for each test, a screen holding a panel that holds an inner
// pane, and runs the screen utilities on it. The fader and the cycler hang on the screen's
// callback list, so each screen update moves them one frame; the tests count those frames and read
// the alpha or colour reached. The tag and alpha-tree helpers are called directly, without
// updates.
class ScreenUtil : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    screen_ = new (4) T2DScreen::Mgr();
    panel_ = new (4) Q2DPane(Q2DTag("panel"), Q2DBox{10, 20, 110, 60});
    child_ = new (4) Q2DPane(Q2DTag("inner"), Q2DBox{0, 0, 8, 8});
    screen_->appendChild(panel_);
    panel_->appendChild(child_);
    // Turned off here so that the later checks for inherited alpha can pass only if the helper
    // under test turned it on.
    child_->setInheritAlpha(false, false);
  }
  void TearDown() override {
    // Only the screen is deleted; the two panes hang in its tree and get no delete of their own.
    QKRDelete(screen_);
    SystemTest::TearDown();
  }
  T2DScreen::Mgr* screen_ = nullptr;
  Q2DPane* panel_ = nullptr;
  Q2DPane* child_ = nullptr;
};

TEST_F(ScreenUtil, FaderFadesInAndOutByItsStep) {
  EXPECT_EQ(hd::Screen::makeFadePane(nullptr, Q2DTag("panel"), 8), nullptr);
  hd::Screen::hdUtilFadePane* missing = hd::Screen::makeFadePane(screen_, Q2DTag("gone"), 8);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->getPaneCount(), 0);
  EXPECT_EQ(screen_->mNodes.getChildCount(), 0) << "not in the callback list";
  // A fader that found no pane is still an object the caller has to delete, though the screen
  // doesn't list it.
  QKRDelete(missing);

  hd::Screen::hdUtilFadePane* fader = hd::Screen::makeFadePane(screen_, Q2DTag("panel"), 8);
  ASSERT_EQ(screen_->mNodes.getChildCount(), 1);
  EXPECT_EQ(fader->getPaneCount(), 1);
  EXPECT_TRUE(child_->getInheritAlpha()) << "the whole tree inherits alpha";
  EXPECT_EQ(fader->mFadeState, hd::Screen::hdUtilFadePane::kFadingIn);
  int frames = 0;
  // The bound of 100 keeps a fade that never ends from hanging the test; the frame count then
  // fails instead.
  while (fader->mFadeState != hd::Screen::hdUtilFadePane::kShown && frames < 100) {
    screen_->update();
    ++frames;
    if (frames == 16) {
      EXPECT_EQ(panel_->getAlpha(), 128);
    }
  }
  // At 8 a frame, 31 frames reach 248 and the 32nd would reach 256, so it is held at 255 and ends
  // the fade.
  EXPECT_EQ(frames, 32);
  EXPECT_EQ(panel_->getAlpha(), 255);
  fader->fadeIn();
  EXPECT_EQ(fader->mFadeState, hd::Screen::hdUtilFadePane::kShown) << "fade-in on shown changes nothing";
  fader->fadeOut();
  for (frames = 0; fader->mFadeState != hd::Screen::hdUtilFadePane::kHidden && frames < 100; ++frames) {
    screen_->update();
  }
  EXPECT_EQ(frames, 32);
  EXPECT_EQ(panel_->getAlpha(), 0);
  fader->fadeOut();
  EXPECT_EQ(fader->mFadeState, hd::Screen::hdUtilFadePane::kHidden) << "fade-out on hidden changes nothing";
  fader->setAlpha(77);
  EXPECT_EQ(panel_->getAlpha(), 77);
  EXPECT_FALSE(fader->addPane(nullptr));
  // Deleting the fader also takes it off the screen's callback list.
  QKRDelete(fader);
  EXPECT_EQ(screen_->mNodes.getChildCount(), 0);

  // A step of 51 lands on 255 and on 0 exactly: the fade takes one more
  // frame to end there.
  fader = hd::Screen::makeFadePane(screen_, Q2DTag("panel"), 51);
  // The panel was left at alpha 77, from which steps of 51 would pass 255 in the fourth frame; six
  // frames show that a new fader starts from 0.
  for (frames = 0; fader->mFadeState != hd::Screen::hdUtilFadePane::kShown && frames < 100; ++frames) {
    screen_->update();
  }
  EXPECT_EQ(frames, 6);
  EXPECT_EQ(panel_->getAlpha(), 255);
  fader->fadeOut();
  for (frames = 0; fader->mFadeState != hd::Screen::hdUtilFadePane::kHidden && frames < 100; ++frames) {
    screen_->update();
  }
  EXPECT_EQ(frames, 6);
  EXPECT_EQ(panel_->getAlpha(), 0);
  QKRDelete(fader);
}

TEST_F(ScreenUtil, ColourCyclerIsLinearOverOneCycleAndJumpsBack) {
  // Counts the calls of the colour hook, which an update makes even while the cycler is disabled.
  struct Recorder : hd::Screen::hdUtilColorAnm {
    using hdUtilColorAnm::hdUtilColorAnm;
    void applyColour() override { ++applied; }
    int applied = 0;
  };
  auto* cycler = new Recorder(screen_, Q2DTag("panel"), 2, 60);
  EXPECT_EQ(cycler->mPane, panel_);
  cycler->mColours[0] = {0, 60, 240, 255};
  cycler->mColours[1] = {120, 0, 0, 15};
  cycler->mDefaultColour = {1, 2, 3, 4};
  screen_->update();
  EXPECT_EQ(cycler->mColour.r, 1) << "disabled: the default colour";
  cycler->mEnabled = 1;
  for (int frame = 0; frame < 60; ++frame) {
    screen_->update();
    // The colour is worked out before the frame advances, so the first enabled update gives the
    // first colour exactly. The disabled update before it must not have moved the frame.
    const float t = static_cast<float>(frame) / 60.0f;
    EXPECT_NEAR(cycler->mColour.r, 120.0f * t, 1.0f) << frame;
    EXPECT_NEAR(cycler->mColour.g, 60.0f * (1 - t), 1.0f) << frame;
    EXPECT_NEAR(cycler->mColour.b, 240.0f * (1 - t), 1.0f) << frame;
    EXPECT_NEAR(cycler->mColour.a, 255.0f - 240.0f * t, 1.0f) << frame;
  }
  // The 60th update wraps the counter. The last blend was at 59/60, red 118, and the next update
  // drops straight to 0 without blending back.
  EXPECT_EQ(cycler->mFrame, 0);
  screen_->update();
  EXPECT_EQ(cycler->mColour.r, 0) << "back to the first colour";
  // One disabled update, 60 in the cycle and one after the wrap.
  EXPECT_EQ(cycler->applied, 62);
  // Made without a screen, as the picture books do.
  hd::Screen::hdUtilColorAnm loose(nullptr, 0, 3, 50);
  EXPECT_EQ(loose.mPane, nullptr);
  // Three colours: the cycle's second half runs from the second colour to
  // the third.
  loose.mColours[0] = {0, 0, 0, 0};
  loose.mColours[1] = {100, 200, 50, 10};
  loose.mColours[2] = {200, 0, 250, 110};
  loose.mEnabled = 1;
  // With no screen to drive it, the cycler is updated by hand.
  for (int frame = 0; frame < 50; ++frame) {
    loose.update();
    if (frame == 25) {
      EXPECT_NEAR(loose.mColour.r, 100, 1);
      EXPECT_NEAR(loose.mColour.g, 200, 1);
      EXPECT_NEAR(loose.mColour.b, 50, 1);
      EXPECT_NEAR(loose.mColour.a, 10, 1);
    }
    // Three colours over 50 frames make two spans of 25. Frame 40 is 15/25 = 0.6 into the second,
    // so red is 100 + 0.6 * 100 = 160 and green 200 - 0.6 * 200 = 80.
    if (frame == 40) {
      EXPECT_NEAR(loose.mColour.r, 160, 1);
      EXPECT_NEAR(loose.mColour.g, 80, 1);
      EXPECT_NEAR(loose.mColour.b, 170, 1);
      EXPECT_NEAR(loose.mColour.a, 70, 1);
    }
  }
  QKRDelete(cycler);
}

TEST_F(ScreenUtil, NumberedTagsAndAlphaTrees) {
  // The number replaces the tag's two closing digits, tens first.
  EXPECT_EQ(hd::Screen::tagWithNumber(Q2DTag("Pnum00"), 47), Q2DTag("Pnum47"));
  EXPECT_EQ(hd::Screen::tagWithNumber(Q2DTag("Pnum00"), 0), Q2DTag("Pnum00"));
  hd::Screen::setInheritAlphaTree(screen_);
  EXPECT_TRUE(child_->getInheritAlpha());
}

}  // namespace
