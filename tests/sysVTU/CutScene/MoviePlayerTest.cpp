// The cut-scene player on a System with test scenes: the queue of eight,
// the skip rules, the ending's timeline with its pauses and callbacks, the
// screen flags, the following origin, the work-heap check and the answer
// to a scene the disc does not hold.
#include "Game/MoviePlayer.h"

#include <gtest/gtest.h>

#include "Game/BaseItem.h"
#include "Game/CutSceneRequest.h"
#include "Game/EnemyMgr.h"
#include "Game/MapMgr.h"
#include "Game/Pellet.h"
#include "Game/TuffEffectSet.h"
#include "Game/TuffMgr.h"
#include "Quarto/QKernel/QKRSolidHeap.h"
#include "Quarto/QStudio/QStudioSoundAdaptor.h"
#include "Screen/Game2DMgr.h"
#include "TSM/Demo.h"
#include "plugProjectGorvathU/EnemyProbe.h"
#include "support/world_writers.h"
#include "sysCommonU/Triangle.h"
#include "sysVTU/CutScene/CutSceneFixture.h"
#include "vesper/input/pad_types.h"

namespace {

using namespace cutscene_test;
using Game::MoviePlayer;
namespace in = vesper::input;

class MoviePlayerTest : public CutSceneTest {};

TEST_F(MoviePlayerTest, EightRequestsWaitInTheQueueAndANinthIsFatal) {
  entry("s00_first");
  entry("s01_second");
  disc({scene("s00_first", {lasting(5)}), scene("s01_second", {lasting(5)})});
  EXPECT_EQ(play("nothing"), 1);
  // A request naming no folder finds nothing (it is not read as a name).
  EXPECT_EQ(play(nullptr), 1);
  EXPECT_EQ(play("s00"), 0);
  EXPECT_TRUE(player().isPlaying("s00_f"));
  EXPECT_FALSE(player().isPlaying("s01"));
  for (int i = 0; i < MoviePlayer::kQueueSize; ++i) EXPECT_EQ(play("s01"), 2) << i;
  EXPECT_EQ(player().getQueuedCount(), 8);
  {
    common_test::PanicCapture panic;
    EXPECT_EQ(play("s01"), 2);
    EXPECT_EQ(panic.only(), "******* ★キューにはいりきらんよ～！！\n");
    EXPECT_EQ(common_test::PanicCapture::stops().front().file, "src\\sysVTU\\moviePlayer");
  }
  EXPECT_EQ(player().getQueuedCount(), 8);

  // The first scene ends and the first queued one loads at once (no fade).
  release();
  EXPECT_GT(until(MoviePlayer::kEnding), 0);
  EXPECT_GT(until(MoviePlayer::kFirstFrame), 0);
  EXPECT_TRUE(player().isPlaying("s01"));
  EXPECT_EQ(player().getQueuedCount(), 7);
  player().clearQueue();
  EXPECT_EQ(player().getQueuedCount(), 0);
}

struct SkipCase {
  const char* name;
  std::uint16_t skipFlags;
  std::uint32_t pad1Press;
  std::uint32_t pad2Hold;
  bool releasedFirst;
  bool skips;
};

TEST_F(MoviePlayerTest, SkipRulesBySkipFlags) {
  const SkipCase cases[] = {
      {"A on 1", 1, in::kButtonA, 0, true, true},
      {"B on 1", 1, in::kButtonB, 0, true, true},
      {"X on 1", 1, in::kButtonX, 0, true, true},
      {"Y on 1", 1, in::kButtonY, 0, true, true},
      {"Z on 1", 1, in::kButtonZ, 0, true, true},
      {"L on 1", 1, in::kButtonL, 0, true, true},
      {"R on 1", 1, in::kButtonR, 0, true, true},
      {"A held on 2", 1, 0, in::kButtonA, true, true},
      {"A never released", 1, in::kButtonA, 0, false, false},
      {"START with flags 1", 1, in::kButtonStart, 0, true, true},
      {"A with flags 0", 0, in::kButtonA, 0, true, false},
      {"START with flags 0", 0, in::kButtonStart, 0, true, true},
      {"START with flags 2", 2, in::kButtonStart, 0, true, false},
      {"A with flags 3", 3, in::kButtonA, 0, true, false},
      {"START with flags 3", 3, in::kButtonStart, 0, true, false},
  };
  for (const SkipCase& c : cases) {
    SCOPED_TRACE(c.name);
    entry(c.name, c.skipFlags);
  }
  Files scenes;
  for (const SkipCase& c : cases) scenes.push_back(scene(c.name, {lasting(100)}));
  disc(scenes);
  for (const SkipCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Buttons held from the start count only after a release.
    if (c.releasedFirst) {
      release();
    } else {
      hold(*pad1_, c.pad1Press);
    }
    ASSERT_EQ(play(c.name), 0);
    EXPECT_EQ(until(MoviePlayer::kPlaying), 3);
    press(*pad1_, c.pad1Press);
    hold(*pad2_, c.pad2Hold);
    tick();
    EXPECT_EQ(player().mState == MoviePlayer::kEnding, c.skips);
    EXPECT_EQ(player().isSkipping(), c.skips);
    if (c.skips) {
      EXPECT_STREQ(Game::gameSystem->mPauseReason, "moviePl:skip");
    }
    release();
    player().stop();
    player().mState = MoviePlayer::kIdle;
  }
}

TEST_F(MoviePlayerTest, ASkipWaitsForTheMessageHold) {
  entry("held", 1);
  // The control block holds the scene from frame 2 (as a message does).
  disc({scene("held", {test_support::stb_control(StbSequence().wait(2).suspend(1).end()), lasting(100)})});
  release();
  ASSERT_EQ(play("held"), 0);
  until(MoviePlayer::kPlaying);
  ticks(2);
  EXPECT_EQ(player().getMessageHold(), 1);
  const std::uint32_t frames = player().mFrameCount;
  press(*pad1_, in::kButtonA);
  tick();
  EXPECT_EQ(player().mState, MoviePlayer::kPlaying) << "no skip while the hold is up";
  EXPECT_EQ(player().mFrameCount, frames) << "the frame counter stands while held";
  // The window lets go: the next press skips.
  player().releaseMessageHold(1, true);
  EXPECT_STREQ(Game::gameSystem->mPauseReason, "moviePl:unsuspend");
  EXPECT_EQ(player().mSuspendCount, 1u);
  tick();
  EXPECT_EQ(player().mState, MoviePlayer::kEnding);
}

TEST_F(MoviePlayerTest, ReleasingTheHoldRunsTheWorldWhileTheEntryAllowsIt) {
  Game::MovieConfig* config = entry("limit", 1);
  config->mMessageSuspendLimit = 2;
  disc({scene("limit", {lasting(50)})});
  ASSERT_EQ(play("limit"), 0);
  until(MoviePlayer::kPlaying);
  const char* expected[] = {"moviePl:g33/susp", "moviePl:g33/susp", "moviePl:unsuspend"};
  for (const char* reason : expected) {
    player().releaseMessageHold(0, true);
    EXPECT_STREQ(Game::gameSystem->mPauseReason, reason);
  }
  EXPECT_EQ(player().mDemo->mSuspendCount, 2u);
}

TEST_F(MoviePlayerTest, TheEndingTimeline) {
  entry("ending", 1, 0);
  disc({scene("ending", {lasting(10)})});
  CallbackLog done;
  CallbackLog loaded;
  release();
  QStudio_QAudio::setSoundStarter(nullptr);
  ASSERT_EQ(play("ending", &done, &loaded), 0);
  EXPECT_STREQ(Game::gameSystem->mPauseReason, "moviePl:play");
  EXPECT_TRUE(Game::gameSystem->paused());
  EXPECT_EQ(player().mState, MoviePlayer::kLoading);
  tick();
  EXPECT_STREQ(Game::gameSystem->mPauseReason, "moviePl:loaddone");
  EXPECT_EQ(loaded.calls, std::vector<std::string>{"ending 0 7"});
  // The scene's sound objects start their sounds through the game.
  EXPECT_EQ(QStudio_QAudio::getSoundStarter(), TSM::studioSoundStarter());
  // The studio's frame is the single-precision 1/30, not the double one.
  EXPECT_EQ(player().mControl->mSecondsPerFrame, static_cast<double>(1.0f / 30.0f));
  EXPECT_EQ(player().mState, MoviePlayer::kFirstFrame);
  const int toEnding = until(MoviePlayer::kEnding);
  EXPECT_GT(toEnding, 0);
  EXPECT_FLOAT_EQ(player().mTimer, 2.0f);
  EXPECT_EQ(Game::gameSystem->mPauseReason, nullptr);
  EXPECT_EQ(section_->log.back(), "out 1.0");
  EXPECT_EQ(player().mDemo->mFadeFrames, 30u);

  // Stop when the timer falls below 1.1 s: 27 frames (2.0 - 27/30 = 1.1).
  int frames = 0;
  while (player().isPlaying() && frames < 100) {
    EXPECT_TRUE(tick());
    ++frames;
  }
  EXPECT_EQ(frames, 28);
  EXPECT_EQ(done.calls, std::vector<std::string>{"ending 0 7"});
  EXPECT_STREQ(Game::gameSystem->mPauseReason, "moviePl:donecall");
  EXPECT_FALSE(Game::gameSystem->paused());
  EXPECT_EQ(section_->log.back(), "in 1.0");
  EXPECT_EQ(player().mState, MoviePlayer::kEnding);
  // Idle once the timer has run out: 2.0 s in all (sixty steps of 1/30 in
  // float leave a hair above 0, so the 61st frame ends it).
  const int rest = until(MoviePlayer::kIdle);
  EXPECT_EQ(frames + rest, 61);
  EXPECT_FALSE(tick());
}

TEST_F(MoviePlayerTest, AWorkHeapThatDoesNotComeBackWholeFailsTheStop) {
  entry("leak");
  disc({scene("leak", {lasting(3)})});
  common_test::PanicCapture panic;
  // A clean scene gives the whole heap back.
  ASSERT_EQ(play("leak"), 0);
  tick();
  player().stop();
  EXPECT_EQ(panic.only(), "");
  // The kit's free-all returns every block (child heaps included), so the
  // only way to come back short here is a noted size the heap no longer
  // matches: 64 bytes more than it has.
  const std::uint32_t whole = player().mWorkHeapFree;
  player().mWorkHeapFree = whole + 64;
  ASSERT_EQ(play("leak"), 0);
  tick();
  player().stop();
  char expected[64];
  std::snprintf(expected, sizeof expected, "curr=%d init=%d free invalid\n", static_cast<int>(whole),
                static_cast<int>(whole + 64));
  EXPECT_EQ(panic.only(), expected);
  player().mWorkHeapFree = whole;
}

struct ScreenCase {
  std::uint16_t flags;
  bool fadesOut;
  const char* afterLoad;
  bool keepsBlack;
};

TEST_F(MoviePlayerTest, ScreenFlagsPickTheFadeAndTheWayBack) {
  // Bit 0 fades out first; bits 1-2 equal to 2 (bit 1 without bit 2) wipe
  // the world in, any other value clears the black screen at once; bit 2
  // keeps the load screen black.
  const ScreenCase cases[] = {
      {0, false, "clear", false}, {1, true, "clear", false},  {2, false, "in 0.5", false},
      {3, true, "in 0.5", false}, {4, false, "clear", true},  {6, false, "clear", true},
  };
  Files scenes;
  for (const ScreenCase& c : cases) {
    const std::string folder = "screen" + std::to_string(c.flags);
    entry(folder.c_str(), 1, c.flags);
    scenes.push_back(scene(folder, {lasting(20)}));
  }
  disc(scenes);
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.flags);
    section_->log.clear();
    const std::string folder = "screen" + std::to_string(c.flags);
    ASSERT_EQ(play(folder.c_str()), 0);
    if (c.fadesOut) {
      EXPECT_EQ(player().mState, MoviePlayer::kFadingOut);
      EXPECT_EQ(section_->log, std::vector<std::string>{"out 0.5"});
      // 0.5 s of fade (the 16th step of 1/30 in float runs the timer
      // out and sets the screen black), then the load.
      EXPECT_EQ(until(MoviePlayer::kLoading), 17);
      EXPECT_EQ(section_->log.back(), "black");
    } else {
      EXPECT_EQ(player().mState, MoviePlayer::kLoading);
    }
    EXPECT_EQ(player().keepsScreenBlack(), c.keepsBlack);
    tick();
    EXPECT_EQ(player().mState, MoviePlayer::kFirstFrame);
    EXPECT_EQ(section_->log.back(), c.afterLoad);
    player().stop();
    player().mState = MoviePlayer::kIdle;
  }
  // A screen already dark is set black at once and the load follows.
  section_->dark = true;
  section_->log.clear();
  ASSERT_EQ(play("screen1"), 0);
  EXPECT_EQ(section_->log, std::vector<std::string>{"black"});
  EXPECT_EQ(until(MoviePlayer::kLoading), 1);
  tick();
  player().stop();
  player().mState = MoviePlayer::kIdle;
  // The fade counts the game's own frame time: at the full display rate
  // the 0.5 s take 30 frames, then the load.
  section_->dark = false;
  sys->mDeltaTime = 1.0f / 60.0f;
  ASSERT_EQ(play("screen1"), 0);
  EXPECT_EQ(until(MoviePlayer::kLoading), 31);
}

