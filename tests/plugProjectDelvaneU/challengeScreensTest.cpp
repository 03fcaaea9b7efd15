// The challenge screens' layouts over the test archives: the select's
// main layout (its animations, its texts drawn last and the shimmer's
// schedule), the result's loop animation, the ribbon layout, and the
// one-player/two-player window's slide, glows, labels and warning.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Delvane/challengeScreens.h"
#include "Quarto/Q2D/Q2DPane.h"
#include "Quarto/QUtility/QUTGamePad.h"
#include "cw/ScreenAnims.h"
#include "cw/ScreenWidgets.h"
#include "plugProjectDelvaneU/DelvaneFixture.h"
#include "qstl/os/rng.h"
#include "support/challenge_files.h"
#include "support/rarc_writer.h"
#include "sysVTU/Graphics.h"

namespace {

using Delvane::TChallengePlayModeScreen;
using Delvane::TChallengeSelectChoice;

class DrawCounter : public T2DScreen::CallBackNode, public QKRHeapObject {
 public:
  void draw(Graphics&, Q2DGrafContext&) override { ++mDraws; }
  int mDraws = 0;
};

class ChallengeScreens : public delvane_test::DelvaneTest {
 protected:
  void SetUp() override {
    DelvaneTest::SetUp();
    qstl::rng::srand(98);
    TChallengeSelectChoice::sOnePlayer = true;
    TChallengeSelectChoice::sTwoPlayerAvailable = true;
  }
  void useSelect() { mount(test_support::challenge_select_archive()); }
  void useResult() { mount(test_support::challenge_result_archive()); }
  std::string userText(T2DScreen::Mgr* screen, const char* tag) {
    const Q2DPane* pane = screen->findByTag(Q2DTag(tag));
    if (pane == nullptr) return "(none)";
    std::string s;
    for (int shift = 56; shift >= 0; shift -= 8) {
      const char c = static_cast<char>(pane->getUserInfo() >> shift & 0xFF);
      if (c != 0) s += c;
    }
    return s;
  }
  Graphics graphics_;
  Q2DOrthoGraph graph_{0.0f, 0.0f, 640.0f, 480.0f, -1.0f, 1.0f};
};

// Animation 0 runs on its own; animation 1, when there is one, takes
// animation 0's frame before it steps; an empty second slot is left
// alone.
TEST_F(ChallengeScreens, TheSecondAnimationFollowsTheFirstAndASingleSlotTouchesOnlyIt) {
  useSelect();
  struct Case {
    int slots;
    int added;
  };
  for (const Case c : {Case{1, 1}, Case{2, 1}, Case{2, 2}}) {
    Delvane::TChallengeScreen s(archive_, c.slots);
    s.create("challengemodo_select.blo", 0x1040000);
    ASSERT_NE(s.mScreen, nullptr);
    s.addAnim("challengemodo_select.bck");
    if (c.added > 1) s.addAnim("challengemodo_select.bpk");
    if (c.added > 1) s.mAnims[1]->mFrame = 17.0f;
    for (int i = 0; i < 9; ++i) s.update();
    EXPECT_EQ(s.mAnimCount, c.added) << c.slots;
    EXPECT_FLOAT_EQ(s.mAnims[0]->mFrame, 4.0f) << c.slots << " " << c.added;
    if (c.added > 1) {
      EXPECT_FLOAT_EQ(s.mAnims[1]->mFrame, 4.5f) << "one step past the first's frame";
    } else if (c.slots > 1) {
      EXPECT_EQ(s.mAnims[1], nullptr);
    }
  }
  EXPECT_EQ(takeStops(), "");
}

// The two stage-name texts are the root's last two children, "Tyel1"
// last; a layout without one of the three texts stops the game.
TEST_F(ChallengeScreens, TheStageNamesAreDrawnLastAndAMissingTextStops) {
  useSelect();
  Delvane::TChallengeScreen s(archive_, 10);
  s.create("challengemodo_select.blo", 0x1040000);
  ASSERT_NE(s.mScreen, nullptr);
  std::vector<std::uint64_t> order;
  for (Q2DPane* p = s.mScreen->getFirstChild(); p != nullptr; p = p->getNextSibling()) order.push_back(p->getTag());
  ASSERT_GE(order.size(), 3u);
  EXPECT_EQ(order[order.size() - 2], Q2DTag("Tyel2"));
  EXPECT_EQ(order.back(), Q2DTag("Tyel1"));
  EXPECT_EQ(takeStops(), "");
  for (const char* missing : {"Tmapti3", "Tyel1", "Tyel2"}) {
    std::vector<test_support::HudNode> nodes = {{"Nroot", 0, 0, 640, 480}};
    for (const char* tag : {"Tmapti3", "Tyel1", "Tyel2"}) {
      if (std::string(tag) != missing) nodes.push_back({tag, 0, 0, 100, 20, -1, 1, 0, true, "x"});
    }
    layouts_.push_back(test_support::hud_layout(nodes));
    test_support::RarcWriter arc("arc");
    arc.add("a.blo", layouts_.back());
    mount(arc.build());
    Delvane::TChallengeScreen t(archive_, 1);
    t.create("a.blo", 0x1040000);
    EXPECT_NE(takeStops().find("T2Assert"), std::string::npos) << missing;
  }
}

// The shimmer waits its random frames, plays frames 0 to 32 once, holds
// at 32 and waits again between 30 and 300 frames.
TEST_F(ChallengeScreens, TheShimmerWaitsPlaysToThirtyTwoAndHolds) {
  useSelect();
  Delvane::TChallengeScreen s(archive_, 1);
  EXPECT_GE(s.mShimmerWait, 0);
  EXPECT_LT(s.mShimmerWait, 300);
  s.create("challengemodo_select.blo", 0x1040000);
  s.createPaneAnims("challengemodo_select.bck");
  ASSERT_EQ(s.mPaneAnimCount, 15);
  for (int i = 0; i < 15; ++i) {
    ASSERT_NE(s.mPaneAnims[i], nullptr);
    ASSERT_NE(s.mPaneAnims[i]->mTarget, nullptr) << i;
    EXPECT_EQ(s.mPaneAnims[i]->mTarget->getTag(), Q2DTag((std::string("Nhl_") + (i < 10 ? "0" : "") + std::to_string(i)).c_str()));
  }
  s.mShimmerWait = 5;
  for (int i = 0; i < 5; ++i) {
    s.update();
    EXPECT_FALSE(s.mShimmerRunning) << i;
    EXPECT_FLOAT_EQ(s.mPaneAnims[14]->mFrame, 32.0f) << "held while waiting";
  }
  s.update();
  ASSERT_TRUE(s.mShimmerRunning) << "the frame after the wait";
  EXPECT_GE(s.mShimmerWait, 30);
  EXPECT_LE(s.mShimmerWait, 300);
  EXPECT_LT(s.mPaneAnims[0]->mFrame, 2.0f);
  int atTwo = 0, frames = 0;
  while (s.mShimmerRunning && frames < 100) {
    s.update();
    ++frames;
    atTwo += s.isShimmerAtFrame2();
    EXPECT_LE(s.mPaneAnims[7]->mFrame, 32.0f);
  }
  EXPECT_EQ(atTwo, 1);
  EXPECT_EQ(frames, 31) << "frame 1 on the starting frame, then one a frame";
  EXPECT_EQ(s.mShimmerTimer, 0);
  for (int i = 0; i < 15; ++i) EXPECT_FLOAT_EQ(s.mPaneAnims[i]->mFrame, 32.0f) << i;
  s.update();
  EXPECT_EQ(s.mShimmerTimer, 1) << "the next wait has begun";
  EXPECT_EQ(takeStops(), "");
}

// The result's loop animation restarts at 0 on the frame it reaches 120;
// its nineteen shimmer panes include the four "Pmsen" ones.
TEST_F(ChallengeScreens, TheResultLoopRestartsAtZeroOnFrameOneHundredTwenty) {
  useResult();
  Delvane::TChallengeResultScreen s(archive_);
  EXPECT_EQ(s.mMaxAnims, 7);
  s.create("challenge_modo_result.blo", 0x1040000);
  s.createPaneAnims("challenge_modo_result.bck");
  ASSERT_EQ(s.mPaneAnimCount, 19);
  const char* const last[4] = {"Pmsen003", "Pmsen004", "Pmsen007", "Pmsen009"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.mPaneAnims[15 + i]->mTarget->getTag(), Q2DTag(last[i]));
  ASSERT_NE(s.mLoopAnim, nullptr);
  EXPECT_EQ(s.mLoopAnim->mTarget->getTag(), Q2DTag("NULL_001"));
  float highest = 0.0f;
  int wraps = 0;
  float previous = s.mLoopAnim->mFrame;
  for (int i = 0; i < 300; ++i) {
    s.update();
    const float f = s.mLoopAnim->mFrame;
    highest = std::max(highest, f);
    if (f < previous) {
      ++wraps;
      EXPECT_FLOAT_EQ(f, 0.0f);
      EXPECT_FLOAT_EQ(previous, 119.0f);
    }
    previous = f;
  }
  EXPECT_FLOAT_EQ(highest, 119.0f) << "never shown at 120 although the file runs to 129";
  EXPECT_EQ(wraps, 2);
  EXPECT_EQ(takeStops(), "");
}

// The ribbon layout: nothing moves or is drawn until started; the first
// animation holds at frame 20 while the second runs on; the texts name
// the clear or the completion.
TEST_F(ChallengeScreens, TheRibbonHoldsItsFirstAnimationAtTwentyAndNamesItsKind) {
  useResult();
  Delvane::TChallengeResultDemoScreen s(archive_);
  s.create("challenge_modo_result_demo.blo", 0x20000);
  ASSERT_NE(s.mScreen, nullptr);
  s.addAnim("challenge_modo_result_demo.bck");
  s.addAnim("challenge_modo_result_demo.bva");
  auto* draws = new DrawCounter();
  s.mScreen->addCallBack(Q2DTag("Nribons"), draws);
  for (int i = 0; i < 10; ++i) s.update();
  s.draw(graphics_, graph_);
  EXPECT_FLOAT_EQ(s.mAnims[1]->mFrame, 0.0f) << "still before the start";
  EXPECT_EQ(draws->mDraws, 0);
  s.start();
  for (int i = 0; i < 70; ++i) {
    s.update();
    EXPECT_LE(s.mAnims[0]->mFrame, 20.0f) << i;
  }
  s.draw(graphics_, graph_);
  EXPECT_EQ(draws->mDraws, 1);
  EXPECT_FLOAT_EQ(s.mAnims[0]->mFrame, 20.0f);
  EXPECT_GT(s.mAnims[1]->mFrame, 30.0f);
  EXPECT_GT(s.mRibbonAnim->mFrame, 20.0f) << "the pane animations run on too";
  for (const bool complete : {true, false}) {
    s.setRibbonText(complete);
    EXPECT_FALSE(s.mPlaying);
    EXPECT_EQ(Delvane::TChallengeResultDemoScreen::sCompleteRibbon, complete);
    for (const char* tag : {"Tribon00", "Tribon01", "Tribon02"}) {
      EXPECT_EQ(userText(s.mScreen, tag), complete ? "4872_00" : "4871_00") << tag;
    }
  }
  s.start();
  s.update();
  s.stop();
  EXPECT_FALSE(s.mPlaying);
  EXPECT_LE(s.mAnims[1]->mFrame, 0.5f);
  EXPECT_EQ(takeStops(), "");
}

class PlayModeWindow : public ChallengeScreens {
 protected:
  void SetUp() override {
    ChallengeScreens::SetUp();
    useSelect();
    window_ = new (4) TChallengePlayModeScreen(archive_);
    window_->create("challenge_modo_1p_2p.blo", 0x20000);
    ASSERT_NE(window_->mScreen, nullptr);
    window_->setSphere(archive_->loadByPath("/timg/sphere.bti"));
    draws_ = new DrawCounter();
    window_->mScreen->addCallBack(Q2DTag("Nwin"), draws_);
  }
  void TearDown() override {
    delete window_;
    QUTGamePad::mPadStatus[1].err = 0;
    ChallengeScreens::TearDown();
  }
  void frame() {
    window_->update();
    window_->draw(graphics_, graph_);
  }
  TChallengePlayModeScreen* window_ = nullptr;
  DrawCounter* draws_ = nullptr;
};

// Closed, the window draws nothing and rests at 400; opened it slides in
// over 0.3 s, rests 0.5 s and opens; closing slides it out over 0.3 s.
TEST_F(PlayModeWindow, ItSlidesInOverPointThreeSecondsAndRestsHalfASecond) {
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(draws_->mDraws, 0);
  EXPECT_FLOAT_EQ(window_->mSlide, 400.0f);
  window_->setState(TChallengePlayModeScreen::kOpening);
  int slid = 0, opened = 0;
  for (int f = 1; f <= 80 && opened == 0; ++f) {
    frame();
    if (slid == 0 && window_->mSlide <= 0.0f) slid = f;
    if (window_->mState == TChallengePlayModeScreen::kOpen) opened = f;
    if (f == 1) {
      EXPECT_NEAR(window_->mSlide, 800.0f * (1.0f - 1.0f / 18.0f), 0.5f) << "linear at first";
    }
  }
  EXPECT_NEAR(slid, 18, 1);
  EXPECT_NEAR(opened - slid, 30, 1);
  EXPECT_FLOAT_EQ(window_->mScreen->mTuneOffsetX, -15.2f);
  EXPECT_GT(draws_->mDraws, 0);
  window_->setState(TChallengePlayModeScreen::kClosing);
  int closed = 0;
  for (int f = 1; f <= 40 && closed == 0; ++f) {
    frame();
    if (window_->mState == TChallengePlayModeScreen::kClosed) closed = f;
  }
  EXPECT_NEAR(closed, 18, 1);
  EXPECT_FLOAT_EQ(window_->mSlide, -800.0f);
  const int drawn = draws_->mDraws;
  frame();
  EXPECT_FLOAT_EQ(window_->mSlide, 400.0f);
  EXPECT_EQ(draws_->mDraws, drawn);
  EXPECT_EQ(takeStops(), "");
}

// Two players without a second controller: still chosen, but the
// portraits stay dark, "nu_02" and its text are half transparent; with
// the controller the glow fills.
TEST_F(PlayModeWindow, WithoutASecondControllerTwoPlayersStayDarkAndHalfTransparent) {
  QUTGamePad::mPadStatus[1].err = -1;
  EXPECT_FALSE(Delvane::isSecondControllerConnected());
  QUTGamePad::mPadStatus[1].err = 0;
  EXPECT_TRUE(Delvane::isSecondControllerConnected());
  window_->setState(TChallengePlayModeScreen::kOpening);
  for (const bool available : {false, true}) {
    TChallengeSelectChoice::sTwoPlayerAvailable = available;
    TChallengeSelectChoice::sOnePlayer = true;
    window_->switchChoice(1.0f);
    TChallengeSelectChoice::sOnePlayer = false;
    for (int i = 0; i < 15; ++i) frame();
    EXPECT_FLOAT_EQ(window_->mGlowOne, 0.0f) << available;
    EXPECT_FLOAT_EQ(window_->mGlowTwo, available ? 1.0f : 0.0f) << available;
    EXPECT_EQ(window_->mLabelTwo->getAlpha(), available ? 255 : 128) << available;
    EXPECT_FLOAT_EQ(window_->mTwoText->mAlphaFactor, available ? 1.0f : 0.5f) << available;
    EXPECT_FLOAT_EQ(window_->mPopTwo.mAmplitude, available ? 0.25f : 0.15f) << available;
    EXPECT_FLOAT_EQ(window_->mTwoText->mBlinkPeriod, 1.0f) << "the two-player text pulses";
    EXPECT_FLOAT_EQ(window_->mOneText->mBlinkPeriod, 0.0f);
  }
  // The warning fades in over five frames in place of the help text.
  window_->mWarning = true;
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_FLOAT_EQ(window_->mWarnText->mAlphaFactor, 1.0f);
  EXPECT_FLOAT_EQ(window_->mHelpText->mAlphaFactor, 0.0f);
  EXPECT_EQ(takeStops(), "");
}

// A glow's pulse runs only while it is exactly 1.0: below, the alpha is
// the glow's own and the phase stands still.
TEST_F(PlayModeWindow, AGlowPulsesOnlyAtExactlyOne) {
  TChallengeSelectChoice::sOnePlayer = true;
  for (int f = 1; f <= 9; ++f) {
    const float phase = window_->mPulsePhase[0];
    frame();
    EXPECT_EQ(window_->mPulsePhase[0], phase) << f;
    EXPECT_EQ(window_->mGlowAlpha[0], static_cast<int>(window_->mGlowOne * 255.0f)) << f;
  }
  window_->mPulsePhase[0] = 1.5707964f;
  frame();
  ASSERT_FLOAT_EQ(window_->mGlowOne, 1.0f);
  EXPECT_NEAR(window_->mGlowAlpha[0], 180, 1) << "255 - 75 at the sine's top";
  EXPECT_EQ(window_->mGlowPanes[0]->getAlpha(), window_->mGlowAlpha[0]);
  std::vector<int> alphas;
  for (int i = 0; i < 10; ++i) {
    frame();
    alphas.push_back(window_->mGlowAlpha[0]);
  }
  EXPECT_NE(alphas.front(), alphas.back()) << "the pulse moves";
  EXPECT_EQ(window_->mGlowAlpha[1], 0) << "the other glow is empty and still";
  EXPECT_EQ(takeStops(), "");
}

TEST_F(PlayModeWindow, AMissingSphereStops) {
  window_->setSphere(nullptr);
  EXPECT_NE(takeStops().find("T2Assert"), std::string::npos);
}

}  // namespace
