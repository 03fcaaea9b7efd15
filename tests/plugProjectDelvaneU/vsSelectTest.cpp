// The versus stage select through its scene (10041) with scripted pads on
// ports 0 and 1 over the test archives: the handicaps and their sounds,
// who may do what, the rule window's pages, the bumps at the list's ends,
// the opening entry (bounded to the list), the decision with its cancel
// and its end, the quit path; the gauge cells, the portraits, the win
// counters and the stage pictures' stand-in.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Delvane/Scenes.h"
#include "Delvane/vsSelect2D.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "cw/DispMembers.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "support/vs_select_files.h"
#include "qstl/os/rng.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"

namespace {

using Delvane::TVsSelect;

constexpr std::uint32_t kLeft = 0x0001, kUp = 0x0008, kZ = 0x0010, kR = 0x0020, kL = 0x0040, kA = 0x0100,
                        kB = 0x0200;

class VsSelectTest : public screen_test::Game2DTest {
 protected:
  void SetUp() override {
    extraFiles_.push_back({"/new_screen/eng/res_vsSelect.szs", test_support::vs_select_archive(without_)});
    extraFiles_.push_back(
        {"/new_screen/eng/res_vsSelectTexture.szs", test_support::vs_select_texture_archive(withoutTexture_)});
    Game2DTest::SetUp();
    p1_ = new Controller(0);
    screens_->setGamePad(p1_);
    for (int i = 0; i < 10; ++i) numbers_[i] = i;
    qstl::rng::srand(98);
  }
  void TearDown() override {
    delete p1_;
    Game2DTest::TearDown();
  }
  // Opened with the record as set, loaded and faded in.
  TVsSelect* open(int stages = 10, int last = 0, int h0 = 5, int h1 = 5, int w0 = 0, int w1 = 0, int winner = -1) {
    record_ = Delvane::DispMemberVsSelect();
    record_.mStageNumbers = numbers_;
    record_.mStageCount = stages;
    record_.mLastStage = last;
    record_.mHandicap[0] = h0;
    record_.mHandicap[1] = h1;
    record_.mWins[0] = w0;
    record_.mWins[1] = w1;
    record_.mLastResult = winner;
    EXPECT_TRUE(screens_->openVsSelect(record_));
    settle();
    auto* scene = dynamic_cast<Delvane::TVsSelectScene*>(mgr()->getCurrentScene());
    if (scene == nullptr || scene->mSelect == nullptr) return nullptr;
    TVsSelect* s = scene->mSelect;
    for (int i = 0; i < 60 && !s->mInputEnabled; ++i) frame();
    frames_ = 0;
    return s;
  }
  TVsSelect* screen() {
    auto* scene = dynamic_cast<Delvane::TVsSelectScene*>(mgr()->getCurrentScene());
    return scene != nullptr ? scene->mSelect : nullptr;
  }
  // One frame with both pads; the system sounds it made.
  std::vector<std::uint32_t> frame(std::uint32_t held1 = 0, std::uint32_t pressed1 = 0, std::uint32_t held2 = 0,
                                   std::uint32_t pressed2 = 0) {
    p1_->mButton.mButton = held1;
    p1_->mButton.mTrigger = pressed1;
    if (TVsSelect* s = screen(); s != nullptr && s->mPad2 != nullptr) {
      s->mPad2->mButton.mButton = held2;
      s->mPad2->mButton.mTrigger = pressed2;
    }
    const std::size_t before = sound_->mSystemSe.size();
    screens_->update();
    screens_->draw(graphics_);
    ++frames_;
    return {sound_->mSystemSe.begin() + static_cast<std::ptrdiff_t>(before), sound_->mSystemSe.end()};
  }
  using Sounds = std::vector<std::uint32_t>;

