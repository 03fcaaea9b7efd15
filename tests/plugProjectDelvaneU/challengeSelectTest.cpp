// The challenge stage select through its scene (10039) over the test
// archives with a scripted pad: the cursor over the open stages, the
// tiles whose state changed since the last visit, the play-mode window
// with and without a second controller, the seeds' dive before the end,
// the two ways out and their results, the end window left unstarted, a
// record of another kind, and values from the stage list and the card
// held to what the panel shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Delvane/Scenes.h"
#include "Delvane/challengeSelect2D.h"
#include "Game/Challenge2D.h"
#include "Game/Highscore.h"
#include "Game/TuffContainer.h"
#include "Quarto/QUtility/QUTGamePad.h"
#include "cw/DispMembers.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "qstl/os/rng.h"
#include "support/challenge_files.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"

namespace {

using Delvane::TChallengePlayModeScreen;
using Delvane::TChallengeSelect;
using Delvane::TChallengeSelectChoice;
using Game::CourseInfo2D;

constexpr std::uint32_t kLeft = 0x0001, kRight = 0x0002, kDown = 0x0004, kUp = 0x0008, kZ = 0x0010, kA = 0x0100,
                        kB = 0x0200;
constexpr std::uint8_t kOpen = CourseInfo2D::kOpened;

class ChallengeSelectTest : public screen_test::Game2DTest {
 protected:
  void SetUp() override {
    for (auto& file : test_support::challenge_files()) extraFiles_.push_back(file);
    // The stage names are drawn through the message system.
    withMessages_ = true;
    Game2DTest::SetUp();
    pad_ = new Controller(0);
    screens_->setGamePad(pad_);
    qstl::rng::srand(98);
    for (int i = 0; i < 30; ++i) {
      CourseInfo2D& info = courses_.mInfos[i];
      info.mFloorCount = 1 + i % 5;
      info.mDopeCount1 = i % 4;
      info.mDopeCount0 = (i + 1) % 4;
      info.mNameNumber = i + 1;
      info.mContainer = &creatures_[i];
      // On the kit heap, gone before the system.
      scores1_[i] = new Game::Highscore();
      scores2_[i] = new Game::Highscore();
      scores1_[i]->allocate(3);
      scores2_[i]->allocate(3);
      info.mScore1P = scores1_[i];
      info.mScore2P = scores2_[i];
    }
  }
  void TearDown() override {
    QUTGamePad::mPadStatus[1].err = 0;
    delete pad_;
    for (int i = 0; i < 30; ++i) {
      delete scores1_[i];
      delete scores2_[i];
    }
    Game2DTest::TearDown();
  }
  // The first `open` stages open; opened on `start`, loaded and faded in.
  TChallengeSelect* open(int openStages, int start = 0, int playType = 0) {
    for (int i = 0; i < 30; ++i) courses_.mInfos[i].mFlags |= i < openStages ? kOpen : 0;
    record_ = Delvane::DispMemberChallengeSelect();
    record_.mCourses = &courses_;
    record_.mCursorStart = start;
    record_.mPlayType = playType;
    EXPECT_TRUE(screens_->openChallengeSelect(record_));
    settle();
    TChallengeSelect* s = screen();
    for (int i = 0; s != nullptr && i < 60 && !s->mFadeInDone; ++i) frame();
    return s;
  }
  Delvane::TChallengeSelectScene* scene() {
    return dynamic_cast<Delvane::TChallengeSelectScene*>(mgr()->getCurrentScene());
  }
  TChallengeSelect* screen() { return scene() != nullptr ? scene()->mSelect : nullptr; }
  // One frame; the system sounds it made.
  std::vector<std::uint32_t> frame(std::uint32_t held = 0, std::uint32_t pressed = 0) {
    pad_->mButton.mButton = held;
    pad_->mButton.mTrigger = pressed;
    const std::size_t before = sound_->mSystemSe.size();
    screens_->update();
    screens_->draw(graphics_);
    return {sound_->mSystemSe.begin() + static_cast<std::ptrdiff_t>(before), sound_->mSystemSe.end()};
  }
  // A press and its release.
  std::vector<std::uint32_t> press(std::uint32_t key) {
    std::vector<std::uint32_t> sounds = frame(key, key);
    for (std::uint32_t s : frame()) sounds.push_back(s);
    return sounds;
  }
  // Opens the play-mode window and waits until it is open.
  void openPlayMode(TChallengeSelect* s) {
    press(kA);
    for (int i = 0; i < 80 && s->mPlayModeScreen->mState != TChallengePlayModeScreen::kOpen; ++i) frame();
    ASSERT_EQ(s->mPlayModeScreen->mState, TChallengePlayModeScreen::kOpen);
  }
  using Sounds = std::vector<std::uint32_t>;