// Flat ground with a wall at x = 50 that stops every sphere crossing it.
struct EastWallMap : public Game::MapMgr {
  void getBoundBox2d(float rect[4]) override { rect[0] = rect[1] = -500.0f, rect[2] = rect[3] = 500.0f; }
  void getBoundBox(BoundBox& box) override {
    box.mMin = Vector3f(-500.0f, 0.0f, -500.0f);
    box.mMax = Vector3f(500.0f, 100.0f, 500.0f);
  }
  bool findRayIntersection(RayProbe&) override { return false; }
  void traceMove(MoveInfo& info, float time) override {
    const Vector3f next = info.mMoveSphere->mPosition + *info.mVelocity * time;
    if (next.x + info.mMoveSphere->mRadius > 50.0f) {
      info.mWallTriangle = &mWall;
      return;
    }
    info.mMoveSphere->mPosition = next;
  }
  float getHeight(const Vector3f&) override { return 4.0f; }
  void getGroundInfo(TriangleProbe&) override {}
  Sys::Triangle mWall;
};

TEST_F(MoviePlayerTest, AMapAngleTurnsTheSceneTowardsOpenGround) {
  entry("open", 1, 0, 0x08);
  Files files = {scene("open", {lasting(20)})};
  for (auto& file : test_support::water_files()) files.push_back(file);
  disc(files);
  Game::MoviePlayArg arg;
  arg.mFolder = "open";
  arg.mPosition = Vector3f(0.0f, 0.0f, 0.0f);
  arg.mAngle = 0.5f;
  {
    common_test::PanicCapture panic;
    ASSERT_EQ(player().play(arg), 0);
    EXPECT_EQ(panic.only(), "The Bikkuri\n") << "no map to search";
  }
  tick();
  player().stop();
  player().mState = MoviePlayer::kIdle;
  // The wall blocks the directions 1 to 7 of 16; direction 9 (202.5
  // degrees) is the first open one whose neighbours are open too.
  EastWallMap map;
  Game::mapMgr = &map;
  ASSERT_EQ(player().play(arg), 0);
  EXPECT_FLOAT_EQ(player().mStartAngle, 9.0f * 0.3926991f * 57.295776f);
  EXPECT_EQ(player().mStartPosition, Vector3f(0.0f, 0.0f, 0.0f));
  tick();
  player().stop();
  Game::mapMgr = nullptr;
}