  // A file left out of the scene archive, of the texture archive.
  std::string without_;
  std::string withoutTexture_;
  Controller* p1_ = nullptr;
  std::int32_t numbers_[10] = {};
  Delvane::DispMemberVsSelect record_;
  int frames_ = 0;
  Graphics graphics_;
};

// R raises, L lowers, each with its sound and only inside 1 ... 10; both
// in one frame apply R first. Side 1 answers port 0 only, side 2 port 1.
TEST_F(VsSelectTest, HandicapsMoveOnTheirOwnPadWithinOneToTen) {
  TVsSelect* s = open(10, 0, 10, 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(frame(kR, kR), Sounds{}) << "side 1 at 10";
  EXPECT_EQ(frame(0, 0, kL, kL), Sounds{}) << "side 2 at 1";
  EXPECT_EQ(s->mHandicap[0], 10);
  EXPECT_EQ(s->mHandicap[1], 1);
  struct Case {
    int side;
    int start;
    std::uint32_t press;
    int expected;
    Sounds sounds;
  };
  const Case cases[] = {
      {0, 5, kR | kL, 5, {6184, 6186}}, {1, 5, kR | kL, 5, {6184, 6186}}, {0, 5, kR, 6, {6184}},
      {1, 5, kR, 6, {6184}},            {0, 5, kL, 4, {6186}},            {1, 5, kL, 4, {6186}},
  };
  for (const Case& c : cases) {
    s->mHandicap[0] = s->mHandicap[1] = c.start;
    const Sounds made = c.side == 0 ? frame(c.press, c.press) : frame(0, 0, c.press, c.press);
    EXPECT_EQ(made, c.sounds) << c.side << " " << c.press;
    EXPECT_EQ(s->mHandicap[c.side], c.expected) << c.side << " " << c.press;
    EXPECT_EQ(s->mHandicap[1 - c.side], c.start) << "the other side stays";
    EXPECT_EQ(s->mShownHandicap[c.side], static_cast<std::uint32_t>(5 * c.expected));
  }
  EXPECT_EQ(panics_.only(), "");
}

// Port 1 cannot open the rules, scroll, decide or quit.
TEST_F(VsSelectTest, OnlyPlayerOneOpensRulesScrollsDecidesAndQuits) {
  TVsSelect* s = open(10, 4);
  ASSERT_NE(s, nullptr);
  const int entry = s->cursorEntry();
  EXPECT_EQ(entry, 4);
  auto* scene = static_cast<Delvane::TVsSelectScene*>(mgr()->getCurrentScene());
  for (std::uint32_t key : {kZ, kA, kB, kUp}) {
    for (int f = 0; f < 20; ++f) EXPECT_EQ(frame(0, 0, key, f == 0 ? key : 0), Sounds{}) << key;
    EXPECT_TRUE(s->isRuleWindowClosed()) << key;
    EXPECT_EQ(s->mDecisionState, TVsSelect::kChoosing) << key;
    EXPECT_FALSE(scene->mEndWindow->mIsShown) << key;
    EXPECT_EQ(s->cursorEntry(), entry) << key;
  }
  EXPECT_EQ(panics_.only(), "");
}

// Z opens the rules: the handicaps stay; R turns page 0 over and L page
// 1, each with 6161 and not the other way; B closes the window.
TEST_F(VsSelectTest, TheRuleWindowFreezesHandicapsAndTurnsItsPages) {
  TVsSelect* s = open(10, 0, 5, 5);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(frame(kZ, kZ), Sounds{6161});
  EXPECT_FALSE(s->isRuleWindowClosed());
  auto settlePage = [&] {
    for (int f = 0; f < 20 && s->mFlipping; ++f) frame();
  };
  EXPECT_EQ(frame(kL, kL, kR, kR), Sounds{}) << "L on page 0, R of side 2";
  EXPECT_EQ(s->mHandicap[0], 5);
  EXPECT_EQ(s->mHandicap[1], 5);
  EXPECT_EQ(frame(kR, kR), Sounds{6161});
  EXPECT_EQ(s->mHandicap[0], 5) << "frozen";
  settlePage();
  EXPECT_EQ(s->mRulePage, 1);
  EXPECT_EQ(s->mRuleTexts[0]->getUserInfo(), Q2DTag("2046_00")) << "key 0's line";
  EXPECT_EQ(frame(kR, kR), Sounds{}) << "R on page 1";
  EXPECT_FALSE(s->mFlipping);
  EXPECT_EQ(frame(kLeft, kLeft), Sounds{6161});
  settlePage();
  EXPECT_EQ(s->mRulePage, 0);
  EXPECT_EQ(s->mRuleTexts[0]->getUserInfo(), Q2DTag("2042_00")) << "key 6's line";
  EXPECT_EQ(frame(kB, kB), Sounds{6161});
  for (int f = 0; f < 20 && !s->isRuleWindowClosed(); ++f) frame();
  EXPECT_TRUE(s->isRuleWindowClosed());
  EXPECT_EQ(frame(kR, kR), Sounds{6184}) << "closed again: R raises";
  EXPECT_EQ(panics_.only(), "");
}

// Up held on the first entry bumps every 16 frames while the list stays;
// arriving there by scrolling starts the timer, so the first bump waits.
TEST_F(VsSelectTest, UpHeldOnTheFirstEntryBumpsEverySixteenFrames) {
  TVsSelect* s = open(10, 1);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->cursorEntry(), 1);
  EXPECT_EQ(s->mListEnd, TVsSelect::kInside);
  int arrived = -1;
  std::vector<int> bumps;
  for (int f = 0; f < 200 && bumps.size() < 3; ++f) {
    for (std::uint32_t id : frame(kUp, f == 0 ? kUp : 0)) {
      if (id == 6151) bumps.push_back(f);
      if (id == 6146) arrived = f;
    }
  }
  ASSERT_GE(arrived, 0);
  ASSERT_EQ(bumps.size(), 3u);
  EXPECT_EQ(s->cursorEntry(), 0);
  EXPECT_EQ(s->mListEnd, TVsSelect::kAtFirst);
  EXPECT_EQ(bumps[0] - arrived, 16) << "15 frames counted after the arrival";
  EXPECT_EQ(bumps[1] - bumps[0], 16);
  EXPECT_EQ(bumps[2] - bumps[1], 16);
  EXPECT_EQ(panics_.only(), "");
}

// The list opens on the previous entry, bounded to the list; one stage is
// the last entry; entries that wrapped round are hidden.
struct OpeningCase {
  int stages;
  int last;
  int entry;
  int end;
};
class VsSelectOpening : public VsSelectTest, public testing::WithParamInterface<OpeningCase> {};

TEST_P(VsSelectOpening, TheListOpensOnThePreviousEntryBoundedToTheList) {
  const OpeningCase c = GetParam();
  TVsSelect* s = open(c.stages, c.last);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->cursorEntry(), c.entry);
  EXPECT_EQ(s->mListEnd, c.end);
  EXPECT_EQ(s->mCourseTitle->getUserInfo(), Q2DTag("4770_00") + (static_cast<std::uint64_t>(c.entry) << 24));
  int shown = 0;
  const float cursorY = s->mRows[s->mCursorRow]->mY;
  for (int i = 0; i < s->mRowCount; ++i) {
    const auto* r = s->mRows[i];
    if (!r->mPane->isVisible()) continue;
    ++shown;
    // A shown row is in list order with the cursor row.
    if (i != s->mCursorRow) {
      EXPECT_GT(static_cast<float>(r->getFirstIndex() - c.entry) * (r->mY - cursorY), 0.0f) << i;
    }
  }
  EXPECT_GE(shown, 1);
  EXPECT_LE(shown, std::min(c.stages, 5));
  EXPECT_EQ(panics_.only(), "");
}

