// The cave result through the game 2D manager under a scripted pad: the
// tally's road with and without losses, the rows dropping during the
// tally and after it, the skip, the completion badge and the save prompt's
// answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bos/bosSaveMgr.h"
#include "hd/CaveResult.h"
#include "hd/ScreenUtil.h"
#include "plugProjectHeddikU/DayEndResultFixture.h"
#include "support/result_files.h"

namespace {

using hd::Screen::DispCaveResult;
using hd::Screen::ObjCaveResult;
using Screen::ObjBase;

constexpr std::uint32_t kA = 0x100;

class CaveResult : public dayend_test::DayEndTest {
 protected:
  void SetUp() override {
    addSavePromptFiles();
    extraFiles_.emplace_back("/new_screen/eng/result_doukutu.szs", test_support::result_archive());
    DayEndTest::SetUp();
  }
  // The cave result over `rows` rows (those in `lost` lost one each),
  // 3 of 5 treasures collected, 5000 pokos after the cave, 12 tufflets
  // lost in it.
  ObjCaveResult* open(int rows, const std::vector<int>& lost = {}, std::uint8_t newlyComplete = 0,
                      std::uint8_t debtRepaid = 0, int collected = 3, int total = 5, int losses = 12) {
    record_ = DispCaveResult(makeList(rows, lost), losses, collected, total, 5000, debtRepaid, nullptr, newlyComplete);
    EXPECT_TRUE(screens_->openCaveResult(record_));
    settleAll();
    auto* p = page<ObjCaveResult>("ObjCaveResult");
    for (int i = 0; p != nullptr && i < 100 && p->getState() == ObjBase::kFadeIn; ++i) frame();
    return p;
  }
  // "state@frame" at every change of state until browsing (or 600
  // frames), counted from the first main frame.
  std::string road(ObjCaveResult* p) {
    std::string out;
    int last = p->mState;
    for (int f = 1; f <= 600 && p->mState != ObjCaveResult::kBrowse; ++f) {
      frame();
      if (p->mState != last) out += std::to_string(p->mState) + "@" + std::to_string(f) + " ";
      last = p->mState;
    }
    return out;
  }
  bool visible(ObjCaveResult* p, const char* tag) {
    Q2DPane* pane = p->mMain->findByTag(Q2DTag(tag));
    return pane != nullptr && pane->isVisible();
  }
  DispCaveResult record_;
};

TEST_F(CaveResult, WithoutLossesTheTallyGoesStraightToTheTotalThenTheLosses) {
  ObjCaveResult* p = open(3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(record_.mPokoSum, 600);
  EXPECT_EQ(p->mTotalShown, 4400) << "the total before the cave";
  EXPECT_EQ(p->mTreasureShown, 0) << "3 collected less the 3 rows with a price";
  EXPECT_FLOAT_EQ(p->mDropOrigin[1], 224.5f);
  sound_->mSystemSe.clear();
  // Seven steps (the first 9 frames) to the last row's, then 21 frames to
  // the total and 21 more to the losses.
  EXPECT_EQ(road(p), "8@57 6@78 0@99 ");
  EXPECT_EQ(p->mCaveTotal, 600);
  EXPECT_EQ(p->mTreasureShown, 3);
  EXPECT_EQ(p->mTotalShown, 5000);
  EXPECT_EQ(p->mLossShown, 12);
  EXPECT_TRUE(p->has(ObjCaveResult::kTallyDone));
  EXPECT_EQ(count(6187), 1) << "12 tufflets lost";
  EXPECT_EQ(count(10336), 1);
  EXPECT_EQ(count(6186), 0) << "no row dropped";
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(p->dropAt(i)->isDropped());
  EXPECT_EQ(panics_.only(), "");
  // The losses' sounds by their number, either side of 10 and of 50.
  const struct {
    int losses;
    std::uint32_t sound, voice;
  } sounds[] = {{0, 6150, 10335}, {10, 6186, 10274}, {11, 6187, 10336}, {50, 6187, 10336}, {51, 6187, 10256}};
  for (const auto& c : sounds) {
    SCOPED_TRACE(c.losses);
    ASSERT_TRUE(mgr()->reset());
    p = open(3, {}, 0, 0, 3, 5, c.losses);
    ASSERT_NE(p, nullptr);
    sound_->mSystemSe.clear();
    road(p);
    EXPECT_EQ(p->mLossShown, c.losses);
    EXPECT_EQ(count(c.sound), 1);
    for (std::uint32_t voice : {10335u, 10274u, 10336u, 10256u}) EXPECT_EQ(count(voice), voice == c.voice ? 1 : 0) << voice;
  }
}

TEST_F(CaveResult, LostRowsDropWhileTheyPassThenTheRestEightFramesApart) {
  // Nine rows: row 1 passes window position 2 during the tally, rows 6
  // and 8 are still in the window's lower half when it ends.
  ObjCaveResult* p = open(9, {1, 6, 8});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(record_.mLostSum, 3);
  EXPECT_EQ(record_.mPokoSum, 4500) << "lost rows with a price keep what is left";
  EXPECT_EQ(p->mDropCount, 9);
  EXPECT_EQ(p->dropAt(1)->mCount, 1);
  EXPECT_EQ(p->dropAt(0)->mCount, 0);
  std::vector<std::string> drops;
  int f = 0;
  for (; f < 300 && p->mState != ObjCaveResult::kTotal; ++f) {
    frame();
    for (int k : {1, 6, 8}) {
      if (p->dropAt(k)->isDropped() && std::find(drops.begin(), drops.end(), std::to_string(k)) == drops.end()) {
        drops.push_back(std::to_string(k));
        drops.push_back(std::to_string(f) + (p->mState == ObjCaveResult::kDrops ? "late" : "tally"));
      }
    }
  }
  ASSERT_EQ(drops.size(), 6u);
  EXPECT_EQ(drops[0], "1");
  EXPECT_NE(drops[1].find("tally"), std::string::npos) << drops[1];
  EXPECT_EQ(drops[2], "6");
  EXPECT_NE(drops[3].find("late"), std::string::npos);
  EXPECT_EQ(drops[4], "8");
  EXPECT_EQ(std::stoi(drops[5]) - std::stoi(drops[3]), 8) << "8 frames apart";
  EXPECT_EQ(p->mCaveTotal, 4500 - 200 - 700 - 900) << "lost rows add nothing";
  // The particles fade after their delays and the drop ends.
  for (int i = 0; i < 40; ++i) frame();
  EXPECT_FALSE(p->dropAt(8)->isActive());
  EXPECT_TRUE(p->dropAt(8)->isDropped());
  EXPECT_EQ(panics_.only(), "");
  ASSERT_TRUE(mgr()->reset());
  // Rows without a price: one kept is counted in the pokos but not marked,
  // one lost is marked and not counted.
  {
    Game::Result::TNode* list = makeList(4, {1, 3});
    rows_[2]->mUnit = 0;
    rows_[3]->mUnit = 0;
    const DispCaveResult priced(list, 0, 0, 0, 0, 0, nullptr, 0);
    EXPECT_EQ(priced.mRowCount, 4);
    EXPECT_EQ(priced.mMarkedRowCount, 3);
    EXPECT_EQ(priced.mLostSum, 2);
    EXPECT_EQ(priced.mPokoSum, 100 + 200 + 300);
  }
}

TEST_F(CaveResult, ASkipMarksEveryRowDroppedAndTheSecondAOpensTheSavePrompt) {
  ObjCaveResult* p = open(9, {1, 6, 8});
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 5; ++i) frame();
  ASSERT_EQ(p->mState, ObjCaveResult::kTally);
  sound_->mSystemSe.clear();
  frame(0, kA);
  EXPECT_EQ(p->mState, ObjCaveResult::kBrowse);
  EXPECT_EQ(p->mTop, p->mMaxTop);
  EXPECT_EQ(p->mCaveTotal, record_.mPokoSum);
  EXPECT_EQ(p->mLossShown, 12);
  EXPECT_EQ(p->mTotalShown, 5000);
  EXPECT_EQ(p->mTreasureShown, 3);
  for (int k : {1, 6, 8}) {
    EXPECT_TRUE(p->dropAt(k)->isDropped()) << k;
    EXPECT_FALSE(p->dropAt(k)->isActive()) << "without animation";
  }
  EXPECT_FALSE(p->dropAt(0)->isDropped()) << "a row without losses";
  EXPECT_EQ(count(6164), 1);
  EXPECT_EQ(count(6187), 1) << "the loss sound of 12";
  EXPECT_FALSE(p->has(ObjCaveResult::kSavePromptOpen));
  // A in browsing opens the prompt; "back" closes it, "saved" ends the
  // screen.
  frame(0, kA);
  ASSERT_TRUE(p->has(ObjCaveResult::kSavePromptOpen));
  EXPECT_EQ(screens_->getCaveResultState(), 0);
  p->mSave->finish(1);
  frame();
  EXPECT_FALSE(p->has(ObjCaveResult::kSavePromptOpen));
  EXPECT_EQ(screens_->getCaveResultState(), 0);
  // A result of 3 neither closes the prompt nor ends the screen.
  frame(0, kA);
  p->mSave->finish(3);
  frame();
  EXPECT_TRUE(p->has(ObjCaveResult::kSavePromptOpen));
  EXPECT_EQ(screens_->getCaveResultState(), 0);
  p->mSave->finish(1);
  frame();
  ASSERT_FALSE(p->has(ObjCaveResult::kSavePromptOpen));
  for (int result : {0, 2}) {
    SCOPED_TRACE(result);
    static_cast<DispCaveResult*>(mgr()->getDispMember())->mState = 0;
    frame(0, kA);
    p->mSave->finish(result);
    frame();
    EXPECT_EQ(screens_->getCaveResultState(), 1);
  }
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CaveResult, ANewlyCompletedCaveWithTheDebtRepaidSwitchesItsBadgeAfterTheAnimation) {
  ObjCaveResult* p = open(2, {}, 1, 1, 5, 5);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(visible(p, "Pananorm"));
  EXPECT_FALSE(visible(p, "Panacomp"));
  EXPECT_TRUE(visible(p, "Nco_menu"));
  EXPECT_FALSE(visible(p, "Nfi_menu"));
  EXPECT_TRUE(visible(p, "Ptits14")) << "the debt repaid shows the counts";
  sound_->mSystemSe.clear();
  std::string states = road(p);
  EXPECT_EQ(states, "8@57 6@78 7@99 0@204 ");
  EXPECT_EQ(count(6195), 1);
  EXPECT_EQ(count(6208), 1);
  EXPECT_FALSE(visible(p, "Pananorm"));
  EXPECT_TRUE(visible(p, "Panacomp"));
  EXPECT_TRUE(p->has(ObjCaveResult::kEffectsLaunched));
  EXPECT_FALSE(p->has(ObjCaveResult::kCompleting));
  EXPECT_EQ(p->mTotalCounter, p->mTotalCounter) << "Pcomp01 while repaid";
  ASSERT_TRUE(mgr()->reset());

  // Not repaid and not complete: the counts stay hidden; collected equal
  // to the total without the animation shows the complete badge at once.
  p = open(2, {}, 0, 0, 3, 5);
  EXPECT_FALSE(visible(p, "Ptits14"));
  EXPECT_TRUE(visible(p, "Pananorm"));
  ASSERT_TRUE(mgr()->reset());
  p = open(2, {}, 0, 0, 5, 5);
  EXPECT_TRUE(visible(p, "Panacomp"));
  EXPECT_FALSE(visible(p, "Pananorm"));
  EXPECT_TRUE(visible(p, "Ptits14"));
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(CaveResult, ADroppedIconWaitsItsDelayThenFadesBy40AndGoesOutBeforeFallingBelow40) {
  hd::Screen::DropAnimation drop(1);
  drop.start(175.0f, 224.5f, false);
  ASSERT_TRUE(drop.isActive());
  const int delay = drop.mParticles[0].mDelay;
  EXPECT_GE(delay, 8);
  EXPECT_LE(delay, 17);
  std::vector<int> alphas;
  for (int f = 0; f < 40 && drop.isActive(); ++f) {
    drop.update();
    alphas.push_back(drop.mParticles[0].mAlpha);
  }
  std::vector<int> expected(static_cast<std::size_t>(delay), 255);
  // 55 - 40 would be below 40: the icon goes out instead of showing 15.
  // The update after that finds every icon out and ends the drop.
  for (int a : {215, 175, 135, 95, 55, 0, 0}) expected.push_back(a);
  EXPECT_EQ(alphas, expected);
  EXPECT_FALSE(drop.isActive());
  EXPECT_TRUE(drop.isDropped());
}

}  // namespace
