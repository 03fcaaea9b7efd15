// The challenge result through its scene (10040) over the test archives
// with a scripted pad: the rank the total takes in the stage's table and
// the rows it shows, where the walkers stop along a number, the fast
// tally, the ribbon and the flowers by the stage's state, the save
// question, the record's results and stored scores from the card beyond
// what the rows show.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Delvane/Scenes.h"
#include "Delvane/challengeResult2d.h"
#include "Game/Challenge2D.h"
#include "Game/Highscore.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "bos/bosSaveMgr.h"
#include "bos/bosScreenSaveMenu.h"
#include "hd/DayEndResult.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "qstl/os/rng.h"
#include "support/card_screen_files.h"
#include "support/front_end_files.h"
#include "support/challenge_files.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"

namespace {

using Delvane::TChallengeResult;
using R = Game::ChallengeResult;

constexpr std::uint32_t kA = 0x0100, kB = 0x0200;

class ChallengeResultTest : public screen_test::Game2DTest {
 protected:
  void SetUp() override {
    for (auto& file : test_support::challenge_files()) extraFiles_.push_back(file);
    // The save flow's screens and the card's banner.
    for (auto& file : test_support::card_screen_files()) extraFiles_.push_back(file);
    extraFiles_.push_back({"/memoryCard/memoryCardHeader.szs", test_support::memory_card_header_archive()});
    withMessages_ = true;
    Game2DTest::SetUp();
    pad_ = new Controller(0);
    screens_->setGamePad(pad_);
    qstl::rng::srand(98);
    // The screen takes its normal speed from the last tally's, a static a
    // fast tally leaves at 3.0: each test starts from the game's 2.0.
    TChallengeResult::sTallySpeed = 2.0f;
    table_ = new Game::Highscore();
    table_->allocate(3);
  }
  void TearDown() override {
    close();
    delete table_;
    delete pad_;
    Game2DTest::TearDown();
  }
  TChallengeResult* open(std::uint8_t flags, std::int32_t time, std::int32_t treasure, std::int32_t creatures,
                         std::int32_t s0 = -1, std::int32_t s1 = -1, std::int32_t s2 = -1) {
    table_->mScores[0] = s0;
    table_->mScores[1] = s1;
    table_->mScores[2] = s2;
    result_ = R();
    result_.mFlags = flags;
    result_.mTimeScore = time;
    result_.mTreasureScore = treasure;
    result_.mTuffScore = creatures;
    result_.mTotalScore = time + treasure + creatures;
    result_.mNameNumber = 4;
    result_.mScores = table_;
    record_ = Delvane::DispMemberChallengeResult();
    record_.mResult = &result_;
    EXPECT_TRUE(screens_->openChallengeResult(record_));
    settle();
    TChallengeResult* s = screen();
    for (int i = 0; s != nullptr && i < 60 && !s->mFadeInDone; ++i) frame();
    return s;
  }
  // The scene goes, and the save manager the screen made with it.
  void close() {
    screens_->getScreenMgr()->reset();
    QKRDelete(bos::Save::TMgr::sInstance);
  }
  TChallengeResult* screen() {
    auto* scene = dynamic_cast<Delvane::TChallengeResultScene*>(mgr()->getCurrentScene());
    return scene != nullptr ? scene->mResult : nullptr;
  }
  std::vector<std::uint32_t> frame(std::uint32_t held = 0, std::uint32_t pressed = 0) {
    pad_->mButton.mButton = held;
    pad_->mButton.mTrigger = pressed;
    const std::size_t before = sound_->mSystemSe.size();
    screens_->update();
    screens_->draw(graphics_);
    return {sound_->mSystemSe.begin() + static_cast<std::ptrdiff_t>(before), sound_->mSystemSe.end()};
  }
  // Frames until the tally is done (at most 3000); the sounds made.
  std::vector<std::uint32_t> runTally(TChallengeResult* s, std::uint32_t held = 0) {
    std::vector<std::uint32_t> sounds;
    for (int f = 0; f < 3000 && s->mTallyState != TChallengeResult::kDone; ++f) {
      for (std::uint32_t id : frame(held)) sounds.push_back(id);
    }
    return sounds;
  }
  static int count(const std::vector<std::uint32_t>& sounds, std::uint32_t id) {
    int n = 0;
    for (std::uint32_t s : sounds) n += s == id;
    return n;
  }
  static std::string idText(std::uint64_t id) {
    std::string s;
    for (int shift = 56; shift >= 0; shift -= 8) {
      const char c = static_cast<char>(id >> shift & 0xFF);
      if (c != 0) s += c;
    }
    return s;
  }
  const void* picture(Q2DPane* pane) {
    auto* p = static_cast<Q2DPicture*>(pane);
    return p != nullptr && p->getTexture(0) != nullptr ? static_cast<const void*>(p->getTexture(0)->getHeader()) : nullptr;
  }

