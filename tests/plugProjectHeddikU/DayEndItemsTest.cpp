// The day-end items page and the list pages' base through the game 2D
// manager under a scripted pad: the tally's trace for short and long
// lists, lost rows, the skip, A on the following page and during a
// browsing step, held scrolling, the entrance and exit frames with the
// constellation's alpha, and the page shown again after the increase page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hd/ScreenUtil.h"
#include "plugProjectHeddikU/DayEndResultFixture.h"

namespace {

using hd::Screen::ObjDayEndResultBase;
using hd::Screen::ObjDayEndResultItem;
using hd::Screen::hdUtilFadePane;
using Screen::ObjBase;

constexpr std::uint32_t kA = 0x100;
constexpr std::uint32_t kUp = 0x8;
constexpr std::uint32_t kDown = 0x4;

// Fading in or already shown.
bool showing(const hdUtilFadePane* fade) {
  return fade->mFadeState == hdUtilFadePane::kFadingIn || fade->mFadeState == hdUtilFadePane::kShown;
}

class DayEndItems : public dayend_test::DayEndTest {
 protected:
  // The items page opened straight (no start argument with `noArg`).
  ObjDayEndResultItem* open(int rows, const std::vector<int>& lost = {}, bool noArg = false) {
    fill(record_, rows, lost);
    Screen::SetSceneArg set(20003, &record_, true);
    EXPECT_TRUE(mgr()->setScene(&set));
    hd::Screen::SArgDayEndResultItem start(true);
    mgr()->startScene(noArg ? nullptr : &start);
    settleAll();
    return page<ObjDayEndResultItem>("ObjDayEndResultItem");
  }
  void untilMain(ObjDayEndResultItem* p) {
    for (int i = 0; i < 100 && p->getState() == ObjBase::kFadeIn; ++i) frame();
  }
  // The tally as "frame:top:today" at every change of the top row, the
  // frames counted from the first main frame, until the page idles.
  std::string tallyTrace(ObjDayEndResultItem* p) {
    std::string trace;
    int last = p->mTop;
    for (int f = 1; f <= 400 && p->mState != ObjDayEndResultItem::kIdleState; ++f) {
      frame();
      if (p->mTop != last) {
        trace += std::to_string(f) + ":" + std::to_string(p->mTop) + ":" + std::to_string(p->mTodayPokos) + " ";
        last = p->mTop;
      }
    }
    return trace;
  }
  hd::Screen::DispDayEndResult record_;
};

TEST_F(DayEndItems, ShortAndLongListsTallyEveryRowOnceAtLeastSixSteps) {
  struct Case {
    int rows;
    std::string trace;
    int maxTop;
    int adds;
  };
  // The first step lasts 9 frames, every later one 8.
  const Case cases[] = {
      {0, "9:-5:0 17:-4:0 25:-3:0 33:-2:0 41:-1:0 49:0:0 ", 0, 0},
      {3, "9:-5:100 17:-4:300 25:-3:600 33:-2:600 41:-1:600 49:0:600 ", 0, 3},
      {6, "9:-5:100 17:-4:300 25:-3:600 33:-2:1000 41:-1:1500 49:0:2100 ", 0, 6},
      {7, "9:-5:100 17:-4:300 25:-3:600 33:-2:1000 41:-1:1500 49:0:2100 57:1:2800 ", 1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    ObjDayEndResultItem* p = open(c.rows);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mMaxTop, c.maxTop);
    EXPECT_EQ(p->has(ObjDayEndResultBase::kLongList), c.rows > 6);
    EXPECT_FLOAT_EQ(p->mRowPitch, 30.0f);
    EXPECT_FLOAT_EQ(p->mListOffset, 7 * 30.0f) << "seven rows below the window";
    untilMain(p);
    sound_->mSystemSe.clear();
    EXPECT_EQ(tallyTrace(p), c.trace);
    EXPECT_EQ(count(6174), c.adds);
    EXPECT_EQ(count(6164), 1) << "the total";
    EXPECT_EQ(p->mTotalPokos, 5000);
    EXPECT_FLOAT_EQ(p->mListOffset, -30.0f * static_cast<float>(c.maxTop));
    EXPECT_TRUE(p->has(ObjDayEndResultBase::kTallyDone));
    frame();
    // Short lists show no arrows and no treasure picture; a long one at
    // its last row shows the upper arrow only.
    const bool longList = c.rows > 6;
    EXPECT_EQ(showing(p->mArrowUp), longList);
    EXPECT_FALSE(showing(p->mArrowDown));
    EXPECT_EQ(showing(p->mTreasureFade), longList);
    EXPECT_EQ(p->mTreasurePlay.mRangeState,
              longList ? cw::Screen::TreasurePicture::kSecondHalf : cw::Screen::TreasurePicture::kWhole);
    ASSERT_TRUE(mgr()->reset());
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DayEndItems, LostRowsAreListedButNotCountedAndASkipGivesTheWholeSum) {
  ObjDayEndResultItem* p = open(3, {1});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(record_.mItem.mPokoSum, 600);
  EXPECT_EQ(p->mTotalPokos, 4400) << "the total before today";
  untilMain(p);
  tallyTrace(p);
  EXPECT_EQ(p->mTodayPokos, 400) << "row 1 (200) lost";
  ASSERT_TRUE(mgr()->reset());

  // A during the tally skips to the end; the second A goes on.
  p = open(9, {1});
  untilMain(p);
  for (int i = 0; i < 12; ++i) frame();
  ASSERT_EQ(p->mState, ObjDayEndResultItem::kTally);
  sound_->mSystemSe.clear();
  frame(0, kA);
  EXPECT_EQ(p->mState, ObjDayEndResultItem::kIdleState);
  EXPECT_EQ(p->mTop, 3);
  EXPECT_FLOAT_EQ(p->mListOffset, -90.0f);
  EXPECT_EQ(p->mTodayPokos, record_.mItem.mPokoSum);
  EXPECT_EQ(p->mTodayPokos, 4500);
  EXPECT_EQ(p->mTotalPokos, 5000);
  EXPECT_EQ(count(6164), 1);
  EXPECT_EQ(current(), 20003u) << "the skipping A stays";
  frame(0, kA);
  settleAll();
  EXPECT_EQ(current(), 20004u);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DayEndItems, HeldScrollingTakesEightFramesThenThreeAndABrowsingStepIgnoresA) {
  ObjDayEndResultItem* p = open(10);
  ASSERT_NE(p, nullptr);
  untilMain(p);
  tallyTrace(p);
  ASSERT_EQ(p->mTop, 4);
  // The frames at which the top row changes while a direction is held.
  auto held = [&](std::uint32_t button, int target) {
    std::vector<int> changes;
    int last = p->mTop;
    for (int f = 0; f < 60 && !(p->mTop == target && p->mState == 0); ++f) {
      frame(button);
      if (p->mTop != last) changes.push_back(f);
      last = p->mTop;
    }
    return changes;
  };
  EXPECT_EQ(held(kUp, 0), (std::vector<int>{0, 8, 11, 14}));
  EXPECT_FLOAT_EQ(p->mListOffset, 0.0f);
  frame();
  EXPECT_EQ(p->mStepFrames, 8) << "released";
  EXPECT_FALSE(showing(p->mArrowUp)) << "at the top";
  EXPECT_TRUE(showing(p->mArrowDown));
  EXPECT_EQ(p->mTreasurePlay.mRangeState, cw::Screen::TreasurePicture::kFirstHalf);
  EXPECT_EQ(held(kDown, 4), (std::vector<int>{0, 8, 11, 14}));
  // A during a step does nothing.
  frame(kUp);
  ASSERT_EQ(p->mState, ObjDayEndResultItem::kScrollUp);
  frame(kUp, kA);
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_EQ(current(), 20003u);
  EXPECT_FALSE(mgr()->isSetOrStartPending());
  EXPECT_EQ(p->mTop, 3);
  EXPECT_TRUE(showing(p->mArrowUp)) << "between the ends";
  EXPECT_TRUE(showing(p->mArrowDown));
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DayEndItems, EntranceAndExitFramesDriveTheConstellationAlpha) {
  struct Case {
    bool noArg;
    int start, end, exitStart, exitEnd;
  };
  // Without a start argument the page comes in as when moving back.
  for (const Case& c : {Case{false, 0, 29, 116, 145}, Case{true, 170, 202, 116, 145}}) {
    SCOPED_TRACE(c.noArg);
    ObjDayEndResultItem* p = open(2, {}, c.noArg);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->has(ObjDayEndResultBase::kEnteredBack), c.noArg);
    EXPECT_FLOAT_EQ(p->mLimitStart, static_cast<float>(c.start));
    EXPECT_FLOAT_EQ(p->mLimitEnd, static_cast<float>(c.end));
    Q2DPane* all = p->mConstellation->findByTag(Q2DTag("Nall"));
    auto expected = [&](bool in) {
      const float share = (p->mFadeFrame - p->mLimitStart) / (p->mLimitEnd - p->mLimitStart);
      return static_cast<int>((in ? share : 1.0f - share) * 255.0f);
    };
    int frames = static_cast<int>(p->mFadeFrame) - c.start;
    EXPECT_EQ(all->getAlpha(), expected(true));
    while (p->getState() == ObjBase::kFadeIn && frames < 100) {
      frame();
      ++frames;
      EXPECT_EQ(all->getAlpha(), expected(true)) << frames;
    }
    EXPECT_EQ(frames, c.end - c.start);
    EXPECT_EQ(all->getAlpha(), 255);
    tallyTrace(p);
    frame(0, kA);
    for (int i = 0; i < 5 && p->getState() == ObjBase::kMain; ++i) frame();
    // The exit frames (forward): the alpha falls back to 0.
    ASSERT_EQ(p->getState(), ObjBase::kFadeOut);
    EXPECT_FLOAT_EQ(p->mLimitStart, static_cast<float>(c.exitStart));
    EXPECT_FLOAT_EQ(p->mLimitEnd, static_cast<float>(c.exitEnd));
    frames = static_cast<int>(p->mFadeFrame) - c.exitStart;
    while (p->getState() == ObjBase::kFadeOut && frames < 100) {
      frame();
      ++frames;
      if (p->getState() == ObjBase::kFadeOut) {
        EXPECT_EQ(all->getAlpha(), expected(false)) << frames;
      }
    }
    EXPECT_EQ(frames, c.exitEnd - c.exitStart);
    EXPECT_EQ(all->getAlpha(), 0);
    ASSERT_TRUE(mgr()->reset());
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DayEndItems, ShownAgainTheListIsAtTheTopWithFinalTotalsAndNoTallySound) {
  ObjDayEndResultItem* p = open(8);
  ASSERT_NE(p, nullptr);
  untilMain(p);
  frame(0, kA);
  frame(0, kA);
  settleAll();
  ASSERT_EQ(current(), 20004u);
  // Back from the next page with its copy of the record.
  Screen::SetSceneArg back(20003, mgr()->getDispMember(), false, true);
  ASSERT_TRUE(mgr()->setScene(&back));
  hd::Screen::SArgDayEndResultItem start(false);
  mgr()->startScene(&start);
  sound_->mSystemSe.clear();
  settleAll();
  p = page<ObjDayEndResultItem>("ObjDayEndResultItem");
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->has(ObjDayEndResultBase::kEnteredBack));
  EXPECT_FLOAT_EQ(p->mLimitStart, 170.0f);
  EXPECT_EQ(p->mState, ObjDayEndResultItem::kIdleState);
  EXPECT_TRUE(p->has(ObjDayEndResultBase::kTallyDone));
  EXPECT_EQ(p->mTop, 0);
  EXPECT_FLOAT_EQ(p->mListOffset, 0.0f);
  EXPECT_EQ(p->mTodayPokos, 3600);
  EXPECT_EQ(p->mTotalPokos, 5000);
  EXPECT_EQ(p->mTodayCounter->mValue, 3600u);
  EXPECT_TRUE(showing(p->mArrowDown));
  for (int i = 0; i < 80; ++i) frame();
  for (std::uint32_t tally : {4122u, 6174u, 6164u}) EXPECT_EQ(count(tally), 0) << tally;
  EXPECT_EQ(count(6161), 1) << "the page's entrance";
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