TEST_F(MoviePlayerTest, FollowingACreatureKeepsTheOriginWithinTenUnits) {
  entry("follow", 1, 0, 0x10);
  disc({scene("follow", {lasting(20)})});
  Game::naviMgr = new Game::NaviMgr();
  Game::Navi* navi = Game::naviMgr->birth(0);
  navi->mPosition = Vector3f(100, 5, 0);
  Game::MoviePlayArg arg;
  arg.mFolder = "follow";
  arg.mPosition = Vector3f(125, 5, 0);
  arg.mAngle = 1.5707964f;
  arg.mFollow = navi;
  ASSERT_EQ(player().play(arg), 0);
  EXPECT_FLOAT_EQ(player().mStartAngle, 90.0f);
  tick();
  EXPECT_FLOAT_EQ(player().mOriginPosition.x, 125.0f) << "set from the request at load";
  // 90 degrees turn into the float nearest a quarter turn.
  EXPECT_EQ(player().mOriginAngle, 1.57079637f);
  tick();
  EXPECT_FLOAT_EQ(player().mOriginPosition.x, 110.0f);
  EXPECT_FLOAT_EQ(player().mOriginPosition.y, 5.0f);
  EXPECT_NEAR(player().mOriginAngle, 1.5707964f, 1e-6f);
  EXPECT_TRUE(player().mControl->mTransformOnSet);
}

