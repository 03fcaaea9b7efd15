// The day-end tufflet increase page through the game 2D manager under a
// scripted pad: the rows of the keepable colours, the arrows, the roll of
// the counters as a trace of its start sounds, the loss panel reached only
// from the idle increase panel, its skip, B during a roll, and both
// panels kept final when the page is shown again after the items page.
#include <gtest/gtest.h>

#include <string>

#include "Game/BirthMgr.h"
#include "Game/PlayData.h"
#include "plugProjectHeddikU/DayEndResultFixture.h"

namespace {

using hd::Screen::ObjDayEndResultBase;
using hd::Screen::ObjDayEndResultIncP;
using Screen::ObjBase;

constexpr std::uint32_t kA = 0x100;
constexpr std::uint32_t kB = 0x200;
constexpr std::uint32_t kZ = 0x10;

class DayEndIncrease : public dayend_test::DayEndTest {
 protected:
  // Rows 1 ... 5: up, down, equal, up, down; the totals up from 31 (to
  // `total`). Causes 0 and 3 lost tufflets today.
  void counts(std::uint8_t containers, std::int32_t total = 40) {
    const std::int32_t before[6] = {3, 9, 6, 1, 12, 31};
    const std::int32_t after[6] = {7, 4, 6, 2, 11, total};
    for (int i = 0; i < 6; ++i) {
      counts_.mBefore[i] = before[i];
      counts_.mAfter[i] = after[i];
    }
    for (int c = 0; c < 7; ++c) {
      counts_.mLossToday[c] = c == 0 ? 2 : c == 3 ? 1 : 0;
      counts_.mLossTotal[c] = 10 * (c + 1);
    }
    counts_.mLossToday[7] = 3;
    counts_.mLossTotal[7] = 280;
    counts_.mContainers = containers;
  }
  ObjDayEndResultIncP* open(std::uint8_t containers, std::int32_t total = 40) {
    counts(containers, total);
    fill(record_, 2);
    Screen::SetSceneArg set(20004, &record_, true);
    EXPECT_TRUE(mgr()->setScene(&set));
    hd::Screen::SArgDayEndResultIncP start(true);
    mgr()->startScene(&start);
    settleAll();
    auto* p = page<ObjDayEndResultIncP>("ObjDayEndResultIncP");
    for (int i = 0; p != nullptr && i < 100 && p->getState() == ObjBase::kFadeIn; ++i) frame();
    return p;
  }
  // Frames until the page leaves `state`; the start sounds of the roll as
  // "frame:sound" (the counters' own sounds left out).
  std::string run(ObjDayEndResultIncP* p, int state, std::uint32_t pressed = 0, int limit = 600) {
    std::string trace;
    for (int f = 1; f <= limit && p->mState == state; ++f) {
      sound_->mSystemSe.clear();
      frame(0, f == 1 ? pressed : 0);
      for (std::uint32_t s : sound_->mSystemSe) trace += std::to_string(f) + ":" + std::to_string(s) + " ";
    }
    return trace;
  }
  hd::Screen::DispDayEndResult record_;
};

TEST_F(DayEndIncrease, OnlyTheKeepableColoursHaveRowsAndTheRollEndsWithTheTotals) {
  struct Case {
    std::uint8_t containers;
    int counters;
    std::string roll;
    std::int32_t total = 40;  // from 31
    float totalAngle = 30.0f;
  };
  // Each start sound in turn: before counters 6150, after counters 6184
  // up, 6186 down, 6150 equal; a counter starts once the one before shows
  // its value (6 frames a digit: the two-digit 12 takes 12), and 20 frames
  // after the last the totals end it (up: 6185, 10335).
  const Case cases[] = {
      {0x01, 2, "1:6150 7:6184 33:6185 33:10335 "},
      {0x04, 2, "1:6150 7:6150 33:6185 33:10335 "},
      {0x1F, 10, "1:6150 7:6184 13:6150 19:6186 25:6150 31:6150 37:6150 43:6184 49:6150 61:6186 "
                 "93:6185 93:10335 "},
      // No colour to keep: nothing rolls, the tally ends at once.
      {0x00, 0, "1:6185 1:10335 "},
      // The totals equal, and down.
      {0x00, 0, "1:6150 ", 31, 0.0f},
      {0x00, 0, "1:6187 1:10336 ", 30, -30.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.containers));
    SCOPED_TRACE(c.total);
    ObjDayEndResultIncP* p = open(c.containers, c.total);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->mState, ObjDayEndResultIncP::kIncreaseTally);
    EXPECT_EQ(p->mRowCounterCount, c.counters);
    for (int k = 1; k <= 5; ++k) {
      const bool available = (c.containers & (1 << (k - 1))) != 0;
      for (const char* base : {"Nfigre0", "Ntuff0", "Ntopi0"}) {
        const std::string tag = base + std::to_string(k);
        EXPECT_EQ(p->mPage->findByTag(Q2DTag(tag.c_str()))->isVisible(), available) << tag;
      }
    }
    const float angles[6] = {30.0f, -30.0f, 0.0f, 30.0f, -30.0f, c.totalAngle};
    for (int k = 0; k < 6; ++k) EXPECT_FLOAT_EQ(p->mArrowAngle[k], angles[k]) << k;
    EXPECT_EQ(run(p, ObjDayEndResultIncP::kIncreaseTally), c.roll);
    EXPECT_EQ(p->mState, ObjDayEndResultIncP::kIncrease);
    EXPECT_TRUE(p->has(ObjDayEndResultBase::kTallyDone));
    for (int k = 1; k <= 6; ++k) {
      const bool available = k == 6 || (c.containers & (1 << (k - 1))) != 0;
      const std::string tag = "Nyaji0" + std::to_string(k);
      EXPECT_EQ(p->mPage->findByTag(Q2DTag(tag.c_str()))->isVisible(), available) << tag;
    }
    EXPECT_FALSE(p->mTotals[0]->mHidden);
    EXPECT_FALSE(p->mTotals[1]->mHidden);
    frame();
    EXPECT_FLOAT_EQ(p->mPage->findByTag(Q2DTag("Nyaji03"))->getRotationZ(), 0.0f) << "equal counts";
    EXPECT_FLOAT_EQ(p->mPage->findByTag(Q2DTag("Nyaji02"))->getRotationZ(), -30.0f);
    ASSERT_TRUE(mgr()->reset());
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DayEndIncrease, TheLossPanelOpensOnlyFromTheIdleIncreasePanelAndASkipsItsRoll) {
  ObjDayEndResultIncP* p = open(0x03);
  ASSERT_NE(p, nullptr);
  // Z and B during the roll do nothing.
  frame(0, kZ);
  frame(0, kB);
  EXPECT_EQ(p->mState, ObjDayEndResultIncP::kIncreaseTally);
  EXPECT_EQ(count(6161), 1) << "only the page's entrance";
  // A skips the roll: every counter shows its value.
  frame(0, kA);
  EXPECT_EQ(p->mState, ObjDayEndResultIncP::kIncrease);
  for (int i = 0; i < p->mRowCounterCount; ++i) EXPECT_TRUE(p->mRowCounters[i]->mShown) << i;
  EXPECT_EQ(current(), 20004u) << "the skipping A stays";
  // Z slides over five frames of each panel, then the loss roll begins.
  EXPECT_EQ(run(p, ObjDayEndResultIncP::kIncrease, kZ), "1:6161 ");
  EXPECT_EQ(run(p, ObjDayEndResultIncP::kToLoss), "");
  EXPECT_FLOAT_EQ(p->mIncreaseSlide.mFrame, 404.0f);
  EXPECT_FLOAT_EQ(p->mLossSlide.mFrame, 409.0f);
  ASSERT_EQ(p->mState, ObjDayEndResultIncP::kLossTally);
  EXPECT_EQ(record_.mIncP.mLossShown, 0) << "the page's own copy is written";
  auto* shared = static_cast<hd::Screen::DispDayEndResult*>(mgr()->getDispMember());
  EXPECT_EQ(shared->mIncP.mLossShown, 1);
  for (int i = 0; i < 30; ++i) frame();
  frame(0, kB);
  EXPECT_EQ(p->mState, ObjDayEndResultIncP::kLossTally) << "B during the roll";
  sound_->mSystemSe.clear();
  frame(0, kA);
  EXPECT_EQ(p->mState, ObjDayEndResultIncP::kLoss);
  EXPECT_TRUE(p->has(ObjDayEndResultBase::kLossDone));
  for (auto* counter : p->mLossCounters) EXPECT_TRUE(counter->mShown);
  EXPECT_EQ(count(6187), 1) << "tufflets were lost today";
  EXPECT_EQ(count(10336), 1);
  EXPECT_FALSE(p->mLossTotals[0]->mHidden);
  // Z back, and Z again reaches the loss panel without a roll.
  EXPECT_EQ(run(p, ObjDayEndResultIncP::kLoss, kZ), "1:6161 ");
  run(p, ObjDayEndResultIncP::kToIncrease);
  EXPECT_EQ(p->mState, ObjDayEndResultIncP::kIncrease);
  EXPECT_FLOAT_EQ(p->mIncreaseSlide.mFrame, 399.0f);
  run(p, ObjDayEndResultIncP::kIncrease, kZ);
  run(p, ObjDayEndResultIncP::kToLoss);
  EXPECT_EQ(p->mState, ObjDayEndResultIncP::kLoss);
  // B from the loss panel goes back to the items page, entering backwards.
  frame(0, kB);
  settleAll();
  EXPECT_EQ(current(), 20003u);
  auto* items = page<hd::Screen::ObjDayEndResultItem>("ObjDayEndResultItem");
  ASSERT_NE(items, nullptr);
  EXPECT_TRUE(items->has(ObjDayEndResultBase::kEnteredBack));
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(DayEndIncrease, ShownAgainBothPanelsStayFinalButAnUnseenLossPanelStillRolls) {
  for (bool sawLosses : {true, false}) {
    SCOPED_TRACE(sawLosses);
    ObjDayEndResultIncP* p = open(0x1F);
    ASSERT_NE(p, nullptr);
    frame(0, kA);
    if (sawLosses) {
      run(p, ObjDayEndResultIncP::kIncrease, kZ);
      run(p, ObjDayEndResultIncP::kToLoss);
      frame(0, kA);
      ASSERT_EQ(p->mState, ObjDayEndResultIncP::kLoss);
    }
    // Back to the items page (first shown now: A skips its tally) and on
    // again.
    frame(0, kB);
    settleAll();
    ASSERT_EQ(current(), 20003u);
    for (int i = 0; i < 40; ++i) frame();
    frame(0, kA);
    sound_->mSystemSe.clear();
    frame(0, kA);
    settleAll();
    ASSERT_EQ(current(), 20004u);
    p = page<ObjDayEndResultIncP>("ObjDayEndResultIncP");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mState, ObjDayEndResultIncP::kIncrease);
    EXPECT_TRUE(p->has(ObjDayEndResultBase::kTallyDone));
    EXPECT_EQ(p->has(ObjDayEndResultBase::kLossDone), sawLosses);
    for (int i = 0; i < p->mRowCounterCount; ++i) EXPECT_TRUE(p->mRowCounters[i]->mSkip);
    for (int i = 0; i < 40; ++i) frame();
    EXPECT_EQ(count(6184) + count(6186) + count(6185), 0) << "no roll";
    run(p, ObjDayEndResultIncP::kIncrease, kZ);
    run(p, ObjDayEndResultIncP::kToLoss);
    EXPECT_EQ(p->mState, sawLosses ? ObjDayEndResultIncP::kLoss : ObjDayEndResultIncP::kLossTally);
    ASSERT_TRUE(mgr()->reset());
  }
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace

namespace {

TEST_F(DayEndIncrease, TheCountsAreCollectedInRowOrderAndTheDaysLossesFolded) {
  Game::PlayData& data = *Game::playData;
  // Previous tallies 10 + colour, current 20 + colour; 5 the sum.
  for (int i = 0; i < 6; ++i) {
    data.mDayEndTallies[i] = 10 + i;
    data.mDayEndTallies[6 + i] = 20 + i;
  }
  data.setContainer(1);
  data.setContainer(0);
  Game::DeathMgr::clear();
  Game::DeathMgr::inc(0);
  Game::DeathMgr::inc(0);
  Game::DeathMgr::inc(3);
  hd::Screen::IncPData counts;
  counts.collect();
  const std::int32_t before[6] = {11, 12, 10, 14, 13, 15};
  const std::int32_t after[6] = {21, 22, 20, 24, 23, 25};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(counts.mBefore[i], before[i]) << i;
    EXPECT_EQ(counts.mAfter[i], after[i]) << i;
  }
  EXPECT_EQ(counts.mLossToday[0], 2);
  EXPECT_EQ(counts.mLossToday[3], 1);
  EXPECT_EQ(counts.mLossToday[7], 3);
  EXPECT_EQ(counts.mLossTotal[0], 2);
  EXPECT_EQ(counts.mLossTotal[7], 3);
  EXPECT_EQ(Game::DeathMgr::getDay(7), 0) << "the day's losses moved on";
  EXPECT_EQ(counts.mContainers, 0x05) << "colour 1 (row 1) and colour 0 (row 3)";
  EXPECT_EQ(data.getDayEndPrevious(3), 23) << "committed";
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