  Game::CourseInfoList courses_;
  Game::TuffContainer creatures_[30];
  Game::Highscore* scores1_[30] = {};
  Game::Highscore* scores2_[30] = {};
  Controller* pad_ = nullptr;
  Delvane::DispMemberChallengeSelect record_;
  Graphics graphics_;
};

// With no stage open every direction keeps stage 0; with twelve open the
// cursor wraps within the open stages.
TEST_F(ChallengeSelectTest, TheCursorWrapsWithinTheOpenStages) {
  struct Case {
    int open;
    int start;
    std::uint32_t key;
    int expected;
  };
  const Case cases[] = {
      {0, 0, kRight, 0},  {0, 0, kLeft, 0},   {0, 0, kUp, 0},     {0, 0, kDown, 0},
      {12, 11, kRight, 10}, {12, 10, kDown, 0}, {12, 11, kDown, 1}, {12, 3, kUp, 8},
      {12, 1, kUp, 11},   {12, 0, kLeft, 4},  {12, 10, kLeft, 11}, {12, 4, kRight, 0},
      {12, 7, kDown, 2},  {12, 5, kUp, 0},
  };
  for (const Case& c : cases) {
    TChallengeSelect* s = open(c.open, c.start);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mLastIndex, c.open == 0 ? 0 : c.open - 1);
    EXPECT_EQ(s->mSelected, c.start);
    const Sounds sounds = press(c.key);
    EXPECT_EQ(s->mSelected, c.expected) << c.open << " from " << c.start << " key " << c.key;
    EXPECT_EQ(TChallengeSelect::sCursorRow * 5 + TChallengeSelect::sCursorColumn, c.expected);
    EXPECT_EQ(sounds, c.expected != c.start ? Sounds{6146} : Sounds{}) << c.start << " " << c.key;
    if (c.expected != c.start) {
      EXPECT_EQ(s->mTiles[c.expected].mPop.mState, cw::Screen::ScaleMgr::kGrow) << "the new tile pops";
    }
    screens_->getScreenMgr()->reset();
  }
  EXPECT_EQ(panics_.only(), "");
}

// Held, a direction moves at once, then 17, 12, 8, 6, 4 frames later and
// every 3 frames from then on.
TEST_F(ChallengeSelectTest, AHeldDirectionRepeatsFasterAndFaster) {
  TChallengeSelect* s = open(30, 0);
  ASSERT_NE(s, nullptr);
  for (int i = 0; i < 6; ++i) frame();
  std::vector<int> moves;
  for (int f = 0; f < 70; ++f) {
    if (!frame(kRight, f == 0 ? kRight : 0).empty()) moves.push_back(f);
  }
  ASSERT_GE(moves.size(), 8u);
  const std::vector<int> gaps = {17, 12, 8, 6, 4, 3, 3};
  for (std::size_t i = 0; i < gaps.size(); ++i) EXPECT_EQ(moves[i + 1] - moves[i], gaps[i]) << i;
  EXPECT_EQ(moves[0], 0);
  EXPECT_EQ(panics_.only(), "");
}

