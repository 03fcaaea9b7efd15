// The day end above ground: the day's first cut scene by its cause, the
// gathering at the ship, the tuffs left outside lost, the take-off with
// the night's enemies and the lost tuffs running from it, then the day's
// result.
#include <cstdio>
#include <cstring>

#include "Game/BaseItem.h"
#include "Game/CellPyramid.h"
#include "Game/EnemyMgr.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/MovieConfig.h"
#include "Game/Navi.h"
#include "Game/NaviState.h"
#include "Game/Onyon.h"
#include "Game/Pellet.h"
#include "Game/PelletKinds.h"
#include "Game/PlayData.h"
#include "Game/RoomMapMgr.h"
#include "Game/SingleGameStates.h"
#include "Game/TimeMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "Screen/Game2DMgr.h"
#include "TSM/SoundScene.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysCommonU/Geometry.h"
#include "sysVTU/System.h"

namespace Game {
namespace SingleGame {

namespace {

constexpr const char* kFile = "singleGS_DayEnd";
constexpr float kTwoPi = 6.2831855f;

// Scales a draw by 1/32768, so 16384 becomes 0.5.
float random01() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

bool isConfig(const MovieConfig* config, const char* name) {
  return config != nullptr && std::strcmp(config->mFolder, name) == 0;
}

// A point of the ship's cut-scene frame (unchanged without one), and
// whether the map has that frame.
bool demoPoint(const Vector3f& local, Vector3f& out) {
  out = local;
  const Matrix34* frame = mapMgr != nullptr ? mapMgr->getDemoMatrix() : nullptr;
  if (frame == nullptr) return false;
  out = frame->mtxMult(local);
  return true;
}

}  // namespace

// Picks the take-off's sound by the day's haul: 0 pieces give kStreamNone, 1 to 14 kStreamSome, 15
// and more kStreamMany.
std::uint32_t DayEndState::takeOffStream(int total) {
  if (total <= 0) return kStreamNone;
  if (total < 15) return kStreamSome;
  return kStreamMany;
}

// Variant 0 is for captain 0 and also for no active captain. Captain 1 gives 1, or 2 once the
// lowest bit of mClearFlags is set.
std::uint32_t DayEndState::dayEndVariant() {
  Navi* active = naviMgr != nullptr ? naviMgr->getActiveNavi() : nullptr;
  if (active == nullptr || active->mNaviIndex == 0) return 0;
  return playData != nullptr && (playData->mClearFlags & 1) != 0 ? 2 : 1;
}

// Adds up today's treasures and items over all their slots; the result chooses the sound in
// takeOffStream.
int DayEndState::todaysCrops() {
  if (playData == nullptr) return 0;
  int total = 0;
  const KindCounter* counters[2] = {&playData->mTodayCrop.mOtakara, &playData->mTodayCrop.mItem};
  for (const KindCounter* counter : counters) {
    for (int i = 0; i < counter->mCount; ++i) total += counter->mData[i];
  }
  return total;
}

// Clears the field for the cut scenes and resets the state's two-step course. No scene is
// requested here: that is left to exec, which reads mCause through requestFirstScene.
void DayEndState::init(SingleGameSection& section, void* arg) {
  if (gameSystem != nullptr) {
    gameSystem->resetFlag(GameSystem::kPlayActive | GameSystem::kDayEnding);
    gameSystem->setFlag(GameSystem::kDayEnding);
  }
  if (moviePlayer != nullptr) {
    moviePlayer->stop();
    moviePlayer->clearQueue();
  }
  // The cause comes only from this argument, so a transition into this state must pass a
  // DayEndArg.
  if (arg == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mCause = static_cast<DayEndArg*>(arg)->mCause;
  mDelay = 0.0f;
  mReportedBadCause = false;
  if (gameSystem != nullptr) gameSystem->setPause(true, "dayend", 3);
  // Phase 0 waits for the first scene to be requested, phase 1 for the movies to end. With mDelay
  // at 0 the first phase is over on the first frame.
  mPhase = 0;
  mLost.clear();
  if (section.mFloatHeap != nullptr) TSM::resetSceneSeqs();

  // The nests' lights go out; the ship's engines stop and it closes.
  if (ItemOnyon::mgr != nullptr) {
    ItemOnyon::mgr->forEach([](Onyon& onyon) {
      onyon.setNearEffect(false);
      onyon.mShipHoldTimer = 4.0f;
      onyon.closeShip();
    });
  }
  // Runs before the pellets are killed and their kinds reset, so they are still in place at this
  // point.
  if (section.mCourseInfo != nullptr) section.saveGeneratorCache(section.mCourseInfo);

  // The pellets lying about go; those an enemy holds stay with it.
  if (pelletMgr != nullptr) {
    Pellet* doomed[512];
    int count = 0;
    pelletMgr->forEach([&](Pellet& pellet) {
      // A pellet with a capture matrix is held and is left out. The others are collected first, at
      // most 512, so that killing them does not disturb the walk.
      if (count < 512 && pellet.isAlive() && pellet.mCaptureMatrix == nullptr) doomed[count++] = &pellet;
    });
    for (int i = 0; i < count; ++i) doomed[i]->kill(nullptr);
  }
  // The day's carcasses, fruit, items and treasures leave their kinds'
  // slots; items and treasures their models and files too.
  if (PelletCarcass::mgr != nullptr) PelletCarcass::mgr->resetMgr();
  if (PelletFruit::mgr != nullptr) PelletFruit::mgr->resetMgr();
  if (PelletItem::mgr != nullptr) PelletItem::mgr->resetMgrAndResources();
  if (PelletOtakara::mgr != nullptr) PelletOtakara::mgr->resetMgrAndResources();

  if (naviMgr != nullptr) {
    for (int i = 0; i < 2; ++i) {
      Navi* navi = naviMgr->getAt(i);
      // A captain who is down keeps that state; only the living go back to walking and get their
      // cursor reset.
      if (navi == nullptr || !navi->isAlive()) continue;
      navi->transit(NSID_Walk, nullptr);
      navi->resetCursorEffect();
    }
  }
}

// Requests the scene that fits the cause and returns whether one was requested. The normal day end
// pauses the game for its scene, while the two lost days lift the pause made in init.
bool DayEndState::requestFirstScene(SingleGameSection& section) {
  MoviePlayArg arg;
  arg.mDemoName = section.courseDemoName();
  arg.mLoadDoneCallback = &section.mMovieStartDelegate;
  arg.mDoneCallback = &section.mMovieDoneDelegate;
  switch (mCause) {
    case DayEndArg::kNormal: {
      // The gathering needs a leader, so a normal end is refused when no captain is alive.
      if (naviMgr == nullptr || naviMgr->getAliveOrder(0) == nullptr) {
        Sys::panic(kFile, __LINE__, "no alive:s01_dayend");
        return false;
      }
      arg.mFolder = "s01_dayend";
      arg.mCallbackParam = dayEndVariant();
      arg.mSoundNumber = takeOffStream(todaysCrops());
      section.playMovie(arg);
      if (gameSystem != nullptr) gameSystem->setPause(true, "s01_dayend", 3);
      return true;
    }
    case DayEndArg::kNoTuffs:
      arg.mFolder = "s06_dayend_tuffletzero";
      section.playMovie(arg);
      if (gameSystem != nullptr) gameSystem->setPause(false, "s06_dayend", 3);
      return true;
    case DayEndArg::kCaptainsDown:
      arg.mFolder = "s04_dayend_veskdown";
      section.playMovie(arg);
      if (gameSystem != nullptr) gameSystem->setPause(false, "s04_dayend", 3);
      return true;
    default:
      // No cut scene ends such a day: rather than wait here for ever, the
      // day goes on to its result as the take-off's end would take it.
      if (!mReportedBadCause) {
        std::printf("dayend: unknown cause %d\n", static_cast<int>(mCause));
        mReportedBadCause = true;
      }
      return false;
  }
}

// Moves the day end on by one frame. The world and HUD keep updating under the scenes until phase
// 1 finds no movie playing; then the day is closed and the result state takes over.
void DayEndState::exec(SingleGameSection& section) {
  if (mPhase == 0) {
    mDelay -= sys->mDeltaTime;
    if (mDelay <= 0.0f) {
      mLost.clear();
      // On day 0 no tuff is lost for being left outside. mLost then stays empty, and none run at
      // the take-off.
      const bool laterDay = gameSystem != nullptr && gameSystem->mTimeMgr != nullptr && gameSystem->mTimeMgr->mDayCount != 0;
      // Fills mLost by colour and stage. onMovieCommand reads it later to bring the same number of
      // tuffs back for the take-off.
      if (laterDay && tuffMgr != nullptr) tuffMgr->killLeftBehind(mLost);
      if (requestFirstScene(section)) {
        mPhase = 1;
      } else if (mReportedBadCause) {
        // The refused cause skips the cut scenes.
        mPhase = 1;
      }
    }
  } else if (mPhase == 1) {
    // Covers the first scene as well as the take-off that onMovieDone requests after it. A refused
    // cause has started no movie and can pass on the next frame.
    if (moviePlayer == nullptr || !moviePlayer->isPlaying()) {
      if (tuffMgr != nullptr) tuffMgr->killAllTuffs(0);
      if (gameSystem != nullptr) gameSystem->setPause(true, "dayend-cache", 3);
      section.advanceDay();
      // onMovieStart had moved the clock to the day's end, so it is set back to the start once the
      // day has been advanced.
      if (gameSystem != nullptr && gameSystem->mTimeMgr != nullptr) gameSystem->mTimeMgr->setStartTime();
      if (gameSystem != nullptr) {
        if (generalEnemyMgr != nullptr) gameSystem->detachObjectMgr(generalEnemyMgr);
        // The cast finds a room map only if the current map is one; otherwise there is nothing
        // more to detach.
        if (auto* rooms = dynamic_cast<RoomMapMgr*>(mapMgr)) gameSystem->detachObjectMgr(rooms);
        gameSystem->setFlag(GameSystem::kNoCollision);
      }
      transit(section, kMainResultState, nullptr);
      // Returning here keeps updateWorld from running after the managers have been detached and
      // the state left.
      return;
    }
  }
  section.updateWorld();
  section.updateGroundHud();
}

void DayEndState::onMovieStart(SingleGameSection&, MovieConfig* config, std::uint32_t, std::uint32_t) {
  if (Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance) {
    screens->endCourseName();
    screens->closeCourseName();
  }
  if (gameSystem != nullptr && gameSystem->mTimeMgr != nullptr) gameSystem->mTimeMgr->setEndTime();

  if (isConfig(config, "s01_dayend")) {
    // The gathering happens under the day's screen.
    Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
    if (screens == nullptr || screens->getScreenMgr()->getCurrentScene() == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
    Vector3f point;
    // Without the ship's frame there is no place to gather at, so the rest of the scene's setup is
    // skipped.
    if (!demoPoint(Vector3f(156.0f, 0.0f, 166.0f), point) || tuffMgr == nullptr) return;
    // The wild tuffs leave the gathering.
    Tuff* wild[TuffMgr::kCapacity];
    int count = 0;
    for (int i = 0; i < tuffMgr->mMax && count < TuffMgr::kCapacity; ++i) {
      if (!tuffMgr->isLive(i)) continue;
      Tuff& tuff = tuffMgr->mArray[i];
      if (tuff.isGenerated()) wild[count++] = &tuff;
    }
    for (int i = 0; i < count; ++i) {
      TuffKillArg arg(1);
      wild[i]->kill(&arg);
    }
    // Comes after the wild tuffs are killed, so that only the player's own are spread around the
    // gathering point.
    tuffMgr->scatterAround(point, 50.0f, nullptr);
    Navi* leader = naviMgr != nullptr ? naviMgr->getAliveOrder(0) : nullptr;
    if (leader == nullptr) {
      Sys::panic(kFile, __LINE__, "no alive navi");
      return;
    }
    for (int i = 0; i < tuffMgr->mMax; ++i) {
      if (!tuffMgr->isLive(i)) continue;
      Tuff& tuff = tuffMgr->mArray[i];
      // The tuff's captain and the leader named in the formation argument must be the same. That
      // argument is a local and lasts only for this turn of the loop.
      tuff.mNavi = leader;
      if (tuff.mBrain != nullptr) {
        TuffAI::ActFormationInitArg formation(leader, 1, 0);
        tuff.mBrain->start(0, &formation);
      }
      tuff.movie_begin(false);
    }
    return;
  }
  if (isConfig(config, "s21_dayend_takeoff")) {
    // The cells are emptied before the enemies are prepared for the take-off.
    if (cellMgr != nullptr) cellMgr->clear();
    if (generalEnemyMgr != nullptr) generalEnemyMgr->prepareDayEnd();
  }
}

void DayEndState::onMovieDone(SingleGameSection& section, MovieConfig* config, std::uint32_t, std::uint32_t) {
  if (isConfig(config, "s01_dayend") && tuffMgr != nullptr) tuffMgr->killAllTuffs(0);
  // The take-off is the last scene. Returning without a new request lets exec find no movie
  // playing and finish the day.
  if (isConfig(config, "s21_dayend_takeoff")) {
    if (gameSystem != nullptr) gameSystem->resetFlag(GameSystem::kPlayActive);
    if (tuffMgr != nullptr) tuffMgr->killAll();
    return;
  }
  // Whatever scene ended, other than the take-off, the take-off comes next, so all causes share
  // the same finish.
  MoviePlayArg arg;
  arg.mFolder = "s21_dayend_takeoff";
  arg.mDemoName = section.courseDemoName();
  arg.mLoadDoneCallback = &section.mMovieStartDelegate;
  arg.mDoneCallback = &section.mMovieDoneDelegate;
  section.playMovie(arg);
}

// Acts on command 1: enemies gather within 180 of the ship's point, then the lost tuffs appear
// around it. Without the ship's frame the point stays at the origin.
void DayEndState::onMovieCommand(SingleGameSection&, int command) {
  if (command != 1) return;
  Vector3f point;
  if (demoPoint(Vector3f(0.0f, 0.0f, 0.0f), point) && mapMgr != nullptr) point.y = mapMgr->getHeight(point);
  if (generalEnemyMgr != nullptr) {
    Sys::Sphere sphere;
    sphere.mPosition = point;
    sphere.mRadius = 180.0f;
    generalEnemyMgr->gatherDayEndEnemies(sphere);
  }
  if (tuffMgr == nullptr) return;
  // The lost tuffs run from the take-off.
  for (int colour = 0; colour < 5; ++colour) {
    for (int stage = 0; stage < 3; ++stage) {
      const int count = mLost.getCount(colour, stage);
      for (int n = 0; n < count; ++n) {
        Tuff* tuff = tuffMgr->birth();
        // A failed birth drops just this one tuff and the loop tries the next.
        if (tuff == nullptr) continue;
        TuffInitArg init(31, nullptr);
        tuff->init(&init);
        const float angle = kTwoPi * random01();
        // Places the tuff on a circle of radius 30 around the point. Angle 0 gives an offset of 0
        // in x and 30 in z.
        Vector3f at(point.x + sinByTable(angle) * 30.0f, point.y, point.z + cosByTable(angle) * 30.0f);
        // The ground may differ around the circle, so each tuff gets the height at its own spot.
        if (mapMgr != nullptr) at.y = mapMgr->getHeight(at);
        tuff->setPosition(at, false);
        tuff->changeShape(colour);
        tuff->changeHappa(stage);
        tuff->movie_begin(false);
      }
    }
  }
}

// Works out the day's tallies, then undoes init: the pause is lifted and the day-ending flag
// cleared, so neither reaches the next state.
void DayEndState::cleanup(SingleGameSection&) {
  if (playData != nullptr) playData->computeDayEndTallies();
  if (gameSystem != nullptr) {
    gameSystem->setPause(false, "dayend;cln", 3);
    gameSystem->resetFlag(GameSystem::kDayEnding);
  }
}

void DayEndState::draw(SingleGameSection& section, Graphics& graphics) { section.BaseGameSection::doDraw(graphics); }

}  // namespace SingleGame
}  // namespace Game
