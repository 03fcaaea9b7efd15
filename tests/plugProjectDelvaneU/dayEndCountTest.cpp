// The day-end and challenge-end countdowns over scripted sun values: the
// digit and its progress, the ticks (none for a digit whose hold no frame
// shows), the split-screen pair, the challenge's tint and alpha,
// a count that would begin at sunset, and the missing panes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "Delvane/dayEndCount.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "cw/DispMembers.h"
#include "plugProjectDelvaneU/DelvaneFixture.h"
#include "support/rarc_writer.h"
#include "sysVTU/Graphics.h"

namespace {

using Delvane::TDayEndCount;

class DayEndCount : public delvane_test::DelvaneTest {
 protected:
  void TearDown() override {
    scenes_.clear();
    DelvaneTest::TearDown();
  }
  template <typename Count = TDayEndCount>
  Count* open(cw::Screen::DispMemberBase* member) {
    scenes_.push_back(std::make_unique<delvane_test::MemberScene>(member));
    auto* c = new Count();
    scenes_.back()->addObject(c, archive_);
    EXPECT_TRUE(c->start(nullptr));
    return c;
  }
  // Past the fade-in at the sun value: the count's alpha is then its own.
  static void settle(TDayEndCount* c, cw::Screen::DispMemberDayEndCount& m, float current) {
    m.mCurrent = current;
    for (int i = 0; i < 30; ++i) c->update();
  }
  static int shownDigit(const TDayEndCount* c) {
    int shown = -1;
    for (int k = 0; k <= 10; ++k) {
      if (c->mDigitPanes[k]->isVisible() && c->mDigitPanes[k] == c->mCurrentDigitPane) shown = k;
    }
    return shown;
  }

