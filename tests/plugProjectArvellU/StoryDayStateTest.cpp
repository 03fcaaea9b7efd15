// A day above ground in the story as the section's machine runs it, with
// the cut scenes written down and played by hand and the play screens
// answering from a script: the entry scene by entry kind and first visit,
// the day ended by each of its ways (each clearing the day-running flag
// first), the debt payment leading to the ending, the all-lost check
// against the wild tufflets, and the music's tempo and number layers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/BirthMgr.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/MovieConfig.h"
#include "Game/Navi.h"
#include "Game/NaviParms.h"
#include "Game/Onyon.h"
#include "Game/PlayData.h"
#include "Game/SingleGameStates.h"
#include "Game/StageList.h"
#include "Game/StoryDayState.h"
#include "Game/TimeMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "plugProjectArvellU/SoundSceneFixture.h"
#include "plugProjectArvellU/StoryFixture.h"
#include "sysVTU/Controller.h"
#include "Quarto/QAI/QAIMath.h"
#include "TSM/BossBgmFader.h"
#include "TSM/DirectorMgr.h"
#include "TSM/Tuff.h"
#include "TSSystem/Director.h"
#include "TSSystem/Seq.h"
#include "TSSystem/SceneMgr.h"

namespace {

using Game::GameSystem;
using Game::SingleGame::DayEndState;
using Game::SingleGame::GameArg;
using Game::SingleGame::GameState;

class StoryDayState : public story_test::StoryTest {
 protected:
  // The day plays under the sound system with a current ground scene, as
  // in the program: a tufflet touching a captain starts a sound.
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> discFiles() override {
    return test_support::game_boot_files_with(test_support::sound_scene_files());
  }
  void SetUp() override {
    StoryTest::SetUp();
    sound_ = std::make_unique<sound_scene_test::SoundScene>(1, [](const auto&) {});
    ASSERT_TRUE(sound_->ready());
    // The section makes its own boss fader.
    delete TSM::BossBgmFader::Mgr::sInstance;
    makeStory();
    loadDay();
    Game::tuffMgr->killAll();
    section_->mCourseInfo = &course_;
  }
  void TearDown() override {
    if (section_ != nullptr) section_->mCourseInfo = nullptr;
    // The section's sound scene goes with the sound system below, before
    // the section's own clearing could ask for it.
    if (section_ != nullptr) section_->mSoundScene = nullptr;
    sound_.reset();
    StoryTest::TearDown();
  }
  GameState* enter(int kind) {
    GameArg arg(1, static_cast<std::int16_t>(kind));
    testing::internal::CaptureStdout();
    section_->mFsm->transit(*section_, Game::SingleGame::kGameState, &arg);
    testing::internal::GetCapturedStdout();
    return dynamic_cast<GameState*>(section_->mCurrentState);
  }
  int dayEndCause() const {
    auto* dayEnd = dynamic_cast<DayEndState*>(section_->mCurrentState);
    return dayEnd != nullptr ? dayEnd->mCause : -1;
  }