// A stage whose state changed since the last visit shows its old state and
// turns into the new one, with its sound, when its highlight first
// reaches 1, wherever the cursor is.
TEST_F(ChallengeSelectTest, AChangedStageTurnsWhenItsHighlightFirstReachesOne) {
  courses_.mInfos[3].mFlags = kOpen | CourseInfo2D::kCleared | CourseInfo2D::kNewlyCleared;
  courses_.mInfos[6].mFlags = kOpen | CourseInfo2D::kCleared | CourseInfo2D::kPerfect | CourseInfo2D::kNewlyPerfect;
  courses_.mInfos[8].mFlags = kOpen | CourseInfo2D::kNewlyOpened;
  TChallengeSelect* s = open(9, 0);
  ASSERT_NE(s, nullptr);
  struct Case {
    int stage;
    int before;
    int after;
  };
  const Case cases[] = {{3, 1, 2}, {6, 2, 3}, {8, 0, 1}};
  // The fade-in's frames already grew them: start them over.
  for (const Case& c : cases) {
    s->mTiles[c.stage].mHighlight = 0.0f;
    s->mTiles[c.stage].mIsNew = true;
    s->mTiles[c.stage].setKind(c.before);
  }
  int changes = 0;
  for (int f = 1; f <= 19; ++f) {
    for (std::uint32_t id : frame()) changes += id == 6192;
  }
  EXPECT_EQ(changes, 0);
  for (const Case& c : cases) EXPECT_EQ(s->mTiles[c.stage].mKind, c.before) << c.stage;
  for (std::uint32_t id : frame()) changes += id == 6192;
  EXPECT_EQ(changes, 3) << "one sound per changed tile, on the twentieth frame";
  for (const Case& c : cases) {
    EXPECT_EQ(s->mTiles[c.stage].mKind, c.after) << c.stage;
    EXPECT_FALSE(s->mTiles[c.stage].mIsNew);
    EXPECT_EQ(s->mTiles[c.stage].mPop.mState, cw::Screen::ScaleMgr::kGrow);
  }
  for (int f = 0; f < 30; ++f) {
    for (std::uint32_t id : frame()) changes += id == 6192;
  }
  EXPECT_EQ(changes, 3) << "only once";
  EXPECT_LT(s->mTiles[3].mHighlight, 1.0f) << "away from the cursor it fades again";
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ChallengeSelectTest, TheOpeningIconsFollowTheFlags) {
  using F = CourseInfo2D;
  const std::uint8_t flags[] = {0,
                                kOpen,
                                kOpen | F::kCleared,
                                kOpen | F::kCleared | F::kPerfect,
                                kOpen | F::kNewlyOpened,
                                kOpen | F::kCleared | F::kNewlyCleared,
                                kOpen | F::kCleared | F::kPerfect | F::kNewlyPerfect,
                                kOpen | F::kCleared | F::kPerfect | F::kNewlyCleared | F::kNewlyPerfect};
  const int icons[] = {0, 1, 2, 3, 0, 1, 2, 1};
  const int finals[] = {0, 1, 2, 3, 1, 2, 3, 3};
  for (int i = 0; i < 8; ++i) courses_.mInfos[i].mFlags = flags[i];
  courses_.mInfos[0].mFlags = kOpen;
  TChallengeSelect* s = open(0, 0);
  ASSERT_NE(s, nullptr);
  for (int i = 1; i < 8; ++i) {
    EXPECT_EQ(s->iconKind(i), icons[i]) << i;
    EXPECT_EQ(s->finalKind(i), finals[i]) << i;
    EXPECT_EQ(s->isNewStage(i), i >= 4) << i;
  }
  EXPECT_EQ(s->openCount(), 8);
  s->iconKind(30);
  EXPECT_EQ(panics_.only(), "T2Assert") << "a stage index above 29";
}