  std::vector<std::unique_ptr<delvane_test::MemberScene>> scenes_;
};

TEST_F(DayEndCount, TheDigitFollowsTheShareOfTheSpanLeft) {
  cw::Screen::DispMemberGround ground;
  ground.mDayEndCount.mStart = 0.0f;
  ground.mDayEndCount.mCurrent = 0.0f;
  TDayEndCount* c = open(&ground);
  ASSERT_EQ(c->mCountMember, &ground.mDayEndCount);
  EXPECT_EQ(TDayEndCount::sMaxAlpha, 200);
  // r (share left) → digit, progress x, alpha, scale; sun = 1 - r.
  struct Row {
    float r;
    int digit;
    float x;
    int alpha;
    float scale;
  };
  const Row rows[] = {
      {0.95f, 10, 0.55f, 200, 1.0f},  // the hold
      {0.5f, 5, 0.5f, 200, 1.0f},
      {0.48f, 5, 0.72f, 186, 1.0667f},  // fading out as it zooms
      {0.44f, 4, 0.16f, 106, 0.5333f},  // the next digit grows in
      {0.05f, 0, 0.45f, 200, 1.0f},
  };
  for (const Row& r : rows) {
    settle(c, ground.mDayEndCount, 1.0f - r.r);
    EXPECT_EQ(c->mCurrentDigit, r.digit) << r.r;
    EXPECT_EQ(shownDigit(c), r.digit) << r.r;
    const float f = r.r * 11.0f;
    EXPECT_NEAR(static_cast<float>(r.digit) - f + 1.0f, r.x, 1e-4f);
    EXPECT_NEAR(c->mCurrentDigitPane->getAlpha(), r.alpha, 1) << r.r;
    EXPECT_NEAR(c->mCurrentDigitPane->getScaleX(), r.scale, 1e-3f) << r.r;
    // Later digits are hidden.
    for (int k = r.digit + 1; k <= 10; ++k) EXPECT_FALSE(c->mDigitPanes[k]->isVisible()) << k;
  }
  // Below 1 % of the span the count is over.
  ground.mDayEndCount.mCurrent = 0.995f;
  c->update();
  EXPECT_EQ(c->getState(), Screen::ObjBase::kFadeOut);
  // The sun back before the start resets every digit.
  TDayEndCount* again = open(&ground);
  settle(again, ground.mDayEndCount, 0.5f);
  ground.mDayEndCount.mStart = 0.6f;
  again->update();
  for (int k = 0; k < 10; ++k) EXPECT_FALSE(again->mDigitPanes[k]->isVisible());
  EXPECT_EQ(again->mDigitPanes[10]->getAlpha(), 0);
  Graphics graphics;
  again->draw(graphics);  // nothing before the count begins
}

TEST_F(DayEndCount, EveryDigitTicksOnceOnTheFirstFrameOfItsHold) {
  // A fine and a coarse clock: at 0.05 of the span a frame the digit's
  // progress moves 0.55, so some digits never show a frame of their hold
  // and stay silent.
  for (float step : {0.002f, 0.05f}) {
    cw::Screen::DispMemberGround ground;
    ground.mDayEndCount.mStart = 0.0f;
    ground.mDayEndCount.mCurrent = 0.0f;
    TDayEndCount* c = open(&ground);
    sound_->mSystemSe.clear();
    int frames = 0;
    int holds = 0;
    int lastHoldDigit = -1;
    for (float share = 1.0f; share > 0.0f && c->getState() != Screen::ObjBase::kIdle && frames < 1000; share -= step) {
      ground.mDayEndCount.mCurrent = 1.0f - share;
      const std::size_t before = sound_->mSystemSe.size();
      c->update();
      ++frames;
      const float x = static_cast<float>(c->mCurrentDigit) - std::min(share * 11.0f, 11.0f) + 1.0f;
      const bool hold = share >= 0.01f && x >= 0.3f && x <= 0.7f;
      const bool firstHold = hold && c->mCurrentDigit != lastHoldDigit;
      if (firstHold) {
        ++holds;
        lastHoldDigit = c->mCurrentDigit;
      }
      EXPECT_EQ(sound_->mSystemSe.size() - before, firstHold ? 1u : 0u) << "step " << step << " share " << share;
    }
    EXPECT_EQ(count(6168), holds) << "step " << step;
    if (step > 0.01f) {
      EXPECT_LT(holds, 11) << "the coarse clock jumps over some holds";
    } else {
      EXPECT_EQ(holds, 11);
    }
  }
}

TEST_F(DayEndCount, TheSplitScreenPairTicksOnlyOnTheUpperHalf) {
  cw::Screen::DispMemberChallenge2P two;
  two.mDayEndCount.mStart = 0.0f;
  two.mDayEndCount.mCurrent = 0.0f;
  auto* upper = open<Delvane::TChallengeEndCount1p>(&two);
  auto* lower = open<Delvane::TChallengeEndCount2p>(&two);
  EXPECT_EQ(upper->getName(), std::string("challengeEndCount1p"));
  EXPECT_EQ(lower->getName(), std::string("challengeEndCount2p"));
  ASSERT_EQ(upper->mCountMember, &two.mDayEndCount);
  // Both halves through the whole count.
  for (float share = 1.0f; share > 0.0f; share -= 0.01f) {
    two.mDayEndCount.mCurrent = 1.0f - share;
    upper->update();
    lower->update();
  }
  EXPECT_EQ(count(6168), 11);
  EXPECT_FLOAT_EQ(upper->mYOffset, -170.0f);
  EXPECT_FLOAT_EQ(lower->mYOffset, 170.0f);
  EXPECT_FLOAT_EQ(lower->mScreen->mTuneScaleX, 0.95f * 0.75f);
}

TEST_F(DayEndCount, AChallengeCountHoldsAtAlpha128InPinkRed) {
  cw::Screen::DispMemberChallenge1P one;
  one.mDayEndCount.mStart = 0.0f;
  auto* c = open<Delvane::TChallengeEndCount>(&one);
  EXPECT_EQ(c->getName(), std::string("challengeEndCount"));
  EXPECT_EQ(TDayEndCount::sMaxAlpha, 128);
  EXPECT_FALSE(c->mGathPane->isVisible());
  settle(c, one.mDayEndCount, 0.5f);  // digit 5 in its hold
  EXPECT_EQ(c->mCurrentDigit, 5);
  EXPECT_EQ(c->mCurrentDigitPane->getAlpha(), 128);
  EXPECT_EQ(static_cast<Q2DPicture*>(c->mCurrentDigitPane)->getWhiteColor(), 0xFF0064FFu);
  // A day count made later raises the shared alpha again.
  cw::Screen::DispMemberGround ground;
  ground.mDayEndCount.mStart = 0.0f;
  TDayEndCount* day = open(&ground);
  EXPECT_EQ(TDayEndCount::sMaxAlpha, 200);
  settle(day, ground.mDayEndCount, 0.5f);
  EXPECT_EQ(static_cast<Q2DPicture*>(day->mCurrentDigitPane)->getWhiteColor(), 0xFFFFFFFFu) << "no tint";
  EXPECT_TRUE(day->mGathPane->isVisible());
  // Out of the hold "gath" takes the digit range's colour, blended.
  settle(day, ground.mDayEndCount, 1.0f - 0.44f);  // digit 4 growing in
  EXPECT_EQ(TDayEndCount::sTargetColour, 0xFF00FFFFu);
  EXPECT_EQ(static_cast<Q2DPicture*>(day->mGathPane)->getWhiteColor() >> 24, 0xFFu);
}

TEST_F(DayEndCount, ACountStartingAtSunsetNeverDividesByZero) {
  cw::Screen::DispMemberGround ground;
  ground.mDayEndCount.mStart = 1.0f;
  ground.mDayEndCount.mCurrent = 0.9f;
  TDayEndCount* c = open(&ground);
  for (int i = 0; i < 40; ++i) c->update();
  EXPECT_EQ(c->getState(), Screen::ObjBase::kMain) << "not begun";
  EXPECT_EQ(c->mCurrentDigit, -1);
  for (const Q2DPane* p : c->mDigitPanes) EXPECT_EQ(p->getAlpha(), 0);
  EXPECT_EQ(count(6168), 0);
  ground.mDayEndCount.mCurrent = 1.0f;
  c->update();
  EXPECT_EQ(c->getState(), Screen::ObjBase::kFadeOut) << "over at sunset";
  // A start past sunset and a sun that is not a number do no better.
  ground.mDayEndCount.mStart = 1.5f;
  ground.mDayEndCount.mCurrent = std::nanf("");
  TDayEndCount* odd = open(&ground);
  for (int i = 0; i < 5; ++i) odd->update();
  EXPECT_EQ(odd->mCurrentDigit, -1);
  // A record of another kind: nothing to count, nothing read.
  cw::Screen::DispMemberCave cave;
  TDayEndCount* none = open(&cave);
  EXPECT_EQ(none->mCountMember, nullptr);
  for (int i = 0; i < 5; ++i) none->update();
  Graphics graphics;
  none->draw(graphics);
}

TEST_F(DayEndCount, EachMissingPaneStopsAtItsLine) {
  struct Row {
    const char* tag;
    int line;
  };
  const Row rows[] = {{"gath", 90}, {"cd03", 100}, {"cd10", 100}};
  for (const Row& r : rows) {
    std::vector<test_support::HudNode> nodes;
    for (const test_support::HudNode& n : test_support::delvane_nodes("count.blo")) {
      if (n.tag != r.tag) nodes.push_back(n);
    }
    test_support::RarcWriter w("arc");
    w.add("count.blo", test_support::hud_layout(nodes));
    mount(w.build());
    cw::Screen::DispMemberGround ground;
    ground.mDayEndCount.mStart = 0.0f;
    TDayEndCount* c = open(&ground);
    ground.mDayEndCount.mCurrent = 0.5f;
    c->update();
    EXPECT_EQ(takeStops(), "dayEndCount:" + std::to_string(r.line) + " T2Assert\n") << r.tag;
  }
  mount(test_support::delvane_archive("count.blo"));
  cw::Screen::DispMemberGround ground;
  open(&ground)->update();
  EXPECT_EQ(takeStops(), "dayEndCount:85 T2Assert\n");
}

}  // namespace
