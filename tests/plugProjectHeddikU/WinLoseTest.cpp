// The versus battle's end as the game 2D manager opens it: the reason
// screen's halves, jingle and done flags for every pair of reasons, and
// the win/lose screen's layouts for every kind, its halves' places, the
// wait fading in and the state word going to 2 and 3.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <typeinfo>

#include "Delvane/gameOver2D.h"
#include "cw/DispMembers.h"
#include "hd/DispMembers.h"
#include "hd/ResultScenes.h"
#include "hd/ScreenUtil.h"
#include "hd/WinLose.h"
#include "TSM/SoundScene.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "support/win_lose_files.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"

namespace {

using Delvane::TGameOverBase;
using hd::Screen::ObjWinLose;
using hd::Screen::ObjWinLoseReason;
using hd::Screen::SceneWinLoseReason;

class WinLose : public screen_test::Game2DTest {
 protected:
  void SetUp() override {
    Game2DTest::SetUp();
    sys->mDeltaTime = 1.0f / 60.0f;
  }
  void frame() {
    screens_->update();
    screens_->draw(graphics_);
  }
  SceneWinLoseReason* openReason(int first, int second) {
    EXPECT_TRUE(mgr()->reset());
    sound_->mJingles.clear();
    hd::Screen::DispWinLoseReason record;
    record.mReason[0] = first;
    record.mReason[1] = second;
    EXPECT_TRUE(screens_->openWinLoseReason(record));
    settle();
    EXPECT_EQ(screens_->getSceneType(), 20009u);
    return static_cast<SceneWinLoseReason*>(mgr()->getCurrentScene());
  }
  ObjWinLose* openWinLose(int kind) {
    EXPECT_TRUE(mgr()->reset());
    sound_->mJingles.clear();
    hd::Screen::DispWinLose record(kind, 1);
    EXPECT_TRUE(screens_->openWinLose(record));
    settle();
    EXPECT_EQ(screens_->getSceneType(), 20008u);
    Screen::SceneBase* scene = mgr()->getCurrentScene();
    return scene != nullptr ? static_cast<ObjWinLose*>(scene->searchObj("win lose")) : nullptr;
  }
  static std::string markOf(T2DScreen::Mgr_tuning* screen) {
    if (screen == nullptr) return "-";
    for (const char* name : {"win", "lose", "time_up", "win_wait", "lose_wait", "draw", "time_up_wait"}) {
      if (screen->findByTag(Q2DTag(test_support::win_lose_mark(name).c_str())) != nullptr) return name;
    }
    return "?";
  }
  static float markY(T2DScreen::Mgr_tuning* screen, const std::string& name) {
    return hd::Screen::paneCentreY(screen->findByTag(Q2DTag(test_support::win_lose_mark(name).c_str())));
  }
  Graphics graphics_;
};

// Each pair of reasons: what each half shows, the jingle and whether both
// halves are done at once.
TEST_F(WinLose, EachReasonShowsItsHalfAndThePairChoosesTheJingle) {
  struct Case {
    int reason[2];
    const std::type_info* half[2];
    std::uint32_t jingle;  // 0: none
  };
  const std::type_info* treasure = &typeid(ObjWinLoseReason);
  const std::type_info* vesk = &typeid(Delvane::TVeskDown2D);
  const std::type_info* vorn = &typeid(Delvane::TVornDown2D);
  const std::type_info* tufflets = &typeid(Delvane::TTuffletDown2D);
  const Case cases[] = {
      {{3, -1}, {treasure, nullptr}, 0},     {{-1, 3}, {nullptr, treasure}, 0},
      {{3, 2}, {treasure, tufflets}, 0},     {{1, 1}, {vesk, vorn}, 0xC0011045},
      {{2, 1}, {tufflets, vorn}, 0xC0011045}, {{1, 2}, {vesk, tufflets}, 0xC0011045},
      {{1, -1}, {vesk, nullptr}, 0xC001103E}, {{2, 0}, {tufflets, nullptr}, 0xC0011041},
      {{-1, 1}, {nullptr, vorn}, 0xC001103D}, {{7, 2}, {nullptr, tufflets}, 0xC0011040},
      {{INT32_MIN, INT32_MAX}, {nullptr, nullptr}, 0xC0011040},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.reason[0]) + " " + std::to_string(c.reason[1]));
    TSM::unmuteSystemSeSeq();
    const int stopsBefore = sound_->scene()->mStopAlls;
    SceneWinLoseReason* scene = openReason(c.reason[0], c.reason[1]);
    ASSERT_NE(scene, nullptr);
    for (int i = 0; i < 2; ++i) {
      if (c.half[i] == nullptr) {
        EXPECT_EQ(scene->mHalfObjects[i], nullptr) << i;
        continue;
      }
      ASSERT_NE(scene->mHalfObjects[i], nullptr) << i;
      EXPECT_EQ(typeid(*scene->mHalfObjects[i]), *c.half[i]) << i;
      if (c.half[i] == treasure) {
        auto* object = static_cast<ObjWinLoseReason*>(scene->mHalfObjects[i]);
        EXPECT_EQ(object->mSide, i);
        EXPECT_NE(object->mScreen, nullptr);
        continue;
      }
      auto* picture = static_cast<TGameOverBase*>(scene->mHalfObjects[i]);
      ASSERT_NE(picture->mLayoutSet, nullptr);
      EXPECT_FLOAT_EQ(picture->mLayoutSet->mLayout->mTuneOffsetX, -15.2f);
      EXPECT_FLOAT_EQ(picture->mLayoutSet->mLayout->mTuneOffsetY, i == 0 ? -135.2f : 104.8f);
      EXPECT_EQ(picture->mLetterbox, i == 0 ? TGameOverBase::kUpperHalf : TGameOverBase::kLowerHalf);
      EXPECT_EQ(picture->mFadeStep, 2);
    }
    EXPECT_EQ(sound_->mJingles, c.jingle != 0 ? std::vector<std::uint32_t>{c.jingle} : std::vector<std::uint32_t>{});
    EXPECT_TRUE(sound_->globalMuted());
    EXPECT_EQ(sound_->scene()->mStopAlls, stopsBefore + 1) << "the battle's music stops";
    const bool downs = c.reason[0] == 1 || c.reason[0] == 2 || c.reason[1] == 1 || c.reason[1] == 2;
    EXPECT_EQ(screens_->getWinLoseReasonState(), downs ? 0 : 1) << "done at once without a game-over half";
  }
  EXPECT_EQ(panics_.only(), "");
}

