// A day above ground in the story: the area's entry, the frame with its
// end conditions and the pause menu, the debt payment, the cut scenes'
// ends and the story timer's scenes.
#include "Game/StoryDayState.h"

#include <cstring>

#include "Game/BaseItem.h"
#include "Game/BirthMgr.h"
#include "Game/CameraMgr.h"
#include "Game/EnemyBase.h"
#include "Game/EnemyMgr.h"
#include "Game/EnemyMgrBase.h"
#include "Game/EnemyInfo.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/ItemCave.h"
#include "Game/ItemDownFloor.h"
#include "Game/ItemTuffhead.h"
#include "Game/MapMgr.h"
#include "Game/MovieConfig.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/NaviState.h"
#include "Game/Onyon.h"
#include "Game/Particle2dMgr.h"
#include "Game/PlayData.h"
#include "Game/Radar.h"
#include "Game/SingleGameStates.h"
#include "Game/TimeMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Screen/Game2DMgr.h"
#include "TSM/SoundScene.h"
#include "cw/DispMemberSMenu.h"
#include "cw/DispMembers.h"
#include "hd/DispMembers.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"

namespace Game {
namespace SingleGame {

namespace {

constexpr const char* kFile = "singleGS_Game";
constexpr std::uint32_t kStartButton = 0x1000;
constexpr int kSoundTuffsLand = 10295;
// The equipment that brings the map scene.
constexpr int kMapEquipment = 10;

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

// Reads the flag that setPlay writes. It turns false as soon as something has begun to end the
// day, which keeps a second ending from starting.
bool dayRunning() { return gameSystem != nullptr && gameSystem->isFlag(GameSystem::kPlayActive); }

// The pause lifted and the movie-suspend flag cleared with one reason.
void liftPause(const char* reason) {
  if (gameSystem == nullptr) return;
  gameSystem->setMoviePause(false, reason);
  gameSystem->setPause(false, reason, 3);
}

// Without play data a flag reads as unset, and setDemoFlag then does nothing.
bool demoFlag(int n) { return playData != nullptr && playData->isDemoFlag(n); }
void setDemoFlag(int n) {
  if (playData != nullptr) playData->setDemoFlag(n);
}

template <typename F>
void forEachTuff(F&& f) {
  if (tuffMgr == nullptr) return;
  for (int i = 0; i < tuffMgr->mMax; ++i) {
    if (tuffMgr->isLive(i)) f(tuffMgr->mArray[i]);
  }
}

template <typename F>
void forEachEnemy(F&& f) {
  if (generalEnemyMgr == nullptr) return;
  // Goes through every enemy type, as each has its own manager. Types without one are skipped, and
  // only living enemies reach the callback.
  for (int type = 0; type < EnemyTypeID::kIdCount; ++type) {
    EnemyMgrBase* mgr = generalEnemyMgr->getEnemyMgr(type);
    if (mgr == nullptr) continue;
    for (int i = 0; i < mgr->getMaxObjects(); ++i) {
      EnemyBase* enemy = mgr->getEnemy(i);
      if (enemy != nullptr && enemy->isAlive()) f(*enemy);
    }
  }
}

Onyon* nestOf(int colour) { return ItemOnyon::mgr != nullptr ? ItemOnyon::mgr->getOnyon(colour) : nullptr; }

Onyon* ship() { return ItemOnyon::mgr != nullptr ? ItemOnyon::mgr->mSlots[Onyon::kShipKind] : nullptr; }

bool equipmentForMap() { return playData != nullptr && playData->hasNaviItem(0, kMapEquipment); }

}  // namespace

// The active captain comes first. Without one the view mode decides: 0 means captain 0, anything
// else captain 1.
Navi* GameState::leadingNavi(SingleGameSection& section) {
  if (naviMgr == nullptr) return nullptr;
  if (Navi* active = naviMgr->getActiveNavi()) return active;
  return naviMgr->getAt(section.mPlayerViewMode != 0 ? 1 : 0);
}

// Builds the request for nearly all scenes above ground. A creature given in at supplies the
// position, angle and follow target and becomes the movie player's target. With withCourse false
// the request carries no course name.
void GameState::play(SingleGameSection& section, const char* name, bool both, Creature* at, std::uint32_t value,
                     bool withCourse) {
  MoviePlayArg arg;
  arg.mFolder = name;
  arg.mDemoName = withCourse ? section.courseDemoName() : nullptr;
  arg.mLoadDoneCallback = &section.mMovieStartDelegate;
  arg.mDoneCallback = both ? &section.mMovieDoneDelegate : nullptr;
  arg.mCallbackParam = value;
  if (at != nullptr) {
    arg.mPosition = at->getPosition();
    arg.mAngle = at->getFaceDir();
    arg.mFollow = at;
    if (moviePlayer != nullptr) moviePlayer->mTargetCreature = at;
  }
  section.playMovie(arg);
}

// Starts the area according to how it was entered. Common setup runs first, then the switch picks
// the scene and clock, and what follows the switch is done only for entries that stay in this
// state.
void GameState::init(SingleGameSection& section, void* arg) {
  if (arg == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  const int entry = static_cast<GameArg*>(arg)->mValue;
  DeathMgr::resetDeathsSinceReset();
  if (moviePlayer != nullptr) moviePlayer->stop();
  setPlay(true);
  mSupplyPending = false;
  mRepayActive = false;
  mSaveScreenOpen = false;
  mRandomVoice.reset();

  const int course = section.getCurrentCourseIndex();
  if (playData != nullptr) playData->setCurrentCourse(course);
  for (int i = 0; i < 2; ++i) {
    Navi* navi = naviMgr != nullptr ? naviMgr->getAt(i) : nullptr;
    // Only captains who are not down are healed, and the saved life follows. With mNaviDownFlags
    // 2, bit 1 is set, so captain 0 is restored and captain 1 is skipped.
    if (playData == nullptr || (playData->mNaviDownFlags & (1u << i)) != 0 || navi == nullptr) continue;
    navi->resetLife();
    playData->mNaviLife[i] = navi->mLife;
  }

  section.setCameraFixNearFar(0, 1.0f, 12800.0f);
  if (gameSystem != nullptr) gameSystem->mIsInCave = 0;
  section.mFloorIndex = 0;
  section.mIsLeaving = false;
  // Captain 0 leads unless that captain's bit is set in the down flags.
  section.giveControlTo(playData != nullptr && (playData->mNaviDownFlags & 1) != 0 ? 1 : 0);
  section.startAmbientEffect();
  section.createFallTufflets();

  TimeMgr* time = gameSystem != nullptr ? gameSystem->mTimeMgr : nullptr;
  switch (entry) {
    case kDayStart: {
      static constexpr const char* kFirstVisit[4] = {"x01_gamestart", "x01_coursein_forest", "x01_coursein_yakushima",
                                                     "x01_coursein_last"};
      const char* scene = "s00_coursein";
      // Each course has its own first-visit flag, starting at 31. Course 2 uses flag 33 and plays
      // x01_coursein_yakushima the first time, then s00_coursein on later days.
      if (!demoFlag(course + 31)) {
        setDemoFlag(course + 31);
        // The range test guards the table of four names; a course outside it gets the ordinary
        // entry scene.
        scene = course >= 0 && course < 4 ? kFirstVisit[course] : "s00_coursein";
      }
      play(section, scene, true);
      if (time != nullptr) time->setStartTime();
      break;
    }
    // Three ways out of a cave share one return scene and turn on the spots of the nests the
    // player has. Only an escape restores the time of day in this state.
    case kFromCaveEscaped:
    case kFromCaveNoTuffs:
    case kFromCaveGaveUp:
      play(section, "s0E_return_cave", true);
      for (int colour = 0; colour < 3; ++colour) {
        if (playData == nullptr || !playData->hasBootContainer(colour)) continue;
        if (Onyon* nest = nestOf(colour)) nest->setSpotState(Onyon::kSpotOn);
      }
      if (entry == kFromCaveEscaped) section.restoreTimeOfDay();
      break;
    case kFromCaveCaptainsDown: {
      setPlay(false);
      DayEndArg dayEnd(DayEndArg::kCaptainsDown);
      transit(section, kDayEndState, &dayEnd);
      // The state has already been left, so the remaining setup must not run.
      return;
    }
    case kNewGame:
      // Flag 31 is also course 0's first-visit flag. Setting it here keeps x01_gamestart from
      // playing again when a later day starts on that course.
      setDemoFlag(31);
      forEachEnemy([](EnemyBase& enemy) { enemy.movie_begin(false); });
      forEachTuff([](Tuff& tuff) { tuff.movie_begin(false); });
      play(section, "x01_gamestart", true);
      if (time != nullptr) time->setStartTime();
      section.fadeAmbientEffect();
      break;
    default:
      Sys::panic(kFile, __LINE__, "illegal state GameState::init\n");
      return;
  }
  // The clock may have been stopped by a cave floor, so it is set running again for every entry
  // that remains above ground.
  if (time != nullptr) time->resetFlag(TimeMgr::kStopped);

  if (entry != kFromCaveNoTuffs && playData != nullptr) {
    // A supply is due when the player has a colour's container but not one tuff of that colour
    // left. The loop stops at the first such colour. Coming back from a cave with no tuffs is left
    // out, as the outer test shows.
    for (int colour = 0; colour < 3 && !mSupplyPending; ++colour) {
      mSupplyPending = playData->hasContainer(colour) && GameStat::getAllTuffs(colour) == 0;
    }
  }

  section.mMenuFlags = 0;
  section.mCaveHole = nullptr;
  section.mMoreHole = nullptr;
  section.mGeyser = nullptr;
  mExitStarted = false;
  if (gameSystem != nullptr) gameSystem->resetFlag(GameSystem::kPlayStarted);
  Screen::Game2DMgr::resetHurryUpFlag();
  section.checkTreasurePoints();
}

// Runs one frame in order of priority: save screen, world, debt payment, cave menus, pause menu,
// then the ends of the day. Every step that takes over returns, so two endings cannot start in the
// same frame.
void GameState::exec(SingleGameSection& section) {
  if (mExitStarted) return;
  if (mSaveScreenOpen) {
    if (TParticle2dMgr::sInstance != nullptr) TParticle2dMgr::sInstance->update();
    if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->update();
    if (section.isSaveScreenDone()) {
      LoadArg load(1, 0, 0, 100);
      transit(section, kLoadState, &load);
    }
    return;
  }

  section.updateWorld();
  // The update may itself have changed the state, and nothing below may then touch the section on
  // behalf of this one.
  if (section.mCurrentState != this) return;
  section.updateGroundHud();

  const bool movie = section.isMoviePlaying();
  // The first time 15 tuffs are on the map, timer 7 is started with 180. Its expiry plays
  // x17_join_guide in onTimerExpired. The flag is set at once, so this happens a single time.
  if (GameStat::getMapTuffs(-1) >= 15 && !movie && !demoFlag(48) && playData != nullptr &&
      playData->hasBootContainer(1)) {
    setDemoFlag(48);
    section.enableTimer(180.0f, 7);
  }
  // Waits for a running movie to end, so the payment screen does not cut into a scene.
  if (!movie && isRepayDue()) startRepay(section);

  const int repay = checkRepay(section);
  switch (repay) {
    case kRepayShowing:
      // As long as the payment screen is up, the menus and the day's end conditions are not looked
      // at.
      return;
    case kRepayGoOn:
      TSM::resumeSceneAfterScreen();
      liftPause("repay-done");
      return;
    case kRepayDone:
    case kRepayComplete: {
      // The debt is settled, so the day is closed here without DayEndState: tuffs removed,
      // generators saved and the day advanced, all before the ending state takes over.
      if (tuffMgr != nullptr) tuffMgr->killAllTuffs(0);
      if (section.mCourseInfo != nullptr) section.saveGeneratorCache(section.mCourseInfo);
      section.advanceDay();
      liftPause("repay-done");
      EndingArg ending(repay == kRepayComplete ? EndingArg::kCompletion : 0);
      transit(section, kEndingState, &ending);
      return;
    }
    default:
      break;
  }

  // A cave menu that is still open ends the frame here, ahead of the pause menu and the day's end.
  if ((section.mMenuFlags & (SingleGameSection::kCaveInMenu | SingleGameSection::kCaveMoreMenu |
                             SingleGameSection::kKanketuMenu)) != 0 &&
      !section.pollCaveMenus()) {
    return;
  }
  if (section.mCurrentState != this) return;

  runPauseMenu(section);
  if (section.mCurrentState != this) return;

  TimeMgr* time = gameSystem != nullptr ? gameSystem->mTimeMgr : nullptr;
  const bool meeting = gameSystem != nullptr && gameSystem->isFlag(GameSystem::kNewTuffMet);
  const bool paused = gameSystem != nullptr && gameSystem->paused();
  // The clock ends the day only during free play: not when paused, not while a new tuff is being
  // met and not with a cave menu open. setPlay(false) then makes dayRunning false, so the ending
  // is not started again.
  if (!paused && !meeting && time != nullptr && time->isPastEndTime() && section.mMenuFlags == 0 && dayRunning()) {
    setPlay(false);
    DayEndArg dayEnd(DayEndArg::kNormal);
    transit(section, kDayEndState, &dayEnd);
    return;
  }

  // If all tuffs equals wild tuffs, the player owns none: 3 and 3 means only wild ones remain, and
  // 0 and 0 counts too. A pending supply is exempt, since new tuffs are on their way.
  if (!mSupplyPending && !section.isMoviePlaying() && GameStat::getAllTuffs(-1) == GameStat::getWildTuffs(-1) &&
      playData != nullptr && playData->hasBootContainer(1)) {
    setPlay(false);
    play(section, "s05_tuffletzero", true, leadingNavi(section), 0, false);
    return;
  }
  directTuffletNumberMusic();
  mRandomVoice.update(section.isPlayRunning());
}

// Acts on the pause menu's answer. Unlike in a cave, 2 ends the day and 3 leaves for the file
// state, while 4 is not a valid choice above ground.
void GameState::runPauseMenu(SingleGameSection& section) {
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->setGamePad(section.mControllers[0]);
  switch (section.readPauseMenu()) {
    case 0:
      return;
    case 1:
      liftPause("sm-canc");
      return;
    case 2: {
      setPlay(false);
      liftPause("sm-ugot");
      DayEndArg dayEnd(DayEndArg::kNormal);
      transit(section, kDayEndState, &dayEnd);
      return;
    }
    case 3:
      // The screens are closed before clearHeap below, so that none is left open over memory that
      // has been cleared.
      if (!section.closeAllScreens()) Sys::panic(kFile, __LINE__, "T2Assert");
      // The down flags and the dead count are both wiped; otherwise a captain lost in this game
      // would still be down in the next one loaded.
      if (playData != nullptr) playData->mNaviDownFlags = 0;
      if (naviMgr != nullptr) naviMgr->mDeadCount = 0;
      setPlay(false);
      liftPause("sm-zenk");
      section.clearHeap();
      transit(section, kFileState, nullptr);
      return;
    case 4:
      Sys::panic(kFile, __LINE__, "smenu_escape\n");
      return;
    // Takes every other answer as no menu being open. Start opens it only when no scene, soft
    // pause or new tuff meeting is under way.
    default: {
      const bool meeting = gameSystem != nullptr && gameSystem->isFlag(GameSystem::kNewTuffMet);
      const bool softPaused = gameSystem != nullptr && gameSystem->isPausedSoft();
      Controller* pad = section.mControllers[0];
      const bool start = pad != nullptr && (pad->mButton.mTrigger & kStartButton) != 0;
      if (meeting || section.isMoviePlaying() || softPaused || !start) return;
      cw::Screen::DispMemberSMenuAll record;
      section.fillPauseMenuInfo(record);
      // If the screen does not open, neither pause may be set, as only an answer from that menu
      // would lift them.
      if (!section.openPauseMenuScreen(record)) return;
      if (gameSystem != nullptr) {
        gameSystem->setPause(true, "open-sm", 3);
        gameSystem->setMoviePause(true, "open-sm");
      }
      return;
    }
  }
}

// Leaves no movie suspension, zoom subject or play-started flag behind for the next state.
void GameState::cleanup(SingleGameSection& section) {
  if (gameSystem != nullptr) {
    gameSystem->resetFlag(GameSystem::kPlayStarted);
    gameSystem->setMoviePause(false, "gamestate::cleanup");
  }
  if (section.mFloatHeap != nullptr) TSM::resetSceneSeqs();
  section.setZoomSubject(nullptr);
}

void GameState::draw(SingleGameSection& section, Graphics& graphics) {
  // Nothing is drawn once the exit has begun. With the save screen open only the 2D layer is
  // drawn, matching what exec updates.
  if (mExitStarted) return;
  if (mSaveScreenOpen) {
    section.draw2D(graphics);
    return;
  }
  section.BaseGameSection::doDraw(graphics);
}

// Sends the downed captain's index as the scene's value, which picks the down screen in
// onMovieStart and the captain who takes over. The movie's default camera is the one of the
// captain who fell.
void GameState::onNaviDown(SingleGameSection& section, int naviIndex) {
  Navi* navi = naviMgr != nullptr ? naviMgr->getAt(naviIndex) : nullptr;
  if (moviePlayer != nullptr) {
    moviePlayer->mDefaultActor = navi;
    moviePlayer->mDefaultCamera = section.mPlayCameras[naviIndex != 0 ? 1 : 0];
  }
  MoviePlayArg arg;
  arg.mFolder = "s03_veskdown";
  arg.mLoadDoneCallback = &section.mMovieStartDelegate;
  arg.mDoneCallback = &section.mMovieDoneDelegate;
  arg.mPosition = navi != nullptr ? navi->getPosition() : Vector3f(0.0f, 0.0f, 0.0f);
  arg.mCallbackParam = static_cast<std::uint32_t>(naviIndex);
  section.playMovie(arg);
}

void GameState::onHoleIn(SingleGameSection& section, BaseItem* cave) {
  // The cast is unchecked, so cave must be an ItemCave::Item. Without one the section's own cave
  // id is used, and the id travels as the scene's value to onMovieStart.
  const std::uint32_t id = cave != nullptr ? static_cast<ItemCave::Item*>(cave)->mCaveId.mId : section.mCaveIdCode.mId;
  play(section, "s09_holein", true, cave, id, false);
}

// ---- The debt payment ----

bool GameState::isRepayDue() const {
  // A payment already running is not due again, which stops exec from opening the screen a second
  // time.
  if (mRepayActive || playData == nullptr) return false;
  return playData->isNewRepayLevel() || playData->isAllTreasureComplete();
}

// Opens the payment screen with the game and movies paused. All treasures found is tested first
// and wins over the level. Levels up to 8 show their percentage and play goes on afterwards; both
// other cases also switch play off.
void GameState::startRepay(SingleGameSection& section) {
  if (mRepayActive || playData == nullptr) return;
  mRepayActive = true;
  if (gameSystem != nullptr) {
    gameSystem->setPause(true, "start-repay", 3);
    gameSystem->setMoviePause(true, "start-repay");
  }
  const int level = playData->getRepayLevel();
  const int percent = PlayData::getRepayPercent(level);
  if (playData->isAllTreasureComplete()) {
    hd::Screen::DispPayDept record(2, 0);
    section.openPayDeptScreen(record);
    setPlay(false);
  } else if (level <= 8) {
    hd::Screen::DispPayDept record(0, percent);
    section.openPayDeptScreen(record);
  } else {
    hd::Screen::DispPayDept record(1, 0);
    section.openPayDeptScreen(record);
    setPlay(false);
  }
  TSM::pauseSceneForScreen();
}

// Asked on every frame: kRepayNone without a payment, kRepayShowing until the screen is done, and
// then one final answer as mRepayActive is cleared.
int GameState::checkRepay(SingleGameSection& section) {
  if (!mRepayActive) return kRepayNone;
  if (!section.isPayDeptDone()) return kRepayShowing;
  if (gameSystem != nullptr) gameSystem->setMoviePause(false, "check-repay");
  mRepayActive = false;
  if (playData == nullptr) return kRepayGoOn;
  if (playData->isAllTreasureComplete()) return kRepayComplete;
  const int level = playData->getRepayLevel();
  // Marks the level as shown, so that isRepayDue does not ask for the same payment on the next
  // frame.
  playData->markRepayLevels(level);
  // Level 8 still lets the game go on; level 9 is the first that leads to the ending.
  return level > 8 ? kRepayDone : kRepayGoOn;
}

// ---- Cut scenes ----

void GameState::onMovieStart(SingleGameSection& section, MovieConfig* config, std::uint32_t, std::uint32_t value) {
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->holdCourseName();
  if (isScene(config, "s0E_return_cave")) {
    forEachTuff([](Tuff& tuff) {
      tuff.movie_begin(false);
      tuff.playSound(kSoundTuffsLand, false);
    });
  } else if (isScene(config, "s05_tuffletzero")) {
    section.openDownScreen(4);
  } else if (isScene(config, "s03_veskdown")) {
    const int clear = playData != nullptr ? (playData->mClearFlags & 1) : 0;
    // Captain 0 down gives screen 1. Captain 1 gives 2, or 3 with the lowest bit of mClearFlags
    // set.
    section.openDownScreen(value == 0 ? 1 : 2 + clear);
    section.giveControlTo(value != 0 ? 0 : 1);
  } else if (isScene(config, "s09_holein")) {
    // The value is the cave's id from onHoleIn; the cave y_04 is told apart from all others here.
    section.enterCaveHole(value == makeFourCharId("y_04"));
  }
}

// Starts at most one first-time nest scene, tried in the order of colours 3, 4 and 1, and returns
// whether it did. The flag is set with the choice, so if several are due the rest wait for later
// calls. Callers open the HUD themselves when the answer is false.
bool GameState::startNestScene(SingleGameSection& section) {
  if (playData == nullptr) return false;
  const TuffContainer& nests = playData->mContainer;
  const char* scene = nullptr;
  if (!demoFlag(13) && nests.getColorSum(3) > 0) {
    setDemoFlag(13);
    scene = "g26_inout_black";
  } else if (dayRunning() && !demoFlag(14) && nests.getColorSum(4) > 0) {
    setDemoFlag(14);
    scene = "g29_inout_white";
  } else if (dayRunning() && !demoFlag(15) && nests.getColorSum(1) > 0) {
    setDemoFlag(15);
    scene = "g2C_inout_red";
    if (Onyon* red = nestOf(1)) red->movie_begin(false);
  }
  if (scene == nullptr) return false;
  play(section, scene, false);
  if (Onyon* s = ship()) s->movie_begin(false);
  return true;
}

void GameState::startAreaMusic(SingleGameSection& section) {
  // The scene-music flag, then the day's music (the first day's on the
  // very first day).
  section.startSceneSound();
}

void GameState::openGroundHud(SingleGameSection& section) {
  cw::Screen::DispMemberGround hud;
  section.fillGroundHud(hud);
  section.openGroundHudScreen(hud);
}

void GameState::onMovieDone(SingleGameSection& section, MovieConfig* config, std::uint32_t, std::uint32_t value) {
  // Taken before any branch runs, so the branches below judge the debt as it stood when the scene
  // ended.
  const bool due = isRepayDue();
  const int level = playData != nullptr ? playData->getRepayLevel() : -1;
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;

  if (isScene(config, "s10_suck_treasure")) {
    // Exactly one treasure in course 0 and none yet on the world map's count means the very first
    // recovery, whose scene then ends the day.
    if (playData != nullptr && playData->getCourseOtakara(0) == 1 && playData->getWorldMapCourseOtakara(0) == 0) {
      play(section, "x07_first_recovery", false);
    }
    return;
  }
  if (isScene(config, "x07_first_recovery")) {
    setPlay(false);
    DayEndArg dayEnd(DayEndArg::kNormal);
    transit(section, kDayEndState, &dayEnd);
    return;
  }
  if (isScene(config, "g08_first_return")) {
    // What may follow the first return is tried by priority: the map scene, the final debt level,
    // a nest scene, then the supply. If none applies, control falls through to the block shared
    // with x01_gamestart, which opens the HUD.
    if (!demoFlag(18) && equipmentForMap()) {
      setDemoFlag(18);
      play(section, "g32_get_map", true);
      return;
    }
    if (due && level == 9) {
      startRepay(section);
      return;
    }
    if (startNestScene(section)) return;
    if (mSupplyPending) {
      play(section, "s13_tufflet_supply", true);
      return;
    }
    startAreaMusic(section);
  }
  // Timer 1 leads to g01_pick_me when it expires, unless flag 0 shows that it has been played.
  if (isScene(config, "x03_find_red_onyon") && !demoFlag(0)) section.enableTimer(20.0f, 1);
  if (isScene(config, "g32_get_map")) {
    // The map scene closes the day, but a due payment at level 9 goes first and ends the day
    // through exec.
    if (due && level == 9) {
      startRepay(section);
    } else {
      setPlay(false);
      DayEndArg dayEnd(DayEndArg::kNormal);
      transit(section, kDayEndState, &dayEnd);
    }
    return;
  }
  const bool gameStart = isScene(config, "x01_gamestart");
  if (gameStart || isScene(config, "g08_first_return")) {
    if (gameStart) section.startAmbientEffect();
    openGroundHud(section);
    startAreaMusic(section);
    if (gameStart) {
      if (Navi* second = naviMgr != nullptr ? naviMgr->getAt(1) : nullptr) {
        Vector3f at(-1260.0f, 0.0f, 4350.0f);
        if (mapMgr != nullptr) at.y = mapMgr->getHeight(at);
        second->setPosition(at, false);
        // 7.6969 is more than a full turn, so it is wrapped: 7.6969 - 6.2832 is about 1.4137.
        second->setFaceDir(wrapAngle(7.6969f));
        second->transit(NSID_Walk, nullptr);
      }
    }
  }

  if (isScene(config, "g35_president_gamestart")) {
    if (mSupplyPending) {
      play(section, "s13_tufflet_supply", true);
      return;
    }
    startAreaMusic(section);
    if (!startNestScene(section)) openGroundHud(section);
    return;
  }
  if (isScene(config, "s00_coursein") || isScene(config, "x01_coursein_forest") ||
      isScene(config, "x01_coursein_yakushima") || isScene(config, "x01_coursein_last")) {
    // The president's scene comes before the supply and nest scenes. They are not lost: its own
    // end, handled above, tests for both again.
    if (playData != nullptr && (playData->mClearFlags & 1) != 0 && !demoFlag(22)) {
      setDemoFlag(22);
      play(section, "g35_president_gamestart", true);
      if (screens != nullptr) screens->endCourseName();
    } else if (mSupplyPending) {
      play(section, "s13_tufflet_supply", true);
    } else if (startNestScene(section)) {
      if (screens != nullptr) screens->endCourseName();
    } else {
      startAreaMusic(section);
      openGroundHud(section);
    }
    return;
  }
  if (isScene(config, "s09_holein")) {
    if (moviePlayer != nullptr) moviePlayer->clearQueue();
    cw::Screen::DispMemberSave record;
    record.mNotice = 1;
    section.openSaveScreen(record);
    TSM::resetSceneSeqs();
    // Hands the frame over to the save screen; exec goes to the load state once that is done.
    mSaveScreenOpen = true;
    return;
  }
  if (isScene(config, "s13_tufflet_supply")) {
    // Cleared now that the supply has been shown. Left set, it would play again after the next
    // scene and keep exec from noticing that no tuffs are left.
    mSupplyPending = false;
    openGroundHud(section);
    startAreaMusic(section);
    return;
  }
  if (isScene(config, "s0E_return_cave")) {
    if (mSupplyPending) {
      play(section, "s13_tufflet_supply", true);
      return;
    }
    // Puts each tuff on the ground below its present position, leaving x and z alone, before the
    // next scene or free play.
    forEachTuff([](Tuff& tuff) {
      Vector3f at = tuff.getPosition();
      if (mapMgr != nullptr) at.y = mapMgr->getHeight(at);
      tuff.setPosition(at, false);
    });
    // The first return has its own scene, and the end of that one repeats the map and nest tests.
    // Later returns go through the same tests directly.
    if (!demoFlag(6)) {
      setDemoFlag(6);
      play(section, "g08_first_return", true);
    } else if (!demoFlag(18) && equipmentForMap()) {
      setDemoFlag(18);
      play(section, "g32_get_map", true);
    } else if (!startNestScene(section)) {
      startAreaMusic(section);
      openGroundHud(section);
    }
    return;
  }
  if (isScene(config, "g26_inout_black") || isScene(config, "g29_inout_white") || isScene(config, "g2C_inout_red")) {
    startAreaMusic(section);
    openGroundHud(section);
    return;
  }
  if (isScene(config, "s03_veskdown")) {
    section.closeDownScreen();
    // With both captains down the day ends. Otherwise the one who did not fall gets control, read
    // from the index in value.
    if (naviMgr != nullptr && naviMgr->mDeadCount == 2) {
      setPlay(false);
      DayEndArg dayEnd(DayEndArg::kCaptainsDown);
      transit(section, kDayEndState, &dayEnd);
      return;
    }
    section.giveControlTo(value == 0 ? 1 : 0);
    return;
  }
  if (isScene(config, "s05_tuffletzero")) {
    section.closeDownScreen();
    setPlay(false);
    DayEndArg dayEnd(DayEndArg::kNoTuffs);
    transit(section, kDayEndState, &dayEnd);
  }
}

// ---- The story timer's scenes ----

void GameState::onTimerExpired(SingleGameSection& section, int timerId) {
  switch (timerId) {
    case 1:
      // The scene may have become needless since the timer was set, so the flag is tested again;
      // the timer is switched off either way.
      if (!demoFlag(0)) {
        ItemTuffhead::Item* sprout = nullptr;
        if (ItemTuffhead::mgr != nullptr) {
          ItemTuffhead::mgr->forEach([&](ItemTuffhead::Item& item) {
            // Keeps the first sprout that can be plucked and ignores the rest.
            if (sprout == nullptr && item.canPluck()) sprout = &item;
          });
        }
        if (sprout == nullptr) {
          Sys::panic(kFile, __LINE__, "T2Assert");
          return;
        }
        play(section, "g01_pick_me", false, sprout, 0, false);
        setDemoFlag(0);
      }
      break;
    case 2:
      if (!demoFlag(19)) {
        Navi* active = naviMgr != nullptr ? naviMgr->getActiveNavi() : nullptr;
        // No active captain means no one to stage the scene on; flag 19 stays clear and the timer
        // is not disabled.
        if (active == nullptr) return;
        play(section, "g33_camera_demo", false, active);
        setDemoFlag(19);
      }
      break;
    case 3:
      play(section, "x04_exp_y", false, leadingNavi(section), 0, false);
      setDemoFlag(37);
      break;
    case 4:
      forEachTuff([](Tuff& tuff) { tuff.movie_begin(false); });
      setDemoFlag(35);
      play(section, "x02_watch_red_tufflet", false, leadingNavi(section), 0, false);
      break;
    case 5:
      setDemoFlag(46);
      play(section, "x15_exp_x", false, leadingNavi(section), 0, false);
      break;
    case 7: {
      ItemDownFloor::Item* guide = nullptr;
      if (ItemDownFloor::mgr != nullptr) {
        ItemDownFloor::mgr->forEach([&](ItemDownFloor::Item& item) {
          // If several items have kind 15, the last one visited becomes the guide, unlike the
          // sprout search above, which keeps the first.
          if (item.mKind == 15) guide = &item;
        });
      }
      if (guide == nullptr) {
        Sys::panic(kFile, __LINE__, "no down floor 20\n");
        return;
      }
      play(section, "x17_join_guide", false, guide, 0, false);
      break;
    }
    default:
      return;
  }
  section.disableTimer(timerId);
}

}  // namespace SingleGame
}  // namespace Game