  Game::CourseInfo course_;
  std::unique_ptr<sound_scene_test::SoundScene> sound_;
};

// The entry kinds: the first visit of a course plays its own scene and
// sets its demo flag, a later one "s00_coursein"; back from a cave the
// return scene (the clock as the cave left it after an escape); captains
// down go straight to the day end with no scene and the nests left as
// they are; a new game its opening scene. The cave's tufflets fall in
// every case.
TEST_F(StoryDayState, TheEntryKindChoosesTheScene) {
  Game::TimeMgr& time = *Game::gameSystem->mTimeMgr;
  const float start = time.mParms.mStartHour();
  const float caveTime = start + 2.25f;
  const struct {
    int kind;
    int course;
    bool seen;
    std::vector<std::string> movies;
    int flag;
    float hour;
  } cases[] = {
      {0, 0, false, {"x01_gamestart"}, 31, start},
      {0, 0, true, {"s00_coursein"}, 31, start},
      {0, 1, false, {"x01_coursein_forest"}, 32, start},
      {0, 2, false, {"x01_coursein_yakushima"}, 33, start},
      {0, 3, false, {"x01_coursein_last"}, 34, start},
      {1, 1, false, {"s0E_return_cave"}, -1, caveTime},
      {3, 1, false, {"s0E_return_cave"}, -1, start + 1.0f},
      {4, 1, false, {"s0E_return_cave"}, -1, start + 1.0f},
      {2, 1, false, {}, -1, start + 1.0f},
      {5, 0, false, {"x01_gamestart"}, 31, start},
  };
  // The awake red nest lands back from a cave (its spot shown).
  Game::Onyon red;
  red.setKind(Game::Onyon::kRed);
  Game::ItemOnyon::mgr->mSlots[1] = &red;
  play_.mBootContainerFlags = 0x02;
  for (const auto& c : cases) {
    red.mSpotState = Game::Onyon::kSpotOff;
    course_.mCourseIndex = static_cast<std::uint32_t>(c.course);
    for (int f = 31; f < 35; ++f) play_.mDemoFlags.resetFlag(static_cast<std::uint16_t>(f));
    if (c.seen) play_.setDemoFlag(31 + c.course);
    Game::tuffMgr->killAll();
    play_.mCaveSaveData.mFormation.clear();
    play_.mCaveSaveData.mFormation.getCount(1, 0) = 2;
    play_.mCaveSaveData.mTime = caveTime;
    time.setTime(start + 1.0f);
    time.setFlag(Game::TimeMgr::kStopped);
    section_->movies.clear();
    enter(c.kind);
    EXPECT_EQ(movies(), c.movies) << c.kind << " course " << c.course;
    if (c.flag >= 0) {
      EXPECT_TRUE(play_.isDemoFlag(c.flag)) << c.kind << " course " << c.course;
    }
    EXPECT_FLOAT_EQ(time.mHour, c.hour) << c.kind;
    const bool back = c.kind == 1 || c.kind == 3 || c.kind == 4;
    EXPECT_EQ(red.mSpotState, back ? Game::Onyon::kSpotOn : Game::Onyon::kSpotOff) << c.kind;
    EXPECT_EQ(play_.mCaveSaveData.mFormation.getTotal(), 0) << c.kind << ": the cave's tufflets fall";
    if (c.kind == 2) {
      EXPECT_EQ(current(), Game::SingleGame::kDayEndState);
      EXPECT_EQ(dayEndCause(), 2);
      EXPECT_FALSE(dayRunning());
    } else {
      EXPECT_EQ(current(), Game::SingleGame::kGameState) << c.kind;
      EXPECT_FALSE(time.isStopped()) << c.kind;
      EXPECT_TRUE(dayRunning()) << c.kind;
      EXPECT_EQ(play_.mCaveSaveData.mCurrentCourse, c.course);
    }
  }
  Game::ItemOnyon::mgr->mSlots[1] = nullptr;
  section_->movies.clear();
  enter(6);
  EXPECT_EQ(panics_.only(), "illegal state GameState::init\n");
}

// Every way the day ends clears the day-running flag before it hands over.
TEST_F(StoryDayState, EachWayTheDayEndsClearsTheDayRunningFlagFirst) {
  Game::TimeMgr& time = *Game::gameSystem->mTimeMgr;
  const struct {
    const char* name;
    std::function<void()> end;
    int next;
    int cause;
  } cases[] = {
      {"sunset", [&] {
         time.setTime(time.mParms.mEndHour() + 0.5f);
         exec();
       }, Game::SingleGame::kDayEndState, 0},
      {"pause: end the day", [this] {
         section_->pauseAnswer = 2;
         exec();
       }, Game::SingleGame::kDayEndState, 0},
      {"pause: quit", [this] {
         section_->pauseAnswer = 3;
         exec();
       }, Game::SingleGame::kFileState, -1},
      {"every tufflet lost", [this] {
         done("s05_tuffletzero");
       }, Game::SingleGame::kDayEndState, 1},
      {"both captains down", [this] {
         Game::naviMgr->mDeadCount = 2;
         done("s03_veskdown", 1);
       }, Game::SingleGame::kDayEndState, 2},
      {"the first treasure's day", [this] {
         done("x07_first_recovery");
       }, Game::SingleGame::kDayEndState, 0},
  };
  for (const auto& c : cases) {
    if (section_->mFloatHeap == nullptr) {
      section_->mCourseInfo = nullptr;
      loadDay();
      section_->mCourseInfo = &course_;
    }
    Game::tuffMgr->killAll();
    Game::naviMgr->mDeadCount = 0;
    time.setStartTime();
    enter(0);
    tuff(1);
    ASSERT_TRUE(dayRunning()) << c.name;
    c.end();
    EXPECT_FALSE(dayRunning()) << c.name;
    ASSERT_EQ(current(), c.next) << c.name;
    if (c.cause >= 0) {
      EXPECT_EQ(dayEndCause(), c.cause) << c.name;
    }
  }
  EXPECT_EQ(panics_.only(), "");
}

// The debt payment: a new tenth of the debt shows its share and play
// goes on; the whole debt ends the story with the debt's ending, the
// whole debt with every treasure found with the completion's.
TEST_F(StoryDayState, TheDebtPaymentShowsItsShareOrLeadsToTheEnding) {
  const struct {
    int money;
    bool everyTreasure;
    std::string screen;
    int next;
    int ending;
    std::uint16_t marked;
  } cases[] = {
      {3500, false, "pay dept 0 30", Game::SingleGame::kGameState, -1, 0x0007},
      {10000, false, "pay dept 1 0", Game::SingleGame::kEndingState, 0, 0x03FF},
      {10000, true, "pay dept 2 0", Game::SingleGame::kEndingState, 2, 0},
  };
  for (const auto& c : cases) {
    if (section_->mFloatHeap == nullptr) {
      section_->mCourseInfo = nullptr;
      loadDay();
      section_->mCourseInfo = &course_;
    }
    play_.mRepayFlags = 0;
    play_.mMoney = c.money;
    play_.mClearFlags = c.everyTreasure ? 1 : 0;
    story_test::CounterBytes treasures(play_.mFirstMemory.mOtakara, {1, 1});
    story_test::CounterBytes items(play_.mFirstMemory.mItem, {1});
    GameState* day = enter(0);
    tuff(1);
    section_->titles.clear();
    section_->payDone = false;
    exec();
    EXPECT_EQ(section_->titles, std::vector<std::string>{c.screen}) << c.money;
    EXPECT_TRUE(day->mRepayActive);
    EXPECT_TRUE(Game::gameSystem->paused()) << c.money;
    EXPECT_EQ(dayRunning(), c.screen == "pay dept 0 30") << "the last payment ends the day";
    exec(3);
    EXPECT_EQ(current(), Game::SingleGame::kGameState) << "held while the screen shows";
    section_->payDone = true;
    const std::uint32_t day0 = Game::gameSystem->mTimeMgr->mDayCount;
    exec();
    ASSERT_EQ(current(), c.next) << c.money;
    EXPECT_FALSE(Game::gameSystem->paused()) << c.money;
    EXPECT_EQ(play_.mRepayFlags, c.marked) << c.money;
    if (c.ending >= 0) {
      EXPECT_EQ(static_cast<Game::SingleGame::EndingState*>(section_->mCurrentState)->mFlags, c.ending) << c.money;
      EXPECT_EQ(Game::gameSystem->mTimeMgr->mDayCount, day0 + 1) << "the day is counted";
      testing::internal::CaptureStdout();
      section_->mFsm->transit(*section_, Game::SingleGame::kFileState, nullptr);
      testing::internal::GetCapturedStdout();
    } else {
      EXPECT_FALSE(day->mRepayActive);
    }
  }
  EXPECT_EQ(panics_.only(), "");
}

// Above ground the day is lost when every tufflet owned is a wild one
// not yet whistled (and the red nest is awake); underground it is "none
// on the field".
TEST_F(StoryDayState, EveryTuffletLostComparesOwnedWithWild) {
  const struct {
    int owned;
    int wild;
    bool redAwake;
    bool lost;
  } cases[] = {{0, 2, true, true}, {1, 2, true, false}, {0, 0, true, true}, {0, 2, false, false}};
  for (const auto& c : cases) {
    play_.mBootContainerFlags = c.redAwake ? 0x02 : 0;
    play_.mContainer.clear();
    play_.mHasContainerFlags = 0;
    enter(0);
    Game::tuffMgr->killAll();
    Game::GameStat::clear();
    for (int i = 0; i < c.owned; ++i) tuff(1);
    for (int i = 0; i < c.wild; ++i) {
      tuff(1, false);
      Game::GameStat::wildTuffs.incColor(1);
    }
    section_->movies.clear();
    exec();
    EXPECT_EQ(movies(), c.lost ? std::vector<std::string>{"s05_tuffletzero"} : std::vector<std::string>{})
        << c.owned << " " << c.wild << " " << c.redAwake;
    EXPECT_EQ(dayRunning(), !c.lost);
    if (!c.lost) continue;
    start("s05_tuffletzero");
    EXPECT_EQ(section_->titles.back(), "down 4");
    done("s05_tuffletzero");
    EXPECT_EQ(dayEndCause(), 1);
  }
  EXPECT_EQ(panics_.only(), "");
}

// What the end of an area scene leads to: the president's greeting once
// the debt is repaid, the supply scene while a nest colour has no
// tufflet, a nest's first-visit scene, the first return from a cave and
// the map scene for the captain with the map, else the HUD.
TEST_F(StoryDayState, TheEndOfAnAreaSceneLeadsToTheNextSceneOrTheHud) {
  const struct {
    const char* name;
    std::function<void()> setup;
    const char* scene;
    std::vector<std::string> movies;
    std::vector<std::string> titles;
    int flag;
  } cases[] = {
      {"plain", [] {}, "s00_coursein", {}, {"ground hud"}, -1},
      {"debt repaid", [this] { play_.mClearFlags = 1; }, "s00_coursein", {"g35_president_gamestart"}, {}, 22},
      {"a nest colour without tufflets", [this] { play_.mHasContainerFlags = 0x01; }, "s00_coursein",
       {"s13_tufflet_supply"}, {}, -1},
      {"purple tufflets in the nests", [this] { play_.mContainer.getCount(3, 0) = 1; }, "s00_coursein",
       {"g26_inout_black"}, {}, 13},
      {"the first return", [] {}, "s0E_return_cave", {"g08_first_return"}, {}, 6},
      {"the map's owner back", [this] {
         play_.setDemoFlag(6);
         play_.setNaviItem(0, 10);
       }, "s0E_return_cave", {"g32_get_map"}, {}, 18},
      {"the supply scene over", [] {}, "s13_tufflet_supply", {}, {"ground hud"}, -1},
  };
  for (const auto& c : cases) {
    play_.reset();
    play_.mHasContainerFlags = 0;
    play_.mContainer.clear();
    c.setup();
    enter(0);
    tuff(1);
    section_->movies.clear();
    section_->titles.clear();
    done(c.scene);
    EXPECT_EQ(movies(), c.movies) << c.name;
    EXPECT_EQ(section_->titles, c.titles) << c.name;
    if (c.flag >= 0) {
      EXPECT_TRUE(play_.isDemoFlag(c.flag)) << c.name;
    }
  }
  EXPECT_EQ(panics_.only(), "");
}

// A scene the disc does not hold ends at the start of the next update,
// after the state that asked for it has finished its step: the opening
// scene of a new game opens the HUD then; a scene its end asks for waits
// for the update after; a scene played with no end hook leaves nothing.
TEST_F(StoryDayState, ScenesMissingFromTheDiscEndAtTheNextUpdateOneAfterAnother) {
  section_->missingMovies = true;
  auto update = [this] {
    testing::internal::CaptureStdout();
    section_->doUpdate();
    testing::internal::GetCapturedStdout();
  };
  const struct {
    const char* name;
    int kind;
    std::vector<std::vector<std::string>> moviesAfter;
    std::vector<std::vector<std::string>> titlesAfter;
  } cases[] = {
      {"a new game", 5, {{"x01_gamestart"}, {"x01_gamestart"}}, {{}, {"ground hud"}}},
      {"the first return from a cave", 1,
       {{"s0E_return_cave"}, {"s0E_return_cave", "g08_first_return"}, {"s0E_return_cave", "g08_first_return"}},
       {{}, {}, {"ground hud"}}},
  };
  for (const auto& c : cases) {
    play_.reset();
    play_.mHasContainerFlags = 0;
    play_.mContainer.clear();
    play_.setDemoFlag(31);
    section_->movies.clear();
    section_->titles.clear();
    enter(c.kind);
    tuff(1);
    for (std::size_t step = 0; step < c.moviesAfter.size(); ++step) {
      if (step > 0) update();
      EXPECT_EQ(movies(), c.moviesAfter[step]) << c.name << " after update " << step;
      EXPECT_EQ(section_->titles, c.titlesAfter[step]) << c.name << " after update " << step;
    }
    EXPECT_EQ(section_->mMissingSceneCount, 0) << c.name;
  }
  // A scene with no end hook (a nest waking) is not waited for.
  Game::Onyon red;
  red.setKind(Game::Onyon::kRed);
  section_->playOnyonStartMovie(&red);
  EXPECT_EQ(section_->mMissingSceneCount, 0);
  // What the section holds is what it says it answers (the captains'
  // first-time scenes go by that): a scene with either hook and a folder.
  const struct {
    const char* name;
    const char* folder;
    bool start;
    bool done;
    bool held;
  } args[] = {
      {"a start hook", "zz_start_only", true, false, true},
      {"an end hook", "zz_done_only", false, true, true},
      {"no hook", "zz_no_hook", false, false, false},
      {"no folder", nullptr, true, true, false},
  };
  for (const auto& a : args) {
    section_->mMissingSceneCount = 0;
    Game::MoviePlayArg arg;
    arg.mFolder = a.folder;
    arg.mLoadDoneCallback = a.start ? &section_->mMovieStartDelegate : nullptr;
    arg.mDoneCallback = a.done ? &section_->mMovieDoneDelegate : nullptr;
    EXPECT_EQ(section_->playMovie(arg), 1) << a.name;
    EXPECT_EQ(section_->mMissingSceneCount, a.held ? 1 : 0) << a.name;
    EXPECT_EQ(Game::SingleGameSection::answersMissingScene(arg), a.held) << a.name;
  }
  section_->mMissingSceneCount = 0;
  EXPECT_EQ(panics_.only(), "");
}

// The story timer's tutorial scenes: each sets its demo flag and ends the
// timer; the camera scene waits (timer kept) while no captain is steered;
// the guide scene needs its down floor; an unknown timer is left running.
TEST_F(StoryDayState, TheStoryTimersScenesSetTheirFlagsAndEndTheTimer) {
  const struct {
    int timer;
    bool steered;
    std::vector<std::string> movies;
    int flag;
    bool kept;
    const char* panic;
  } cases[] = {
      {2, false, {}, -1, true, ""},
      {2, true, {"g33_camera_demo"}, 19, false, ""},
      {3, true, {"x04_exp_y"}, 37, false, ""},
      {4, true, {"x02_watch_red_tufflet"}, 35, false, ""},
      {5, true, {"x15_exp_x"}, 46, false, ""},
      {7, true, {}, -1, true, "no down floor 20\n"},
      {9, true, {}, -1, true, ""},
  };
  enter(0);
  Controller* pads[2] = {Game::naviMgr->getAt(0)->mController, Game::naviMgr->getAt(1)->mController};
  for (const auto& c : cases) {
    for (int i = 0; i < 2; ++i) Game::naviMgr->getAt(i)->mController = c.steered ? pads[i] : nullptr;
    section_->disableTimer(0);
    section_->enableTimer(1.0f, c.timer);
    section_->movies.clear();
    section_->mCurrentState->onTimerExpired(*section_, c.timer);
    EXPECT_EQ(movies(), c.movies) << c.timer;
    if (c.flag >= 0) {
      EXPECT_TRUE(play_.isDemoFlag(c.flag)) << c.timer;
    }
    EXPECT_EQ(section_->mTimerArmed, c.kept) << c.timer;
    EXPECT_EQ(panics_.only(), c.panic) << c.timer;
    panics_.messages().clear();
  }
  for (int i = 0; i < 2; ++i) Game::naviMgr->getAt(i)->mController = pads[i];
  // The red nest's discovery starts the pick-me timer until its scene was
  // seen.
  section_->disableTimer(0);
  done("x03_find_red_onyon");
  EXPECT_TRUE(section_->mTimerArmed);
  EXPECT_EQ(section_->getTimerId(), 1);
  EXPECT_FLOAT_EQ(section_->mTimerSeconds, 20.0f);
}

// The day's music follows the play frame by frame: the tempo director
// while the steered captain is at half life or less, the tufflet-number
// director while a tufflet has died since the day began and at most nine
// are left on the field.
TEST_F(StoryDayState, TheMusicsTempoFollowsTheCaptainsLifeAndItsNumberLayerADeathWithNineLeft) {
  // The area's own scene and music, as the section makes them.
  TSSystem::SceneMgr::sInstance->deleteCurrentScene();
  if (TSM::BossBgmFader::Mgr::sInstance == nullptr) new TSM::BossBgmFader::Mgr();
  Game::StorySceneRecord area;
  area.mAreaId = 2;
  section_->Game::SingleGameSection::startSoundScene(area);
  ASSERT_NE(section_->mSoundScene, nullptr);
  ASSERT_TRUE(section_->mSoundScene->loadAndWait());
  section_->mSoundScene->startMainSeq();
  sound_->bindTracks();
  TSSystem::DirectorBase* tempo = TSM::getTempoDirector();
  TSSystem::DirectorBase* number = TSM::getNumberDirector();
  ASSERT_TRUE(tempo != nullptr && number != nullptr);
  enter(0);
  Game::Navi* captain = Game::naviMgr->getActiveNavi();
  ASSERT_NE(captain, nullptr);
  const float full = captain->getParms()->mNaviParms.mLife();
  struct Frame {
    float life;  // share of the full life
    int deaths;  // counted since the day began
    int alive;   // tufflets on the field
    bool tempo, number;
  };
  const Frame frames[] = {
      {1.0f, 0, 9, false, false},   // nine left, but none died
      {0.5f, 0, 9, true, false},    // half life: the tempo changes
      {0.75f, 1, 10, false, false}, // healed; a death with ten left
      {0.75f, 1, 9, false, true},   // the ninth: the number layer
      {0.25f, 1, 9, true, true},
      {0.0f, 1, 9, true, true},     // no life left at all
      {1.0f, 1, 12, false, false},  // healed, and more came out
  };
  for (const Frame& f : frames) {
    Game::DeathMgr::resetDeathsSinceReset();
    for (int i = 0; i < f.deaths; ++i) Game::DeathMgr::inc(1);
    Game::tuffMgr->killAll();
    for (int i = 0; i < f.alive; ++i) tuff(1);
    captain->mLife = full * f.life;
    exec();
    EXPECT_EQ(tempo->isOn(), f.tempo) << f.life << " life";
    EXPECT_EQ(number->isOn(), f.number) << f.deaths << " deaths, " << f.alive << " alive";
  }
  EXPECT_EQ(panics_.only(), "");
}

// While the day plays, every 60 frames the area's scene is asked for a
// random voice; on a yes the next plant creature in turn says 10302. The
// enemy music, a pause or a closed answer keep them quiet.
TEST_F(StoryDayState, EverySecondOfPlayTheSceneMayLetTheNextTuffletSayItsRandomVoice) {
  TSSystem::SceneMgr::sInstance->deleteCurrentScene();
  if (TSM::BossBgmFader::Mgr::sInstance == nullptr) new TSM::BossBgmFader::Mgr();
  Game::StorySceneRecord area;
  area.mAreaId = 2;
  section_->Game::SingleGameSection::startSoundScene(area);
  ASSERT_NE(section_->mSoundScene, nullptr);
  ASSERT_TRUE(section_->mSoundScene->loadAndWait());
  section_->mSoundScene->startMainSeq();
  sound_->bindTracks();
  TSSystem::DirectorBase* presence = TSM::getPresenceDirector();
  ASSERT_NE(presence, nullptr);
  auto* state = static_cast<GameState*>(enter(0));
  ASSERT_NE(state, nullptr);
  Game::tuffMgr->killAll();
  Game::Tuff* tuffs[3] = {tuff(1), tuff(0), tuff(2)};
  for (Game::Tuff* t : tuffs) t->mSoundObject->clearLog();
  section_->mMoviePlays = [] { return false; };
  struct Ask {
    bool presence, paused;
    int skip;     // numbers drawn before (0.236, 0.279, then 0.820)
    int speaker;  // -1: none
  };
  const Ask asks[] = {
      {false, false, 0, 0}, {false, false, 1, 1}, {false, false, 2, -1},
      {true, false, 0, -1}, {false, true, 0, -1}, {false, false, 0, 2},
      {false, false, 0, 0},  // round again
  };
  for (const Ask& a : asks) {
    SCOPED_TRACE(std::to_string(a.skip) + (a.presence ? " presence" : "") + (a.paused ? " paused" : ""));
    a.presence ? presence->directOn() : presence->directOff();
    Game::gameSystem->setFlag(GameSystem::kPlayActive);
    Game::gameSystem->setPause(a.paused, "test", 0);
    for (Game::Tuff* t : tuffs) t->mSoundObject->clearLog();
    state->mRandomVoice.mFrames = Game::RandomVoice::kInterval - 1;
    QAInter::resetRandom();
    for (int i = 0; i < a.skip; ++i) QAInter::random01();
    exec();
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(tuffs[i]->mSoundObject->countOf(10302), i == a.speaker ? 1 : 0) << "tufflet " << i;
    }
    EXPECT_EQ(state->mRandomVoice.mFrames, a.paused ? Game::RandomVoice::kInterval - 1 : 0) << "held while paused";
  }
  Game::gameSystem->setPause(false, "test", 0);
  presence->directOff();
  EXPECT_EQ(panics_.only(), "");
}