// Two game-over halves retract from frame 100 and both are done after
// frame 125; a treasure half beside one is done from the start.
TEST_F(WinLose, GameOverHalvesRetractAtFrameOneHundredAndAreDoneAfter125) {
  for (const int second : {1, 3}) {
    SCOPED_TRACE(second);
    SceneWinLoseReason* scene = openReason(2, second);
    ASSERT_NE(scene, nullptr);
    auto* upper = static_cast<TGameOverBase*>(scene->mHalfObjects[0]);
    EXPECT_EQ(scene->mDone[1], second == 3);
    int done = -1;
    for (int f = 0; f < 200 && done < 0; ++f) {
      frame();
      const int at = scene->mFrameCount;
      if (at == 99) {
        EXPECT_EQ(upper->mFadeStep, 2);
      }
      if (at == 100) {
        EXPECT_EQ(upper->mFadeStep, -2) << "the picture retracts";
      }
      if (screens_->getWinLoseReasonState() == 1) done = scene->mFrameCount;
    }
    EXPECT_EQ(done, 126);
    EXPECT_TRUE(scene->mDone[0]);
  }
  EXPECT_EQ(panics_.only(), "");
}

// Every kind's layouts in its halves: win and lose each way, a draw with
// no result, one whole-screen time up for one player and two for two;
// any other kind, to the ends of its range, shows win in both.
TEST_F(WinLose, EachKindShowsItsLayoutsInItsHalves) {
  struct Case {
    int kind;
    int halves;
    const char* result[2];
    const char* wait[2];
    bool timeUp;
  };
  const Case cases[] = {
      {1, 2, {"win", "lose"}, {"win_wait", "lose_wait"}, false},
      {2, 2, {"lose", "win"}, {"lose_wait", "win_wait"}, false},
      {3, 2, {"-", "-"}, {"draw", "draw"}, false},
      {4, 1, {"time_up", "-"}, {"time_up_wait", "-"}, true},
      {5, 2, {"time_up", "time_up"}, {"time_up_wait", "time_up_wait"}, true},
      {0, 2, {"win", "win"}, {"win_wait", "win_wait"}, false},
      {INT32_MIN, 2, {"win", "win"}, {"win_wait", "win_wait"}, false},
      {INT32_MAX, 2, {"win", "win"}, {"win_wait", "win_wait"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TSM::unmuteSystemSeSeq();
    ObjWinLose* screen = openWinLose(c.kind);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->mHalves, c.halves);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(markOf(screen->mHalf[i].mResult), c.result[i]) << i;
      EXPECT_EQ(markOf(screen->mHalf[i].mWait), c.wait[i]) << i;
    }
    EXPECT_EQ(screen->mShowWait, c.kind == 3) << "a draw shows its wait at once";
    EXPECT_EQ(sound_->mJingles, c.timeUp ? std::vector<std::uint32_t>{0xC0011016} : std::vector<std::uint32_t>{});
    EXPECT_EQ(sound_->globalMuted(), c.timeUp);
  }
  EXPECT_EQ(panics_.only(), "");
}