INSTANTIATE_TEST_SUITE_P(Entries, VsSelectOpening,
                         testing::Values(OpeningCase{10, 0, 0, 1}, OpeningCase{10, 7, 7, 0}, OpeningCase{10, 9, 9, 2},
                                         OpeningCase{10, 10, 9, 2}, OpeningCase{10, 13, 9, 2},
                                         OpeningCase{10, -4, 0, 1}, OpeningCase{1, 0, 0, 2},
                                         OpeningCase{3, 5, 2, 2}));

// A, then B a frame later: the zoom falls back at once but the screen
// cancels until both pods are 400 away from the centre, then chooses
// again.
TEST_F(VsSelectTest, ACancelWaitsUntilBothPodsHaveFlownAway) {
  TVsSelect* s = open(10, 3);
  ASSERT_NE(s, nullptr);
  const Sounds decided = frame(kA, kA);
  EXPECT_EQ(decided, (Sounds{6188, 6188, 6144}));
  EXPECT_EQ(s->mDecisionState, TVsSelect::kZooming);
  EXPECT_EQ(s->mZoomFrame, 1);
  // Both pods near the centre when the cancel comes.
  s->mPods[0]->mX = 300.0f;
  s->mPods[0]->mY = 250.0f;
  s->mPods[1]->mX = 340.0f;
  s->mPods[1]->mY = 230.0f;
  EXPECT_EQ(frame(kB, kB), Sounds{6145});
  EXPECT_EQ(s->mDecisionState, TVsSelect::kCancelling);
  EXPECT_EQ(s->mZoomFrame, 0) << "at once";
  auto away = [&] {
    for (const Delvane::TPod* pod : s->mPods) {
      if (std::hypot(pod->mX - 320.0f, pod->mY - 240.0f) < 400.0f) return false;
    }
    return true;
  };
  int frames = 0;
  while (s->mDecisionState == TVsSelect::kCancelling && frames < 400) {
    const bool awayBefore = away();
    frame();
    ++frames;
    if (!awayBefore) {
      EXPECT_EQ(s->mDecisionState, TVsSelect::kCancelling) << "a pod within 400, frame " << frames;
    }
  }
  EXPECT_EQ(s->mDecisionState, TVsSelect::kChoosing);
  EXPECT_TRUE(away());
  EXPECT_GT(frames, 3);
  EXPECT_FLOAT_EQ(Delvane::TVsSelectTuning::sZoomScale, 1.0f);
  EXPECT_EQ(frame(kA, kA), (Sounds{6188, 6188, 6144})) << "choosing again";
  EXPECT_EQ(panics_.only(), "");
}