  Game::Highscore* table_ = nullptr;
  R result_;
  Delvane::DispMemberChallengeResult record_;
  Controller* pad_ = nullptr;
  Graphics graphics_;
};

// The total goes into the table as its insert decides: equal to a stored
// score it goes below it, an empty rank (-1, shown blank) takes any total.
TEST_F(ChallengeResultTest, TheTotalRanksBelowAnEqualScoreAndIntoAnEmptyRow) {
  struct Case {
    std::int32_t scores[3];
    std::int32_t total;
    int rank;
    std::int32_t after[3];
    bool blank[3];
  };
  const Case cases[] = {
      {{900, 500, 300}, 300, -1, {900, 500, 300}, {false, false, false}},
      {{900, 500, 300}, 900, 1, {900, 900, 500}, {false, false, false}},
      {{900, -1, -1}, 20, 1, {900, 20, -1}, {false, true, true}},
      {{-1, -1, -1}, 0, 0, {0, -1, -1}, {true, true, true}},
      {{900, 500, 300}, 1000, 0, {1000, 900, 500}, {false, false, false}},
  };
  for (const Case& c : cases) {
    TChallengeResult* s = open(R::kOnePlayer, 0, c.total, 0, c.scores[0], c.scores[1], c.scores[2]);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mRank, c.rank) << c.total;
    for (int r = 0; r < 3; ++r) {
      EXPECT_EQ(table_->mScores[r], c.after[r]) << c.total << " row " << r;
      EXPECT_EQ(s->mHighScoreCounters[r]->mBlank, c.blank[r]) << c.total << " row " << r;
      if (!c.blank[r]) {
        EXPECT_EQ(s->mHighScore[r], static_cast<std::uint32_t>(c.scores[r]));
      }
    }
    runTally(s);
    EXPECT_EQ(s->mTallyState, TChallengeResult::kDone) << c.total;
    EXPECT_EQ(s->mFlyOffset > 0.0f, c.rank >= 0) << "the fly-out only with a rank";
    EXPECT_EQ(s->mRankInDone, c.rank >= 0);
    EXPECT_EQ(s->mTotal, static_cast<std::uint32_t>(c.total)) << "settled on the total";
    close();
  }
  EXPECT_EQ(panics_.only(), "");
}

// The walker of a number turns to walk along it as far as its digits
// reach: 151 for one digit of the treasure, 40 (the far end) for five.
TEST_F(ChallengeResultTest, AWalkerStopsAsFarAlongTheNumberAsItsDigitsReach) {
  struct Case {
    std::int32_t treasure;
    float x;
  };
  for (const Case c : {Case{7, 151.0f}, Case{45, 114.0f}, Case{12345, 40.0f}}) {
    TChallengeResult* s = open(R::kOnePlayer, 0, c.treasure, 0);
    ASSERT_NE(s, nullptr);
    Delvane::TResultWalker& w = s->mWalkers[0];
    for (int f = 0; f < 400 && !(w.mRollIndex == 0 && w.mState == Delvane::TResultWalker::kTurn); ++f) frame();
    ASSERT_EQ(w.mState, Delvane::TResultWalker::kTurn) << c.treasure;
    EXPECT_NEAR(w.mTargetX, c.x, 0.01f) << c.treasure;
    EXPECT_FLOAT_EQ(w.mTargetY, 250.0f);
    EXPECT_NEAR(w.mX, 225.0f, 0.01f) << "it stopped at the number's first point";
    close();
  }
  EXPECT_EQ(panics_.only(), "");
}

