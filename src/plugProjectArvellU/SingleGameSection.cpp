// The story section: its state machine, menus, timers, cut-scene entry
// points, the falling tuffs, the area set-up and the sound scene.
#include "Game/SingleGameSection.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "Game/AIConstants.h"
#include "Game/BaseItem.h"
#include "Game/CarryInfoMgr.h"
#include "Game/Cave/CaveInfo.h"
#include "Game/Farm.h"
#include "Game/GameStat.h"
#include "Game/ItemCave.h"
#include "Game/GameSystem.h"
#include "Game/MapMgr.h"
#include "Game/MovieConfig.h"
#include "Game/Navi.h"
#include "Game/Pellet.h"
#include "Game/PelletList.h"
#include "Game/PelletMemory.h"
#include "Game/PlayData.h"
#include "Game/Radar.h"
#include "Game/ShapeMapMgr.h"
#include "Game/SingleGameStates.h"
#include "Game/StoryCaveState.h"
#include "Game/StoryDayState.h"
#include "Game/StoryResultStates.h"
#include "Game/StorySelectState.h"
#include "Game/ZukanState.h"
#include "Game/EnemyMgr.h"
#include "Game/StageList.h"
#include "Game/TimeMgr.h"
#include "Game/Tuff.h"
#include "Game/TuffMgr.h"
#include "Game/VMFPlayer.h"
#include "Screen/Game2DMgr.h"
#include "TSM/Navi.h"
#include "TSM/ObjCalc.h"
#include "TSM/SoundScene.h"
#include "TSSystem/SceneMgr.h"
#include "TSSystem/TSGame.h"
#include "cw/AnaDemo.h"
#include "cw/DispMemberSMenu.h"
#include "efx/efxArea.h"
#include "cw/CourseName.h"
#include "cw/DispMembers.h"
#include "cw/FloorTitle.h"
#include "hd/DispMembers.h"
#include "qstl/bindings/game_config.h"
#include "qstl/harness.h"
#include "qstl/os/report.h"
#include "qstl/os/rng.h"
#include "sysCommonU/SysMath.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/SectionHooks.h"
#include "sysVTU/System.h"
#include "sysVTU/TickTrace.h"