// Two players without a second controller: A shows the warning and keeps
// the window; connecting the controller clears it and A then confirms.
TEST_F(ChallengeSelectTest, TwoPlayersWithoutASecondControllerWarnUntilItIsConnected) {
  QUTGamePad::mPadStatus[1].err = -1;
  TChallengeSelect* s = open(5, 2);
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(TChallengeSelectChoice::sTwoPlayerAvailable);
  EXPECT_TRUE(TChallengeSelectChoice::sOnePlayer);
  openPlayMode(s);
  EXPECT_EQ(frame(kDown), Sounds{6146});
  EXPECT_EQ(frame(kDown), Sounds{}) << "held: already two players";
  EXPECT_FALSE(TChallengeSelectChoice::sOnePlayer);
  EXPECT_EQ(press(kA), Sounds{6151});
  EXPECT_TRUE(s->mPlayModeScreen->mWarning);
  EXPECT_EQ(s->mPlayModeScreen->mState, TChallengePlayModeScreen::kOpen);
  EXPECT_EQ(s->mRecord->mState, 0);
  QUTGamePad::mPadStatus[1].err = 0;
  frame();
  EXPECT_FALSE(s->mPlayModeScreen->mWarning);
  EXPECT_TRUE(TChallengeSelectChoice::sTwoPlayerAvailable);
  EXPECT_EQ(press(kA), Sounds{6144});
  EXPECT_EQ(s->mRecord->mState, 1);
  EXPECT_EQ(s->mRecord->mCourse, 2);
  EXPECT_EQ(s->mRecord->mPlayType, 1);
  EXPECT_EQ(panics_.only(), "");
}

// B in the play-mode window closes it; Z opens and closes the rules, B
// closes them too; none of it moves the cursor.
TEST_F(ChallengeSelectTest, BAndZOpenAndCloseTheWindows) {
  TChallengeSelect* s = open(10, 4);
  ASSERT_NE(s, nullptr);
  openPlayMode(s);
  EXPECT_EQ(press(kB), Sounds{6161});
  EXPECT_EQ(s->mPlayModeScreen->mState, TChallengePlayModeScreen::kClosing);
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_TRUE(s->isPlayModeClosed());
  EXPECT_EQ(press(kZ), Sounds{6161});
  EXPECT_FLOAT_EQ(s->mRuleWindow->mSlideOffsetX, 800.0f) << "from the right";
  for (int i = 0; i < 10; ++i) frame(kRight);
  EXPECT_EQ(s->mSelected, 4) << "no cursor under the rules";
  EXPECT_EQ(s->mRuleWindow->mWindowState, Delvane::TSelectExplanationWindow::kOpen);
  EXPECT_EQ(press(kB), Sounds{6161});
  for (int i = 0; i < 12; ++i) frame();
  EXPECT_TRUE(s->isRuleWindowClosed());
  EXPECT_FALSE(scene()->mEndWindow->mIsShown);
  EXPECT_EQ(panics_.only(), "");
}