// After the zoom B does nothing; once both lights are full for 15 frames
// the scene ends (result 1, then 3 with the stage and the handicaps).
TEST_F(VsSelectTest, ALandedDecisionIgnoresBAndHandsBackTheStage) {
  TVsSelect* s = open(10, 6, 3, 8);
  ASSERT_NE(s, nullptr);
  frame(kR, kR, kL, kL);
  frame(kA, kA);
  for (int f = 0; f < 100 && s->mDecisionState != TVsSelect::kLanded; ++f) frame();
  ASSERT_EQ(s->mDecisionState, TVsSelect::kLanded);
  EXPECT_EQ(frame(kB, kB), Sounds{});
  EXPECT_EQ(s->mDecisionState, TVsSelect::kLanded);
  int stage = -2, h0 = 0, h1 = 0;
  int ended = -1;
  // The manager holds its own copy of the record.
  Delvane::DispMemberVsSelect* record = s->mRecord;
  for (int f = 0; f < 400 && record->mState == 0; ++f) {
    // The end counter stays 0 while one light is not full.
    if (s->mPods[0]->mLightLevel < 2.0f || s->mPods[1]->mLightLevel < 2.0f) {
      EXPECT_EQ(s->mEndCounter, 0);
    }
    frame();
    ended = f;
  }
  ASSERT_EQ(record->mState, 1) << "quitting: the fade-out runs";
  EXPECT_GT(ended, 0);
  EXPECT_EQ(screens_->getVsSelectResult(&stage, &h0, &h1), 1);
  for (int f = 0; f < 60 && record->mState == 1; ++f) frame();
  EXPECT_EQ(screens_->getVsSelectResult(&stage, &h0, &h1), 3);
  EXPECT_EQ(stage, 6);
  EXPECT_EQ(h0, 4);
  EXPECT_EQ(h1, 7);
  EXPECT_EQ(panics_.only(), "");
}