namespace Game {

namespace {

constexpr const char* kFile = "singleGS";
constexpr float kTwoPi = 6.2831855f;

// A raw draw is scaled by 1/32768, so 16384 becomes 0.5 and a 15-bit draw stays below 1.
float random01() { return static_cast<float>(qstl::rng::rand()) * (1.0f / 32768.0f); }

// Finds the first object of kind kOnyon with the given colour. The pod and the ship share the
// manager, so the kind is tested as well as the colour. The result is null when there is no
// manager or no match, and callers must check for that.
Onyon* nestOf(int colour) {
  if (ItemOnyon::mgr == nullptr) return nullptr;
  Onyon* found = nullptr;
  ItemOnyon::mgr->forEach([&](Onyon& onyon) {
    // forEach is given no way to stop early here, so the null test on found keeps the first match
    // instead of the last.
    if (found == nullptr && onyon.mKind == Onyon::kOnyon && onyon.mColour == colour) found = &onyon;
  });
  return found;
}

// The default for mMoviePlays, through which doUpdate asks whether a cut scene is holding the
// timer back.
bool defaultMoviePlays() { return moviePlayer != nullptr && moviePlayer->isPlaying(); }

// The tuff counts as held while a holder carries it.
bool isHeld(Tuff& tuff) { return tuff.mCaptureMatrix != nullptr; }

}  // namespace

// ---- The state machine ----

namespace SingleGame {

// mOwner is set when the machine registers the state, so a state that was never registered ignores
// the request instead of failing.
void State::transit(SingleGameSection& section, int id, void* arg) {
  if (mOwner != nullptr) mOwner->transit(section, id, arg);
}

FSM::FSM() {
  // In both tables -1 means no entry. transit depends on it to refuse an id that no registered
  // state carries.
  for (int i = 0; i < kLimit; ++i) {
    mIndexToId[i] = -1;
    mIdToIndex[i] = -1;
  }
}

// The machine owns its states, so they go with it. No cleanup is called on the state that is
// current at that point; whoever holds a pointer to it must drop it, as the section's destructor
// does with mCurrentState.
FSM::~FSM() {
  for (State* state : mStates) delete state;
}

// Takes ownership of the state whatever the outcome: a state that cannot be stored is deleted
// here, so the caller must not use or free it afterwards. A counted state is reachable both by its
// position and by its id.
void FSM::registerState(State* state) {
  if (state == nullptr || mCount >= mLimit) {
    delete state;
    return;
  }
  // A state outside the id range is kept (and freed) but never counted.
  int slot = mCount;
  while (slot < kLimit && mStates[slot] != nullptr) ++slot;
  if (slot >= kLimit) {
    delete state;
    return;
  }
  mStates[slot] = state;
  if (state->mId < 0 || state->mId >= kLimit) return;
  mIndexToId[mCount] = state->mId;
  mIdToIndex[state->mId] = mCount;
  state->mOwner = this;
  ++mCount;
}

// Starts without a current state, so the transit below runs no cleanup and leaves mLastLeftId
// alone. Use it for the first state only; a later change has to go through transit, so that the
// state being left can undo what it set up.
void FSM::start(SingleGameSection& section, int id, void* arg) {
  section.mCurrentState = nullptr;
  transit(section, id, arg);
}

// The state may call transit from inside its own exec. By the time this returns, mCurrentState can
// therefore be a different state from the one that was run.
void FSM::exec(SingleGameSection& section) {
  if (section.mCurrentState != nullptr) section.mCurrentState->exec(section);
}

// The order of a change is fixed: the old state cleans up, the current pointer moves, then the new
// state's init runs with arg. An unknown id stops at the panic before the old state is touched, so
// the section keeps a state it can run.
void FSM::transit(SingleGameSection& section, int id, void* arg) {
  // The id is checked before it indexes the table.
  const int index = id >= 0 && id < kLimit ? mIdToIndex[id] : -1;
  if (index < 0 || index >= mCount) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  if (State* current = section.mCurrentState) {
    current->cleanup(section);
    mLastLeftId = current->mId;
  }
  State* next = mStates[index];
  // The pointer and the trace id are set before init, so code called from init already sees the
  // new state as current. If init itself asks for another state, it is this new state that gets
  // cleaned up.
  section.mCurrentState = next;
  TickTrace::sStoryState = next->mId;
  next->init(section, arg);
}

// Takes a position in registration order, not a state id, and gives null outside the counted
// range.
State* FSM::getState(int index) const {
  if (index < 0 || index >= mCount) return nullptr;
  return mStates[index];
}

// The cave day end.

void CaveDayEndState::init(SingleGameSection& section, void*) {
  // A running cut scene is stopped first, then the wipe and the timer start with the same length,
  // so exec leaves the state when the wipe has had its time.
  if (moviePlayer != nullptr) moviePlayer->stop();
  section.startWipeOutFader(kDuration);
  mTimer = kDuration;
  if (gameSystem != nullptr) gameSystem->setPause(true, "cavedayend", 3);
  // The sound scene fades over the wipe's ticks.
  section.mSoundFadeTicks = static_cast<int>(kDuration / sys->mDeltaTime + 0.5f);
}

// Keeps the world and the cave display updated while the timer runs down, and does the day change
// once, on the update where the timer reaches zero.
void CaveDayEndState::exec(SingleGameSection& section) {
  section.updateWorld();
  section.updateCaveHud();
  mTimer -= sys->mDeltaTime;
  if (mTimer > 0.0f) return;
  // The day is advanced before the clock is put back to its start time. The tuffs are killed
  // before the floor's memory is cleared, while what they refer to is still there.
  section.advanceDay();
  if (gameSystem != nullptr && gameSystem->mTimeMgr != nullptr) gameSystem->mTimeMgr->setStartTime();
  if (tuffMgr != nullptr) tuffMgr->killAll();
  section.clearFloatMemory();
  // Comes last because it runs this state's cleanup, which lifts the pause taken in init, and then
  // enters the select state.
  transit(section, kSelectState, nullptr);
}

void CaveDayEndState::cleanup(SingleGameSection&) {
  if (gameSystem != nullptr) gameSystem->setPause(false, "cavedayend", 3);
}

void CaveDayEndState::draw(SingleGameSection& section, Graphics& graphics) {
  section.BaseGameSection::doDraw(graphics);
}

}  // namespace SingleGame

// ---- The section ----

namespace {

// The captain's requests at an exit hole, a cave entrance and a geyser open
// the running story section's menus.
SingleGameSection* runningStory() {
  return gameSystem != nullptr ? dynamic_cast<SingleGameSection*>(gameSystem->mSection) : nullptr;
}
void requestHoleMenu(BaseItem* hole, Controller*) {
  if (SingleGameSection* section = runningStory()) section->openCaveMoreMenu(hole);
}
// The object must really be a cave entrance: its id is read through an unchecked cast. naviIndex
// is the captain whose followers the prompt will count.
void requestCaveMenu(BaseItem* cave, int naviIndex) {
  if (SingleGameSection* section = runningStory()) {
    section->openCaveInMenu(cave, static_cast<ItemCave::Item*>(cave)->mCaveId.mId, naviIndex);
  }
}
void requestGeyserMenu(BaseItem* geyser, Controller*) {
  if (SingleGameSection* section = runningStory()) section->openKanketuMenu(geyser);
}

}  // namespace

SingleGameSection::SingleGameSection(QKRHeap* heap, bool makeDisplay) : BaseGameSection(heap, makeDisplay) {
  mSceneRecord.mAreaId = -1;
  mMoviePlays = &defaultMoviePlays;
  // The request table is shared through get(), not owned by the section. The hooks are plain
  // functions that look up the running section at the time of the call, so they hold no pointer to
  // this one.
  NaviRequests& requests = NaviRequests::get();
  requests.hole = &requestHoleMenu;
  requests.cave = &requestCaveMenu;
  requests.geyser = &requestGeyserMenu;
}

// Undoes the constructor's hooks and releases what the section made itself: the ambient effect and
// the state machine.
SingleGameSection::~SingleGameSection() {
  NaviRequests& requests = NaviRequests::get();
  // A hook is cleared only while it still points at this file's function, so one that something
  // else has installed since then stays in place.
  if (requests.hole == &requestHoleMenu) requests.hole = nullptr;
  if (requests.cave == &requestCaveMenu) requests.cave = nullptr;
  if (requests.geyser == &requestGeyserMenu) requests.geyser = nullptr;
  mFloatLoadRequest.mState = DvdThreadRequest::kDone;
  dropAmbientEffect();
  delete mFsm;
  mFsm = nullptr;
  // The current state belonged to the machine just deleted, so the pointer must not outlive it.
  // The trace id goes back to -1, which stands for no state.
  mCurrentState = nullptr;
  TickTrace::sStoryState = -1;
}

// Resets the section's flags and menu pointers, builds the state machine, enters the file state
// and then starts the set-up of the fixed memory. The resets come first because the first state's
// init already runs inside this call.
void SingleGameSection::onInit() {
  trace("SGS::onInit");
  mFloorIndex = 0;
  if (gameSystem != nullptr) gameSystem->mMode = kModeStory;
  mAmbientEffect = nullptr;
  mIsLeaving = false;
  mMenuFlags = 0;
  mCaveHole = nullptr;
  mMoreHole = nullptr;
  mGeyser = nullptr;
  mIsInitDone = false;

  trace("SGS::FSM");
  mFsm = new SingleGame::FSM();
  if (mFsm != nullptr) {
    // Walking the ids in ascending order registers the states in id order. A new state needs its
    // own case here, otherwise transit to its id ends in the panic.
    for (int id = 0; id < SingleGame::kStateCount; ++id) {
      switch (id) {
        case SingleGame::kFileState: mFsm->registerState(new SingleGame::FileState()); break;
        case SingleGame::kSelectState: mFsm->registerState(new SingleGame::SelectState()); break;
        case SingleGame::kLoadState: mFsm->registerState(new SingleGame::LoadState()); break;
        case SingleGame::kGameState: mFsm->registerState(new SingleGame::GameState()); break;
        case SingleGame::kCaveState: mFsm->registerState(new SingleGame::CaveState()); break;
        case SingleGame::kDayEndState: mFsm->registerState(new SingleGame::DayEndState()); break;
        case SingleGame::kCaveDayEndState: mFsm->registerState(new SingleGame::CaveDayEndState()); break;
        case SingleGame::kMainResultState: mFsm->registerState(new SingleGame::MainResultState()); break;
        case SingleGame::kCaveResultState: mFsm->registerState(new SingleGame::CaveResultState()); break;
        case SingleGame::kMovieState: mFsm->registerState(new SingleGame::MovieState()); break;
        case SingleGame::kEndingState: mFsm->registerState(new SingleGame::EndingState()); break;
        case SingleGame::kZukanState: mFsm->registerState(new SingleGame::ZukanState()); break;
        default: break;
      }
    }
    mFsm->start(*this, SingleGame::kFileState, nullptr);
  }

  trace("SGS::setupFix");
  startFixMemorySetup();
  mIsExiting = false;
  // Id 0 means whichever timer is set, so this clears the timer without the mismatch check.
  disableTimer(0);
}

// One update: postponed scene endings first, then the current state, then the story timer. The
// result tells the caller whether the section goes on, and turns false in the same update in which
// the state asks to exit.
bool SingleGameSection::doUpdate() {
  if (!mIsExiting) {
    // Runs before the state, so the callbacks of a scene that could not play arrive at the start
    // of a later update and not inside the playMovie call that asked for it.
    if (mMissingSceneCount > 0) endMissingScenes();
    if (mFsm != nullptr) mFsm->exec(*this);
    const bool frozen = gameSystem != nullptr && gameSystem->mIsMenuFreeze != 0;
    const bool softPaused = gameSystem != nullptr && gameSystem->isPausedSoft();
    // The timer counts play time only: it stands still during a menu freeze, a soft pause, a cut
    // scene, and while the play flag is off. These are read after the state has run, so a pause it
    // has just set already counts.
    if (!frozen && !softPaused && mTimerArmed) {
      const bool movie = mMoviePlays != nullptr && mMoviePlays();
      if (!movie && gameSystem != nullptr && gameSystem->isFlag(GameSystem::kPlayActive)) {
        mTimerSeconds -= sys->mDeltaTime;
        // Running out does not disarm the timer. The state is told again on each later counted
        // update until disableTimer is called, so its handler has to disarm the timer or cope with
        // repeated calls.
        if (mTimerSeconds < 0.0f && mCurrentState != nullptr) mCurrentState->onTimerExpired(*this, mTimerId);
      }
    }
  }
  // Tested again because the state may have set mIsExiting during the exec above.
  if (mIsExiting) mIsMainActive = 0;
  return mIsMainActive != 0;
}

void SingleGameSection::doDraw(Graphics& graphics) {
  if (!mIsExiting && mCurrentState != nullptr) mCurrentState->draw(*this, graphics);
}

void SingleGameSection::onStartPlay() {
  if (gameSystem != nullptr) gameSystem->setFlag(GameSystem::kPlayStarted);
  TSSystem::SceneMgr* scenes = TSSystem::SceneMgr::sInstance;
  // Both the manager and its current scene may be absent; the play then starts without the main
  // music.
  if (TSSystem::Scene* scene = scenes != nullptr ? scenes->getCurrentScene() : nullptr) scene->startMainSeq();
  // A cave floor whose treasures are all taken starts without its drones.
  if (mInCave && Radar::mgr != nullptr && Radar::mgr->mTreasureCount == 0) TSM::clearCaveEventSeFlags();
}

void SingleGameSection::onFadeOut() {
  if (mCurrentState != nullptr) mCurrentState->onFadeOut(*this);
}

void SingleGameSection::onMovieStart(void* config, std::uint32_t a, std::uint32_t b) {
  if (mCurrentState != nullptr) mCurrentState->onMovieStart(*this, static_cast<MovieConfig*>(config), a, b);
}

// The zoom view is closed and the new-tuff flag dropped before the state hears of the ending, so a
// state that starts another scene from its handler does not have that work undone afterwards.
void SingleGameSection::onMovieDone(void* config, std::uint32_t a, std::uint32_t b) {
  finishZoomView();
  if (gameSystem != nullptr) gameSystem->resetFlag(GameSystem::kNewTuffMet);
  if (mCurrentState != nullptr) mCurrentState->onMovieDone(*this, static_cast<MovieConfig*>(config), a, b);
}

void SingleGameSection::onMovieCommand(int command) {
  BaseGameSection::onMovieCommand(command);
  if (mCurrentState != nullptr) mCurrentState->onMovieCommand(*this, command);
}

void SingleGameSection::onNaviDown(int naviIndex) {
  if (mCurrentState != nullptr) mCurrentState->onNaviDown(*this, naviIndex);
}

void SingleGameSection::onViewModeChanged(int) { followActiveNavi(); }

// Gives -1 when no course is set; callers that need an index into something have to handle it.
int SingleGameSection::getCurrentCourseIndex() const {
  return mCourseInfo != nullptr ? static_cast<int>(mCourseInfo->mCourseIndex) : -1;
}

// mIsLeaving is raised before the state is told, and it makes the three menu openers refuse, so no
// prompt can open once the captains are on their way. The floor is put in order for leaving before
// the state may change.
void SingleGameSection::onNextFloorChosen(BaseItem* hole) {
  mIsLeaving = true;
  prepareFloorExit();
  if (mCurrentState != nullptr) mCurrentState->onNextFloor(*this, hole);
}

void SingleGameSection::onCaveChosen(BaseItem* hole, const char* caveFilename, std::uint32_t caveId) {
  // The caller may pass the section's own buffer, as pollCaveMenus does when no entrance is known.
  // Printing a buffer into itself is undefined, so the copy is skipped then. A null name becomes
  // an empty one.
  if (caveFilename != mCaveFilename) {
    std::snprintf(mCaveFilename, sizeof mCaveFilename, "%s", caveFilename != nullptr ? caveFilename : "");
  }
  mCaveIdCode.setID(caveId);
  mIsLeaving = true;
  // Set before the state is told, since the area set-up, the display and the sound record choose
  // between cave and ground by this flag.
  mInCave = true;
  if (mCurrentState != nullptr) mCurrentState->onHoleIn(*this, hole);
}

void SingleGameSection::onGeyserChosen(BaseItem* geyser) {
  mIsLeaving = true;
  prepareFloorExit();
  // Cleared only after prepareFloorExit, which therefore still runs with the section marked as in
  // a cave.
  mInCave = false;
  if (mCurrentState != nullptr) mCurrentState->onGeyser(*this, geyser);
}

// Cut scenes.

int SingleGameSection::playMovie(MoviePlayArg& arg) {
  const int result = moviePlayer != nullptr ? moviePlayer->play(arg) : 1;
  if (result != 1 || !answersMissingScene(arg)) return result;
  // A full queue is emptied at once to make room, so in this case the older callbacks run inside
  // this call and not at the next update.
  if (mMissingSceneCount >= kMissingSceneLimit) endMissingScenes();
  MissingScene& scene = mMissingScenes[mMissingSceneCount++];
  // The name is copied because the argument belongs to the caller and may be gone by the time the
  // queue is worked off. The callbacks and their parameter are kept as given, so what they point
  // to must live until then.
  std::snprintf(scene.mFolder, sizeof(scene.mFolder), "%s", arg.mFolder);
  scene.mStart = arg.mLoadDoneCallback;
  scene.mDone = arg.mDoneCallback;
  scene.mValue = arg.mCallbackParam;
  return result;
}

void SingleGameSection::endMissingScenes() {
  // An ending scene may ask for the next one: those wait for the next update.
  const int count = mMissingSceneCount;
  MissingScene scenes[kMissingSceneLimit];
  // The callbacks may call playMovie, which writes into mMissingScenes from the start again.
  // Working from a local copy with the count already at zero keeps the entries still to be ended,
  // and their names, intact.
  std::memcpy(scenes, mMissingScenes, sizeof(scenes));
  mMissingSceneCount = 0;
  for (int i = 0; i < count; ++i) {
    MoviePlayArg arg;
    arg.mFolder = scenes[i].mFolder;
    arg.mLoadDoneCallback = scenes[i].mStart;
    arg.mDoneCallback = scenes[i].mDone;
    arg.mCallbackParam = scenes[i].mValue;
    MoviePlayer::endMissing(arg);
  }
}

// Stages the waking scene at the onyon's own place and facing. An onyon whose colour has no scene
// here is left alone and is not recorded as booted.
void SingleGameSection::playOnyonStartMovie(Onyon* onyon) {
  // Only the onyons wake with a cut scene, not the pod or the ship.
  if (onyon == nullptr || onyon->mKind != Onyon::kOnyon) return;
  const char* name = nullptr;
  switch (onyon->mColour) {
    case 1: name = "g02_boot_onyonR"; break;
    case 2: name = "g1E_boot_onyonY"; break;
    case 0: name = "g20_boot_onyonB"; break;
    default: return;
  }
  MoviePlayArg arg;
  arg.mFolder = name;
  arg.mPosition = onyon->getPosition();
  arg.mAngle = onyon->getFaceDir();
  playMovie(arg);
  // Recorded whatever playMovie returned, so a scene that could not play still leaves the onyon
  // booted.
  if (playData != nullptr) playData->setBootContainer(onyon->mColour);
}

// Plays the first-meeting scene for the tuff's colour and records the colour as met. Four colours
// are staged at the tuff; colour 1 is staged at its onyon instead, and without that onyon the
// method leaves before anything is recorded.
void SingleGameSection::playMeetMovie(Tuff* tuff) {
  if (tuff == nullptr) return;
  const int colour = tuff->mColourKind;
  MoviePlayArg arg;
  arg.mPosition = tuff->getPosition();
  arg.mAngle = tuff->getFaceDir();
  switch (colour) {
    case 0: arg.mFolder = "g21_meet_bluetufflet"; break;
    case 2: arg.mFolder = "g1F_meet_yellowtufflet"; break;
    case 3: arg.mFolder = "g24_meet_blacktufflet"; break;
    case 4: arg.mFolder = "g27_meet_whitetufflet"; break;
    case 1: {
      Onyon* red = nestOf(1);
      if (red == nullptr) {
        Sys::panic(kFile, __LINE__, "No RED ONYON");
        return;
      }
      arg.mFolder = "g03_meet_redtufflet";
      arg.mPosition = red->getPosition();
      arg.mAngle = red->getFaceDir();
      break;
    }
    default: return;
  }
  playMovie(arg);
  // Meeting colour 1 ends timer 1. If a timer with another id is set, disableTimer reports the
  // mismatch.
  if (colour == 1) disableTimer(1);
  // Set after playMovie has been called, and it points at the tuff itself, not at the onyon that
  // gives colour 1 its position.
  if (moviePlayer != nullptr) moviePlayer->mTargetCreature = tuff;
  if (playData != nullptr) playData->setMeetTuff(colour);
}

// Timers.

void SingleGameSection::enableTimer(float seconds, int id) {
  if (mTimerId != 0) return;
  mTimerId = id;
  mTimerSeconds = seconds;
  mTimerArmed = true;
}

// A caller names the timer it believes is set, or passes 0 to clear any. With timer 2 set,
// disableTimer(1) panics, while disableTimer(0) and disableTimer(2) just clear it. Clearing when
// none is set is harmless.
void SingleGameSection::disableTimer(int id) {
  if (id != 0 && mTimerId != 0 && mTimerId != id) {
    Sys::panic(kFile, __LINE__, "CurrTimer (%d) : disableTimer(%d)\n", mTimerId, id);
  }
  mTimerArmed = false;
  mTimerId = 0;
}

void SingleGameSection::notifyState(std::uint32_t a, std::uint32_t b) {
  if (mCurrentState != nullptr) mCurrentState->onNotify(*this, a, b);
}

// Menus.

bool SingleGameSection::openMenu(int menuBit, cw::Screen::DispMemberBase& record) {
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  if (screens == nullptr) return false;
  switch (menuBit) {
    case kCaveInMenu: return screens->openCaveEntry(static_cast<cw::Screen::DispMemberAnaDemo&>(record));
    case kCaveMoreMenu: return screens->openCaveMoreMenu(static_cast<cw::Screen::DispMemberCaveMore&>(record));
    case kKanketuMenu: return screens->openKanketuMenu(static_cast<cw::Screen::DispMemberKanketuMenu&>(record));
    default: return false;
  }
}

// Asks the screen that belongs to the bit for its answer. 0 is returned without screens or for an
// unknown bit.
int SingleGameSection::readMenuAnswer(int menuBit) {
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  if (screens == nullptr) return 0;
  switch (menuBit) {
    case kCaveInMenu: return screens->checkCaveEntry();
    case kCaveMoreMenu: return screens->checkCaveMoreMenu();
    case kKanketuMenu: return screens->checkKanketuMenu();
    default: return 0;
  }
}

// The tuffs in both captains' formations, who go down with them.
int SingleGameSection::followingTuffs() {
  return GameStat::formationTuffs[GameStat::captainBucket(0)].total() +
         GameStat::formationTuffs[GameStat::captainBucket(1)].total();
}

// The go-deeper prompt warns of what stays on this floor: some tuffs when
// not every tuff of the floor follows, all of them when none follows
// (a floor without tuffs leaves nobody behind).
void SingleGameSection::setLeftBehind(cw::Screen::AnaDemoRecord& record, int following, int onFloor) {
  // For 10 tuffs on the floor: 10 following gives no warning, 4 following sets only the some flag,
  // and 0 following sets both flags. With 0 on the floor, 0 following counts as everyone, so
  // neither is set.
  const bool someFollow = following > 0;
  const bool allFollow = following >= onFloor;
  record.mSomeLeftBehind = allFollow ? 0 : 1;
  record.mAllLeftBehind = !someFollow && !allFollow ? 1 : 0;
}

namespace {

// The tick trace tells each go-deeper and geyser prompt as it opens: how
// many of the floor's tufflets stay behind and the warning the prompt
// shows for its record (0 none, 1 some left behind, 2 all of them).
void traceCaveMenu(const char* menu, int kind, const cw::Screen::AnaDemoRecord& record, int following, int onFloor) {
  // The trace is off in ordinary play, and then nothing is worked out or printed.
  if (!qstl::harness::tick_trace()) return;
  qstl::os::report("menu tick %" PRIu32 " %s left %d of %d warn %d\n", qstl::harness::current_tick(), menu,
                   onFloor - following, onFloor, cw::newScreen::ObjAnaDemo::warningFor(kind, record));
}

// And the answer the section takes from it.
void traceCaveAnswer(const char* menu, bool yes) {
  if (!qstl::harness::tick_trace()) return;
  qstl::os::report("menu tick %" PRIu32 " %s answer %s\n", qstl::harness::current_tick(), menu, yes ? "yes" : "no");
}

}  // namespace

void SingleGameSection::markResumeInCave() {
  if (playData == nullptr) return;
  playData->mSaveFlag = 3;
}

// Opens the prompt at a cave entrance. It marks and counts the tuffs that would go in with the
// given captain, fills the record, and takes the pause only if the menu really opened.
// pollCaveMenus reads the answer.
void SingleGameSection::openCaveInMenu(BaseItem* hole, std::uint32_t caveId, int captainNumber) {
  // The request can come again while the prompt is up; the menu bit stops it from opening and
  // pausing a second time.
  if (mIsLeaving || (mMenuFlags & kCaveInMenu) != 0) return;
  mCaveId = caveId;
  // For this one cave only tuffs of colour 0 count as going in.
  const bool onlyBlue = caveId == makeFourCharId("y_04");
  int count = 0;
  if (tuffMgr != nullptr) {
    for (int i = 0; i < tuffMgr->mMax; ++i) {
      if (!tuffMgr->isLive(i)) continue;
      Tuff& tuff = tuffMgr->mArray[i];
      const int state = tuff.getStateID();
      const bool counted = tuff.isAlive() && !isHeld(tuff) && state != 6 && state != 18 && tuff.mNavi != nullptr &&
                           tuff.mNavi->mNaviIndex == captainNumber && (!onlyBlue || tuff.mColourKind == 0);
      // The mark is cleared on live tuffs that do not count as well as set on those that do, so
      // none is left over from an earlier prompt or the other captain.
      tuff.mMoveFlags = counted ? (tuff.mMoveFlags | FakeTuff::kCaveEntryMark) : (tuff.mMoveFlags & ~FakeTuff::kCaveEntryMark);
      if (counted) ++count;
    }
  }
  mMenuTuffCount = count;
  cw::Screen::DispMemberAnaDemo record;
  record.mCaveId = caveId;
  record.mTuffletsWith = count;
  // Wild tuffs stand on the map but are not the player's, so they are taken off: 60 on the map
  // with 5 wild gives 55.
  record.mTuffletsAll = GameStat::getMapTuffs(-1) - GameStat::getWildTuffs(-1);
  if (playData != nullptr && mCourseInfo != nullptr) {
    const int course = static_cast<int>(mCourseInfo->mCourseIndex);
    record.mTreasuresGot = playData->getCaveOtakaraNum(course, caveId);
    record.mTreasuresAll = playData->getCaveOtakaraMax(course, caveId);
  }
  if (playData != nullptr) record.mCaveComplete = playData->mAllOpen ? 1 : 0;
  // From here on things are stored that hold only with an open menu. Without this return, the game
  // would stay paused with no prompt to answer.
  if (!openMenu(kCaveInMenu, record)) return;
  // A save from here on resumes inside this cave, on its first floor.
  if (playData != nullptr) {
    markResumeInCave();
    if (mCourseInfo != nullptr) playData->setCurrentCourse(static_cast<int>(mCourseInfo->mCourseIndex));
    playData->setCave(caveId, 0);
  }
  mCaveHole = hole;
  mMenuFlags |= kCaveInMenu;
  if (gameSystem != nullptr) {
    gameSystem->setPause(true, "open_caveIn", 3);
    gameSystem->setMoviePause(true, "open_caveIn");
  }
}

// The prompt at a hole inside a cave. It compares the tuffs following both captains with the
// number on the floor to choose the warning, and it uses mCaveId as set when the entrance prompt
// was filled.
void SingleGameSection::openCaveMoreMenu(BaseItem* hole) {
  if (mIsLeaving || (mMenuFlags & kCaveMoreMenu) != 0) return;
  cw::Screen::DispMemberCaveMore record;
  record.mCaveId = mCaveId;
  const int following = followingTuffs();
  const int onFloor = GameStat::getMapTuffs(-1);
  setLeftBehind(record, following, onFloor);
  if (!openMenu(kCaveMoreMenu, record)) return;
  traceCaveMenu("more", cw::newScreen::ObjAnaDemo::kDown, record, following, onFloor);
  markResumeInCave();
  // Kept until the answer comes, when pollCaveMenus hands the hole on to onNextFloorChosen.
  mMoreHole = hole;
  mMenuFlags |= kCaveMoreMenu;
  if (gameSystem != nullptr) {
    gameSystem->setPause(true, "openCaveMore", 3);
    gameSystem->setMoviePause(true, "openCaveMore");
  }
}

// The geyser's counterpart of openCaveMoreMenu, with the same warning, but a yes leads out of the
// cave.
void SingleGameSection::openKanketuMenu(BaseItem* geyser) {
  if (mIsLeaving || (mMenuFlags & kKanketuMenu) != 0) return;
  cw::Screen::DispMemberKanketuMenu record;
  record.mCaveId = mCaveId;
  const int following = followingTuffs();
  const int onFloor = GameStat::getMapTuffs(-1);
  setLeftBehind(record, following, onFloor);
  if (!openMenu(kKanketuMenu, record)) return;
  traceCaveMenu("kanketu", cw::newScreen::ObjAnaDemo::kExit, record, following, onFloor);
  markResumeInCave();
  mGeyser = geyser;
  mMenuFlags |= kKanketuMenu;
  if (gameSystem != nullptr) {
    gameSystem->setPause(true, "openKanketu", 3);
    gameSystem->setMoviePause(true, "openKanketu");
  }
}

// Reads the answer of the open prompt once per call. It returns true only when the captains are
// leaving, and the state handler has then already run, so the caller should do no more work for
// the old area. No answer and a refusal both give false.
bool SingleGameSection::pollCaveMenus() {
  // Lifts the cut-scene pause, and the game pause only when asked to.
  auto lift = [](bool pause, const char* reason) {
    if (gameSystem == nullptr) return;
    if (pause) gameSystem->setPause(false, reason, 3);
    gameSystem->setMoviePause(false, reason);
  };
  if ((mMenuFlags & kCaveInMenu) != 0) {
    switch (readMenuAnswer(kCaveInMenu)) {
      // This answer lifts the cut-scene pause but keeps the game paused. The menu bit stays set
      // too, so polling goes on until a yes or a no arrives.
      case kAnswerAll: lift(false, "cave-zenkai"); break;
      case kAnswerNo:
        lift(true, "cave-no");
        mMenuFlags &= ~kCaveInMenu;
        break;
      case kAnswerYes:
        if (playData != nullptr && naviMgr != nullptr && naviMgr->mParms != nullptr) {
          // Going in from above ground starts both captains at the full life from the parameters,
          // whatever they had left.
          playData->mNaviLife[0] = naviMgr->mParms->mNaviParms.mLife();
          playData->mNaviLife[1] = naviMgr->mParms->mNaviParms.mLife();
        }
        // The pause and the menu bit are cleared before onCaveChosen, since that call can change
        // the state, and the next state must not inherit either.
        lift(true, "cave-yes");
        mMenuFlags &= ~kCaveInMenu;
        // The entrance names its cave's information file.
        if (auto* cave = static_cast<ItemCave::Item*>(mCaveHole)) {
          onCaveChosen(cave, cave->mCaveInfoName, cave->mCaveId.mId);
        } else {
          // With no entrance object, the file name already held and the id stored when the prompt
          // opened are used.
          onCaveChosen(nullptr, mCaveFilename, mCaveId);
        }
        return true;
      default: break;
    }
    return false;
  }
  if ((mMenuFlags & kCaveMoreMenu) != 0) {
    switch (readMenuAnswer(kCaveMoreMenu)) {
      case kAnswerAll: lift(false, "more-zenkai"); break;
      case kAnswerNo:
        lift(true, "more-no");
        mMenuFlags &= ~kCaveMoreMenu;
        traceCaveAnswer("more", false);
        break;
      case kAnswerYes:
        if (playData != nullptr && naviMgr != nullptr) {
          // Between floors the captains keep the life they have, unlike at the entrance, where it
          // is filled up.
          for (int i = 0; i < 2; ++i) {
            if (Navi* navi = naviMgr->getAt(i)) playData->mNaviLife[i] = navi->mLife;
          }
        }
        lift(true, "more-yes");
        mMenuFlags &= ~kCaveMoreMenu;
        traceCaveAnswer("more", true);
        onNextFloorChosen(mMoreHole);
        return true;
      default: break;
    }
    return false;
  }
  if ((mMenuFlags & kKanketuMenu) != 0) {
    switch (readMenuAnswer(kKanketuMenu)) {
      case kAnswerNo:
        lift(true, "kank-no");
        mMenuFlags &= ~kKanketuMenu;
        traceCaveAnswer("kanketu", false);
        break;
      case kAnswerYes:
        lift(true, "kank-yes");
        mMenuFlags &= ~kKanketuMenu;
        traceCaveAnswer("kanketu", true);
        // The geyser prompt stores no captain life here, unlike the other two.
        onGeyserChosen(mGeyser);
        return true;
      default: break;
    }
  }
  return false;
}

// The falling tuffs.

void SingleGameSection::createFallTufflets() {
  Vector3f centre(0.0f, 0.0f, 0.0f);
  if (mapMgr != nullptr) mapMgr->getStartPosition(centre, 0);
  if (naviMgr != nullptr) {
    if (Navi* active = naviMgr->getActiveNavi()) centre = active->getPosition();
  }
  // The height is taken from the map below the centre, so the drop heights below count from the
  // ground and not from the captain.
  if (mapMgr != nullptr) centre.y = mapMgr->getHeight(centre);
  if (playData == nullptr) return;
  TuffContainer& stored = playData->mCaveSaveData.mFormation;
  for (int colour = 0; colour < TuffContainer::kColours; ++colour) {
    for (int stage = 0; stage < TuffContainer::kStages; ++stage) {
      const int count = stored.getCount(colour, stage);
      int born = 0;
      for (int i = 0; i < count; ++i) {
        // The draws are put in named variables to fix their order, since the order in which
        // function arguments are evaluated is not fixed, and the same seed should place the tuffs
        // the same way.
        const float r1 = random01();
        const float r2 = random01();
        const float r3 = random01();
        // The distance runs from 15 up to 55: a draw of 0.5 gives 35. The minimum keeps the tuffs
        // from landing right on the centre.
        const float radius = r1 * 40.0f + 15.0f;
        const float angle = r2 * kTwoPi;
        // The start height lies between 1620 and 1740 above the ground, so the tuffs do not all
        // arrive together.
        const Vector3f offset(radius * sinByTable(angle), r3 * 120.0f + 1620.0f, radius * cosByTable(angle));
        // The birth mode is shared by all births, so it is changed for this one call and put back
        // at once, also when the birth fails.
        const int mode = TuffMgr::sBirthMode;
        TuffMgr::sBirthMode = 2;
        Tuff* tuff = tuffMgr != nullptr ? tuffMgr->birth() : nullptr;
        TuffMgr::sBirthMode = mode;
        if (tuff == nullptr) continue;
        TuffInitArg arg(15, nullptr);
        tuff->init(&arg);
        tuff->setPosition(centre + offset, false);
        tuff->mFaceDir = random01() * kTwoPi;
        tuff->changeShape(colour);
        tuff->changeHappa(stage);
        // Straight down at a speed between 2700 and 2850: a draw of 0.5 gives -2775.
        tuff->setVelocity(Vector3f(0.0f, -(random01() * 150.0f + 2700.0f), 0.0f));
        // It falls into the day's opening scene as one of its extras.
        tuff->movie_begin(false);
        ++born;
      }
      // Only the born leave the container: a surplus the manager had no
      // room for stays stored.
      stored.getCount(colour, stage) = count - born;
    }
  }
}

// Prepares the ground for going into a cave: it saves the formation, clears the tuffs, and stores
// the hour and the state of the course. restoreTimeOfDay later gives the hour back.
void SingleGameSection::enterCaveHole(bool onlyColourZero) {
  // When only colour 0 may enter, the other colours are put into the container by colour and stage
  // and then taken off the map. This must come before the formation is saved, or they would be
  // carried into the cave as well.
  if (onlyColourZero && tuffMgr != nullptr && playData != nullptr) {
    for (int i = 0; i < tuffMgr->mMax; ++i) {
      if (!tuffMgr->isLive(i)) continue;
      Tuff& tuff = tuffMgr->mArray[i];
      if (!tuff.isAlive() || tuff.mColourKind == 0) continue;
      ++playData->mContainer.getCount(tuff.mColourKind, tuff.mHappa);
      TuffKillArg arg(0x10001);
      tuff.kill(&arg);
    }
  }
  if (tuffMgr != nullptr) {
    // The formation is saved while its tuffs still exist; the kill on the next line would leave
    // nothing to save.
    tuffMgr->caveSaveFormationTufflets(false);
    tuffMgr->killAllTuffs(1);
  }
  if (playData != nullptr && gameSystem != nullptr && gameSystem->mTimeMgr != nullptr) {
    playData->mCaveSaveData.mTime = gameSystem->mTimeMgr->mHour;
  }
  if (mCourseInfo != nullptr) saveGeneratorCache(mCourseInfo);
}

void SingleGameSection::restoreTimeOfDay() {
  if (playData != nullptr && gameSystem != nullptr && gameSystem->mTimeMgr != nullptr) {
    gameSystem->mTimeMgr->setTime(playData->mCaveSaveData.mTime);
  }
}

void SingleGameSection::openPlayHud() {
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  if (screens == nullptr) return;
  if (mInCave) {
    cw::Screen::DispMemberCave hud;
    fillCaveHud(hud);
    screens->openCave(hud, 0);
  } else {
    cw::Screen::DispMemberGround hud;
    fillGroundHud(hud);
    screens->openGround(hud);
  }
}

namespace {

// The treasure sensor: its reach, its equipment bit and the demo flag
// that records it was shown in a cave.
constexpr float kSensorRange = 900.0f;
// The index of the sensor in the found-item flags.
constexpr int kSensorItem = 8;
constexpr int kSensorShownDemo = 54;

// Fills the fields that the ground and cave records share. The money is passed in because the two
// displays show different sums. Missing managers give defaults, so the record can be filled at any
// point of the set-up.
template <typename Hud>
void fillCommonHud(Hud& hud, SingleGameSection& section, std::int32_t pokos) {
  TimeMgr* time = gameSystem != nullptr ? gameSystem->mTimeMgr : nullptr;
  // The day count starts at 0 but is shown from 1, so count 0 reads as day 1. The floor index
  // below is treated the same way.
  hud.mCounters.mDay = time != nullptr ? static_cast<std::int32_t>(time->mDayCount) + 1 : 1;
  hud.mCounters.mDayTime = time != nullptr ? time->getSunGaugeRatio() : 0.0f;
  hud.mCounters.mFieldCount = GameStat::getMapTuffs(-1);
  hud.mCounters.mOwnedTotal = GameStat::getAllTuffs(-1);
  hud.mCounters.mFloor = section.mFloorIndex + 1;
  hud.mCounters.mPokos = pokos;
  Navi* active = naviMgr != nullptr ? naviMgr->getActiveNavi() : nullptr;
  for (int i = 0; i < 2; ++i) {
    Navi* navi = naviMgr != nullptr ? naviMgr->getAt(i) : nullptr;
    if (navi == nullptr) {
      // Without this captain, the rest of the panel keeps the record's defaults.
      hud.mNavi[i].mActive = 0;
      continue;
    }
    hud.mNavi[i].mLife = navi->getLifeRatio();
    int squad = 0;
    if (tuffMgr != nullptr) {
      for (int t = 0; t < tuffMgr->mMax; ++t) {
        // Belonging to the captain is not enough: a tuff sent off to work still has its captain
        // set, but only those in a formation action count for the squad.
        if (tuffMgr->isLive(t) && tuffMgr->mArray[t].mNavi == navi && tuffMgr->mArray[t].isInFormationAction()) ++squad;
      }
    }
    hud.mNavi[i].mSquad = squad;
    // The panel in front: the steered captain's, or the shown one's while
    // no captain is steered.
    hud.mNavi[i].mActive = (active != nullptr ? active == navi : section.mPlayerViewMode == i) ? 1 : 0;
    if (playData != nullptr) {
      hud.mNavi[i].mSpray0 = playData->getDope(0);
      hud.mNavi[i].mSpray1 = playData->getDope(1);
    }
  }
  // The treasure search around the steered captain.
  if (active == nullptr) {
    hud.mSensorState = 5;
  } else if (Radar::mgr != nullptr) {
    Vector3f at;
    // The record's own distance goes in and is written back, so a search that does not set it
    // leaves the default standing.
    float distance = hud.mTreasureDistance;
    hud.mSensorState = Radar::mgr->calcNearestTreasure(active->getPosition(), kSensorRange, at, distance);
    hud.mTreasureDistance = distance;
  }
  // Every treasure found lights the lamp; the fanfare only the first time
  // it is reported on a day or floor that began with treasures.
  if (hud.mSensorState == Radar::kNoTreasure) {
    hud.mSensorLamp = 1;
    // The update methods set mAllTreasureShown after sending the record, so the first record with
    // the lamp on has this at 1 and the next ones have 0. mNoTreasurePoint keeps it at 0 where
    // there was nothing to find from the start.
    hud.mSensorFirst = section.mNoTreasurePoint == 0 && section.mAllTreasureShown == 0 ? 1 : 0;
  }
}

// The flag count is tested before the flag is read. A true result also proves that playData
// exists, and the callers use it without another test on the strength of that.
bool ownsSensor() { return playData != nullptr && kSensorItem < playData->mFoundItemFlags.mFlagCount &&
                           playData->isFoundItemFlag(kSensorItem); }

}  // namespace

void SingleGameSection::fillGroundHud(cw::Screen::DispMemberGround& hud) {
  fillCommonHud(hud, *this, playData != nullptr ? playData->mMoney : 0);
  hud.mSensorOwned = ownsSensor() ? 1 : 0;
}

void SingleGameSection::fillCaveHud(cw::Screen::DispMemberCave& hud) {
  // In a cave the display shows the money gathered there, kept apart from the total shown above
  // ground.
  fillCommonHud(hud, *this, playData != nullptr ? playData->mCaveMoney : 0);
  hud.mCounters.mCounterFlag = 1;
  const int floors = mCaveInfo != nullptr ? mCaveInfo->getFloorMax() : 0;
  // With 3 floors, index 2 is the last. Without cave information the comparison is with -1, which
  // a floor index counted from 0 does not match.
  hud.mFinalFloor = mFloorIndex == floors - 1 ? 1 : 0;
  // Owning the sensor is not enough in a cave: it must also have been introduced there, which
  // updateCaveHud records before it fills the record.
  hud.mSensorOwned = ownsSensor() && playData->isDemoFlag(kSensorShownDemo) ? 1 : 0;
}

void SingleGameSection::updateGroundHud() {
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  if (screens == nullptr) return;
  cw::Screen::DispMemberGround hud;
  fillGroundHud(hud);
  screens->updateDispMember(&hud);
  // Set only after the record has gone out, so that the fanfare is reported in exactly one record.
  if (hud.mSensorLamp != 0) mAllTreasureShown = 1;
}

void SingleGameSection::updateCaveHud() {
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  if (screens == nullptr) return;
  // A sensor owned but not yet shown in a cave flies in this frame.
  const bool introduced = ownsSensor() && !playData->isDemoFlag(kSensorShownDemo);
  if (introduced) playData->setDemoFlag(kSensorShownDemo);
  cw::Screen::DispMemberCave hud;
  fillCaveHud(hud);
  hud.mSensorJustGot = introduced ? 1 : 0;
  screens->updateDispMember(&hud);
  if (hud.mSensorLamp != 0) mAllTreasureShown = 1;
}

// Collects everything the pause pages show. The map page's part works without play data; the
// items, the money and the day rule are filled only when it exists.
void SingleGameSection::fillPauseMenuInfo(cw::Screen::DispMemberSMenuAll& record) {
  // The pages' colour order: red, yellow, blue, white, purple.
  static constexpr int kOrder[5] = {1, 2, 0, 4, 3};
  Navi* active = naviMgr != nullptr ? naviMgr->getActiveNavi() : nullptr;
  for (int k = 0; k < 5; ++k) {
    const int colour = kOrder[k];
    record.mMap.mNestCount[k] = playData != nullptr ? playData->mContainer.getColorSum(colour) : 0;
    // Counts the living tuffs of the active captain only, so the other captain's squad does not
    // appear under this colour.
    int following = 0;
    if (tuffMgr != nullptr && active != nullptr) {
      for (int i = 0; i < tuffMgr->mMax; ++i) {
        if (!tuffMgr->isLive(i)) continue;
        Tuff& tuff = tuffMgr->mArray[i];
        if (tuff.isAlive() && tuff.mNavi == active && tuff.mColourKind == colour) ++following;
      }
    }
    record.mMap.mFieldCount[k] = following;
    record.mMap.mNestExists[k] = playData != nullptr && playData->hasContainer(colour) ? 1 : 0;
  }
  record.mMap.mRemaining = GameStat::getMapTuffs(-1);
  record.mMap.mInCave = mInCave ? 1 : 0;
  record.mInCave = mInCave ? 1 : 0;
  record.mMap.mCaveId = mCaveIdCode.mId;
  // With no course the index is -1, which the page must not receive, so 0 is passed.
  record.mMap.mAreaNumber = getCurrentCourseIndex() < 0 ? 0 : getCurrentCourseIndex();
  if (playData == nullptr) return;
  record.mItem.mSprayCount0 = playData->getDope(0);
  record.mItem.mSprayCount1 = playData->getDope(1);
  record.mItem.mMaterialCount0 = playData->getDopeBerries(0);
  record.mItem.mMaterialCount1 = playData->getDopeBerries(1);
  std::int32_t equipment = 0;
  for (int i = 0; i < 12; ++i) {
    const bool owned = i < playData->mFoundItemFlags.mFlagCount && playData->isFoundItemFlag(i);
    record.mItem.mEquipmentOwned[i] = owned ? 1 : 0;
    // The equipment goes out twice: as single flags for the item page and as one bit per item for
    // the map page. Items 0 and 3 together give 9.
    if (owned) equipment |= 1 << i;
  }
  record.mMap.mEquipmentFlags = equipment;
  record.mPause.mMoneyPaid = playData->mMoney;
  record.mCave.mMoneyPaid = playData->mMoney;
  record.mCave.mCaveMoney = playData->mCaveMoney;
  // What is left is the debt less the money paid: 10000 with 2500 paid leaves 7500. The 10000
  // applies only when the constants are not there.
  const int debt = aiConstants != nullptr ? aiConstants->mParms.mDebt() : 10000;
  record.mPause.mDebtLeft = debt - playData->mMoney;
  record.mMap.mDebtLeft = debt - playData->mMoney;
  record.mItem.mSprayWindowA = playData->isDemoFlag(30) ? 1 : 0;
  record.mItem.mSprayWindowB = playData->isDemoFlag(29) ? 1 : 0;
  // The first day cannot be ended or left from the pause pages (unless the
  // player allows it).
  TimeMgr* time = gameSystem != nullptr ? gameSystem->mTimeMgr : nullptr;
  // Without a clock, the day counts as the first, so the choices stay off unless the setting
  // allows them.
  const bool firstDay = time == nullptr || time->mDayCount == 0;
  record.mChoicesDisabled = firstDay && !qstl::game_config().sunset_on_day_one ? 1 : 0;
}

void SingleGameSection::clearPelletMemory() {
  // Two memories of two sets each: entries 0 and 1 are memory 0 for kinds 3 and 4, entries 2 and 3
  // are memory 1. applyPelletMemory relies on this order.
  const int counts[4] = {PelletList::countOf(3), PelletList::countOf(4), PelletList::countOf(3), PelletList::countOf(4)};
  for (int i = 0; i < 4; ++i) {
    // At most the lists' 256 configurations, in the section's own bytes.
    const int count = counts[i] < 0 ? 0 : (counts[i] > PelletList::kMaxConfigs ? PelletList::kMaxConfigs : counts[i]);
    mPelletMemory[i].create(static_cast<std::uint16_t>(count), mPelletMemoryBytes[i]);
    mPelletMemory[i].resetAll();
  }
  mPelletMemoryUsed = 0;
}

// Writes one pellet memory into the play data and returns how many of its entries were new. An
// unknown memory number or missing play data gives 0. Running it again finds nothing new, because
// the first run has recorded the entries.
int SingleGameSection::applyPelletMemory(int memory, bool inCave, bool dictionary) {
  if (playData == nullptr || memory < 0 || memory > 1) return 0;
  int found = 0;
  for (int kind : {3, 4}) {
    // Memory 1 with kind 4 gives entry 3, and memory 0 with kind 3 gives entry 0.
    BitFlags& set = mPelletMemory[memory * 2 + (kind == 4 ? 1 : 0)];
    if (kind == 3 && inCave) continue;
    for (int i = 0; i < set.mFlagCount; ++i) {
      if (!set.isFlag(static_cast<std::uint16_t>(i))) continue;
      bool fresh = false;
      if (kind == 4) {
        // Whether the item is new has to be read before its flag is set on the next line. The
        // collected bit further down is read before remember for the same reason.
        fresh = i < playData->mFoundItemFlags.mFlagCount && !playData->isFoundItemFlag(i);
        if (i < playData->mFoundItemFlags.mFlagCount) playData->setFoundItemFlag(i);
      }
      KindCounter* first = playData->mFirstMemory.counterOf(kind);
      if (first != nullptr && i < first->mCount) {
        fresh = fresh || (first->at(i) & PelletFirstMemory::kCollected) == 0;
        playData->remember(kind, i);
        if (dictionary && fresh) {
          PelletConfigList* list = PelletList::Mgr::sInstance != nullptr ? PelletList::getConfigList(kind) : nullptr;
          PelletConfig* config = list != nullptr ? list->getConfig(i) : nullptr;
          // An entry is marked as seen only if it is new, the caller asks for it, and its
          // configuration has a place in the dictionary.
          if (config != nullptr && config->mParms.mDictionary() != 0) first->at(i) |= PelletFirstMemory::kSeen;
        }
      }
      if (fresh) ++found;
    }
  }
  return found;
}

void SingleGameSection::clearHeap() {
  if (mFloatHeap != nullptr) clearFloatMemory();
}

void SingleGameSection::queueFloatMemory() {
  // Set before the request is handed over, so a step that finishes quickly does not have its
  // result overwritten.
  mLoadRequest.mState = DvdThreadRequest::kQueued;
  Hooks::get().runOnDiscThread(&mLoadRequest, &mFloatMemoryStep);
}

const char* SingleGameSection::courseDemoName() const {
  return mCourseInfo != nullptr ? mCourseInfo->mName : nullptr;
}

void SingleGameSection::startSceneSound() { onStartPlay(); }

// A title the disc lacks is not shown. The course name that may still
// run keeps its archive.
void SingleGameSection::openCourseTitle(cw::Screen::DispMemberCourseName& record) {
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  if (screens == nullptr || screens->getSceneType() == 10014u) return;
  if (!mCourseTitleArchive.load(cw::newScreen::CourseName::getArchiveName(record.mCourseIndex))) return;
  screens->openCourseName(record);
}

void SingleGameSection::openFloorTitle(cw::Screen::DispMemberFloor& record) {
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  if (screens == nullptr || !mFloorTitleArchive.load(cw::newScreen::Floor::getArchiveName())) return;
  screens->openFloor(record);
}

SingleGame::StreamedMovie* SingleGameSection::makeStreamedMovie() { return new SingleGame::VMFPlayerMovie(); }

SingleGame::ZukanBooks* SingleGameSection::zukanBooks() {
  // One set of books is made at the first call and shared by later calls, also from another
  // section, so callers must not delete it.
  static SingleGame::ZukanBooks screens;
  return &screens;
}

EnemyBase* SingleGameSection::birthZukanEnemy(int type, EnemyBirthArg& arg) {
  return generalEnemyMgr != nullptr ? generalEnemyMgr->birth(type, arg) : nullptr;
}

bool SingleGameSection::openPauseMenuScreen(cw::Screen::DispMemberSMenuAll& record) {
  return Screen::Game2DMgr::sInstance != nullptr && Screen::Game2DMgr::sInstance->openPauseMenu(record);
}

int SingleGameSection::readPauseMenu() {
  return Screen::Game2DMgr::sInstance != nullptr ? Screen::Game2DMgr::sInstance->checkPauseMenu() : -1;
}

bool SingleGameSection::openSaveScreen(cw::Screen::DispMemberSave& record) {
  return Screen::Game2DMgr::sInstance != nullptr && Screen::Game2DMgr::sInstance->openSave(record);
}

bool SingleGameSection::isPlayRunning() const {
  // A prompt that is still open counts as not running, as do a pause and a cut scene.
  return gameSystem != nullptr && gameSystem->isFlag(GameSystem::kPlayActive) && !gameSystem->paused() &&
         !isMoviePlaying() && mMenuFlags == 0;
}

bool SingleGameSection::isSaveScreenDone() {
  // Without the screens nothing holds the floor change up.
  return Screen::Game2DMgr::sInstance == nullptr || Screen::Game2DMgr::sInstance->isSaveDone();
}

void SingleGameSection::openDownScreen(int kind) {
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->openGameOver(kind);
}

void SingleGameSection::closeDownScreen() {
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->closeGameOver();
}

void SingleGameSection::openCaveHudScreen(cw::Screen::DispMemberCave& record, int mode) {
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->openCave(record, static_cast<std::uint32_t>(mode));
}

void SingleGameSection::openGroundHudScreen(cw::Screen::DispMemberGround& record) {
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->openGround(record);
}

void SingleGameSection::openPayDeptScreen(hd::Screen::DispPayDept& record) {
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->openPayDept(record);
}

bool SingleGameSection::isPayDeptDone() {
  // Without the screens nothing holds the day up.
  return Screen::Game2DMgr::sInstance == nullptr || Screen::Game2DMgr::sInstance->isPayDeptDone();
}

bool SingleGameSection::closeAllScreens() {
  // With no screens there is nothing to close, so the answer is true and the caller is not held
  // up.
  return Screen::Game2DMgr::sInstance == nullptr || Screen::Game2DMgr::sInstance->reset();
}

// The effect holds a pointer to the captain's position, so it follows him without further calls.
// It must be pointed anew when the active captain changes, which onViewModeChanged does.
void SingleGameSection::followActiveNavi() {
  if (mAmbientEffect == nullptr || naviMgr == nullptr) return;
  if (Navi* active = naviMgr->getActiveNavi()) mAmbientEffect->mPosition = &active->mPosition;
}

void SingleGameSection::startAmbientEffect() {
  // An effect that already has an emitter is not created a second time, so the method may be
  // called repeatedly.
  if (mAmbientEffect == nullptr || mAmbientEffect->mEmitter != nullptr) return;
  followActiveNavi();
  if (mAmbientEffect->mPosition == nullptr) return;
  efx::Arg at(*mAmbientEffect->mPosition);
  mAmbientEffect->create(&at);
}

void SingleGameSection::fadeAmbientEffect() {
  if (mAmbientEffect != nullptr) mAmbientEffect->fade();
}

void SingleGameSection::giveControlTo(int naviIndex) {
  // Any index other than 1 selects the first captain.
  setPlayerViewMode(naviIndex == 1 ? kViewSecond : kViewFirst);
  applyPlayerViewMode();
}

void SingleGameSection::checkTreasurePoints() {
  mAllTreasureShown = 0;
  if (Radar::mgr == nullptr) return;
  Vector3f at;
  float distance = 0.0f;
  // The search starts at the origin with a very wide reach to cover the whole area, unlike the
  // display's sensor, which looks 900 around the captain.
  const int found = Radar::mgr->calcNearestTreasure(Vector3f(0.0f, 0.0f, 0.0f), 128000.0f, at, distance);
  if (found == Radar::kNoTreasure || found == Radar::kNoneInReach) mNoTreasurePoint = 1;
}

void SingleGameSection::openFinalResultScreen(hd::Screen::DispFinalResult& record) {
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->openFinalResult(record);
}

bool SingleGameSection::openDayEndResultScreen(hd::Screen::DispDayEndResult& record) {
  return Screen::Game2DMgr::sInstance != nullptr && Screen::Game2DMgr::sInstance->openDayEndResult(record);
}

int SingleGameSection::getDayEndResultState() {
  return Screen::Game2DMgr::sInstance != nullptr ? Screen::Game2DMgr::sInstance->getDayEndResultState() : -1;
}

bool SingleGameSection::openCaveResultScreen(hd::Screen::DispCaveResult& record) {
  return Screen::Game2DMgr::sInstance != nullptr && Screen::Game2DMgr::sInstance->openCaveResult(record);
}

int SingleGameSection::getCaveResultState() {
  return Screen::Game2DMgr::sInstance != nullptr ? Screen::Game2DMgr::sInstance->getCaveResultState() : -1;
}

int SingleGameSection::getFinalResultState() {
  return Screen::Game2DMgr::sInstance != nullptr ? Screen::Game2DMgr::sInstance->getFinalResultState() : -1;
}

void SingleGameSection::openFinalMessageScreen(cw::Screen::DispMemberFinalMessage& record) {
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->openFinalMsg(record);
}

int SingleGameSection::getFinalMessageAnswer() {
  // Without screens this gives -10, not the -1 that the other result queries use.
  return Screen::Game2DMgr::sInstance != nullptr ? Screen::Game2DMgr::sInstance->getFinalMsgState() : -10;
}

void SingleGameSection::loadFloatMemory() {
  emptyFrame(false);
  runOnDiscThreadAndWait(&mFloatMemoryStep, false);
  SectionHooks::get().endFrame();
}

// The area and its sound scene.

void SingleGameSection::onSetupFloatMap() {
  if (gameSystem != nullptr) gameSystem->mIsInCave = mInCave ? 1 : 0;
  if (mInCave) {
    Farm::farmMgr = nullptr;
    return;
  }
  const int course = mCourseInfo != nullptr ? static_cast<int>(mCourseInfo->mCourseIndex) : -1;
  // An effect left from an earlier area is released first, since the switch below overwrites the
  // pointer.
  dropAmbientEffect();
  switch (course) {
    case 0: mAmbientEffect = new efx::TTutorialSnow(); break;
    case 1: mAmbientEffect = new efx::TForestSakura(); break;
    case 3: mAmbientEffect = new efx::TLastMomiji(); break;
    // Course 2 has no ambient effect; it is listed so that it does not fall into the panic.
    case 2: break;
    default:
      if (mCourseInfo != nullptr) Sys::panic(kFile, __LINE__, "T2Assert");
      break;
  }
  MapMgr* map = makeGroundMap();
  if (map == nullptr) return;
  // The global is set before load, so code that runs during loading can already reach the map.
  mapMgr = map;
  // The map reads the course's files and makes the farms.
  map->load(mCourseInfo);
  if (gameSystem != nullptr) gameSystem->addObjectMgr(map);
  // Tested only after load, because the farms do not exist before it.
  if (Farm::farmMgr != nullptr) {
    if (gameSystem != nullptr) gameSystem->addObjectMgr(Farm::farmMgr);
    addToDebugTree(Farm::farmMgr);
  }
}

MapMgr* SingleGameSection::makeGroundMap() { return new ShapeMapMgr(); }

void SingleGameSection::dropAmbientEffect() {
  if (mAmbientEffect == nullptr) return;
  // The particle manager took the ambient emitter down with the rest.
  mAmbientEffect->mEmitter = nullptr;
  delete mAmbientEffect;
  mAmbientEffect = nullptr;
}

void SingleGameSection::onClearFloatMap() {
  if (Farm::farmMgr != nullptr) {
    Farm::farmMgr->remove();
    // The farm manager is taken out of the game system before the pointer is cleared, since the
    // pointer is what identifies it there.
    if (gameSystem != nullptr) gameSystem->removeObjectMgr(Farm::farmMgr);
    Farm::farmMgr = nullptr;
  }
  dropAmbientEffect();
}

// Courses 0 to 3 give areas 1 to 4. The first course on day 0 has its own area, 20, and an index
// above 3 falls back to 1. So course 0 gives 20 on day 0 and 1 from day 1 on.
int SingleGameSection::groundAreaId(int courseIndex, std::uint32_t day) {
  if (courseIndex == 0 && day == 0) return 20;
  if (courseIndex > 3) return 1;
  return courseIndex + 1;
}

// Gathers what the sound scene needs to know about the finished area, keeps it in mSceneRecord and
// starts the scene. The camera information is needed in both cases, the floor values only in a
// cave.
void SingleGameSection::onSetupFloatMemoryEnd() {
  StorySceneRecord record;
  const int course = mCourseInfo != nullptr ? static_cast<int>(mCourseInfo->mCourseIndex) : 0;
  fillCameraInfo(record.mInfo);
  record.mIsCave = mInCave;
  if (mInCave) {
    if (course >= 4) Sys::panic(kFile, __LINE__, "T2Assert");
    // The floor's ground material and its kind (normal, boss or rest),
    // which picks the floor's music; the cave's code picks its music row.
    Cave::FloorInfo* floor = mCaveInfo != nullptr ? mCaveInfo->getFloorInfo(mFloorIndex) : nullptr;
    // A floor without information gets 0 for both values.
    record.mInfo.mFloorValue = floor != nullptr ? floor->mParms.mAlphaType.mValue : 0;
    record.mInfo.mFloorMusic = floor != nullptr ? floor->mParms.mBetaType.mValue : 0;
    record.mInfo.mCaveId = mCaveIdCode.mId;
    record.mInfo.mFloorIndex = static_cast<std::uint8_t>(mFloorIndex);
    record.mAreaId = course + 1;
  } else {
    const std::uint32_t day =
        gameSystem != nullptr && gameSystem->mTimeMgr != nullptr ? gameSystem->mTimeMgr->mDayCount : 0;
    record.mAreaId = groundAreaId(course, day);
  }
  mSceneRecord = record;
  startSoundScene(mSceneRecord);
}

// The area's sound scene, made from the record by the sound layer's scene
// manager: a cave floor's scene or an above-ground area's. Only under a
// sound system whose game scene is free (the section's tests may run
// without one). The main music starts with the play (startSceneSound).
void SingleGameSection::startSoundScene(const StorySceneRecord& record) {
  auto* scenes = static_cast<TSGame::TufSceneMgr*>(TSSystem::SceneMgr::sInstance);
  // A scene that is still current blocks the new one, so the old area's scene has to be gone
  // before this is called.
  if (scenes == nullptr || scenes->getGlobalScene() == nullptr || scenes->getCurrentScene() != nullptr) return;
  if (record.mIsCave) {
    TSGame::CaveFloorInfo info = record.mInfo;
    info.mKind = static_cast<std::uint8_t>(record.mAreaId);
    mSoundScene = scenes->newScene(info);
  } else {
    // Above ground only the listeners and the map's box of the record.
    TSGame::SceneInfo info = static_cast<const TSGame::SceneInfo&>(record.mInfo);
    info.mKind = static_cast<std::uint8_t>(record.mAreaId);
    mSoundScene = scenes->newScene(info);
  }
  if (mSoundScene == nullptr) return;
  // Waits until the scene's data is loaded, so startSceneSound finds it ready.
  mSoundScene->loadAndWait();
  // The story's sounds are heard from the first captain's camera.
  if (TSM::ObjCalcBase::getInstance() != nullptr) TSM::setListenerCamera(0);
}

void SingleGameSection::onSetupFixMemoryEnd() {
  // mCaveLost is made once and then kept, so a repeated set-up does not make a second one.
  if (mCaveLost != nullptr || playData == nullptr) return;
  // The copy is taken for its layout and then emptied, so it matches mCaveCrop entry for entry
  // without its contents.
  mCaveLost = playData->mCaveCrop.clone();
  if (mCaveLost != nullptr) mCaveLost->clear();
}

}  // namespace Game