TEST_F(MoviePlayerTest, StoppingShowsTheWorldAgainAndLetsEveryCreatureOutOfTheScene) {
  Game::naviMgr = new Game::NaviMgr();
  Game::PelletMgr pellets;
  Game::pelletMgr = &pellets;
  pellets.setupResources();
  Game::ItemOnyon::Mgr nests;
  Game::ItemOnyon::mgr = &nests;
  Game::TuffMgr tuffs;
  tuffs.allocTuffs(2);
  Game::tuffMgr = &tuffs;
  Probe::config() = Probe::Config();
  Probe::config().mLogCalls = false;
  Game::GeneralEnemyMgr::clearCreators();
  Probe::install<1>();
  auto* enemies = new Game::GeneralEnemyMgr();
  Game::generalEnemyMgr = enemies;
  enemies->addEnemyNum(1, 2, nullptr);
  enemies->allocateEnemys(0, -1);
  Game::EnemyBirthArg birth;
  birth.mPosition = Vector3f(10, 20, 30);
  Game::EnemyBase* actorEnemy = enemies->birth(1, birth);
  Game::EnemyBase* idleEnemy = enemies->birth(1, birth);
  ASSERT_NE(actorEnemy, nullptr);
  ASSERT_NE(idleEnemy, nullptr);
  actorEnemy->init(nullptr);
  idleEnemy->init(nullptr);
  Game::Tuff* actorTuff = tuffs.birth();
  Game::Tuff* idleTuff = tuffs.birth();
  ASSERT_NE(actorTuff, nullptr);
  ASSERT_NE(idleTuff, nullptr);
  Game::Pellet* pellet = pellets.getMgrByKind(0)->birth();
  Game::Onyon* onyon = nests.birth(Game::Onyon::kOnyon, 1);
  Game::Onyon* pod = nests.birth(Game::Onyon::kPod, 0);
  // Display flags: bit 0 keeps the tuffs moving, bit 1 the enemies, bit 2
  // the pellets in view, bit 3 the captains.
  struct Case {
    std::uint16_t display;
    bool tuffsStopped;
    bool enemiesStopped;
    bool pelletsHidden;
    bool captainsHidden;
  };
  const Case cases[] = {{0, true, true, true, true},     {1, false, true, true, true},
                        {2, true, false, true, true},    {4, true, true, false, true},
                        {8, true, true, true, false},    {15, false, false, false, false}};
  for (const Case& c : cases) {
    const std::string name = "show" + std::to_string(c.display);
    entry(name.c_str())->mDisplayFlags = c.display;
  }
  Files scenes;
  for (const Case& c : cases) scenes.push_back(scene("show" + std::to_string(c.display), {lasting(100)}));
  disc(scenes);
  const std::uint32_t suspended = Game::TuffEffectSet::kSuspended;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.display);
    release();
    // A tuff the scene takes as an actor keeps its effects either way.
    actorTuff->movie_begin(true);
    ASSERT_EQ(play(("show" + std::to_string(c.display)).c_str()), 0);
    until(MoviePlayer::kPlaying);
    EXPECT_EQ((tuffs.mMovieStopFlags & 1) != 0, c.tuffsStopped);
    EXPECT_EQ((idleTuff->mEffectSet->mFlags & suspended) != 0, c.tuffsStopped);
    EXPECT_EQ(actorTuff->mEffectSet->mFlags & suspended, 0u);
    EXPECT_EQ((enemies->mMovieFilter & 1) != 0, c.enemiesStopped);
    EXPECT_EQ(pellets.mMovieHidden, c.pelletsHidden);
    EXPECT_EQ(Game::naviMgr->mMovieHidden, c.captainsHidden);
    // Creatures a scene took in, as actors and as extras.
    actorEnemy->movie_begin(true);
    idleEnemy->movie_begin(false);
    pellet->movie_begin(false);
    onyon->movie_begin(true);
    pod->movie_begin(false);
    player().stop();
    player().mState = MoviePlayer::kIdle;
    EXPECT_EQ(tuffs.mMovieStopFlags & 1, 0);
    EXPECT_EQ(idleTuff->mEffectSet->mFlags & suspended, 0u);
    EXPECT_EQ(enemies->mMovieFilter & 1, 0);
    EXPECT_FALSE(pellets.mMovieHidden);
    EXPECT_FALSE(Game::naviMgr->mMovieHidden);
    for (Game::Creature* creature :
         {static_cast<Game::Creature*>(actorTuff), static_cast<Game::Creature*>(idleTuff),
          static_cast<Game::Creature*>(actorEnemy), static_cast<Game::Creature*>(idleEnemy),
          static_cast<Game::Creature*>(pellet), static_cast<Game::Creature*>(onyon),
          static_cast<Game::Creature*>(pod)}) {
      EXPECT_FALSE(creature->isInMovie());
      EXPECT_FALSE(creature->isMovieExtra());
    }
  }
  Game::pelletMgr = nullptr;
  Game::ItemOnyon::mgr = nullptr;
  Game::tuffMgr = nullptr;
  enemies->releaseHeap();
  delete enemies;
  Game::generalEnemyMgr = nullptr;
  Game::GeneralEnemyMgr::clearCreators();
}