// The area's own sound scene: the section makes it from its record once
// the game scene is free, above ground by the area id alone (20: the first
// day of course 0), in a cave as that cave's floor, and lets it go with
// the float memory; while a scene runs it makes none.
TEST_F(StoryDayState, TheSectionMakesTheAreasSoundSceneAndLetsItGoWithTheDay) {
  auto* scenes = static_cast<TSGame::TufSceneMgr*>(TSSystem::SceneMgr::sInstance);
  ASSERT_NE(scenes, nullptr);
  TSSystem::Scene* fixtureScene = scenes->getCurrentScene();
  ASSERT_NE(fixtureScene, nullptr);
  Game::StorySceneRecord ground;
  ground.mAreaId = 20;
  section_->Game::SingleGameSection::startSoundScene(ground);
  EXPECT_EQ(section_->mSoundScene, nullptr) << "a running scene is left alone";
  scenes->deleteCurrentScene();

  struct Case {
    bool cave;
    int area;
  };
  for (const Case c : {Case{false, 20}, Case{false, 2}, Case{true, 1}}) {
    Game::StorySceneRecord record;
    record.mIsCave = c.cave;
    record.mAreaId = c.area;
    record.mInfo.mCaveId = 't' << 24 | 'e' << 16 | 's' << 8 | 't';
    record.mInfo.mFloorIndex = 0;
    section_->Game::SingleGameSection::startSoundScene(record);
    ASSERT_NE(section_->mSoundScene, nullptr) << c.area;
    EXPECT_EQ(scenes->getCurrentScene(), section_->mSoundScene);
    const TSGame::SceneInfo* info = static_cast<TSM::SceneBase*>(section_->mSoundScene)->getSceneInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->mKind, c.area);
    EXPECT_EQ(info->isCaveFloor(), c.cave);
    testing::internal::CaptureStdout();
    section_->clearFloatMemory();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(section_->mSoundScene, nullptr);
    EXPECT_EQ(scenes->getCurrentScene(), nullptr) << c.area;
    loadDay();
  }
}