// Two halves: 120 above and below the centre; one: as laid out (each
// then placed by its tuned screen). The wait fades in from the result's
// frame 60 (from the first frame for a draw) by 16 a half and frame, the
// result plays once and hides, and the state word reads 2 from frame 61
// and 3 from frame 181, when the jingle stops and the system sounds come
// back.
TEST_F(WinLose, TheHalvesSitApartTheWaitFadesInAndTheStateGoesOnAt61And181) {
  struct Case {
    int kind;
    float offsets[2];
    int firstWaitFrame;
    const char* marks[2][2];  // per half: result, wait
  };
  const Case cases[] = {
      {1, {-120.0f, 120.0f}, 60, {{"win", "win_wait"}, {"lose", "lose_wait"}}},
      {3, {-120.0f, 120.0f}, 1, {{nullptr, "draw"}, {nullptr, "draw"}}},
      {4, {0.0f, 0.0f}, 60, {{"time_up", "time_up_wait"}, {nullptr, nullptr}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ObjWinLose* screen = openWinLose(c.kind);
    ASSERT_NE(screen, nullptr);
    const int step = 16 * screen->mHalves;
    int stateTwo = -1, stateThree = -1, hidden = -1;
    sound_->mJingleStops = 0;
    TSM::muteSystemSeSeq();
    // Half i's root stands at the half's offset (its picture then placed
    // by the tuned screen), the two halves' marks 240 apart on the screen.
    const auto expectAt = [&](int i, int which, float) {
      T2DScreen::Mgr_tuning* s = which == 0 ? screen->mHalf[i].mResult : screen->mHalf[i].mWait;
      ASSERT_NE(s, nullptr);
      EXPECT_NEAR(s->findByTag(Q2DTag("ROOT"))->getTranslateY(), c.offsets[i], 1e-3f)
          << "half " << i << " " << c.marks[i][which];
      if (i == 0) return;
      T2DScreen::Mgr_tuning* other = which == 0 ? screen->mHalf[0].mResult : screen->mHalf[0].mWait;
      EXPECT_NEAR(markY(s, c.marks[1][which]) - markY(other, c.marks[0][which]), 240.0f * s->mTuneScaleY, 1e-2f);
    };
    while (screen->mFrameCount < 190) {
      frame();
      const int n = screen->mFrameCount;
      const int state = screens_->getWinLoseState();
      if (state == 2 && stateTwo < 0) stateTwo = n;
      if (state == 3 && stateThree < 0) {
        stateThree = n;
        EXPECT_EQ(sound_->mJingleStops, 1);
        EXPECT_FALSE(sound_->globalMuted());
      }
      if (stateThree < 0) {
        EXPECT_TRUE(sound_->globalMuted()) << n;
      }
      const int alpha = n < c.firstWaitFrame ? 0 : std::min(255, step * (n - c.firstWaitFrame + 1));
      EXPECT_EQ(screen->mWaitAlpha, alpha) << n;
      EXPECT_EQ(screen->mShowWait, n >= c.firstWaitFrame) << n;
      T2DScreen::Mgr_tuning* result = screen->mHalf[0].mResult;
      if (result != nullptr && !result->isVisible() && hidden < 0) hidden = n;
      if (n == 30) {
        for (int i = 0; i < screen->mHalves; ++i) {
          if (c.marks[i][0] != nullptr) expectAt(i, 0, test_support::kWinLoseResultY);
        }
      }
    }
    EXPECT_EQ(stateTwo, 61);
    EXPECT_EQ(stateThree, 181);
    EXPECT_EQ(hidden, c.kind == 3 ? -1 : test_support::kWinLoseResultFrames) << "the result plays once";
    EXPECT_GE(sound_->mJingleStops, 1);
    for (int i = 0; i < screen->mHalves; ++i) {
      expectAt(i, 1, test_support::kWinLoseWaitY);
      EXPECT_EQ(screen->mHalf[i].mWait->findByTag(Q2DTag("ROOT"))->getAlpha(), 255);
    }
  }
  EXPECT_EQ(panics_.only(), "");
}

// A record of another kind stops both screens with "disp member err".
TEST_F(WinLose, ARecordOfAnotherKindStops) {
  for (const std::uint32_t type : {20008u, 20009u}) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(mgr()->reset());
    cw::Screen::DispMemberFloor floor;
    Screen::SetSceneArg wrong(type, &floor, true);
    ASSERT_TRUE(mgr()->setScene(&wrong));
    mgr()->startScene(nullptr);
    settle();
    ASSERT_FALSE(panics_.messages().empty());
    EXPECT_EQ(panics_.messages().back(), "disp member err") << "after the framework's own report";
    panics_.messages().clear();
  }
}

}  // namespace