// The seeds of each colour fly into the chosen tile: none for a colour
// without creatures, at most 50; the scene ends once every seed landed
// and the record then reads 3 with the stage and the play mode.
TEST_F(ChallengeSelectTest, TheSceneEndsOnlyAfterEverySeedHasLanded) {
  // Red, yellow, blue, white, purple are container colours 1, 2, 0, 4, 3.
  Game::TuffContainer& c = creatures_[7];
  c.getCount(1, 0) = 0;
  c.getCount(2, 0) = 60;
  c.getCount(0, 0) = 3;
  c.getCount(4, 1) = 50;
  c.getCount(3, 2) = 1;
  TChallengeSelect* s = open(10, 7);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->mRed, 0u);
  EXPECT_EQ(s->mYellow, 60u);
  EXPECT_EQ(s->mBlue, 3u);
  EXPECT_EQ(s->mWhite, 50u);
  EXPECT_EQ(s->mPurple, 1u);
  openPlayMode(s);
  EXPECT_EQ(press(kA), Sounds{6144});
  const int flying[5] = {0, 50, 3, 50, 1};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(s->mShowers[k].flying(), flying[k]) << k;
  EXPECT_TRUE(s->mShowers[0].isDone());
  int frames = 0;
  while (s->mRecord->mState == 1 && frames < 2000) {
    const bool allDone = [&] {
      for (const auto& shower : s->mShowers) {
        if (!shower.isDone()) return false;
      }
      return true;
    }();
    if (!allDone) {
      EXPECT_TRUE(s->mDiving) << frames;
    }
    frame();
    ++frames;
  }
  EXPECT_EQ(s->mRecord->mState, 3);
  EXPECT_EQ(TChallengeSelect::sSeedsLanded, 104);
  EXPECT_FALSE(s->mDiving);
  int course = -1, playType = -1;
  EXPECT_EQ(screens_->getChallengeSelectResult(&course, &playType), 3);
  EXPECT_EQ(course, 7);
  EXPECT_EQ(playType, 0);
  EXPECT_EQ(panics_.only(), "");
}

// The confirm-end window waits for B; answered "end", the record reads 1,
// then 2 once the fade-out is over.
TEST_F(ChallengeSelectTest, TheEndWindowWaitsForBAndTheWayOutWritesTwo) {
  TChallengeSelect* s = open(4, 1);
  ASSERT_NE(s, nullptr);
  Delvane::TChallengeSelectScene* sc = scene();
  EXPECT_EQ(sc->mEndWindow->getState(), Screen::ObjBase::kIdle) << "created, not started";
  EXPECT_NE(s->getState(), Screen::ObjBase::kIdle);
  ASSERT_NE(s->mRecord->mEndWindowMember, nullptr);
  EXPECT_EQ(s->mRecord->mEndWindowMember->mMessageId1, Q2DTag("4170_00"));
  EXPECT_EQ(s->mRecord->mEndWindowMember->mMessageId2, Q2DTag("4171_00"));
  press(kB);
  frame();
  EXPECT_TRUE(sc->mEndWindow->mIsShown);
  EXPECT_EQ(press(kRight), Sounds{}) << "no cursor under the question";
  s->mRecord->mEndWindowMember->mAnswer = 1;
  frame();
  EXPECT_EQ(s->mRecord->mState, 1);
  for (int f = 0; f < 60 && s->mRecord->mState == 1; ++f) frame();
  EXPECT_EQ(s->mRecord->mState, 2);
  int course = -2, playType = -2;
  EXPECT_EQ(screens_->getChallengeSelectResult(&course, &playType), 2);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(ChallengeSelectTest, ARecordOfAnotherKindStops) {
  // The selection's ids on a record of another size (the versus select's
  // record has the same ids).
  struct Other : Delvane::DispMemberChallengeSelect {
    std::uint32_t getSize() const override { return sizeof(Delvane::DispMemberChallengeSelect) - 8; }
  };
  Other other;
  other.mCourses = &courses_;
  EXPECT_TRUE(screens_->openChallengeSelect(other));
  settle();
  EXPECT_EQ(panics_.only(), "set DebugHeapParent. mail to delvun.\n");
}

// Values from the card beyond what the panel shows: scores above
// 1,000,000 shown as 1,000,000, negative ones blank, a course number
// without a name shows the names' base and the stage played last beyond
// the stages is held to the open ones.
TEST_F(ChallengeSelectTest, CardValuesBeyondThePanelAreHeldAndNeverStop) {
  struct Case {
    std::int32_t score1, score2, name, start;
    std::uint32_t shown1, shown2;
    bool blank1, blank2;
    const char* nameId;
    int selected;
  };
  const Case cases[] = {
      {1000001, -1, 120, 45, 1000000, 0, false, true, "4900_00", 9},
      {-7, 999999, 0, -3, 0, 999999, true, false, "4900_00", 0},
      {2000000000, -2147483647 - 1, 12, 29, 1000000, 0, false, true, "4912_00", 9},
      {400, 1200, 3, 2, 400, 1200, false, false, "4903_00", 2},
  };
  for (const Case& c : cases) {
    const int stage = c.start < 0 ? 0 : c.start > 9 ? 9 : c.start;
    CourseInfo2D& info = courses_.mInfos[stage];
    scores1_[stage]->mScores[0] = c.score1;
    scores2_[stage]->mScores[0] = c.score2;
    info.mNameNumber = c.name;
    TChallengeSelect* s = open(10, c.start);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->mSelected, c.selected) << c.start;
    EXPECT_EQ(s->mHighScore1P, c.shown1) << c.score1;
    EXPECT_EQ(s->mHighScore2P, c.shown2) << c.score2;
    EXPECT_EQ(s->mHighScore1PCounter->mBlank, c.blank1) << c.score1;
    EXPECT_EQ(s->mHighScore2PCounter->mBlank, c.blank2) << c.score2;
    for (int f = 0; f < 10; ++f) frame();
    EXPECT_EQ(s->mNames[0]->getUserInfo(), Q2DTag(c.nameId)) << c.name;
    screens_->getScreenMgr()->reset();
  }
  EXPECT_EQ(panics_.only(), "");
}

