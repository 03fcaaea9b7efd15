// The versus and challenge play state: the world, the HUD, the card
// machine, the challenge clock, the losses of both teams and the cut
// scenes of a floor.
#include "Game/VsGameState.h"

#include <cstdio>
#include <cstring>

#include "Game/BirthMgr.h"
#include "Game/CameraMgr.h"
#include "Game/GameStat.h"
#include "Game/GameSystem.h"
#include "Game/ItemBigFountain.h"
#include "Game/MapMgr.h"
#include "Game/MovieConfig.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/Onyon.h"
#include "Game/PlayCommonData.h"
#include "Game/PlayData.h"
#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "Game/PelletMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/VsCardMgr.h"
#include "Screen/Game2DMgr.h"
#include "Screen/TableScene.h"
#include "TSM/DirectorMgr.h"
#include "TSM/Directors.h"
#include "TSM/SoundScene.h"
#include "TSSystem/Director.h"
#include "TSSystem/SceneMgr.h"
#include "cw/DispMember.h"
#include "qstl/dvd/dvd.h"
#include "cw/DispMembers.h"
#include "hd/DispMembers.h"
#include "qstl/game/nplayer.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"

namespace Game {
namespace VsGame {

namespace {

constexpr const char* kFile = "vsGS_Game";
// Tested against a pad's mTrigger bits in pauseMenu, so holding the button down is not what opens
// the menu.
constexpr std::uint32_t kStartButton = 0x1000;
// The pause menu's answers.
constexpr int kMenuNone = -1;
// These two and kMenuNone are results of checkPauseMenu. pauseMenu also handles 0, which ends its
// work for the frame, and 2 and 3, which panic.
constexpr int kMenuCancel = 1;
constexpr int kMenuQuit = 5;

Screen::Game2DMgr* screens() { return Screen::Game2DMgr::sInstance; }

// The scene numbers serve two uses: screensFor looks up the archive a scene needs, and updateHud
// compares the number with the scene now showing. A HUD opened under one number must therefore be
// updated under the same one.
constexpr std::uint32_t kSceneVsHud = 10002;
constexpr std::uint32_t kSceneChallenge2P = 10020;
constexpr std::uint32_t kSceneChallenge1P = 10023;
constexpr std::uint32_t kSceneVsPause = 10024;
constexpr std::uint32_t kScenePause = 10010;
constexpr std::uint32_t kSceneReadyGo = 20001;
constexpr std::uint32_t kSceneWinLose = 20008;
constexpr std::uint32_t kSceneReason = 20009;
// The captain-down pictures of captain 0 and captain 1.
constexpr std::uint32_t kSceneCaptainDown = 10032;
constexpr std::uint32_t kSceneCaptainDown2 = 10033;
constexpr std::uint32_t kSceneTuffletsDown = 10035;
// The game-over family's kind of the all-tufflets-lost screen.
constexpr int kTuffletsDown = 4;
// Tufflets this near the way out go along to the next floor.
constexpr float kKeepRadius = 200.0f;

// Without sys the frame lasts 0, so the clock and the hide timers stand still instead of jumping.
float frameTime() { return sys != nullptr ? sys->mDeltaTime : 0.0f; }

bool moviePlaying() { return moviePlayer != nullptr && moviePlayer->isPlaying(); }

void setPause(bool on, const char* reason, int kind) {
  if (gameSystem != nullptr) gameSystem->setPause(on, reason, kind);
}
void setMoviePause(bool on, const char* reason) {
  if (gameSystem != nullptr) gameSystem->setMoviePause(on, reason);
}
bool gameFlag(std::uint8_t bit) { return gameSystem != nullptr && (gameSystem->mFlags & bit) != 0; }
void setGameFlag(std::uint8_t bit, bool on) {
  if (gameSystem == nullptr) return;
  if (on) {
    gameSystem->setFlag(bit);
  } else {
    gameSystem->resetFlag(bit);
  }
}

// The team of a tufflet colour in versus (colour 1 team 0, colour 0 team 1).
int teamOfColour(int colour) { return colour == 1 ? 0 : 1; }

// Tufflets of a colour on the field and in its nest.
int tuffsLeft(int colour) { return GameStat::getAllTuffs(colour); }

// The plant-creature icon code of a captain: 0 with none ready, else
// colour x 3 + growth stage + 1 of the next one thrown.
int iconCode(Navi* navi) {
  // Colour 2 at growth stage 1 gives 2 * 3 + 1 + 1 = 8. The added 1 keeps colour 0 at stage 0,
  // which gives 1, apart from the 0 that stands for none.
  if (navi == nullptr || navi->mNextTuff == nullptr) return 0;
  return navi->mNextTuff->mColourKind * 3 + navi->mNextTuff->mHappa + 1;
}

float lifeRatio(Navi* navi) {
  if (navi == nullptr || naviMgr == nullptr || naviMgr->mParms == nullptr) return 0.0f;
  const float most = naviMgr->mParms->mNaviParms.mLife();
  // A maximum of zero or less yields 0 rather than a division by zero. With 50 of 200 life left
  // the result is 0.25.
  return most > 0.0f ? navi->mLife / most : 0.0f;
}

Navi* captain(int index) { return naviMgr != nullptr ? naviMgr->getAt(index) : nullptr; }

template <typename F>
void forEachTuff(F&& f) {
  // Walks the slots in place and skips those that are not live. Work that removes tufflets is
  // better done after the walk, as keepTufflets does with its list.
  if (tuffMgr == nullptr) return;
  for (int i = 0; i < tuffMgr->mMax; ++i) {
    if (tuffMgr->isLive(i)) f(tuffMgr->mArray[i]);
  }
}

// Every living captain lets go of what it holds.
void releaseCaptains() {
  const int count = naviMgr != nullptr ? naviMgr->getCapacity() : 0;
  for (int i = 0; i < count; ++i) {
    Navi* navi = naviMgr->getAt(i);
    if (navi != nullptr && navi->isAlive() && navi->isStickTo()) navi->endStick();
  }
}

// The ship the course starts from and is given up at.
Onyon* shipOnyon() { return ItemOnyon::mgr != nullptr ? ItemOnyon::mgr->mSlots[Onyon::kPodKind] : nullptr; }

// Whether a sound system with a current scene exists.
bool hasSoundScene() {
  // The TSM calls in this state are made only after this test, so the game also runs with no sound
  // scene set up.
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  return scenes != nullptr && scenes->getGlobalScene() != nullptr && scenes->getCurrentScene() != nullptr;
}

// The current sound scene's pending resumes dropped (nothing without
// one).
void resetSoundSequences() {
  if (hasSoundScene()) TSM::resetSceneSeqs();
}

// The cut scenes of a floor's way out appearing.
bool isExitScene(const char* name) {
  return std::strcmp(name, "g2F_appear_hole") == 0 || std::strcmp(name, "g30_appear_fountain") == 0;
}

}  // namespace

// Answers whether a scene can be shown at all: the screen manager if so, null if there is no
// manager or the scene's archive is not on the disc. Callers take null as leave to go on, so a
// lacking screen does not hold up the game.
Screen::Game2DMgr* screensFor(std::uint32_t type) {
  Screen::Game2DMgr* mgr = screens();
  if (mgr == nullptr) return nullptr;
  const Screen::SceneEntry* entry = Screen::findSceneEntry(type);
  // A scene without a table entry, or with no archive named in it, has no file to look for and
  // counts as showable.
  if (entry == nullptr || entry->mArchive == nullptr || entry->mArchive[0] == '\0') return mgr;
  char path[128];
  cw::Screen::makeScreenPath(path, sizeof path, entry->mArchive);
  // A negative entry number means that the disc holds no such path.
  return qstl::dvd::path_to_entry(path) >= 0 ? mgr : nullptr;
}

const char* sceneName(void* config) {
  auto* movie = static_cast<MovieConfig*>(config);
  // Null gives an empty name rather than a null pointer, since the callers pass the result
  // straight to strcmp.
  return movie != nullptr ? movie->mFolder : "";
}

bool GameState::isVersus() const { return gameSystem != nullptr && gameSystem->isVersusMode(); }
bool GameState::isChallenge() const { return gameSystem != nullptr && gameSystem->isChallengeMode(); }

bool GameState::isFinalFloor(VsGameSection& section) const {
  ChallengeGame::StageData* stage = section.mChallengeStage;
  // Floors count from 0, so of three floors index 2 is the final one. An index past the table also
  // counts as final; without a stage no floor does.
  return stage != nullptr && section.mFloorIndex >= stage->mFloorCount - 1;
}

void GameState::init(VsGameSection* section, StateArg*) {
  // mDecided steps through three values: 0 while the round is open, 1 once the marbles have
  // settled it, and 2 when updateHud finds the HUD done celebrating. exec holds back the reason
  // screen while it is 1.
  mDecided = 0;
  mFlags = 0;
  mRandomVoice.reset();
  if (screens() != nullptr) screens()->setCaveMode();
  section->setupFloor();
  // From here on mFlags must not be cleared again in init: start sets kReadyGo in versus, and exec
  // needs it to hold the round until the ready-go is over.
  start(*section);
  // Every captain's camera (captains 2 and up have their own) sees from 1
  // to 12800 units; the floor's deaths count from here.
  section->setCameraFixNearFar(1, 1.0f, 12800.0f);
  DeathMgr::clear();
  qstl::nplayer::reset_team_captains();
  // The world runs from here on; whether it may move is decided by the
  // ready-go.
  setGameFlag(GameSystem::kPlayStarted, false);
  setGameFlag(GameSystem::kPlayActive, true);
  section->clearMenus();
  if (gameSystem != nullptr && gameSystem->mMode == kModeVersus) {
    section->setPlayerViewMode(BaseGameSection::kViewSplit);
    section->applyPlayerViewMode();
    // Each entry is a set of loss bits, not a count, so a team can have lost for several reasons
    // at once. Zero means not beaten.
    mTeamLoss[0] = mTeamLoss[1] = 0;
    mDecided = 0;
    if (screens() != nullptr) screens()->endFloor();
  } else if (gameSystem != nullptr && gameSystem->mMode == kModeChallenge1P) {
    section->setPlayerViewMode(BaseGameSection::kViewFirst);
    section->applyPlayerViewMode();
  }
  mKeySceneDone = 0;
  if (isChallenge()) {
    ChallengeGame::StageData* stage = section->mChallengeStage;
    const int floor = section->mFloorIndex;
    // A floor past the course's table adds nothing.
    mFloorBonus = stage != nullptr && stage->mFloorTimes != nullptr && floor >= 0 && floor < stage->mFloorCount
                      ? stage->mFloorTimes[floor]
                      : 0.0f;
    // The bonus is added to the time carried over from the floor before: 20 left and a bonus of 60
    // start this floor at 80.
    section->mTimeLeft += mFloorBonus;
  }
  section->mHideTimer[0] = section->mHideTimer[1] = 0.0f;
  for (int team = 0; team < 2; ++team) {
    section->mYellowsSucked[team] = 0;
    section->mYellowsStarted[team] = 0;
  }
}

// Versus goes straight to the ready-go under a pause. The other modes play the arrival scene
// first, and the rest of their start follows in sceneDone when that scene ends.
void GameState::start(VsGameSection& section) {
  mFlags = 0;
  if (isVersus()) {
    // Bit 0 asks for the ready-go along with the HUD. setupHud notes in mReadyGoOpen whether it
    // could really be asked for, and exec waits only then.
    setupHud(section, 1);
    setPause(false, "vs-readygo", 3);
    setPause(true, "vs readygo", 6);
    setMoviePause(true, "vs readygo");
    // This flag makes exec stop early each frame until the ready-go has finished; exec then lifts
    // the pauses set above.
    mFlags |= kReadyGo;
    if (mapMgr != nullptr) {
      section.initStartTufflets();
      section.resetFlowerTimer();
    }
    return;
  }
  Vector3f at(0.0f, 0.0f, 0.0f);
  if (mapMgr != nullptr) {
    mapMgr->getStartPosition(at, 0);
    // The start position's height is replaced by the map's own height at that spot. Without a map
    // the scene plays at the origin.
    at.y = mapMgr->getHeight(at);
  }
  // The tufflets must exist before the scene starts, because onMovieStart walks the live ones to
  // bring them into it, and that can happen inside the playScene call below.
  if (mapMgr != nullptr) section.createFallTufflets(section.mStartTufflets, 0);
  // The scene looks along the ship's facing.
  Onyon* ship = shipOnyon();
  playScene(section, "s0B_cv_coursein", at, ship != nullptr ? ship->getFaceDir() : 0.0f, nullptr);
}

// Starts with no scene and no ready-go: mFlags stays 0, so exec does not wait before running the
// round. The mode is set here because isVersus and the HUD choice depend on it.
void VSState::start(VsGameSection& section) {
  mFlags = 0;
  if (gameSystem != nullptr) gameSystem->mMode = kModeVersus;
  section.setPlayerViewMode(BaseGameSection::kViewSplit);
  section.applyPlayerViewMode();
  if (naviMgr != nullptr && naviMgr->getAt(0) != nullptr) section.createFallTufflets(section.mStartTufflets, 0);
}

// Returns true when the scene was handed to the player, and false when it was over within this
// call. In the false case sceneDone has already run and may have moved to another state, so a
// caller must not count on this state still being current. The value travels with the scene and
// comes back in onMovieStart and sceneDone.
bool GameState::playScene(VsGameSection& section, const char* name, const Vector3f& at, float angle,
                          Creature* object, std::uint32_t value) {
  if (moviePlayer == nullptr) {
    // With no movie player just the end of the scene is acted on; onMovieStart is not called.
    sceneDone(section, name, value);
    return false;
  }
  // Set on the player itself, since the play argument filled below is not given the creature.
  moviePlayer->mTargetCreature = object;
  MoviePlayArg arg;
  arg.mFolder = name;
  arg.mPosition = at;
  arg.mAngle = angle;
  // The section hears of the scene's start and end and hands them to
  // the state that is current then.
  arg.mLoadDoneCallback = &section.mMovieStartDelegate;
  arg.mDoneCallback = &section.mMovieDoneDelegate;
  arg.mCallbackParam = value;
  if (moviePlayer->play(arg) != 1) return true;
  // Not on the disc: it starts and ends at once, through the section as a
  // played one does (so the players' views come back after its start).
  MoviePlayer::endMissing(arg);
  return false;
}

void GameState::setupHud(VsGameSection& section, std::uint32_t openFlags) {
  if (gameSystem == nullptr) return;
  // Any mode other than versus and two-player challenge falls through to the one-player HUD.
  // updateHud makes the same choice, and the two must stay alike or the open HUD gets no records.
  const std::uint32_t type = gameSystem->mMode == kModeVersus       ? kSceneVsHud
                             : gameSystem->mMode == kModeChallenge2P ? kSceneChallenge2P
                                                                     : kSceneChallenge1P;
  Screen::Game2DMgr* hud = screensFor(type);
  // The ready-go needs its own archive too.
  if (hud == nullptr || ((openFlags & 1) != 0 && screensFor(kSceneReadyGo) == nullptr)) return;
  // Reached only when both the HUD and the ready-go can be shown. Otherwise it is left alone, and
  // a start under kReadyGo is not made to wait for a screen that was not opened.
  if ((openFlags & 1) != 0) mReadyGoOpen = 1;
  switch (gameSystem->mMode) {
    case kModeVersus: {
      cw::Screen::DispMemberVs record;
      hud->openVs(record, openFlags & 1);
      break;
    }
    case kModeChallenge2P: {
      cw::Screen::DispMemberChallenge2P record;
      // Floor and bonus are filled in before opening; the life, squad and clock values follow with
      // the records of updateHud.
      record.mCounters.mFloor = section.mFloorIndex;
      record.mTimeBonus = mFloorBonus;
      hud->openChallenge2P(record, openFlags);
      break;
    }
    default: {
      cw::Screen::DispMemberChallenge1P record;
      record.mCounters.mFloor = section.mFloorIndex;
      record.mTimeBonus = mFloorBonus;
      hud->openChallenge1P(record, openFlags);
      break;
    }
  }
}

void GameState::updateHud(VsGameSection& section) {
  if (gameSystem == nullptr) return;
  // Only the HUD that is current takes its record.
  const std::uint32_t type = gameSystem->mMode == kModeVersus       ? kSceneVsHud
                             : gameSystem->mMode == kModeChallenge2P ? kSceneChallenge2P
                                                                     : kSceneChallenge1P;
  Screen::Game2DMgr* hud = screens() != nullptr && screens()->getSceneType() == type ? screens() : nullptr;
  if (isVersus()) {
    cw::Screen::DispMemberVs record;
    const bool movie = moviePlaying();
    fillVsHud(section, record, movie);
    // The HUD has celebrated the decision (a HUD that is not the versus
    // one has nothing to celebrate). Its state is read before the new
    // record replaces the one it wrote into.
    if (mDecided == 1 && !movie) {
      // With no screens the state counts as 2, done celebrating. Otherwise mDecided would stay at
      // 1 and exec would not get to the reason screen.
      const int state = screens() != nullptr ? screens()->getVsHudState() : 2;
      if (state == 2 || state == 3) mDecided = 2;
    }
    if (hud != nullptr) hud->updateDispMember(&record);
    return;
  }
  // The one-player and two-player records are different types with the same member names, so one
  // generic lambda fills both. What differs, the active captain, is set after the call.
  auto fill = [&](auto& record) {
    record.mCounters.mFloor = section.mFloorIndex;
    record.mCounters.mFieldCount = GameStat::getMapTuffs(-1);
    for (int i = 0; i < 2; ++i) {
      Navi* navi = captain(i);
      cw::Screen::NaviStatus& status = record.mNavi[i];
      status.mLife = lifeRatio(navi);
      status.mSquad = GameStat::formationTuffs[i].total();
      status.mHeldKind = iconCode(navi);
      // The spray slots are crossed: status slot 0 shows store 1 and slot 1 shows store 0. In
      // challenge both captains draw on playData and show the same numbers, while in versus each
      // captain has its own.
      status.mSpray0 = playData != nullptr ? playData->mDope[1] : 0;
      status.mSpray1 = playData != nullptr ? playData->mDope[0] : 0;
      status.mActive = 0;
    }
    record.mPokosCollected = section.mMoney;
    record.mTimeLeft = section.mTimeLeft;
    record.mTimeBonus = mFloorBonus;
    record.mDeadTufflets = section.mDeadTuffletCount;
  };
  if (gameSystem->mMode == kModeChallenge2P) {
    cw::Screen::DispMemberChallenge2P record;
    fill(record);
    record.mNavi[0].mActive = record.mNavi[1].mActive = 1;
    if (hud != nullptr) hud->updateDispMember(&record);
  } else {
    cw::Screen::DispMemberChallenge1P record;
    fill(record);
    Navi* active = naviMgr != nullptr ? naviMgr->getActiveNavi() : nullptr;
    const int index = active != nullptr ? active->mNaviIndex : 0;
    // Any index other than 1 is shown as captain 0, which keeps the access within the two entries
    // of the record.
    record.mNavi[index == 1 ? 1 : 0].mActive = 1;
    if (hud != nullptr) hud->updateDispMember(&record);
  }
}

void GameState::fillVsHud(VsGameSection& section, cw::Screen::DispMemberVs& record, bool movie) const {
  for (int i = 0; i < 2; ++i) {
    Navi* navi = captain(i);
    cw::Screen::NaviStatus& status = record.mNavi[i];
    status.mLife = lifeRatio(navi);
    status.mSquad = GameStat::formationTuffs[i].total();
    status.mHeldKind = iconCode(navi);
    status.mSpray0 = navi != nullptr ? navi->mSprays[1] : 0;
    status.mSpray1 = navi != nullptr ? navi->mSprays[0] : 0;
    status.mActive = 1;
  }
  // Team 0 owns colour 1 and team 1 colour 0, so the colour asked for is one minus the team.
  record.mTeamTuffs[0] = GameStat::getMapTuffs(1);
  record.mTeamTuffs[1] = GameStat::getMapTuffs(0);
  for (int team = 0; team < 2; ++team) {
    const int marbles = section.mYellowsSucked[team];
    // While a scene plays, a fourth marble is still shown as the third. The HUD learns of the
    // winning marble when the scene is over and celebrates it then.
    record.mMarbles[team] = movie && marbles == 4 ? 3 : marbles;
    record.mHideRunning[team] = section.mHideTimer[team] > 0.0f ? 1 : 0;
    record.mHideTimer[team] = section.mHideTimer[team];
  }
  // Bit 7 of a team's losses is the other team's win: mTeamLoss[1] = 0x80 gives mWonByMarble[0] =
  // 1. Like the marble count, it is held back while a scene plays.
  record.mWonByMarble[0] = movie ? 0 : static_cast<std::uint8_t>(mTeamLoss[1] >> 7 & 1);
  record.mWonByMarble[1] = movie ? 0 : static_cast<std::uint8_t>(mTeamLoss[0] >> 7 & 1);
}

// Builds a four-character name and packs it into an id: number 7 becomes "c_07" in challenge and
// "vs07" in versus.
std::uint32_t floorNameCode(bool challenge, int nameNumber) {
  char name[16];
  std::snprintf(name, sizeof name, challenge ? "c_%02d" : "vs%02d", nameNumber);
  // A number of three digits or more would lengthen the name, so it is cut back to four
  // characters: 123 in versus gives "vs12".
  name[4] = '\0';
  return cw::Screen::makeId(name);
}

// One frame of play. The world moves first, then come the ready-go, the timers and the losses,
// then the menus and the HUD. Many steps can leave the state, which is why the current state is
// checked again and again: once another one is current, this one must not touch the section.
void GameState::exec(VsGameSection* section) {
  // Set by onNextFloor. From then on only the end of the hole scene, which arrives through the
  // section, moves the game along.
  if ((mFlags & kFrozen) != 0) return;
  section->updateWorld();
  // The world update can end a scene or fire an event that transits, and then the rest of this
  // frame belongs to the new state.
  if (section->mCurrentState != this) return;
  const float frame = frameTime();
  const bool softPaused = gameSystem != nullptr && gameSystem->isPausedSoft();
  if ((mFlags & kReadyGo) != 0) {
    // No screens: nothing to wait for.
    if (mReadyGoOpen != 0 && screens() != nullptr && screens()->getReadyGoState() != 1) return;
    // Past this point the ready-go is over or was not opened. The pauses are lifted and
    // kPlayStarted is set once, since clearing kReadyGo keeps this block from running again.
    mReadyGoOpen = 0;
    setPause(false, "vs-rg-arr", 3);
    setMoviePause(false, "vs-rg-arr");
    mFlags = static_cast<std::uint16_t>(mFlags & ~kReadyGo);
    setGameFlag(GameSystem::kPlayStarted, true);
  }
  if (isChallenge()) {
    checkKeyScene(*section);
  } else if (!softPaused) {
    updateHideTimers(*section, frame);
  }
  // Checks the field and the nests together, so tufflets resting in a nest still keep the course
  // going. The test waits while play is paused or inactive.
  if (isChallenge() && mapMgr != nullptr && (mFlags & kAllTuffsLost) == 0 && tuffsLeft(-1) == 0 && !(gameSystem != nullptr && gameSystem->paused()) &&
      gameFlag(GameSystem::kPlayActive)) {
    // Set before the scene is played so that it starts just once. pauseMenu reads the flag too and
    // then refuses to give up the course.
    mFlags |= kAllTuffsLost;
    Navi* active = naviMgr != nullptr ? naviMgr->getActiveNavi() : nullptr;
    // Without an active captain the scene is placed at captain 0, and failing that at the origin.
    if (active == nullptr) active = captain(0);
    const Vector3f at = active != nullptr ? active->getPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    playScene(*section, "s05_tuffletzero", at, 0.0f, active);
    if (screensFor(kSceneTuffletsDown) != nullptr) screens()->openGameOver(kTuffletsDown);
  }
  if (isVersus()) {
    section->updateBalance();
    if (!softPaused) {
      section->updateFlowerDrop(frame);
      if (section->mCardMgr != nullptr) section->mCardMgr->update();
    }
    // The end of a versus round runs in steps over several frames: the reason screen, then the win
    // or lose screen, then the title. The two flags tell which screen is being waited for.
    if ((mFlags & kReasonShown) != 0) {
      if (screensFor(kSceneReason) != nullptr && screens()->getWinLoseReasonState() == 0) return;
      // The flags are swapped in the same frame as the outcome is decided. decideOutcome adds to
      // the running tallies, so it must run once for a round.
      mFlags = static_cast<std::uint16_t>((mFlags & ~kReasonShown) | kWinLoseShown);
      hd::Screen::DispWinLose record(decideOutcome(*section), 1);
      if (screensFor(kSceneWinLose) != nullptr) screens()->openWinLose(record);
      return;
    }
    if ((mFlags & kWinLoseShown) != 0) {
      // If the screen cannot be shown there is nothing to wait for, and the next frame goes on to
      // the title.
      if (screensFor(kSceneWinLose) != nullptr && screens()->getWinLoseState() != 3) return;
      VsStateArg back(1);
      transit(section, kTitle, &back);
      return;
    }
    // A floor without a map (nothing loaded) has no teams to lose.
    if (mDecided == 0 && mapMgr != nullptr) checkNoTuffs();
  } else if (!execChallenge(*section, softPaused, frame)) {
    return;
  }
  // An open menu that has no answer yet ends the frame here, which also leaves the HUD record as
  // it was. If the check itself cleared the menu flags, the frame goes on.
  if (section->mMenuFlags != 0 && !section->checkMenuResult()) {
    if (section->mMenuFlags != 0) return;
  }
  // A way out whose scene the disc does not hold has left the floor.
  if (section->mCurrentState != this) return;
  // The go-down menu of an exit hole: a yes goes down.
  if (section->checkHoleMenuResult()) return;
  updateHud(*section);
  // Once the marbles have settled the round, the pause menu is no longer served, so it cannot cut
  // into the ending.
  if (mDecided == 0) pauseMenu(*section);
  if (section->mCurrentState != this) return;
  mRandomVoice.update(mDecided == 0 && section->mMenuFlags == 0 && gameFlag(GameSystem::kPlayActive) &&
                      !(gameSystem != nullptr && gameSystem->paused()) && !moviePlaying());
  // A captain down or a lack of tufflets leaves mDecided at 0 and shows the reason at once. A
  // marble win sets it to 1 and waits here until updateHud has moved it to 2.
  if (isVersus() && (mFlags & (kReasonShown | kWinLoseShown)) == 0 && mDecided != 1 &&
      (mTeamLoss[0] != 0 || mTeamLoss[1] != 0)) {
    setGameFlag(GameSystem::kPlayActive, false);
    // Set even if the screen cannot be opened for want of its archive; the wait above then ends on
    // the next frame.
    mFlags |= kReasonShown;
    setPause(true, "vs-reason", 3);
    hd::Screen::DispWinLoseReason record;
    lossReasons(record.mReason);
    if (screensFor(kSceneReason) != nullptr && !screens()->openWinLoseReason(record)) {
      Sys::panic(kFile, __LINE__, "T2Assert");
    }
  }
}

// Runs the challenge clock and its ending. False tells exec to stop the frame, which happens from
// the frame after the time has run out.
bool GameState::execChallenge(VsGameSection& section, bool softPaused, float frame) {
  // The music's number layer plays once a tufflet has died on this floor
  // and no more than nine are left on the field.
  directTuffletNumberMusic();
  if ((mFlags & kTimeUp) != 0) {
    if (screensFor(kSceneWinLose) != nullptr && screens()->getWinLoseState() != 3) return false;
    // The tufflet counts are cleared before the result state takes over; the argument 0 marks the
    // course as not cleared.
    GameStat::clear();
    VsStateArg failed(0);
    transit(&section, kResult, &failed);
    return false;
  }
  const bool menuOpen = section.mMenuFlags != 0;
  // The clock runs only while the floor is being played: not before the arrival scene has ended,
  // nor under a menu, a pause or a scene. The test for time above 0 also makes the time-up below
  // happen just once.
  if (!softPaused && section.mTimeLeft > 0.0f && (mFlags & kFloorRunning) != 0 && !menuOpen &&
      gameFlag(GameSystem::kPlayActive) && !(gameSystem != nullptr && gameSystem->paused()) && !moviePlaying()) {
    // The clock falls at half the rate of the frame time: a frame of 0.04 takes 0.02 off, so 100
    // on the clock last 200 of frame time.
    section.mTimeLeft -= 0.5f * frame;
    if (section.mTimeLeft <= 0.0f) {
      // The last step can overshoot, so 0.01 less 0.02 is set back to 0 and the HUD does not show
      // a negative time.
      section.mTimeLeft = 0.0f;
      setGameFlag(GameSystem::kPlayActive, false);
      setPause(true, "timeup", 3);
      setMoviePause(true, "timeup");
      mFlags |= kTimeUp;
      if (screensFor(kSceneWinLose) != nullptr) {
        if (gameSystem != nullptr && gameSystem->mMode == kModeChallenge2P) {
          screens()->openTimeUp2P();
        } else {
          screens()->openTimeUp1P();
        }
      }
    }
  }
  return true;
}

void GameState::updateHideTimers(VsGameSection& section, float frame) {
  for (int team = 0; team < 2; ++team) {
    float& timer = section.mHideTimer[team];
    // Taken before the timer is lowered. In the frame in which the timer runs out the team's hide
    // bit is therefore still set, and it is cleared on the next pass.
    const bool running = timer > 0.0f;
    if (running) {
      timer -= frame;
      if (timer <= 0.0f) {
        timer = 0.0f;
        // The team's captains (every one of the team with more than two)
        // show their lights again.
        const int count = naviMgr != nullptr ? naviMgr->getCapacity() : 0;
        for (int i = 0; i < count; ++i) {
          Navi* navi = naviMgr->getAt(i);
          // With two captains the index is the team. With more, several captains share a team and
          // mPortTeam tells which one.
          if (navi != nullptr && (count > 2 ? navi->mPortTeam == team : i == team)) navi->onMovieDraw(true);
        }
      }
    }
    if (tuffMgr == nullptr) continue;
    // The bit is 1 shifted by the team's colour: team 0 owns colour 1 and gets 2, team 1 owns
    // colour 0 and gets 1. The other team's bit is left as it is.
    const auto bit = static_cast<std::uint8_t>(team == 0 ? 2 : 1);
    tuffMgr->mTeamHideFlags =
        static_cast<std::uint8_t>(running ? tuffMgr->mTeamHideFlags | bit : tuffMgr->mTeamHideFlags & ~bit);
  }
}

// Looks at both colours before anything is decided. If both run out in the same frame, both teams
// carry a loss and decideOutcome calls a draw.
void GameState::checkNoTuffs() {
  for (int colour : {1, 0}) {
    if (tuffsLeft(colour) == 0) mTeamLoss[teamOfColour(colour)] |= kLossNoTuffs;
  }
}

// Plays the key scene when a captain or tufflet first comes near the item searched for. The cheap
// tests come first because this runs every challenge frame until mKeySceneDone is set.
void GameState::checkKeyScene(VsGameSection& section) {
  if (mKeySceneDone != 0 || naviMgr == nullptr || naviMgr->getActiveNavi() == nullptr || pelletMgr == nullptr) return;
  if (!gameFlag(GameSystem::kPlayActive)) return;
  Pellet* found = nullptr;
  pelletMgr->forEach([&found](Pellet& pellet) {
    // Only the items are looked at: a carcass or a number pellet has no
    // configuration to ask for.
    if (found != nullptr || !pellet.isAlive() || pellet.mListKind != PelletList::kItem) return;
    if (pellet.getConfigIndex() != 12) return;
    // The reach is the item's own radius plus 100. A radius of 20 gives 120, and someone 119 away
    // counts while someone exactly 120 away does not. Squares are compared, which saves the root.
    const float reach = pellet.getConfigPRadius() + 100.0f;
    const Vector3f at = pellet.getPosition();
    auto near = [&](Creature* c) {
      if (c == nullptr || !c->isAlive()) return false;
      const Vector3f d = c->getPosition() - at;
      return d.x * d.x + d.y * d.y + d.z * d.z < reach * reach;
    };
    bool anyone = false;
    for (int i = 0; i < naviMgr->getCapacity() && !anyone; ++i) anyone = near(naviMgr->getAt(i));
    // The tufflets are gone through only if no captain is near enough.
    if (!anyone && tuffMgr != nullptr) {
      tuffMgr->forEachObject([&](Tuff* tuff) { anyone = anyone || near(tuff); });
    }
    if (anyone) found = &pellet;
  });
  if (found == nullptr) return;
  CommonSaveData* common = sys != nullptr ? sys->getCommonSaveData() : nullptr;
  // Asked only when an item with someone beside it has been found. A refusal leaves mKeySceneDone
  // at 0, so the search runs again on the next frame.
  if (common == nullptr || !common->takeKeyScene()) return;
  playScene(section, "s16_find_key", found->getPosition(), 0.0f, found);
  mKeySceneDone = 1;
}

// Deals first with the answer of a menu that is open. Only when there is none does it look for the
// start button and open a new one.
void GameState::pauseMenu(VsGameSection& section) {
  Screen::Game2DMgr* hud = screens();
  if (hud == nullptr) return;
  const int result = hud->checkPauseMenu();
  switch (result) {
    case 0:
      return;
    case kMenuCancel:
      setPause(false, "sm-canc", 3);
      return;
    case kMenuQuit:
      setMoviePause(false, "sm-quit");
      if (isVersus()) {
        // A versus round that is quit has no winner, and it goes to the title without a scene.
        section.mWinner = -1;
        setGameFlag(GameSystem::kPlayActive, false);
        VsStateArg back(1);
        transit(&section, kTitle, &back);
        return;
      }
      // A scene that is playing, or the loss of all tufflets, already leads somewhere. Quitting
      // then just resumes the game, so that no give-up scene is started on top.
      if (moviePlaying() || (mFlags & kAllTuffsLost) != 0) {
        setPause(false, "sm-quit", 3);
        return;
      }
      giveUp(section);
      return;
    case 2:
      Sys::panic(kFile, __LINE__, "ありえないっす\n");
      return;
    case 3:
      Sys::panic(kFile, __LINE__, "ない\n");
      return;
    default:
      break;
  }
  if (moviePlaying() || (gameSystem != nullptr && gameSystem->paused())) return;
  if (screensFor(isVersus() ? kSceneVsPause : kScenePause) == nullptr) return;
  Controller* pads[2] = {section.mControllers[0], section.mControllers[1]};
  const bool twoPads = gameSystem != nullptr && gameSystem->isMultiplayerMode();
  // In a one-player mode the second pad is not read. With two, the first pad that pressed start
  // gets the menu, and the loop ends there.
  for (int i = 0; i < (twoPads ? 2 : 1); ++i) {
    Controller* pad = pads[i];
    if (pad == nullptr || (pad->mButton.mTrigger & kStartButton) == 0) continue;
    hud->setGamePad(pad);
    cw::Screen::DispMemberSMenuAll menu;
    menu.mMenuMode = isVersus() ? 1 : 2;
    menu.mChoicesDisabled = 0;
    // The game is paused only if the menu really opened; otherwise it would stand still with no
    // menu to end the pause.
    if (hud->openPauseMenu(menu)) {
      setPause(true, "open-sm", 3);
      setMoviePause(true, "open-sm");
    }
    return;
  }
}

void GameState::giveUp(VsGameSection& section) {
  // Stops the clock and the check for lost tufflets while the scene runs. Its end brings
  // sceneDone, which goes to the title.
  setGameFlag(GameSystem::kPlayActive, false);
  Onyon* pod = shipOnyon();
  if (pod == nullptr) {
    Sys::panic(kFile, __LINE__, "no pod demo 12");
    return;
  }
  playScene(section, "s12_cv_giveup", pod->getPosition(), pod->getFaceDir(), pod);
  releaseCaptains();
}

// Turns the loss bits into the codes of the reason screen: 3 for the marbles, 1 for a captain
// down, 2 for no tufflets and -1 for no loss to show. The marbles come first and settle both
// entries.
void GameState::lossReasons(int reasons[2]) const {
  if ((mTeamLoss[0] & kLossMarbleRace) != 0) {
    reasons[0] = -1;
    reasons[1] = 3;
    return;
  }
  if ((mTeamLoss[1] & kLossMarbleRace) != 0) {
    reasons[0] = 3;
    reasons[1] = -1;
    return;
  }
  for (int team = 0; team < 2; ++team) {
    const std::uint8_t loss = mTeamLoss[team];
    // One reason is shown for each team, and a fallen captain outranks the lack of tufflets: a
    // team with both bits shows 1.
    reasons[team] = (loss & kLossCaptainDown) != 0 ? 1 : (loss & kLossNoTuffs) != 0 ? 2 : -1;
  }
}

// Gives 1 if team 0 won, 2 if team 1 won and 3 for a draw, and records the result in the tallies
// and mWinner. Each call counts as a round.
int GameState::decideOutcome(VsGameSection& section) {
  const bool lost0 = mTeamLoss[0] != 0;
  const bool lost1 = mTeamLoss[1] != 0;
  if (lost0 == lost1) {
    ++tallies.mDraws;
    // Equal also covers the case that neither team lost; mWinner then keeps its value.
    if (lost0) section.mWinner = -1;
    return 3;
  }
  if (!lost0) {
    ++tallies.mWon[0];
    section.mWinner = 0;
    return 1;
  }
  ++tallies.mWon[1];
  section.mWinner = 1;
  return 2;
}

void GameState::onNaviDown(VsGameSection& section, int player) {
  // In versus the player-count helper is asked first, and when it answers true it has dealt with
  // the captain and nothing more is done here.
  if (isVersus() && qstl::nplayer::captain_down(player, mDecided != 0, mTeamLoss)) return;
  if (player > 1) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  if (isChallenge()) {
    Navi* navi = captain(player);
    // The captain's index travels as the scene's value. onMovieStart uses it to choose the view
    // and picture, and sceneDone to take that captain out of play.
    playScene(section, "s03_veskdown", navi != nullptr ? navi->getPosition() : Vector3f(0.0f, 0.0f, 0.0f), 0.0f, navi,
              static_cast<std::uint32_t>(player));
    return;
  }
  // Once the marbles have settled the round, a captain going down no longer changes the result.
  if (mDecided == 0 && player >= 0) mTeamLoss[player] |= kLossCaptainDown;
}

void GameState::onBattleFinished(VsGameSection&, int player, bool final) {
  if (mDecided != 0 || player < 0 || player > 1) return;
  // The player given is the winner, so the loss goes to the other team. Without final, mDecided
  // stays 0 and exec shows the reason without waiting for the HUD to celebrate.
  mTeamLoss[1 - player] |= kLossMarbleRace;
  if (final) mDecided = 1;
}

// Called as a marble starts to be drawn in. Counted calls settle the round on the player's fourth,
// the first three merely being noted; an uncounted call settles it at once.
void GameState::onRedOrSuckStart(VsGameSection& section, int player, bool counted) {
  if (player < 0 || player > 1) return;
  if (counted) {
    ++section.mYellowsStarted[player];
    if (section.mYellowsStarted[player] < 4) return;
  }
  // A later call still adds to the count above but can neither change the loser nor start the
  // scene again.
  if (mDecided != 0) return;
  mDecided = 1;
  const int other = 1 - player;
  mTeamLoss[other] |= kLossMarbleRace;
  // Marks a win that did not come from the count. sceneDone looks for this bit to fade the music
  // out after the scene.
  if (!counted) mTeamLoss[other] |= kLossByMarbleScene;
  // The scene at the losing team's nest (team t owns colour 1 - t).
  Onyon* nest = ItemOnyon::mgr != nullptr ? ItemOnyon::mgr->getOnyon(1 - other) : nullptr;
  if (nest != nullptr) playScene(section, "x19_vs_bedama", nest->getPosition(), nest->getFaceDir(), nest);
}

void GameState::onMovieStart(VsGameSection& section, void* config, std::uint32_t, std::uint32_t value) {
  const char* name = sceneName(config);
  if (isExitScene(name) && screens() != nullptr) screens()->showExit();
  if (std::strcmp(name, "s0B_cv_coursein") == 0) {
    // The course's tufflets come in with the scene.
    forEachTuff([](Tuff& tuff) { tuff.movie_begin(false); });
  }
  if (screens() != nullptr) screens()->revealFloor();
  if (std::strcmp(name, "s03_veskdown") == 0) {
    // One player keeps the screen of the captain that is left; the
    // captain-down picture of the one that went down.
    if (gameSystem != nullptr && gameSystem->mMode == kModeChallenge1P) {
      // One player watches on with the captain still standing: value 0 means captain 0 went down,
      // so the second captain's view is taken.
      section.setPlayerViewMode(value == 0 ? BaseGameSection::kViewSecond : BaseGameSection::kViewFirst);
      section.applyPlayerViewMode();
    }
    const int kind = value == 0 ? 1 : 2;
    if (screensFor(kind == 1 ? kSceneCaptainDown : kSceneCaptainDown2) != nullptr) screens()->openGameOver(kind);
  } else if (std::strcmp(name, "s12_cv_giveup") == 0) {
    if (screens() != nullptr) screens()->reset();
    forEachTuff([](Tuff& tuff) {
      // Tufflets already in a scene are passed over, so theirs is not begun a second time.
      if (tuff.isAlive() && !tuff.isInMovie()) tuff.movie_begin(false);
    });
  } else if (std::strcmp(name, "s09_holein") == 0 || std::strcmp(name, "s0C_cv_escape") == 0) {
    // The way out is the item whose menu was answered, so it is read before clearMenus runs
    // further down.
    BaseItem* exit = std::strcmp(name, "s09_holein") == 0 ? section.mMenuHole : section.mMenuFountain;
    keepTufflets(section, exit);
    releaseCaptains();
    section.clearMenus();
  }
}

// Rebuilds mStartTufflets from those that go along, which the next floor's start uses to create
// its tufflets. Only the numbers for each colour and growth stage carry over. The rest are counted
// as dead and killed.
void GameState::keepTufflets(VsGameSection& section, BaseItem* exit) {
  if (tuffMgr == nullptr) return;
  TuffContainer& kept = section.mStartTufflets;
  kept.clear();
  // Those left behind are collected first and killed after the walk, so the slots do not change
  // while they are being gone through.
  Tuff* lost[TuffMgr::kCapacity];
  int lostCount = 0;
  const Vector3f at = exit != nullptr ? exit->getPosition() : Vector3f(0.0f, 0.0f, 0.0f);
  forEachTuff([&](Tuff& tuff) {
    if (!tuff.isAlive()) return;
    const float dx = tuff.getPosition().x - at.x;
    const float dz = tuff.getPosition().z - at.z;
    // A tufflet with a captain or by the way out goes along.
    const bool near = exit != nullptr && dx * dx + dz * dz <= kKeepRadius * kKeepRadius;
    if (tuff.mNavi != nullptr || near) {
      ++kept.getCount(tuff.mColourKind, tuff.mHappa);
    } else if (lostCount < TuffMgr::kCapacity) {
      lost[lostCount++] = &tuff;
    }
  });
  for (int i = 0; i < lostCount; ++i) {
    // Generated tufflets are left out of the DeathMgr counts, but they still add to the section's
    // number of dead below.
    if (!lost[i]->isGenerated()) {
      DeathMgr::inc(0);
      DeathMgr::inc(DeathMgr::kAll);
    }
    // A single tufflet left behind is enough to clear this for the whole section.
    section.mNoTuffletLost = 0;
    ++section.mDeadTuffletCount;
    // Counted here: the kill itself counts no death.
    TuffKillArg arg(1);
    lost[i]->kill(&arg);
  }
}

void GameState::onMovieDone(VsGameSection& section, void* config, std::uint32_t, std::uint32_t value) {
  if (gameSystem != nullptr && gameSystem->isMultiplayerMode()) {
    // The split view must come back before sceneDone runs, because sceneDone may choose another
    // view for a scene that follows.
    section.setPlayerViewMode(BaseGameSection::kViewSplit);
    section.applyPlayerViewMode();
  }
  sceneDone(section, sceneName(config), value);
}

void GameState::startWithReadyGo(VsGameSection& section, const char* name) {
  // Bit 0 opens the ready-go; the final floor adds bit 1, giving 3. A later floor, which has no
  // ready-go, passes 2 or 0 by the same rule.
  setupHud(section, isFinalFloor(section) ? 3 : 1);
  setPause(true, name, 6);
  setMoviePause(true, name);
  mFlags |= kReadyGo;
}

// Decides by the name of the finished scene what comes next: another scene, the ready-go, or a new
// state. It is also reached straight from playScene when a scene cannot be played, so the course
// moves on without its movies.
void GameState::sceneDone(VsGameSection& section, const char* name, std::uint32_t value) {
  VsStateArg none(0);
  VsStateArg nextFloor(0, 0, 1);
  VsStateArg cleared(1);
  VsStateArg back(1);
  if (isChallenge() && isExitScene(name)) {
    if (hasSoundScene()) TSM::startExitCue();
  } else if (std::strcmp(name, "x19_vs_bedama") == 0) {
    // A team beaten by the marble scene hears its music fade away.
    if (((mTeamLoss[0] | mTeamLoss[1]) & kLossByMarbleScene) != 0 && hasSoundScene()) TSM::fadeOutGameMusic();
  }
  if (std::strcmp(name, "e00_E3_cavestart") == 0) {
    startWithReadyGo(section, "readygo");
  } else if (std::strcmp(name, "s0B_cv_coursein") == 0) {
    // The course's tufflets land: each stands on the map under it, at rest.
    if (tuffMgr != nullptr) tuffMgr->landAll();
    if (screens() != nullptr) screens()->endFloor();
    // Lets the challenge clock run. On the first floor the ready-go still holds it back, since
    // exec returns before it gets to the clock.
    mFlags |= kFloorRunning;
    if (section.mFloorIndex > 0) {
      // A later floor starts at once; the final floor's banner starts the
      // music when it is done, any other floor's music starts here.
      if (isFinalFloor(section)) {
        setupHud(section, 2);
      } else {
        setupHud(section, 0);
        section.startSceneSound();
      }
      return;
    }
    CommonSaveData* common = sys != nullptr ? sys->getCommonSaveData() : nullptr;
    // The answer is only read here. If the key scene has been shown before, the cave's start is
    // skipped and the ready-go follows at once; otherwise that scene ends in its own ready-go.
    const bool keySeen = common != nullptr && common->isKeySceneShown();
    if (!keySeen && !isVersus()) {
      // Two players watch the cave's start on one screen.
      if (gameSystem != nullptr && gameSystem->mMode == kModeChallenge2P) {
        section.setPlayerViewMode(BaseGameSection::kViewFirst);
        section.applyPlayerViewMode();
      }
      Vector3f at(0.0f, 0.0f, 0.0f);
      if (mapMgr != nullptr) mapMgr->getStartPosition(at, 0);
      playScene(section, "e00_E3_cavestart", at, 0.0f, nullptr);
    } else {
      startWithReadyGo(section, "readygo2");
    }
  } else if (std::strcmp(name, "s09_holein") == 0) {
    resetSoundSequences();
    // The index is raised before the transit, so the state that loads the floor already finds the
    // new number.
    ++section.mFloorIndex;
    transit(&section, kLoad, &nextFloor);
  } else if (std::strcmp(name, "s12_cv_giveup") == 0) {
    GameStat::clear();
    // Scenes still waiting in the queue are dropped before the state is left for the title.
    if (moviePlayer != nullptr) moviePlayer->clearQueue();
    transit(&section, kTitle, &back);
  } else if (std::strcmp(name, "s03_veskdown") == 0) {
    // The captain that went down leaves play (its squad disbands).
    if (naviMgr != nullptr) naviMgr->informDeath(static_cast<int>(value));
    if (screens() != nullptr) screens()->closeGameOver();
    if (isVersus()) {
      // In versus a fallen captain becomes a loss bit in onNaviDown and this scene is not played
      // for it, so arriving here means a broken flow.
      Sys::panic(kFile, __LINE__, "cannot happen !\n");
      return;
    }
    GameStat::clear();
    transit(&section, kResult, &none);
  } else if (std::strcmp(name, "s05_tuffletzero") == 0) {
    transit(&section, kResult, &none);
  } else if (std::strcmp(name, "s0C_cv_escape") == 0) {
    ItemBigFountain::endEscapeScene();
    transit(&section, kResult, &cleared);
  }
}

void GameState::onNextFloor(VsGameSection& section, BaseItem* hole) {
  // Set before the scene is played, since the scene may end within that call. Both exec and draw
  // stop from here on, and the floor changes in sceneDone when the hole scene is over.
  mFlags |= kFrozen;
  if (hole != nullptr) playScene(section, "s09_holein", hole->getPosition(), 0.0f, hole);
}

void GameState::draw(VsGameSection& section, Graphics& graphics) {
  if ((mFlags & kFrozen) != 0) return;
  section.drawWorld(graphics);
}

void GameState::drawOverlay(Graphics& graphics, VsGameSection& section) {
  // The cards are drawn only while no flag at all is set, so the ready-go, the reason and the win
  // or lose screens hide them. A new flag that can be set during versus play would hide them too.
  if (isVersus() && mFlags == 0 && !moviePlaying() && section.mCardMgr != nullptr) section.mCardMgr->draw(graphics);
}

void GameState::cleanup(VsGameSection*) {
  setGameFlag(GameSystem::kPlayStarted, false);
  // A time-up leaves the movie pause on, and it is released here so that the next state can play
  // its scenes.
  setMoviePause(false, "vsgs_game:clean");
  resetSoundSequences();
}

}  // namespace VsGame
}  // namespace Game