// A scene the disc does not hold ends as soon as its requester says so:
// whoever entered it leaves (unless another scene is under way, whose end
// lets them go) and its end callback gets the folder and the value. A
// world object's request names the scene by folder, puts its extra in
// first, and a missing scene lets that extra go.
TEST_F(MoviePlayerTest, AMissingSceneEndsAtOnceAndAWorldObjectsRequestFindsItsSceneByFolder) {
  Game::TuffMgr tuffs;
  tuffs.allocTuffs(2);
  Game::tuffMgr = &tuffs;
  Game::Tuff* extra = tuffs.birth();
  ASSERT_NE(extra, nullptr);
  entry("s30_lasting");
  entry("g18_find_gate");
  disc({scene("s30_lasting", {lasting(100)}), scene("g18_find_gate", {lasting(5)})});
  CallbackLog done;
  Game::MoviePlayArg missing;
  missing.mFolder = "x02_watch_red_tufflet";
  missing.mDoneCallback = &done;
  missing.mCallbackParam = 3;

  extra->movie_begin(false);
  ASSERT_EQ(player().play(missing), 1);
  MoviePlayer::endMissing(missing);
  EXPECT_FALSE(extra->isInMovie() || extra->isMovieExtra()) << "idle: it leaves at once";
  EXPECT_EQ(done.calls, (std::vector<std::string>{"x02_watch_red_tufflet 0 3"}));

  release();
  ASSERT_EQ(play("s30_lasting"), 0);
  until(MoviePlayer::kPlaying);
  extra->movie_begin(false);
  MoviePlayer::endMissing(missing);
  EXPECT_TRUE(extra->isMovieExtra()) << "the scene under way keeps its extras";
  EXPECT_EQ(done.calls.size(), 2u);
  player().stop();
  player().mState = MoviePlayer::kIdle;
  EXPECT_FALSE(extra->isInMovie()) << "until its own end";

  Game::cutSceneRequests().clear();
  Game::requestCutScene("x13_not_on_disc", Vector3f(1.0f, 2.0f, 3.0f), 0.5f, nullptr, extra);
  EXPECT_FALSE(extra->isInMovie()) << "a missing scene lets the extra go";
  EXPECT_FALSE(player().isPlaying());
  Game::requestCutScene("g18_find_gate", Vector3f(1.0f, 2.0f, 3.0f), 0.5f, nullptr, extra);
  EXPECT_TRUE(player().isPlaying("g18_find_gate")) << "found by its folder";
  EXPECT_TRUE(extra->isMovieExtra());
  EXPECT_EQ(Game::cutSceneRequests(), (std::vector<std::string>{"x13_not_on_disc", "g18_find_gate"}));
  until(MoviePlayer::kPlaying);
  player().stop();
  player().mState = MoviePlayer::kIdle;
  Game::tuffMgr = nullptr;
}