// B opens the quit question; its yes ends with result 2, the cursor's
// entry and the handicaps as set.
TEST_F(VsSelectTest, TheQuitPathWritesResultTwo) {
  TVsSelect* s = open(10, 2, 6, 2);
  ASSERT_NE(s, nullptr);
  frame(kR, kR);
  frame(0, kB);
  auto* scene = static_cast<Delvane::TVsSelectScene*>(mgr()->getCurrentScene());
  frame();
  EXPECT_TRUE(scene->mEndWindow->mIsShown);
  EXPECT_EQ(frame(kR, kR), Sounds{}) << "no input under the question";
  Delvane::DispMemberVsSelect* record = s->mRecord;
  ASSERT_NE(record->mConfirmMember, nullptr);
  record->mConfirmMember->mAnswer = 1;
  frame();
  EXPECT_EQ(record->mState, 1);
  for (int f = 0; f < 60 && record->mState == 1; ++f) frame();
  int stage = -2, h0 = 0, h1 = 0;
  EXPECT_EQ(screens_->getVsSelectResult(&stage, &h0, &h1), 2);
  EXPECT_EQ(record->mStage, 2);
  EXPECT_EQ(record->mHandicap[0], 7);
  EXPECT_EQ(record->mHandicap[1], 2);
  EXPECT_EQ(panics_.only(), "");
}

// Level 3 to 4 reveals cell 3: its cover falls 20, 15, 10, 5, 0, then ten
// frames of bounce; lowered mid-bounce it finishes the bounce first.
TEST_F(VsSelectTest, AGaugeCellDropsBouncesAndFinishesBeforeItIsCovered) {
  TVsSelect* s = open(10, 0, 3, 3);
  ASSERT_NE(s, nullptr);
  Delvane::THandicapGauge& g = *s->mGauges[0];
  for (int i = 0; i < 10; ++i) EXPECT_EQ(g.mCells[i].mState, i < 3 ? 0 : 3) << i;
  EXPECT_FLOAT_EQ(g.mCells[3].mDrop, 20.0f);
  frame(kR, kR);
  std::vector<float> drops = {g.mCells[3].mDrop};
  for (int f = 0; f < 3; ++f) {
    frame();
    drops.push_back(g.mCells[3].mDrop);
  }
  EXPECT_EQ(drops, (std::vector<float>{15.0f, 10.0f, 5.0f, 0.0f}));
  int bounce = 0;
  float highest = 0.0f;
  while (g.mCells[3].mState == Delvane::THandicapGauge::kRevealing && bounce < 20) {
    frame();
    ++bounce;
    highest = std::min(highest, g.mCells[3].mDrop);
  }
  EXPECT_EQ(bounce, 10);
  EXPECT_LT(highest, -19.0f) << "overshoots upward";
  EXPECT_FLOAT_EQ(g.mCells[3].mDrop, 0.0f);
  // Up again to 5, lowered after five bounce frames.
  frame(kR, kR);
  for (int f = 0; f < 8; ++f) frame();
  ASSERT_EQ(g.mCells[4].mState, Delvane::THandicapGauge::kRevealing);
  frame(kL, kL);
  int more = 0;
  while (g.mCells[4].mState == Delvane::THandicapGauge::kRevealing && more < 20) {
    frame();
    ++more;
  }
  EXPECT_EQ(more, 4) << "bounce frames 7 to 10 run out before turning";
  frame();
  EXPECT_EQ(g.mCells[4].mState, Delvane::THandicapGauge::kCovering);
  EXPECT_EQ(panics_.only(), "");
}

// The portraits follow the shown wins: side 1 takes the state, side 2 its
// mirror; the last game's win is added at frame 35 with 6259, only for
// winners 0 and 1.
struct ScoreCase {
  int w0, w1, winner;
  int before, after;  // side 1's expression
  bool sound;
};
class VsSelectScore : public VsSelectTest, public testing::WithParamInterface<ScoreCase> {};

