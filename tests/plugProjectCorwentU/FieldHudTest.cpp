// The ground and cave HUDs run through the game 2D manager, fed their
// records frame by frame, as golden traces of what they show.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "Game/TimeMgr.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QUtility/QUTTexture.h"
#include "Delvane/HurryUp2D.h"
#include "Delvane/dayEndCount.h"
#include "TSM/SceneMgr.h"
#include "cw/ChallengeScenes.h"
#include "cw/FieldHud.h"
#include "plugProjectDelvaneU/Game2DFixture.h"
#include "sysCommonU/PanicCapture.h"
#include "sysVTU/TickTrace.h"

namespace {

using namespace cw::Screen;
using cw::newScreen::ObjCave;
using cw::newScreen::ObjGround;

class FieldHud : public screen_test::Game2DTest {
 protected:
  void TearDown() override {
    Game::moviePlayer = nullptr;
    if (Game::gameSystem != nullptr) delete Game::gameSystem;
    Game::gameSystem = nullptr;
    Game2DTest::TearDown();
  }
  template <typename Obj>
  Obj* hud(const char* name) {
    Screen::SceneBase* scene = mgr()->getCurrentScene();
    return scene != nullptr ? static_cast<Obj*>(scene->searchObj(name)) : nullptr;
  }
  // The values every counter of a screen shows, in attachment order.
  static std::string counters(T2DScreen::Mgr* screen) {
    std::string out;
    for (CNode* n = screen->mNodes.getChild(); n != nullptr; n = n->getNext()) {
      if (auto* c = dynamic_cast<CallBack_CounterRV*>(n)) out += (out.empty() ? "" : ",") + std::to_string(c->mValue);
    }
    return out;
  }
  // Frames with the same line are folded as "line xN".
  static void add(std::string& trace, std::string line) {
    static std::string last;
    static int repeats = 0;
    if (trace.empty()) last.clear(), repeats = 0;
    if (line == last) {
      ++repeats;
      const size_t at = trace.rfind('\n', trace.size() - 2);
      trace.resize(at == std::string::npos ? 0 : at + 1);
      trace += last + " x" + std::to_string(repeats + 1) + "\n";
      return;
    }
    last = line;
    repeats = 0;
    trace += line + "\n";
  }
  std::string groundLine(ObjGround* g) {
    char text[200];
    std::snprintf(text, sizeof text, "%s | life %.2f %.2f | face %d | sensor %s | zoom %.3f | %s",
                  counters(g->mCounter).c_str(), g->mGauges[0]->mGauge->mLife, g->mGauges[1]->mGauge->mLife,
                  g->mGauges[1]->mGauge->mFaceType, g->mSensorScreen->findByTag(Q2DTag("Nsensor"))->isVisible() ? "on" : "off",
                  g->mList.mScreens[0]->mTuneScaleX / 0.95f, g->getState() == Screen::ObjBase::kMain ? "main" : "fade");
    return text;
  }
  std::string caveLine(ObjCave* c) {
    char text[200];
    std::snprintf(text, sizeof text, "%s | money %d %s y%.0f | icon x%.0f | %s %s | sensor %s y%.0f",
                  counters(c->mCounter).c_str(),
                  static_cast<int>(c->mPoko->mShownValue), c->mPoko->mShown ? "in" : "out", c->mPoko->mY,
                  c->mCounter->mDayIconX, c->mFloorLabel->isVisible() ? "Pchika" : "-",
                  c->mFinalLabel->isVisible() ? "Nfinal" : "-",
                  c->mSensorScreen->findByTag(Q2DTag("Nsensor"))->isVisible() ? "on" : "off",
                  paneRect(c->mSensorScreen->findByTag(Q2DTag("Nsensor"))).y);
    return text;
  }
  common_test::PanicCapture panics_;
};

TEST_F(FieldHud, GroundWithTheDummyMemberAsAGoldenTrace) {
  Screen::SetSceneArg set(10000, nullptr, true);
  ASSERT_TRUE(mgr()->setScene(&set));
  settle();
  ASSERT_TRUE(mgr()->startScene(nullptr));
  ObjGround* g = hud<ObjGround>("ground screen");
  ASSERT_NE(g, nullptr);
  std::string trace;
  for (int frame = 0; frame < 30; ++frame) {
    screens_->update();
    add(trace, groundLine(g));
  }
  // Squad 1, day 0 on both day counters, 50 on the field, 1234 owned,
  // both captains at full life, no sensor; the zoom from 1.4 over 0.3 s.
  const char* zooms[] = {"1.366", "1.332", "1.297", "1.264", "1.231", "1.201", "1.171", "1.143", "1.117",
                         "1.094", "1.073", "1.054", "1.038", "1.024", "1.014", "1.006", "1.002"};
  std::string golden;
  for (const char* z : zooms) {
    golden += std::string("1,0,0,50,1234 | life 1.00 1.00 | face 1 | sensor off | zoom ") + z + " | fade\n";
  }
  golden += "1,0,0,50,1234 | life 1.00 1.00 | face 1 | sensor off | zoom 1.000 | main x13\n";
  EXPECT_EQ(trace, golden);
  EXPECT_TRUE(g->mSunMeter->findByTag(Q2DTag("suni")) != nullptr);
  EXPECT_EQ(g->mMember, &g->mOwnMember) << "the dummy gives the defaults";
  EXPECT_EQ(panics_.only(), "");
}

// A game system whose day clock the ground scene reads.
Game::TimeMgr* startClock() {
  auto* game = new Game::GameSystem(nullptr);
  game->mTimeMgr = new Game::TimeMgr();
  Game::gameSystem = game;
  return game->mTimeMgr;
}

TEST_F(FieldHud, GroundRecordsFrameByFrame) {
  Game::TimeMgr* clock = startClock();
  const float b = clock->mParms.mStartHour(), c = clock->mParms.mEndHour();
  const float h = (clock->mParms.mNightWarning() - b) / (c - b);
  DispMemberGround member;
  member.mCounters.mDay = 3;
  member.mSensorOwned = 1;
  member.mSecondCaptainKind = 1;
  member.mNavi[1].mActive = 0;
  member.mNavi[0].mSquad = 7;
  clock->mHour = b + (c - b) * 0.5f;
  screens_->openGround(member);
  settle();
  ObjGround* g = hud<ObjGround>("ground screen");
  ASSERT_NE(g, nullptr);
  auto* banner = static_cast<Delvane::THurryUp2D*>(mgr()->getCurrentScene()->searchObj("HurryUp2D"));
  ASSERT_NE(banner, nullptr);
  TSM::Scene_Game* sound = sound_->soundScene();
  Game::MoviePlayer movie;
  std::string trace;
  int bannerStarts = 0;
  bool bannerRan = false;
  // Two days: the clock runs over the hurry-up ratio, back, and over again.
  const float ratios[] = {0.5f, h - 0.01f, h + 0.001f, h + 0.05f, 0.2f, h + 0.001f};
  for (int day = 0; day < 6; ++day) {
    clock->mHour = b + (c - b) * ratios[day];
    for (int frame = 0; frame < 80; ++frame) {
      member.mCounters.mFieldCount = 50 + day;
      member.mNavi[0].mSquad = frame < 40 ? 7 : 8;
      member.mNavi[0].mLife = day == 3 ? 0.25f : 1.0f;
      // During a movie the numbers stay as they were.
      if (day == 4) movie.mFlags = Game::MoviePlayer::kActive;
      Game::moviePlayer = day == 4 ? &movie : nullptr;
      screens_->updateDispMember(&member);
      screens_->update();
      // The banner's starts: it leaves idle once and never ends by itself.
      const bool running = banner->getState() != Screen::ObjBase::kIdle;
      bannerStarts += running && !bannerRan;
      bannerRan = running;
      // The music's jump requests, and the volume change the environment
      // sounds wait for (kind, value, frames).
      const TSSystem::EnvSeBase* ambience = sound->getEnvList()->first();
      char tail[120];
      std::snprintf(tail, sizeof tail, " | banner %d | hurry %d | volume %d %.1f %d", bannerStarts,
                    sound_->music()->mJumpRequests, ambience->mPendingKind, ambience->mPendingValue,
                    ambience->mPendingFrames);
      add(trace, groundLine(g) + tail);
    }
    if (day == 3) screens_->resetHurryUpFlag();
  }
  // squad, day, day, field, owned | lives | captain 2's face set | sensor |
  // zoom | step | hurry-up banner starts, hurry-up music jumps, the
  // environment sounds' waiting volume change (kind 2: none; 0: volume,
  // value, frames): the hurry-up silences them, the fade after it raises
  // them over 150 frames.
  // The hurry-up starts the banner once (it runs until its scene ends)
  // and the music once a day (again after the manager's reset); during
  // the movie (the fifth stretch) the numbers stay.
  EXPECT_EQ(trace,
      "7,3,3,50,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.297 | fade | banner 0 | hurry 0 | volume 2 0.0 0\n"
      "7,3,3,50,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.264 | fade | banner 0 | hurry 0 | volume 2 0.0 0\n"
      "7,3,3,50,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.231 | fade | banner 0 | hurry 0 | volume 2 0.0 0\n"
      "7,3,3,50,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.201 | fade | banner 0 | hurry 0 | volume 2 0.0 0\n"
      "7,3,3,50,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.171 | fade | banner 0 | hurry 0 | volume 2 0.0 0\n"
      "7,3,3,50,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.143 | fade | banner 0 | hurry 0 | volume 2 0.0 0\n"
      "7,3,3,50,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.117 | fade | banner 0 | hurry 0 | volume 2 0.0 0\n"
      "7,3,3,50,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.094 | fade | banner 0 | hurry 0 | volume 2 0.0 0\n"
      "7,3,3,50,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.073 | fade | banner 0 | hurry 0 | volume 2 0.0 0\n"
      "7,3,3,50,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.054 | fade | banner 0 | hurry 0 | volume 2 0.0 0\n"
      "7,3,3,50,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.038 | fade | banner 0 | hurry 0 | volume 2 0.0 0\n"
      "7,3,3,50,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.024 | fade | banner 0 | hurry 0 | volume 2 0.0 0\n"
      "7,3,3,50,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.014 | fade | banner 0 | hurry 0 | volume 2 0.0 0\n"
      "7,3,3,50,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.006 | fade | banner 0 | hurry 0 | volume 2 0.0 0\n"
      "7,3,3,50,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.002 | fade | banner 0 | hurry 0 | volume 2 0.0 0\n"
      "7,3,3,50,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.000 | main | banner 0 | hurry 0 | volume 2 0.0 0 x25\n"
      "8,3,3,50,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.000 | main | banner 0 | hurry 0 | volume 2 0.0 0 x40\n"
      "7,3,3,51,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.000 | main | banner 0 | hurry 0 | volume 2 0.0 0 x40\n"
      "8,3,3,51,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.000 | main | banner 0 | hurry 0 | volume 2 0.0 0 x40\n"
      "7,3,3,52,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.000 | main | banner 1 | hurry 1 | volume 0 0.0 0 x40\n"
      "8,3,3,52,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.000 | main | banner 1 | hurry 1 | volume 0 0.0 0 x40\n"
      "7,3,3,53,1234 | life 0.25 1.00 | face 2 | sensor on | zoom 1.000 | main | banner 1 | hurry 1 | volume 0 1.0 150 x40\n"
      "8,3,3,53,1234 | life 0.25 1.00 | face 2 | sensor on | zoom 1.000 | main | banner 1 | hurry 1 | volume 0 1.0 150 x120\n"
      "7,3,3,55,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.000 | main | banner 1 | hurry 2 | volume 0 0.0 0 x40\n"
      "8,3,3,55,1234 | life 1.00 1.00 | face 2 | sensor on | zoom 1.000 | main | banner 1 | hurry 2 | volume 0 0.0 0 x40\n");
  EXPECT_EQ(g->mGauges[1]->mGauge->mFaceType, 2) << "the alternate captain's face set";
  EXPECT_EQ(panics_.only(), "");
}

// A story day running into its evening on the clock (an hour in ten
// seconds): the hurry-up banner and the music's hurry-up start on the
// first frame at the night warning (18.0), once; the day-end count stays
// hidden until the countdown's hour (18.5), then shows 10 and counts down
// to 0 before sunset (19.0), each digit ticking once.
TEST_F(FieldHud, TheEveningStartsTheHurryUpAndLaterTheDayEndCount) {
  Game::TimeMgr* clock = startClock();
  clock->mParms.mDaySeconds.mValue = 240.0f;
  const float warning = clock->mParms.mNightWarning(), countdown = clock->mParms.mCountdown();
  ASSERT_FLOAT_EQ(warning, 18.0f);
  ASSERT_FLOAT_EQ(countdown, 18.5f);
  clock->setTime(17.8f);
  screens_->resetHurryUpFlag();
  DispMemberGround member;
  screens_->openGround(member);
  settle();
  auto* banner = static_cast<Delvane::THurryUp2D*>(mgr()->getCurrentScene()->searchObj("HurryUp2D"));
  auto* count = static_cast<Delvane::TDayEndCount*>(mgr()->getCurrentScene()->searchObj("DayEndCount"));
  ASSERT_NE(banner, nullptr);
  ASSERT_NE(count, nullptr);
  float bannerHour = -1.0f, countHour = -1.0f, lastBefore = -1.0f, lastBeforeCount = -1.0f;
  int jumps = -1;
  std::vector<int> digits, tracedDigits;
  std::vector<int> ticks(11, 0);
  for (int frame = 0; frame < 800 && clock->mHour < 19.0f; ++frame) {
    clock->update();
    const std::size_t before = sound_->mSystemSe.size();
    screens_->updateDispMember(&member);
    screens_->update();
    const bool running = banner->getState() != Screen::ObjBase::kIdle;
    if (running && bannerHour < 0.0f) {
      bannerHour = clock->mHour;
      jumps = sound_->music()->mJumpRequests;
    } else if (!running && bannerHour < 0.0f) {
      lastBefore = clock->mHour;
    }
    const bool counting = count->getState() != Screen::ObjBase::kIdle;
    if (counting && countHour < 0.0f) countHour = clock->mHour;
    if (!counting && countHour < 0.0f) lastBeforeCount = clock->mHour;
    if (counting && count->mCurrentDigit >= 0 && (digits.empty() || digits.back() != count->mCurrentDigit)) {
      digits.push_back(count->mCurrentDigit);
    }
    for (std::size_t i = before; i < sound_->mSystemSe.size(); ++i) {
      if (sound_->mSystemSe[i] == 6168 && count->mCurrentDigit >= 0) ++ticks[count->mCurrentDigit];
    }
    // What the tick trace shows of them.
    const TickTrace::Fields traced = TickTrace::current();
    ASSERT_EQ(traced.hurryUp, running ? 1 : 0) << clock->mHour;
    if (traced.dayEndCount >= 0 && (tracedDigits.empty() || tracedDigits.back() != traced.dayEndCount)) {
      tracedDigits.push_back(traced.dayEndCount);
    }
    if (!counting) {
      ASSERT_EQ(traced.dayEndCount, -1) << clock->mHour;
    }
  }
  EXPECT_GE(bannerHour, warning) << "not before the night warning";
  EXPECT_LT(lastBefore, warning) << "on its first frame";
  EXPECT_EQ(jumps, 1) << "the music's hurry-up with the banner";
  EXPECT_EQ(sound_->music()->mJumpRequests, 1) << "once";
  EXPECT_GE(countHour, countdown);
  EXPECT_LT(lastBeforeCount, countdown);
  EXPECT_EQ(digits, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(ticks, std::vector<int>(11, 1)) << "each digit ticks once";
  EXPECT_EQ(tracedDigits, digits);
  screens_->getScreenMgr()->reset();
  EXPECT_EQ(TickTrace::current().hurryUp, -1) << "the HUD gone";
  EXPECT_EQ(TickTrace::current().dayEndCount, -1);
  EXPECT_EQ(panics_.only(), "");
}

TEST_F(FieldHud, MembersOfAnotherKindStop) {
  // Scenes that take a record of another kind hand it to the HUD objects.
  struct Foreign : cw::newScreen::Ground {
    std::uint32_t getMemberID() const override { return DispMemberCave::kMember; }
  };
  struct ForeignCave : cw::newScreen::Cave {
    std::uint32_t getMemberID() const override { return DispMemberGround::kMember; }
  };
  DispMemberCave cave;
  DispMemberGround ground;
  Foreign a;
  ForeignCave b;
  ASSERT_TRUE(a.setDispMember(&cave));
  ASSERT_TRUE(b.setDispMember(&ground));
  a.doCreateObj(nullptr);
  // Without an archive the hurry-up and the countdown find no layout.
  EXPECT_EQ(panics_.messages(),
            (std::vector<std::string>{"ERR! in ObjGround Create失敗！\n", "T2Assert", "T2Assert"}));
  panics_.messages().clear();
  b.doCreateObj(nullptr);
  EXPECT_EQ(panics_.only(), "ERR! in ObjCave Create失敗！\n");
  panics_.messages().clear();
}

TEST_F(FieldHud, CaveMoneySlidesAwayAfterTheLastChange) {
  DispMemberCave member;
  member.mCounters.mFloor = 4;
  member.mCounters.mPokos = 20;
  member.mFinalFloor = 1;
  member.mSensorOwned = 1;
  screens_->openCave(member, 0);
  member.mCounters.mPokos = 20;  // the manager wrote the cave money
  screens_->updateDispMember(&member);
  settle();
  ObjCave* c = hud<ObjCave>("cave screen");
  ASSERT_NE(c, nullptr);
  std::string trace;
  for (int frame = 0; frame < 300; ++frame) {
    // The money changes at 1 s and 2 s, then stays.
    if (frame == 60) member.mCounters.mPokos = 35;
    if (frame == 120) member.mCounters.mPokos = 60;
    member.mSensorJustGot = frame == 150 || frame == 200;
    screens_->updateDispMember(&member);
    screens_->update();
    add(trace, caveLine(c));
  }
  // squad, floor, floor, field | money shown, in or out, its y | floor
  // icon x | floor labels | sensor and its y. The money slides in with the
  // change at 1 s showing the old total, rolls 0.8 s later, takes the
  // change at 2 s and slides away 2 s after it while the floor icon comes
  // back; the sensor flies in once (at 2.5 s, not again at 3.3 s).
  EXPECT_EQ(trace,
      "1,4,4,50 | money 2469 out y-50 | icon x150 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 2469 out y-70 | icon x150 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 2469 out y-90 | icon x150 | - Nfinal | sensor on y182 x58\n"
      "1,4,4,50 | money 20 in y-70 | icon x170 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y-50 | icon x190 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y-30 | icon x210 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y-10 | icon x230 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x250 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x270 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x290 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x310 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x330 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x350 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x370 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x390 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x410 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x430 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x450 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x470 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x490 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x510 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x530 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x550 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x570 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x590 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x610 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x630 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x650 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x670 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x690 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 20 in y10 | icon x710 | - Nfinal | sensor on y182 x21\n"
      "1,4,4,50 | money 35 in y10 | icon x710 | - Nfinal | sensor on y182 x12\n"
      "1,4,4,50 | money 60 in y10 | icon x710 | - Nfinal | sensor on y182 x30\n"
      "1,4,4,50 | money 60 in y10 | icon x710 | - Nfinal | sensor on y282 x18\n"
      "1,4,4,50 | money 60 in y10 | icon x710 | - Nfinal | sensor on y280\n"
      "1,4,4,50 | money 60 in y10 | icon x710 | - Nfinal | sensor on y274\n"
      "1,4,4,50 | money 60 in y10 | icon x710 | - Nfinal | sensor on y265\n"
      "1,4,4,50 | money 60 in y10 | icon x710 | - Nfinal | sensor on y252\n"
      "1,4,4,50 | money 60 in y10 | icon x710 | - Nfinal | sensor on y236\n"
      "1,4,4,50 | money 60 in y10 | icon x710 | - Nfinal | sensor on y218\n"
      "1,4,4,50 | money 60 in y10 | icon x710 | - Nfinal | sensor on y199\n"
      "1,4,4,50 | money 60 in y10 | icon x710 | - Nfinal | sensor on y179\n"
      "1,4,4,50 | money 60 in y10 | icon x710 | - Nfinal | sensor on y185\n"
      "1,4,4,50 | money 60 in y10 | icon x710 | - Nfinal | sensor on y184\n"
      "1,4,4,50 | money 60 in y10 | icon x710 | - Nfinal | sensor on y182 x63\n"
      "1,4,4,50 | money 60 out y-10 | icon x690 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-30 | icon x670 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-50 | icon x650 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-70 | icon x630 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x610 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x590 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x570 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x550 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x530 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x510 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x490 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x470 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x450 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x430 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x410 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x390 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x370 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x350 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x330 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x310 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x290 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x270 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x250 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x230 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x210 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x190 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x170 | - Nfinal | sensor on y182\n"
      "1,4,4,50 | money 60 out y-90 | icon x150 | - Nfinal | sensor on y182 x32\n");
  EXPECT_EQ(panics_.only(), "");
}
// How often the system sound played.
int countSe(const std::vector<std::uint32_t>& played, std::uint32_t id) {
  int n = 0;
  for (std::uint32_t s : played) n += s == id;
  return n;
}

// The one-player challenge HUD through the game 2D manager: its five
// screens over the record, the time counter with the bonus held back for
// its start delay on a later floor, the pokos and losses on the poko panel
// sliding in from the right, the tufflet counter following the active
// captain (captain 2 when neither is), and the countdown opened once when
// 11 s are left, its record filled by the scene.
TEST_F(FieldHud, TheOnePlayerChallengeShowsItsRecordAndOpensTheCountdownAtElevenSeconds) {
  auto* game = new Game::GameSystem(nullptr);
  Game::gameSystem = game;
  cw::Screen::DispMemberChallenge1P member;
  member.mCounters.mFloor = 2;  // a later floor: the bonus is presented
  member.mCounters.mFieldCount = 31;
  member.mTimeLeft = 40.0f;
  member.mTimeBonus = 30.0f;
  member.mPokosCollected = 75;
  member.mDeadTufflets = 6;
  member.mNavi[0].mActive = 0;
  member.mNavi[1].mActive = 0;
  member.mNavi[1].mSquad = 9;
  screens_->openChallenge1P(member, 0);
  settle();
  auto* hud = this->hud<cw::newScreen::ObjChallenge1P>("challenge1P screen");
  ASSERT_NE(hud, nullptr);
  EXPECT_NE(hud->mMember, &hud->mOwnMember) << "the record sent";
  EXPECT_EQ(hud->mList.mCount, 5);
  ::Screen::ObjBase* countdown = mgr()->getCurrentScene()->searchObj("challengeEndCount");
  ASSERT_NE(countdown, nullptr);
  EXPECT_EQ(countdown->getState(), ::Screen::ObjBase::kIdle) << "the scene's start leaves the countdown";

  std::vector<float> slides;
  for (int frame = 0; frame < 90; ++frame) {
    screens_->updateDispMember(&member);
    screens_->update();
    slides.push_back(hud->mPoko.mScreen->mTuneOffsetX);
    if (frame == 30) {
      EXPECT_EQ(hud->mShownSeconds, 10u) << "time less the bonus during the 1.5 s delay";
    }
  }
  EXPECT_EQ(hud->mShownSeconds, 40u) << "the full time after the delay";
  EXPECT_EQ(countSe(sound_->mSystemSe, 6185), 1) << "the bonus sound once";
  EXPECT_GT(slides.front(), 200.0f) << "in from the right";
  EXPECT_FLOAT_EQ(slides.back(), -15.2f);
  EXPECT_EQ(counters(hud->mPoko.mScreen), "75,6,40");
  EXPECT_EQ(hud->mCounter->mNavi.mSquad, 9) << "neither active: captain 2";
  EXPECT_EQ(hud->mCounter->mCounters.mFieldCount, 31);
  member.mNavi[0].mActive = 1;
  member.mNavi[0].mSquad = 4;

  auto* scene = static_cast<cw::newScreen::Challenge1P*>(mgr()->getCurrentScene());
  const struct {
    float time;
    int opens;
  } steps[] = {{12.0f, 0}, {11.0f, 1}, {6.0f, 1}, {11.5f, 1}, {10.0f, 2}};
  for (const auto& step : steps) {
    member.mTimeLeft = step.time;
    screens_->updateDispMember(&member);
    screens_->update();
    EXPECT_EQ(scene->mEndCountOpens, step.opens) << step.time;
  }
  EXPECT_NE(countdown->getState(), ::Screen::ObjBase::kIdle) << "the countdown runs";
  EXPECT_EQ(hud->mCounter->mNavi.mSquad, 4) << "the active captain";
  // The scene writes the countdown's progress into the record it holds.
  auto* held = static_cast<cw::Screen::DispMemberChallenge1P*>(mgr()->getCurrentScene()->getDispMember());
  EXPECT_FLOAT_EQ(held->mDayEndCount.mCurrent, 1.0f / 11.0f);
  EXPECT_EQ(panics_.only(), "");
}

// A first-floor record shows the full time at once with no bonus sound;
// the two-player HUD fades in over 0.6 s with the timer on the record's
// time from the start and both players' countdowns.
TEST_F(FieldHud, AFirstFloorShowsTheFullTimeAndTheTwoPlayerHudFadesInSlower) {
  auto* game = new Game::GameSystem(nullptr);
  Game::gameSystem = game;
  cw::Screen::DispMemberChallenge1P first;
  first.mTimeLeft = 50.0f;
  first.mTimeBonus = 30.0f;
  screens_->openChallenge1P(first, 0);
  settle();
  auto* one = hud<cw::newScreen::ObjChallenge1P>("challenge1P screen");
  ASSERT_NE(one, nullptr);
  screens_->updateDispMember(&first);
  screens_->update();
  EXPECT_EQ(one->mShownSeconds, 50u);
  for (int frame = 0; frame < 120; ++frame) screens_->update();
  EXPECT_EQ(countSe(sound_->mSystemSe, 6185), 0);

  cw::Screen::DispMemberChallenge2P two;
  two.mTimeLeft = 77.9f;
  screens_->openChallenge2P(two, 0);
  settle();
  auto* both = hud<cw::newScreen::ObjChallenge2P>("challenge2P screen");
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(both->mShownSeconds, 77u) << "from the record before the first frame";
  int frames = 0;
  while (both->getState() == ::Screen::ObjBase::kFadeIn && frames < 100) {
    screens_->updateDispMember(&two);
    screens_->update();
    ++frames;
  }
  EXPECT_GT(frames, 30) << "0.6 s, not the one-player 0.3 s";
  EXPECT_LE(frames, 37);
  EXPECT_FLOAT_EQ(both->mPoko.mScreen->mTuneOffsetX, -15.2f);
  EXPECT_NE(mgr()->getCurrentScene()->searchObj("challengeEndCount1p"), nullptr);
  EXPECT_NE(mgr()->getCurrentScene()->searchObj("challengeEndCount2p"), nullptr);
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
