// A cave floor of the story: its entry scene, the frame, the pause menu,
// the losses that end the floor and the ways out of it.
#include "Game/StoryCaveState.h"

#include <cstdio>
#include <cstring>

#include "Game/BaseItem.h"
#include "Game/BirthMgr.h"
#include "Game/BlackMan.h"
#include "Game/CameraMgr.h"
#include "Game/EnemyMgr.h"
#include "Game/EnemyMgrBase.h"
#include "Game/Cave/CaveInfo.h"
#include "Game/Cave/RandMapMgr.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/ItemBigFountain.h"
#include "Game/ItemTuffhead.h"
#include "Game/MapMgr.h"
#include "Game/MovieConfig.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/Onyon.h"
#include "Game/Particle2dMgr.h"
#include "Game/PelletMemory.h"
#include "Game/PlayData.h"
#include "Game/Radar.h"
#include "Game/SingleGameStates.h"
#include "Game/StoryResultStates.h"
#include "Game/TimeMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffAI.h"
#include "Game/TuffMgr.h"
#include "Game/TuffState.h"
#include "Screen/Game2DMgr.h"
#include "TSM/SoundScene.h"
#include "cw/DispMemberSMenu.h"
#include "cw/DispMembers.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"

namespace Game {
namespace SingleGame {

namespace {

constexpr const char* kFile = "singleGS_Cave";
constexpr std::uint32_t kStartButton = 0x1000;
constexpr int kSoundTuffsLand = 10295;

// The whole folder name must match, and a null config matches no scene, so onMovieStart and
// onMovieDone can be handed one and simply take none of their scene branches.
bool isScene(const MovieConfig* config, const char* name) {
  return config != nullptr && std::strcmp(config->mFolder, name) == 0;
}

void setPlay(bool on) {
  if (gameSystem == nullptr) return;
  if (on) {
    gameSystem->setFlag(GameSystem::kPlayActive);
  } else {
    gameSystem->resetFlag(GameSystem::kPlayActive);
  }
}

// Lifts only the movie suspension. The pause made with setPause is separate, so closing the pause
// menu has to lift both.
void clearMoviePause(const char* reason) {
  if (gameSystem != nullptr) gameSystem->setMoviePause(false, reason);
}

void clearQueue() {
  if (moviePlayer != nullptr) moviePlayer->clearQueue();
}

// Every live tuff.
template <typename F>
void forEachTuff(F&& f) {
  // Walks the slots up to mMax and skips those not in use. A live slot is not the same test as
  // isAlive, which callers add themselves where it matters.
  if (tuffMgr == nullptr) return;
  for (int i = 0; i < tuffMgr->mMax; ++i) {
    if (tuffMgr->isLive(i)) f(tuffMgr->mArray[i]);
  }
}

// Frees both captains from whatever they cling to. It is needed before a scene or a save takes
// them over, as a captain still stuck would stay tied to the other creature.
void releaseStuckCaptains() {
  if (naviMgr == nullptr) return;
  for (int i = 0; i < 2; ++i) {
    Navi* navi = naviMgr->getAt(i);
    if (navi != nullptr && navi->isAlive() && navi->isStickTo()) navi->endStick();
  }
}

// Null both when there is no onyon manager and when the pod's slot is empty, so callers need one
// test only.
Onyon* pod() { return ItemOnyon::mgr != nullptr ? ItemOnyon::mgr->mSlots[Onyon::kPodKind] : nullptr; }

}  // namespace

// Prefers the captain under control. With none active it falls back on the view mode: 0 gives
// captain 0, any other mode gives captain 1.
Navi* CaveState::leadingNavi(SingleGameSection& section) {
  if (naviMgr == nullptr) return nullptr;
  if (Navi* active = naviMgr->getActiveNavi()) return active;
  return naviMgr->getAt(section.mPlayerViewMode != 0 ? 1 : 0);
}

// Puts a scene request together for all the floor's cut scenes. The start delegate is set on every
// request, the done delegate only with bothCallbacks, and a scene whose end must change the state
// needs the latter. The value travels with the request; onNaviDown uses it for the captain's
// index.
void CaveState::play(SingleGameSection& section, const char* name, const Vector3f& at, float angle, Creature* target,
                     bool bothCallbacks, std::uint32_t value) {
  MoviePlayArg arg;
  arg.mFolder = name;
  arg.mDemoName = section.courseDemoName();
  arg.mLoadDoneCallback = &section.mMovieStartDelegate;
  arg.mDoneCallback = bothCallbacks ? &section.mMovieDoneDelegate : nullptr;
  arg.mPosition = at;
  arg.mAngle = angle;
  arg.mCallbackParam = value;
  arg.mFollow = target;
  // A scene without a target leaves the movie player's previous target creature as it was.
  if (moviePlayer != nullptr && target != nullptr) moviePlayer->mTargetCreature = target;
  section.playMovie(arg);
}

// Both results are always written: the origin and angle 0 are the defaults when the map or the pod
// is absent. The start position's own height is replaced by the ground height at that spot.
void CaveState::startPoint(Vector3f& at, float& angle) {
  at = Vector3f(0.0f, 0.0f, 0.0f);
  angle = 0.0f;
  if (mapMgr != nullptr) {
    mapMgr->getStartPosition(at, 0);
    at.y = mapMgr->getHeight(at);
  }
  if (Onyon* onyon = pod()) angle = onyon->getFaceDir();
}

// Sets the floor up in an order that matters: the old movie is stopped before the entry scene is
// requested, and the leading captain is chosen before that scene runs. The HUD is not opened here
// but when the entry scene ends, in onMovieDone.
void CaveState::init(SingleGameSection& section, void*) {
  DeathMgr::resetDeathsSinceReset();
  if (moviePlayer != nullptr) moviePlayer->stop();
  // Arms loseTreasures again, which runs through at most once per floor.
  mTreasureLossDone = false;
  mSaveScreenOpen = false;
  mRandomVoice.reset();
  mScene[0] = '\0';
  section.createFallTufflets();
  section.mIsLeaving = false;

  if (gameSystem != nullptr) {
    // The day's clock stands still in a cave. GameState::init clears this flag again above ground.
    if (gameSystem->mTimeMgr != nullptr) gameSystem->mTimeMgr->setFlag(TimeMgr::kStopped);
    gameSystem->mIsInCave = 1;
  }
  setPlay(true);
  section.setCameraFixNearFar(1, 1.0f, 12800.0f);

  // The captain who led on the floor before, unless it is down.
  int lead = playData != nullptr ? playData->mCaveSaveData.mActivePlayerId : 0;
  // Any saved id other than 1 counts as captain 0. If the chosen captain's bit is set in
  // mNaviDownFlags the other one leads: with lead 1 and flags 2, bit 1 is set and lead becomes 1 -
  // 1 = 0.
  if (lead != 1) lead = 0;
  if (playData != nullptr && (playData->mNaviDownFlags & (1u << lead)) != 0) lead = 1 - lead;
  section.giveControlTo(lead);

  Navi* first = naviMgr != nullptr ? naviMgr->getAt(0) : nullptr;
  Navi* second = naviMgr != nullptr ? naviMgr->getAt(1) : nullptr;
  // The whistle needs both captains alive. It goes from captain 0 to captain 1, whichever of them
  // leads.
  if (first != nullptr && second != nullptr && first->isAlive() && second->isAlive()) {
    InteractFue whistle(first, false, true);
    second->stimulate(whistle);
  }

  Vector3f at;
  float angle = 0.0f;
  startPoint(at, angle);
  play(section, "s0B_cv_coursein", at, angle, nullptr, true);

  if (Screen::Game2DMgr::sInstance != nullptr) {
    Screen::Game2DMgr::sInstance->setCaveMode();
    Screen::Game2DMgr::sInstance->setFloorLoaded();
  }
  // The menu flags and the hole and geyser pointers belong to the floor just left. Stale flags
  // would make exec poll a cave menu for an object that is gone.
  section.mMenuFlags = 0;
  section.mCaveHole = nullptr;
  section.mMoreHole = nullptr;
  section.mGeyser = nullptr;
  // While this is true exec and draw return at once, so the floor neither runs nor shows until it
  // is cleared.
  mExitStarted = false;
  if (gameSystem != nullptr) gameSystem->resetFlag(GameSystem::kPlayStarted);
  section.checkTreasurePoints();
}

// Runs one frame. Each step that may leave the state is followed by a test that this is still the
// section's current state, since the later steps would otherwise act on a floor already left.
void CaveState::exec(SingleGameSection& section) {
  if (mExitStarted) return;
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  // With the save screen open the world stands still and only the 2D particles and screens are
  // updated. The next floor is loaded from here, once the screen reports that it is done.
  if (mSaveScreenOpen) {
    if (TParticle2dMgr::sInstance != nullptr) TParticle2dMgr::sInstance->update();
    if (screens != nullptr) screens->update();
    if (section.isSaveScreenDone()) {
      LoadArg load(0, 0, section.mInCave ? 1 : 0, 1);
      transit(section, kLoadState, &load);
    }
    return;
  }

  section.updateWorld();
  // Only a generated cave map keeps track of visited rooms. For another kind of map, or none, the
  // cast gives null and the step is skipped.
  if (auto* rooms = dynamic_cast<Cave::GeneratedRandMapMgr*>(Cave::randMapMgr)) {
    Navi* active = naviMgr != nullptr ? naviMgr->getActiveNavi() : nullptr;
    if (active != nullptr) rooms->markVisited(active->getPosition());
  }
  if (section.mCurrentState != this) return;
  section.updateCaveHud();

  // Testing for a running movie first keeps the extinction scene from being requested again on
  // every frame while it plays, as the count stays at zero meanwhile.
  if (!section.isMoviePlaying() && GameStat::getMapTuffs(-1) == 0) {
    setPlay(false);
    Navi* lead = leadingNavi(section);
    play(section, "s05_tuffletzero", lead != nullptr ? lead->getPosition() : Vector3f(0.0f, 0.0f, 0.0f),
         lead != nullptr ? lead->getFaceDir() : 0.0f, lead, true);
    return;
  }

  // The menus are polled only when one of the two flags is set. A false answer ends the frame
  // here, so the pause menu cannot open on top of a cave menu.
  if ((section.mMenuFlags & (SingleGameSection::kCaveMoreMenu | SingleGameSection::kKanketuMenu)) != 0 &&
      !section.pollCaveMenus()) {
    return;
  }
  if (section.mCurrentState != this) return;

  runPauseMenu(section);
  if (section.mCurrentState != this) return;
  directTuffletNumberMusic();
  mRandomVoice.update(section.isPlayRunning());
}

// Acts on the pause menu's answer: 0 changes nothing, 1 resumes, 4 gives the cave up, and -1 is
// the case in which the start button may open the menu.
void CaveState::runPauseMenu(SingleGameSection& section) {
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->setGamePad(section.mControllers[0]);
  const int answer = section.readPauseMenu();
  switch (answer) {
    case 0:
      return;
    case 1:
      // Undoes both pauses made when the menu was opened under -1. Lifting only one would leave
      // the game or its movies held.
      if (gameSystem != nullptr) gameSystem->setPause(false, "sm-canc", 3);
      clearMoviePause("sm-canc");
      return;
    case 4: {
      setPlay(false);
      clearMoviePause("sm-giveup");
      if (section.isMoviePlaying()) return;
      // The give-up scene is staged at the pod, which supplies its position, angle and target, so
      // it cannot be played without one.
      Onyon* onyon = pod();
      if (onyon == nullptr) {
        Sys::panic(kFile, __LINE__, "no pod demo 12");
        return;
      }
      play(section, "s12_cv_giveup", onyon->getPosition(), onyon->getFaceDir(), onyon, true);
      releaseStuckCaptains();
      // Stuck tuffs let go, and every living tuff that has a brain is started on action 1, whether
      // it was stuck or not.
      forEachTuff([](Tuff& tuff) {
        if (!tuff.isAlive()) return;
        if (tuff.isStickTo()) tuff.endStick();
        if (tuff.mBrain != nullptr) tuff.mBrain->start(1, nullptr);
      });
      return;
    }
    case -1: {
      const bool meeting = gameSystem != nullptr && gameSystem->isFlag(GameSystem::kNewTuffMet);
      const bool softPaused = gameSystem != nullptr && gameSystem->isPausedSoft();
      Controller* pad = section.mControllers[0];
      const bool start = pad != nullptr && (pad->mButton.mTrigger & kStartButton) != 0;
      if (meeting || section.isMoviePlaying() || softPaused || !start) return;
      cw::Screen::DispMemberSMenuAll record;
      section.fillPauseMenuInfo(record);
      // The pauses come only after the screen has really opened. Pausing first would freeze the
      // game with no menu there to lift the pause.
      if (!section.openPauseMenuScreen(record)) return;
      if (gameSystem != nullptr) {
        gameSystem->setPause(true, "open-sm", 3);
        gameSystem->setMoviePause(true, "open-sm");
      }
      return;
    }
    default:
      // Answers 2 and 3 end up here as well; they are choices that only GameState::runPauseMenu
      // acts on.
      Sys::panic(kFile, __LINE__, "Illegal return value %d.", answer);
      return;
  }
}

// Clears what would outlive the state: the play-started flag, a movie suspension still in force
// and the zoom subject. The sound sequences are reset only while the section has its float heap.
void CaveState::cleanup(SingleGameSection& section) {
  if (gameSystem != nullptr) gameSystem->resetFlag(GameSystem::kPlayStarted);
  clearMoviePause("cavestate:cleanup");
  section.setZoomSubject(nullptr);
  if (section.mFloatHeap != nullptr) TSM::resetSceneSeqs();
}

void CaveState::draw(SingleGameSection& section, Graphics& graphics) {
  if (mExitStarted) return;
  if (mSaveScreenOpen) {
    section.draw2D(graphics);
    return;
  }
  if (auto* rooms = dynamic_cast<Cave::GeneratedRandMapMgr*>(Cave::randMapMgr)) rooms->drawRadar(graphics);
  // The qualified call runs the base section's drawing even if the section overrides doDraw.
  section.BaseGameSection::doDraw(graphics);
}

// Makes the downed captain and that captain's own camera the movie's defaults before the scene is
// requested. The index goes along as the value, from which onMovieStart and onMovieDone tell who
// fell.
void CaveState::onNaviDown(SingleGameSection& section, int naviIndex) {
  Navi* navi = naviMgr != nullptr ? naviMgr->getAt(naviIndex) : nullptr;
  if (moviePlayer != nullptr) {
    moviePlayer->mDefaultActor = navi;
    moviePlayer->mDefaultCamera = section.mPlayCameras[naviIndex != 0 ? 1 : 0];
  }
  play(section, "s03_veskdown", navi != nullptr ? navi->getPosition() : Vector3f(0.0f, 0.0f, 0.0f), 0.0f, nullptr,
       true, static_cast<std::uint32_t>(naviIndex));
}

void CaveState::onNextFloor(SingleGameSection& section, BaseItem* hole) {
  // The floor's roaming enemy keeps its timer for the next floor, or
  // stays gone once killed.
  EnemyMgrBase* roaming = generalEnemyMgr != nullptr ? generalEnemyMgr->getEnemyMgr(BlackMan::kEnemyType) : nullptr;
  if (roaming != nullptr && playData != nullptr) {
    BlackMan::Obj* alive = nullptr;
    // Stops at the first living one, so a single timer is kept. If none is found, also when the
    // manager has no objects at all, the enemy is recorded as gone. Without a manager the saved
    // data is left untouched.
    for (int i = 0; i < roaming->getMaxObjects() && alive == nullptr; ++i) {
      auto* enemy = static_cast<BlackMan::Obj*>(roaming->getEnemy(i));
      if (enemy != nullptr && enemy->isAlive()) alive = enemy;
    }
    if (alive != nullptr) {
      playData->mCaveSaveData.mBlackmanTimer = alive->getTimer();
    } else {
      playData->mCaveSaveData.mBlackmanAlive = 0;
    }
  }
  setPlay(false);
  play(section, "s09_holein", hole != nullptr ? hole->getPosition() : Vector3f(0.0f, 0.0f, 0.0f),
       hole != nullptr ? hole->getFaceDir() : 0.0f, hole, true);
}

void CaveState::onGeyser(SingleGameSection& section, BaseItem* geyser) {
  setPlay(false);
  // The clock was stopped for the cave, so the time of day is put back before the party comes out
  // above ground.
  section.restoreTimeOfDay();
  play(section, "s0C_cv_escape", geyser != nullptr ? geyser->getPosition() : Vector3f(0.0f, 0.0f, 0.0f),
       geyser != nullptr ? geyser->getFaceDir() : 0.0f, geyser, true);
  if (geyser != nullptr) geyser->movie_begin(false);
}

void CaveState::onMovieStart(SingleGameSection& section, MovieConfig* config, std::uint32_t, std::uint32_t value) {
  // Keeps the scene's name because onMovieCommand receives only a number, and loseTreasures must
  // know which scene sent it. The copy is cut to the size of mScene and always terminated; a null
  // config leaves it empty.
  std::snprintf(mScene, sizeof mScene, "%s", config != nullptr ? config->mFolder : "");
  if (isScene(config, "s0B_cv_coursein")) {
    forEachTuff([](Tuff& tuff) {
      tuff.movie_begin(false);
      tuff.playSound(kSoundTuffsLand, false);
    });
  }
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->revealFloor();
  if (isScene(config, "s05_tuffletzero")) {
    section.openDownScreen(4);
  } else if (isScene(config, "s12_cv_giveup")) {
    if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->reset();
    forEachTuff([](Tuff& tuff) {
      // Only living tuffs of this one kind that cling to nothing join the scene; the rest are left
      // out of it.
      if (tuff.isAlive() && tuff.mColourKind == Tuff::kKovodizo && !tuff.isStickTo()) tuff.movie_begin(false);
    });
  } else if (isScene(config, "s03_veskdown")) {
    const int clear = playData != nullptr ? (playData->mClearFlags & 1) : 0;
    // Picks the down screen: captain 0 gives 1, captain 1 gives 2, or 2 + 1 = 3 when the lowest
    // bit of mClearFlags is set.
    section.openDownScreen(value == 0 ? 1 : 2 + clear);
    section.giveControlTo(value == 0 ? 1 : 0);
  } else if (isScene(config, "s09_holein")) {
    setPlay(false);
    Navi* active = naviMgr != nullptr ? naviMgr->getActiveNavi() : nullptr;
    if (playData != nullptr) {
      // The save data is brought up to date while the scene starts, before onMovieDone opens the
      // save screen. Floor index 2, for example, is stored as 3, the floor to be loaded next.
      playData->setCaveFloor(section.mFloorIndex + 1);
      playData->mCaveSaveData.mActivePlayerId = static_cast<std::uint8_t>(active != nullptr ? active->mNaviIndex : 0);
    }
    releaseStuckCaptains();
    if (tuffMgr != nullptr) tuffMgr->saveToCaveContainer(false, false);
  } else if (isScene(config, "s0C_cv_escape")) {
    setPlay(false);
  }
}

// Command 0 triggers the loss, once per floor. A call that loseTreasures turns down early does not
// set mTreasureLossDone, so a later command can still bring the loss about.
void CaveState::onMovieCommand(SingleGameSection& section, int command) {
  if (command != 0 || mTreasureLossDone) return;
  loseTreasures(section);
}

// Takes the cave's treasures and items away piece by piece. In the captain scene it first checks
// that a captain is really down and throws the living tuffs into panic; other scenes go straight
// to the loss.
void CaveState::loseTreasures(SingleGameSection& section) {
  const bool captainScene = std::strcmp(mScene, "s03_veskdown") == 0;
  const int down = naviMgr != nullptr ? naviMgr->mDeadCount : 0;
  if (captainScene && down == 0) return;
  if (captainScene) {
    forEachTuff([](Tuff& tuff) {
      if (!tuff.isAlive()) return;
      if (tuff.mBrain != nullptr) tuff.mBrain->start(1, nullptr);
      tuff.movie_begin(false);
      if (tuff.mFsm != nullptr) {
        PanicStateArg panic(PanicStateArg::kStartled);
        tuff.mFsm->transit(&tuff, TUFF_Panic, &panic);
      }
    });
  }
  if (playData == nullptr) return;
  // Emptied first so that the record holds this loss alone.
  if (section.mCaveLost != nullptr) section.mCaveLost->clear();
  section.mTreasuresLost = true;
  mTreasureLossDone = true;

  PelletCropMemory& crop = playData->mCaveCrop;
  KindCounter* kinds[2] = {&crop.mOtakara, &crop.mItem};
  KindCounter* lost[2] = {section.mCaveLost != nullptr ? &section.mCaveLost->mOtakara : nullptr,
                          section.mCaveLost != nullptr ? &section.mCaveLost->mItem : nullptr};
  // Runs parallel to kinds and lost: index 0 is the treasures with pellet kind 3, index 1 the
  // items with kind 4. All three arrays must keep the same order.
  static constexpr int kPelletKinds[2] = {3, 4};
  int total = 0;
  for (KindCounter* kind : kinds) {
    for (int i = 0; i < kind->mCount; ++i) total += kind->mData[i];
  }
  // The share is drawn but always comes out whole.
  float share = static_cast<float>(qstl::rng::rand()) / 32768.0f * 0.0f + 1.0f;
  if (share > 1.0f) share = 1.0f;
  float toLose = static_cast<float>(total) * share;
  // Also keeps the division below from ever seeing a total of zero, since an empty crop gives
  // nothing to lose.
  if (toLose <= 0.0f) return;
  for (int k = 0; k < 2; ++k) {
    KindCounter& kind = *kinds[k];
    for (int i = 0; i < kind.mCount; ++i) {
      int lostHere = 0;
      const int count = kind.mData[i];
      for (int n = 0; n < count; ++n) {
        const float u = static_cast<float>(qstl::rng::rand()) / 32768.0f;
        // Draws each piece with the chance of pieces still to lose over pieces still left. As the
        // share is whole, both start equal and fall together: with 5 pieces the ratios are 5/5,
        // 4/4 and so on down to 1/1, so every piece goes.
        if (u <= toLose / static_cast<float>(total)) {
          playData->forget(kPelletKinds[k], i);
          // The record of losses may be absent or have fewer slots than the crop, so the index is
          // checked before counting.
          if (lost[k] != nullptr && i < lost[k]->mCount) ++lost[k]->mData[i];
          toLose -= 1.0f;
          ++lostHere;
        }
        // Counts down for every piece looked at, lost or kept, so that total stays the number of
        // pieces left, the present one included.
        --total;
      }
      // Written back only after the pieces of this slot are drawn, because the inner loop runs on
      // the old count.
      kind.mData[i] = static_cast<std::uint8_t>(kind.mData[i] - lostHere);
    }
  }
}

void CaveState::openHud(SingleGameSection& section) {
  cw::Screen::DispMemberCave hud;
  section.fillCaveHud(hud);
  // The final floor opens its HUD with 2 instead of 0 and does not start the cave music here.
  const bool last = hud.mFinalFloor != 0;
  section.openCaveHudScreen(hud, last ? 2 : 0);
  if (!last) startCaveMusic(section);
}

void CaveState::startCaveMusic(SingleGameSection& section) {
  // The scene-music flag, then the scene's music (without the drones when
  // the floor has no treasure left).
  section.startSceneSound();
}

void CaveState::onMovieDone(SingleGameSection& section, MovieConfig* config, std::uint32_t, std::uint32_t value) {
  // Cleared at once, so that a movie command arriving between scenes is not taken for one of the
  // scene just ended.
  mScene[0] = '\0';
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  if (isScene(config, "s0C_cv_escape")) {
    ItemBigFountain::endEscapeScene();
    TSM::resetSceneSeqs();
    clearQueue();
    // Leaving the cave saves the party with both arguments true, while going down a floor saves it
    // with both false.
    if (tuffMgr != nullptr) tuffMgr->saveToCaveContainer(true, true);
    CaveResultArg arg(1);
    transit(section, kCaveResultState, &arg);
    return;
  }
  if (isScene(config, "s09_holein")) {
    clearQueue();
    TSM::resetSceneSeqs();
    cw::Screen::DispMemberSave record;
    record.mNotice = 1;
    section.openSaveScreen(record);
    // From now on exec and draw serve the save screen only; the change of state waits for exec to
    // see it finished.
    mSaveScreenOpen = true;
    return;
  }
  if (isScene(config, "s0B_cv_coursein")) {
    if (tuffMgr != nullptr) tuffMgr->landAll();
    if (screens != nullptr) screens->endFloor();
    // Flag 5 makes the cave's introduction play once. It is set before the request, and the HUD
    // then waits for the end of g07_cv_gamestart.
    if (playData != nullptr && !playData->isDemoFlag(5)) {
      playData->setDemoFlag(5);
      Vector3f at;
      float angle = 0.0f;
      startPoint(at, angle);
      // Its end opens the HUD, so it plays with the finish callback too.
      play(section, "g07_cv_gamestart", at, angle, nullptr, true);
      return;
    }
    openHud(section);
    return;
  }
  if (isScene(config, "g07_cv_gamestart")) {
    openHud(section);
    return;
  }
  if (isScene(config, "s03_veskdown")) {
    section.closeDownScreen();
    const int down = naviMgr != nullptr ? naviMgr->mDeadCount : 0;
    // One captain is still up, so play goes on with the other: value 0 hands control to captain 1,
    // any other value to captain 0.
    if (down < 2) {
      section.giveControlTo(value == 0 ? 1 : 0);
      return;
    }
    // The tuffs are gathered first and killed afterwards, so the kills cannot disturb the walk
    // over the manager's slots. Kinds past kWhite are spared.
    Tuff* doomed[TuffMgr::kCapacity];
    int count = 0;
    forEachTuff([&](Tuff& tuff) {
      if (count < TuffMgr::kCapacity && tuff.isAlive() && tuff.mColourKind <= Tuff::kWhite) doomed[count++] = &tuff;
    });
    for (int i = 0; i < count; ++i) {
      // Generated tuffs die without being counted; the others go into both counter 0 and the
      // overall one.
      if (!doomed[i]->isGenerated()) {
        DeathMgr::inc(0);
        DeathMgr::inc(DeathMgr::kAll);
      }
      TuffKillArg arg(1);
      doomed[i]->kill(&arg);
    }
    setPlay(false);
    CaveResultArg arg(2);
    transit(section, kCaveResultState, &arg);
    return;
  }
  if (isScene(config, "s05_tuffletzero")) {
    setPlay(false);
    section.closeDownScreen();
    CaveResultArg arg(3);
    transit(section, kCaveResultState, &arg);
    return;
  }
  if (isScene(config, "s12_cv_giveup")) {
    clearQueue();
    setPlay(false);
    if (ItemTuffhead::mgr != nullptr) {
      // Sprouts still in the ground are left behind, so the living ones count as deaths, although
      // they are not killed here.
      ItemTuffhead::mgr->forEach([](ItemTuffhead::Item& sprout) {
        if (!sprout.isAlive()) return;
        DeathMgr::inc(0);
        DeathMgr::inc(DeathMgr::kAll);
      });
    }
    if (tuffMgr != nullptr) tuffMgr->saveToCaveContainer(true, true);
    CaveResultArg arg(4);
    transit(section, kCaveResultState, &arg);
  }
}

}  // namespace SingleGame
}  // namespace Game
