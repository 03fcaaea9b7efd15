// The story's file screen: a file chosen on the card (or a new game),
// then the play goes on where that file's save says.
#include <cstdio>

#include "Game/GameSystem.h"
#include "Game/MoviePlayer.h"
#include "Game/Particle2dMgr.h"
#include "Game/PlayData.h"
#include "Game/SingleGameStates.h"
#include "Game/StageList.h"
#include "Game/TimeMgr.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Screen/Game2DMgr.h"
#include "TSM/StateScene.h"
#include "bos/bosFileSelectMgr.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"

namespace Game {
namespace SingleGame {

namespace {

// Runs the file screen in a heap of its own and turns its answer into the next state. The first
// exec makes the heap and queues loadJob on the disc thread; later calls wait until the request
// reads kDone, start the screen once, then update it until it finishes. A new or loaded file goes
// to resume, which picks the next state from the play data's save flag, while a cancel asks the
// section to exit. cleanup destroys the heap and makes its parent current again.
constexpr const char* kFile = "singleGS_File";

bos::FileSelect::TMgr* fileScreen() { return bos::FileSelect::TMgr::sInstance; }

void clear2dParticles() {
  if (TParticle2dMgr::sInstance != nullptr) TParticle2dMgr::sInstance->killAll();
}

// 1 for 60 frames a second, 2 for 30; only a system with a display paces
// its frames.
void setFrameRate(int rate) {
  if (sys != nullptr && sys->mDisplay != nullptr) sys->setFrameRate(rate);
}

}  // namespace

FileState::FileState() : State(kFileState) {
  mPad = new Controller(Controller::kPort1);
  mPad3 = new Controller(Controller::kPort3);
}

FileState::~FileState() {
  delete mPad;
  delete mPad3;
}

// Only arms the flags: the heap and the load wait for the first exec, which mFirstFrame lets
// through once.
void FileState::init(SingleGameSection& section, void*) {
  if (moviePlayer != nullptr) moviePlayer->stop();
  mFirstFrame = true;
  mStarted = false;
  section.startBlackWipe(1.0f);
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->reset();
  setFrameRate(1);
  if (playData != nullptr) playData->mNaviDownFlags = 0;
}

void FileState::loadJob() {
  TSM::createStateScene(kSoundScene);
  TSM::startStateScene();
  // Tells cleanup there is a scene to release; a state left before the job got here has none.
  mHasSoundScene = true;
  bos::FileSelect::TMgr* screen = bos::FileSelect::TMgr::createInstance();
  if (screen != nullptr) {
    screen->mScreen.loadResource();
    screen->mCardErrorMgr.mScreen.loadResource(mHeap);
    if (sys != nullptr && sys->mCardMgr != nullptr) sys->mCardMgr->loadResource(mHeap);
    screen->setController(mPad);
  }
  // Reset while the load is still running, so before exec can start the screen: what a chosen file
  // brings in later is not wiped.
  if (playData != nullptr) playData->reset();
}

void FileState::exec(SingleGameSection& section) {
  if (mFirstFrame) {
    // Kept before the new heap becomes current, since cleanup has to make this one current again.
    mParentHeap = QKRHeap::getCurrentHeap();
    mHeap = QKRExpHeap::create(0xFFFFFFFFu, mParentHeap, false);
    if (mHeap == nullptr) {
      // mFirstFrame is still true here, so if panic returns, the next exec tries to make the heap
      // again.
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
    QKRHeap::makeCurrent(mHeap);
    // Marked queued before the job is handed over, so a kDone left by an earlier load cannot be
    // taken for this one on the next exec.
    section.mLoadRequest.mState = DvdThreadRequest::kQueued;
    BaseGameSection::Hooks::get().runOnDiscThread(&section.mLoadRequest, &mLoadJob);
    mFirstFrame = false;
    return;
  }
  if (mHeap == nullptr) return;
  // The screen starts once its resources are in.
  if (!mStarted) {
    if (section.mLoadRequest.mState != DvdThreadRequest::kDone) return;
    if (fileScreen() == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
    fileScreen()->start();
    mStarted = true;
  }
  if (TParticle2dMgr::sInstance != nullptr) TParticle2dMgr::sInstance->update();
  section.updateWorld();
  bos::FileSelect::TMgr* screen = fileScreen();
  if (screen == nullptr) return;
  screen->update();
  if (!screen->isFinish()) return;
  switch (screen->mResult) {
    case bos::FileSelect::TMgr::kNewGame:
      // A new game differs from a loaded one only in its day count; both then go on through
      // resume.
      if (gameSystem != nullptr && gameSystem->mTimeMgr != nullptr) gameSystem->mTimeMgr->mDayCount = 0;
      [[fallthrough]];
    case bos::FileSelect::TMgr::kLoaded:
      clear2dParticles();
      resume(section);
      break;
    case bos::FileSelect::TMgr::kCancelled:
      // Back to the title's menu.
      section.requestExit();
      break;
    default:
      break;
  }
}

// Without play data the flag counts as 0, the opening movie. The arguments are locals passed by
// address and end with their case, so the state entered must copy what it needs in init, as
// LoadState and MovieState do.
void FileState::resume(SingleGameSection& section) {
  const int saveFlag = playData != nullptr ? playData->mSaveFlag : 0;
  switch (saveFlag) {
    case 0: {
      MovieArg opening(0);
      transit(section, kMovieState, &opening);
      break;
    }
    case 1:
      transit(section, kSelectState, nullptr);
      break;
    case 2: {
      section.startBlackWipe(4.0f);
      section.mCourseInfo = playData->getCurrentCourseInfo();
      if (section.mCourseInfo == nullptr) {
        Sys::panic(kFile, __LINE__, "T2Assert");
        return;
      }
      // Both low bits must be set: flags of 3 pass 2 on to the load, while 0, 1 or 2 pass 1.
      const bool bothDown = (playData->mNaviDownFlags & 0x3) == 0x3;
      LoadArg load(0, 1, 0, bothDown ? 2 : 1);
      transit(section, kLoadState, &load);
      break;
    }
    case 3: {
      const CaveSaveData& cave = playData->mCaveSaveData;
      section.mCourseInfo = playData->getCurrentCourseInfo();
      if (section.mCourseInfo == nullptr) {
        Sys::panic(kFile, __LINE__, "T2Assert");
        return;
      }
      // LoadState takes the floor and the cave's id from the section for its title, so they must
      // be in place before the transit.
      section.mFloorIndex = cave.mFloor;
      section.mCaveIdCode = cave.mCurrentCave;
      section.mCaveId = cave.mCurrentCave.mId;
      section.mInCave = true;
      const char* info = section.mCourseInfo->getCaveInfoFilename(cave.mCurrentCave.mId);
      // A null name must not reach %s, so it is written as empty text; a name too long for the
      // buffer is cut and still terminated.
      std::snprintf(section.mCaveFilename, sizeof section.mCaveFilename, "%s", info != nullptr ? info : "");
      section.restoreTimeOfDay();
      LoadArg load(1, 1, 0, 0);
      transit(section, kLoadState, &load);
      break;
    }
    case 4: {
      EndingArg ending(1);
      transit(section, kEndingState, &ending);
      break;
    }
    default: {
      char message[40];
      // The longest text is 18 characters, 11 for the lowest int and 2 more, 32 bytes with the
      // terminator, so 40 are enough.
      std::snprintf(message, sizeof message, "unknown saveFlag (%d)\n", saveFlag);
      Sys::panic(kFile, __LINE__, message);
      break;
    }
  }
}

void FileState::draw(SingleGameSection&, Graphics& graphics) {
  // Until exec has started the screen, the disc thread may still be building it.
  if (mHeap == nullptr || !mStarted) return;
  graphics.mPerspGraph.setPort();
  if (TParticle2dMgr::sInstance != nullptr) TParticle2dMgr::sInstance->draw(1);
  graphics.setOrtho2D();
  if (fileScreen() != nullptr) fileScreen()->draw();
  if (TParticle2dMgr::sInstance != nullptr) TParticle2dMgr::sInstance->draw(0);
}

void FileState::cleanup(SingleGameSection&) {
  if (mHasSoundScene) TSM::releaseStateScene();
  mHasSoundScene = false;
  // The screen goes with the heap it was made in.
  if (mHeap != nullptr) {
    mHeap->destroy();
    mHeap = nullptr;
  }
  // exec left the state's heap current, and that heap is now gone, so allocations need the parent
  // back.
  if (mParentHeap != nullptr) QKRHeap::makeCurrent(mParentHeap);
  mStarted = false;
  // Takes back the 60 frames a second that init asked for.
  setFrameRate(2);
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->reset();
}

}  // namespace SingleGame
}  // namespace Game