// A missing scene's answer starts it first: its start callback hears the
// folder and the value, then whoever the scene (or its start) took in
// leaves it, then its end callback.
TEST_F(MoviePlayerTest, AMissingScenesAnswerHearsItsStartBeforeItsEnd) {
  Game::TuffMgr tuffs;
  tuffs.allocTuffs(2);
  Game::tuffMgr = &tuffs;
  Game::Tuff* held = tuffs.birth();
  Game::Tuff* taken = tuffs.birth();
  ASSERT_NE(held, nullptr);
  ASSERT_NE(taken, nullptr);
  CallbackLog started;
  CallbackLog done;
  std::vector<std::string> order;
  started.then = [&] {
    order.push_back(held->isInMovie() ? "start, held" : "start, free");
    taken->movie_begin(false);
  };
  done.then = [&] { order.push_back(taken->isInMovie() ? "end, held" : "end, free"); };
  Game::MoviePlayArg missing;
  missing.mFolder = "s09_gone";
  missing.mLoadDoneCallback = &started;
  missing.mDoneCallback = &done;
  missing.mCallbackParam = 7;
  held->movie_begin(false);
  disc({});
  ASSERT_EQ(player().play(missing), 1);
  EXPECT_TRUE(started.calls.empty()) << "the requester picks the moment";
  MoviePlayer::endMissing(missing);
  EXPECT_EQ(started.calls, std::vector<std::string>{"s09_gone 0 7"});
  EXPECT_EQ(done.calls, std::vector<std::string>{"s09_gone 0 7"});
  EXPECT_EQ(order, (std::vector<std::string>{"start, held", "end, free"}));
  EXPECT_FALSE(held->isInMovie());
  EXPECT_FALSE(taken->isInMovie());
  Game::tuffMgr = nullptr;
}

TEST_F(MoviePlayerTest, LoadFailuresAreFatal) {
  entry("nofile");
  entry("nostb");
  test_support::RarcWriter empty("demo");
  empty.add("other.bin", {1, 2, 3, 4});
  disc({{"/user/Jossi/movie/nostb/demo.szs", empty.build()}});
  common_test::PanicCapture panic;
  ASSERT_EQ(play("nofile"), 0);
  waitLoad();
  EXPECT_EQ(panic.only(), "demo.szs がないとだめだよｗ\n");
  player().stop();
  player().mState = MoviePlayer::kIdle;
  panic.messages().clear();
  ASSERT_EQ(play("nostb"), 0);
  waitLoad();
  EXPECT_EQ(panic.messages(), (std::vector<std::string>{"まぢかｗ\n", "resource open failed!\n"}));
  player().stop();
}

}  // namespace