// The stage list's own numbers are never beyond the panel (its reader
// refuses such a course): one that is stops the game with its bound's
// message, each creature colour by its place on the panel (red, yellow,
// blue, white, purple) and each spray by its own number; 100 of each
// shows.
TEST_F(ChallengeSelectTest, StageNumbersBeyondThePanelStopWithTheirBoundsMessage) {
  struct Case {
    int colour;  // the container's colour, -1 none
    std::int32_t creatures, sprayP, sprayR, floors;
    const char* message;
  };
  const Case cases[] = {
      {1, 101, 1, 1, 1, "tuff(0) = 101\n"},
      {2, 150, 1, 1, 1, "tuff(1) = 150\n"},
      {0, -1, 1, 1, 1, "tuff(2) = -1\n"},
      {4, 102, 1, 1, 1, "tuff(3) = 102\n"},
      {3, 103, 1, 1, 1, "tuff(4) = 103\n"},
      {-1, 0, 101, 1, 1, "doping(0) = 101\n"},
      {-1, 0, 1, -4, 1, "doping(1) = -4\n"},
      {-1, 0, 1, 1, 101, "floor = 101\n"},
      {2, 100, 100, 100, 100, ""},
  };
  for (const Case& c : cases) {
    CourseInfo2D& info = courses_.mInfos[0];
    creatures_[0] = Game::TuffContainer();
    if (c.colour >= 0) creatures_[0].getCount(c.colour, 1) = c.creatures;
    info.mDopeCount1 = c.sprayP;
    info.mDopeCount0 = c.sprayR;
    info.mFloorCount = c.floors;
    TChallengeSelect* s = open(10, 0);
    ASSERT_NE(s, nullptr);
    const std::vector<common_test::PanicStop> stops = panics_.stops();
    if (*c.message == '\0') {
      EXPECT_TRUE(stops.empty()) << stops.front().where();
      EXPECT_EQ(s->mYellow, 100u);
      EXPECT_EQ(s->mSprayPCount, 100u);
      EXPECT_EQ(s->mSprayRCount, 100u);
      EXPECT_EQ(s->mFloors, 100u);
    } else {
      ASSERT_FALSE(stops.empty()) << c.message;
      EXPECT_EQ(stops.front().message, c.message);
      EXPECT_EQ(stops.front().file, "src/plugProjectDelvaneU/challengeSelect2D") << c.message;
    }
    panics_.clear();
    screens_->getScreenMgr()->reset();
  }
}

}  // namespace