// Gathering at a ranked total, the two walkers sent to it take hold of
// the flying total on the frame each faces its own target: one still
// walking straight at the total counts at once, so the hold waits only
// for the other, turning toward the right with 0.3 rad to go (0.6 of the
// error a frame at 2.0: 0.12, 0.048, 0.0192, 0.00768), on its fourth
// frame, while the walker on its way is still far from the total.
TEST_F(ChallengeResultTest, TheWalkersTakeHoldOfTheTotalOnceEachFacesItsTargetEvenOnTheWay) {
  TChallengeResult* s = open(R::kOnePlayer, 0, 500, 0);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->mRank, 0);
  for (int f = 0; f < 2000 && s->mTallyState != TChallengeResult::kGathering; ++f) frame();
  ASSERT_EQ(s->mTallyState, TChallengeResult::kGathering);
  std::vector<Delvane::TResultWalker*> active;
  for (Delvane::TResultWalker& w : s->mWalkers) {
    if (w.mActiveFrames > 0) active.push_back(&w);
  }
  ASSERT_EQ(active.size(), 2u);
  Delvane::TResultWalker& walking = *active[0];
  Delvane::TResultWalker& turning = *active[1];
  walking.walkTo(440.0f, 170.0f, 1);
  walking.mX = 100.0f;
  walking.mY = 300.0f;
  walking.mVelocityX = walking.mVelocityY = 0.0f;
  walking.faceTarget();
  turning.mX = 300.0f;
  turning.mY = 170.0f;
  turning.turnTo(740.0f, 170.0f);
  turning.faceTarget();
  turning.mHeading = Delvane::TResultWalker::wrap(turning.mHeading - 0.3f);
  int held = -1;
  for (int f = 1; f <= 20 && held < 0; ++f) {
    frame();
    if (s->mTallyState == TChallengeResult::kRankIn) held = f;
    if (held < 0) {
      EXPECT_LE(std::fabs(walking.headingError()), 0.01f) << "frame " << f;
      EXPECT_EQ(walking.mState, Delvane::TResultWalker::kWalk) << "frame " << f;
    }
  }
  EXPECT_EQ(held, 4);
  for (Delvane::TResultWalker* w : active) {
    EXPECT_EQ(w->mState, Delvane::TResultWalker::kHold);
    EXPECT_NE(w->mStick, nullptr);
  }
  EXPECT_EQ(walking.mStick, turning.mStick) << "both hold the flying total";
  EXPECT_GT(std::hypot(440.0f - walking.mX, 170.0f - walking.mY), 250.0f) << "taken hold of on its way";
  EXPECT_EQ(panics_.only(), "");
}

// A held from the start runs the tally at 3.0 and the digits fix every 2
// frames; releasing A keeps 3.0 for the rest of the tally.
TEST_F(ChallengeResultTest, AHeldOnceRunsTheRestOfTheTallyFast) {
  TChallengeResult* s = open(R::kOnePlayer, 500, 4321, 90);
  ASSERT_NE(s, nullptr);
  EXPECT_FLOAT_EQ(TChallengeResult::sTallySpeed, 2.0f);
  frame(kA, kA);
  EXPECT_FLOAT_EQ(TChallengeResult::sTallySpeed, 3.0f);
  for (int f = 0; f < 400 && s->mRolls[0].mPeriod == 0; ++f) frame();
  EXPECT_FLOAT_EQ(TChallengeResult::sTallySpeed, 3.0f) << "released, still fast";
  EXPECT_EQ(s->mRolls[0].mPeriod, 2);
  runTally(s);
  EXPECT_FLOAT_EQ(TChallengeResult::sTallySpeed, 3.0f);
  EXPECT_EQ(panics_.only(), "");
}