TEST_P(VsSelectScore, PortraitsAndWinCountersFollowTheScore) {
  const ScoreCase c = GetParam();
  TVsSelect* s = open(10, 0, 5, 5, c.w0, c.w1, c.winner);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->mFaceState, c.before);
  auto* picture = static_cast<Q2DPicture*>(s->mPortraitPanes[1][0]);
  EXPECT_EQ(picture->getTexture(0)->getHeader(), s->mPortraits[1][4 - c.before]) << "side 2 mirrors";
  bool played = false;
  for (int f = 0; f < 50; ++f) {
    for (std::uint32_t id : frame()) played = played || id == 6259;
  }
  EXPECT_EQ(played, c.sound);
  EXPECT_EQ(s->mFaceState, c.after);
  picture = static_cast<Q2DPicture*>(s->mPortraitPanes[0][3]);
  EXPECT_EQ(picture->getTexture(0)->getHeader(), s->mPortraits[0][c.after]);
  EXPECT_EQ(s->mShownWins[0], static_cast<std::uint32_t>(c.w0));
  EXPECT_EQ(s->mShownWins[1], static_cast<std::uint32_t>(c.w1));
  // 10 wins show on the two digits, fewer on the centre pane.
  EXPECT_EQ(s->mWinCounters[0]->mSinglePane->isVisible(), c.w0 < 10);
  EXPECT_EQ(panics_.only(), "");
}

INSTANTIATE_TEST_SUITE_P(Scores, VsSelectScore,
                         testing::Values(ScoreCase{3, 3, -1, 2, 2, false}, ScoreCase{5, 1, -1, 4, 4, false},
                                         ScoreCase{1, 5, 7, 0, 0, false}, ScoreCase{2, 1, 0, 2, 3, true},
                                         ScoreCase{2, 5, 1, 1, 0, true}, ScoreCase{10, 0, 0, 4, 4, true}));

// 9 wins before the last game's: the centre pane shows 9 and wobbles
// when the bump comes, then hides for the two digits.
TEST_F(VsSelectTest, TheWinBumpWobblesTheCentrePaneOnce) {
  TVsSelect* s = open(10, 0, 5, 5, 10, 2, 0);
  ASSERT_NE(s, nullptr);
  Delvane::TVsSelectCBWinNum* counter = s->mWinCounters[0];
  EXPECT_EQ(s->mShownWins[0], 9u);
  EXPECT_TRUE(counter->mSinglePane->isVisible());
  for (int f = 0; f < 40 && s->mShownWins[0] == 9u; ++f) frame();
  EXPECT_EQ(s->mShownWins[0], 10u);
  frame();
  EXPECT_FALSE(counter->mBumpRequest) << "taken by the lay-out";
  EXPECT_NE(counter->mCentreScale.mState, cw::Screen::ScaleMgr::kIdle);
  EXPECT_FALSE(counter->mSinglePane->isVisible());
  EXPECT_EQ(panics_.only(), "");
}

class VsSelectMissingPicture : public VsSelectTest {
 protected:
  void SetUp() override {
    withoutTexture_ = "timg/semai.bti";
    VsSelectTest::SetUp();
  }
};

// A stage picture missing from the texture archive shows the scene
// archive's stand-in.
TEST_F(VsSelectMissingPicture, AMissingStagePictureShowsTheStandIn) {
  TVsSelect* s = open(10, 4);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->mPictures[4], nullptr);
  EXPECT_EQ(s->mPictures[4], s->mArchive->loadByPath("/timg/tobbo_icon.bti"));
  EXPECT_NE(s->mPictures[3], s->mPictures[4]);
  auto* cursor = static_cast<Q2DPicture*>(s->mRowPictures[s->mCursorRow]);
  EXPECT_EQ(cursor->getTexture(0)->getHeader(), s->mPictures[4]);
  EXPECT_EQ(panics_.only(), "");
}

class VsSelectNoStandIn : public VsSelectTest {
 protected:
  void SetUp() override {
    withoutTexture_ = "timg/tile.bti";
    without_ = "timg/tobbo_icon.bti";
    VsSelectTest::SetUp();
  }
};

// Without the stand-in too the screen stops rather than showing nothing.
TEST_F(VsSelectNoStandIn, AMissingPictureWithoutTheStandInStops) {
  record_ = Delvane::DispMemberVsSelect();
  record_.mStageNumbers = numbers_;
  record_.mStageCount = 10;
  screens_->openVsSelect(record_);
  settle();
  ASSERT_FALSE(panics_.messages().empty());
  EXPECT_EQ(panics_.messages()[0], "T2Assert");
}

}  // namespace