// The music is told which captain the player steers whenever a full-screen
// view is applied, except in the two-player modes; the split view leaves it.
TEST_F(StoryDayState, TheMusicFollowsTheSteeredCaptainOutsideTheTwoPlayerModes) {
  TSSystem::Scene* scene = TSSystem::SceneMgr::sInstance->getCurrentScene();
  ASSERT_NE(scene, nullptr);
  TSSystem::SeqBase* music = scene->getSeqMgr().getFirstSeq();
  ASSERT_NE(music, nullptr);
  struct Case {
    std::uint32_t gameMode;
    int view;
    std::uint8_t before;
    std::uint8_t after;
  };
  const Case cases[] = {
      {Game::kModeStory, 1, 0, 1},       {Game::kModeStory, 0, 1, 0},       {Game::kModeStory, 2, 1, 1},
      {Game::kModeChallenge1P, 1, 0, 1}, {Game::kModeVersus, 1, 0, 0},      {Game::kModeVersus, 0, 1, 1},
      {Game::kModeChallenge2P, 1, 0, 0}, {Game::kModeChallenge2P, 0, 1, 1},
  };
  for (const Case& c : cases) {
    Game::gameSystem->mMode = c.gameMode;
    music->mActiveNavi = c.before;
    section_->mPlayerViewMode = c.view;
    section_->applyPlayerViewMode();
    EXPECT_EQ(music->mActiveNavi, c.after) << "mode " << c.gameMode << " view " << c.view;
  }
  Game::gameSystem->mMode = Game::kModeStory;
  section_->mPlayerViewMode = 0;
  section_->applyPlayerViewMode();

  // Without a scene nothing is told and nothing stops.
  TSSystem::SceneMgr::sInstance->deleteCurrentScene();
  section_->mPlayerViewMode = 1;
  section_->applyPlayerViewMode();
  section_->mPlayerViewMode = 0;
  section_->applyPlayerViewMode();
}

}  // namespace