// The ribbon and the flowers by the stage's state before and after the
// play.
TEST_F(ChallengeResultTest, TheRibbonAndTheFlowersFollowTheStagesState) {
  struct Case {
    std::uint8_t flags;
    bool ribbon;
    const char* text;
    std::uint32_t sound;
    int iconsAtStart;  // 0 leaf, 1 flower, 2 special
    int iconsAtEnd;
    bool celebration;
  };
  const Case cases[] = {
      {R::kCleared | R::kClearedWithoutLoss, true, "4872_00", 6197, 0, 2, true},
      {R::kCleared, true, "4871_00", 6196, 0, 1, true},
      {R::kCleared | R::kClearedWithoutLoss | R::kClearedBefore | R::kPerfectBefore, true, "4872_00", 6197, 2, 2,
       false},
      {R::kCleared | R::kClearedBefore, false, "4871_00", 0, 1, 1, false},
      {0, false, "4871_00", 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    TChallengeResult* s = open(c.flags, 300, 200, 50, 5000, 4000, 3000);
    ASSERT_NE(s, nullptr);
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(picture(s->mSlots[k].mPanes[0]), TChallengeResult::sIcons[c.iconsAtStart]) << int(c.flags) << " " << k;
    }
    bool celebrated = false;
    std::vector<std::uint32_t> sounds;
    for (int f = 0; f < 3000 && s->mTallyState != TChallengeResult::kDone; ++f) {
      for (std::uint32_t id : frame()) sounds.push_back(id);
      celebrated = celebrated || s->mTallyState == TChallengeResult::kCelebration;
    }
    ASSERT_EQ(s->mTallyState, TChallengeResult::kDone) << int(c.flags);
    EXPECT_EQ(s->mDemoScreen->mPlaying, c.ribbon) << int(c.flags);
    Q2DPane* ribbon = s->mDemoScreen->mScreen->findByTag(Q2DTag("Tribon00"));
    EXPECT_EQ(idText(ribbon->getUserInfo()), c.text) << int(c.flags);
    EXPECT_EQ(count(sounds, 6197), c.sound == 6197 ? 1 : 0) << int(c.flags);
    EXPECT_EQ(count(sounds, 6196), c.sound == 6196 ? 1 : 0) << int(c.flags);
    EXPECT_EQ(celebrated, c.celebration) << int(c.flags);
    EXPECT_EQ(count(sounds, 6192), c.celebration ? 5 : 0) << "one per slot";
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(picture(s->mSlots[k].mPanes[0]), TChallengeResult::sIcons[c.iconsAtEnd]) << int(c.flags) << " " << k;
      EXPECT_EQ(picture(s->mSlots[k].mPanes[1]), TChallengeResult::sIcons[c.iconsAtEnd]) << int(c.flags) << " " << k;
    }
    close();
  }
  EXPECT_EQ(panics_.only(), "");
}

// The frame the last free slot is gone, the walkers after the one that
// found none still have their turn: one arrived at its slot starts to spin
// at once (6189), one spinning keeps on.
TEST_F(ChallengeResultTest, TheWalkersAfterTheOneWithNoFreeSlotStillTakeTheirTurn) {
  TChallengeResult* s = open(R::kCleared, 300, 200, 50, 5000, 4000, 3000);
  ASSERT_NE(s, nullptr);
  s->mTallyState = TChallengeResult::kCelebration;
  for (auto& slot : s->mSlots) slot.mUsed = true;
  auto& first = s->mWalkers[0];
  first.mState = Delvane::TResultWalker::kSpin;
  first.mActiveFrames = 100;
  first.mSlot = 0;
  auto& arrived = s->mWalkers[1];
  arrived.mState = Delvane::TResultWalker::kIdle;
  arrived.mActiveFrames = 5;
  arrived.mSlot = 1;
  auto& spinning = s->mWalkers[2];
  spinning.mState = Delvane::TResultWalker::kSpin;
  spinning.mActiveFrames = 2;
  spinning.mSlot = 2;
  const std::vector<std::uint32_t> sounds = frame();
  EXPECT_EQ(s->mTallyState, TChallengeResult::kLastFlowers);
  EXPECT_EQ(count(sounds, 6192), 1) << "the first walker's flowers";
  EXPECT_EQ(first.mActiveFrames, 0) << "it walks home";
  EXPECT_EQ(arrived.mState, Delvane::TResultWalker::kSpin);
  EXPECT_EQ(count(sounds, 6189), 1);
  EXPECT_EQ(spinning.mState, Delvane::TResultWalker::kSpin);
  EXPECT_EQ(panics_.only(), "");
}

// A at the end asks to save; B on the question keeps the screen in its
// last state and A asks again. The record reads 0 until the flow is over,
// then 1, then 2 after the fade-out: never 0 to 2.
TEST_F(ChallengeResultTest, BOnTheSaveQuestionStaysAndTheResultGoesZeroOneTwo) {
  TChallengeResult* s = open(R::kOnePlayer, 10, 20, 30);
  ASSERT_NE(s, nullptr);
  runTally(s);
  ASSERT_EQ(s->mTallyState, TChallengeResult::kDone);
  frame(kA, kA);
  EXPECT_TRUE(s->mSaving);
  ASSERT_NE(s->mSaveMgr, nullptr);
  EXPECT_EQ(s->mSaveMgr->mSaveKind, 1);
  for (int f = 0; f < 120 && s->mSaving; ++f) frame(f % 10 == 9 ? kB : 0, f % 10 == 9 ? kB : 0);
  EXPECT_FALSE(s->mSaving) << "B cancels the question";
  EXPECT_EQ(s->mTallyState, TChallengeResult::kDone);
  EXPECT_EQ(s->mRecord->mState, 0);
  frame(kA, kA);
  EXPECT_TRUE(s->mSaving) << "A asks again";
  // The flow ends otherwise (not saved, go on).
  s->mSaveMgr->finish(bos::Save::TMgr::kNotSavedContinue);
  std::vector<int> states;
  for (int f = 0; f < 60 && s->mRecord->mState != 2; ++f) {
    frame();
    if (states.empty() || states.back() != s->mRecord->mState) states.push_back(s->mRecord->mState);
  }
  EXPECT_EQ(states, (std::vector<int>{1, 2}));
  EXPECT_TRUE(screens_->isChallengeResultDone());
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ChallengeResultTest, ARecordOfAnotherKindStops) {
  struct Other : Delvane::DispMemberChallengeResult {
    std::uint32_t getSize() const override { return sizeof(Delvane::DispMemberChallengeResult) - 8; }
  };
  Other other;
  other.mResult = &result_;
  result_.mScores = table_;
  EXPECT_TRUE(screens_->openChallengeResult(other));
  settle();
  EXPECT_EQ(panics_.only(), "set DebugHeapParent. mail to delvun.\n");
}

// Stored scores from the card beyond the rows: above 999,999 shown as
// 999,999, negative ones (other than the empty -1) blank; the game goes
// on and the table still ranks the total.
TEST_F(ChallengeResultTest, StoredScoresBeyondTheRowsAreHeldAndNeverStop) {
  TChallengeResult* s = open(R::kOnePlayer, 100, 200, 300, 1500000, -7, 2000000000);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->mHighScore[0], 999999u);
  EXPECT_TRUE(s->mHighScoreCounters[1]->mBlank);
  EXPECT_EQ(s->mHighScore[2], 999999u);
  EXPECT_EQ(s->mRank, 1) << "above the damaged row";
  runTally(s);
  EXPECT_EQ(s->mTallyState, TChallengeResult::kDone);
  EXPECT_EQ(panics_.only(), "");
}

// The save manager outlives a result whose heap it does not share: the
// next result, and a day-end save prompt after it, take the same manager
// with the windows it already holds (loading them again would link their
// panes twice and stop the game), and its question still opens on A.
TEST_F(ChallengeResultTest, ALaterResultSharesTheLivingSaveManagersWindows) {
  TChallengeResult* first = open(R::kOnePlayer, 10, 20, 30);
  ASSERT_NE(first, nullptr);
  bos::Save::TMgr* save = first->mSaveMgr;
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->mResourcesLoaded, 1);
  screens_->getScreenMgr()->reset();
  ASSERT_EQ(bos::Save::TMgr::sInstance, save) << "the scene went, the manager stays";

  TChallengeResult* second = open(R::kOnePlayer, 40, 50, 60);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->mSaveMgr, save);
  EXPECT_EQ(panics_.only(), "");
  runTally(second);
  frame(kA, kA);
  ASSERT_TRUE(second->mSaving);
  bool shown = false;
  for (int f = 0; f < 120 && !shown; ++f) {
    frame();
    shown = save->mMenu.mDialogState == bos::Screen::TSaveMenu::kShown;
  }
  EXPECT_TRUE(shown) << "the question opens in the shared window";
  save->finish(bos::Save::TMgr::kNotSavedContinue);
  for (int f = 0; f < 60 && !screens_->isChallengeResultDone(); ++f) frame();
  screens_->getScreenMgr()->reset();

  EXPECT_EQ(hd::Screen::makeSavePrompt(pad_, true), save);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
