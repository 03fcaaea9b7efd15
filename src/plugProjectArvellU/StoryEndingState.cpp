// The story's endings: after the debt the first ending movie, the staff
// roll, the final result and the question whether to go on; after every
// treasure the second ending movie and the final result. The day's crops
// and records are entered first, the completion flags and the resume
// point are set.
#include "Game/BirthMgr.h"
#include "Game/GameSystem.h"
#include "Game/Highscore.h"
#include "Game/PlayCommonData.h"
#include "Game/MoviePlayer.h"
#include "Game/Navi.h"
#include "Game/Particle2dMgr.h"
#include "Game/PelletList.h"
#include "Game/PlayData.h"
#include "Game/SingleGameStates.h"
#include "Game/TimeMgr.h"
#include "Game/VMFPlayer.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "Screen/Game2DMgr.h"
#include "TSM/StateScene.h"
#include "cw/DispMembers.h"
#include "qstl/game_hooks.h"
#include "hd/FinalResult.h"
#include "hd/DispMembers.h"
#include "sysVTU/CommonSaveData.h"
#include "sysVTU/Controller.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"

namespace Game {
namespace SingleGame {

namespace {
// Each ending has its own bit in the shared completion flags, so seeing one never hides the other.
constexpr std::uint8_t kDebtEndingSeen = PlayCommonData::kDebtEndingSeen;
constexpr std::uint8_t kAllTreasuresSeen = PlayCommonData::kCompletionEndingSeen;

// Sets the bit with an OR, so a bit from the other ending stays, and marks the common data as
// changed even when the bit was set already. Without a system or common data it does nothing.
void markCompletion(std::uint8_t bit) {
  CommonSaveData* common = sys != nullptr ? sys->getCommonSaveData() : nullptr;
  if (common == nullptr) return;
  common->mChanged = 1;
  common->mCompletionFlags |= bit;
}
}  // namespace

// Enters the crop into playData and adds to mMoney as it goes; the caller decides whether that sum
// is kept. The crop itself is left as it was, so a second call with the same crop would add the
// money again.
void recordCrops(SingleGameSection&, PelletCropMemory& crops, bool) {
  if (playData == nullptr) return;
  // Every treasure and item carried home today is collected for good and
  // its value is paid in.
  const int kinds[2] = {PelletList::kOtakara, PelletList::kItem};
  for (int kind : kinds) {
    KindCounter* counter = crops.counterOf(kind);
    if (counter == nullptr) continue;
    // A missing list or config only skips the money; the item is still remembered.
    PelletConfigList* list = PelletList::Mgr::sInstance != nullptr ? PelletList::getConfigList(kind) : nullptr;
    for (int i = 0; i < counter->mCount; ++i) {
      if (counter->mData[i] == 0) continue;
      playData->remember(kind, i);
      PelletConfig* config = list != nullptr ? list->getConfig(i) : nullptr;
      // The value counts per piece: a config worth 100 with a count of 2 adds 200.
      if (config != nullptr) playData->mMoney += config->mParms.mMoney() * counter->mData[i];
    }
  }
}

// The pad lives as long as the state object, not one visit: init only hands it to the 2D screens
// and the destructor deletes it.
EndingState::EndingState() : State(kEndingState) { mPad = new Controller(Controller::kPort1); }

EndingState::~EndingState() { delete mPad; }

// Resets what an earlier visit left behind. Only the flags are copied out of the argument, and a
// null argument means the debt ending with its full sequence.
void EndingState::init(SingleGameSection& section, void* arg) {
  mPhase = 0;
  mMovieHeap = nullptr;
  mParentHeap = nullptr;
  mFlags = arg != nullptr ? static_cast<EndingArg*>(arg)->mFlags : 0;
  if (Screen::Game2DMgr::sInstance != nullptr) Screen::Game2DMgr::sInstance->setGamePad(mPad);
  mPlayer = nullptr;
  mWaiting = 0;
  for (int i = 0; i < kRecordCount; ++i) {
    mRecordValues[i] = 0;
    // Values of 0 and ranks of -1 are what the result screen gets if no records are entered.
    mRecordRanks[i] = -1;
  }
  mHasSoundScene = false;
  if ((mFlags & EndingArg::kMessageOnly) == 0 && playData != nullptr) {
    // recordCrops pays the crop's value into mMoney, so the sum is put back afterwards and only
    // the collected entries remain. The crop is cleared after it has been read, never before.
    const std::int32_t money = playData->mMoney;
    recordCrops(section, playData->mTodayCrop, false);
    playData->mMoney = money;
    playData->mTodayCrop.clear();
    playData->computeDayEndTallies();
    playData->shiftDayEndTallies();
    DeathMgr::mergeDayIntoTotal();
  }
  // Whatever follows the ending starts with both captains up.
  if (playData != nullptr) playData->mNaviDownFlags = 0;
  if (naviMgr != nullptr) naviMgr->clearDeadList();
}

// Sets up the sound scene and, unless only the message is wanted, enters the records. exec stays
// in phase 1 until the load request is done.
void EndingState::loadJob() {
  TSM::createStateScene((mFlags & EndingArg::kCompletion) != 0 ? TSM::StateScene::kEndingComplete
                                                                : TSM::StateScene::kEndingDebt);
  TSM::startStateScene();
  mHasSoundScene = true;
  onLoadFinished();
  if ((mFlags & EndingArg::kMessageOnly) == 0) {
    DeathMgr::mergeDayIntoTotal();
    enterRecords();
  }
}

// Fills mRecordValues and mRecordRanks for openFinalResult. The completion flag picks table set B,
// otherwise A, and the day count falls back to 0 without a time manager.
void EndingState::enterRecords() {
  static_assert(kRecordCount == PlayCommonData::kStoryRecords, "one record a category");
  CommonSaveData* common = sys != nullptr ? sys->getCommonSaveData() : nullptr;
  if (common == nullptr) return;
  const int days = gameSystem != nullptr && gameSystem->mTimeMgr != nullptr ? static_cast<int>(gameSystem->mTimeMgr->mDayCount) : 0;
  if ((mFlags & EndingArg::kCompletion) != 0) {
    common->entryStoryScoresB(days, mRecordValues, mRecordRanks);
  } else {
    common->entryStoryScoresA(days, mRecordValues, mRecordRanks);
  }
}

// A movie plays by the display's retraces (in a headless run, by the
// retraces its frames stand for): from its load to its end its frames are
// kept out of the game's ticks, so the result and the world map come at the
// same tick in every run.
void EndingState::loadMovie(SingleGameSection&, int movie) {
  // The flag keeps enter and leave paired: a second load before the leave does not enter twice.
  if (!mOutsideTicks) {
    qstl::game_hooks::section_nonsim_enter();
    mOutsideTicks = true;
  }
  if (mPlayer != nullptr) mPlayer->load(movie);
  mWaiting = 1;
}

// May be called at any time; it does nothing unless loadMovie entered before, which lets cleanup
// call it without checking.
void EndingState::leaveMovieFrames() {
  if (!mOutsideTicks) return;
  mOutsideTicks = false;
  qstl::game_hooks::section_nonsim_leave();
}

// Meant to be polled once per exec: it updates the player, starts the movie once loaded, and
// returns true at the end. Without a player it returns true at once, so the ending moves on
// without its movies.
bool EndingState::movieFinished() {
  if (mPlayer == nullptr) {
    leaveMovieFrames();
    return true;
  }
  mPlayer->update();
  if (mWaiting != 0) {
    if (mPlayer->isLoadFinished()) {
      mWaiting = 0;
      // The start always costs one more call, since the end is only tested once mWaiting is 0.
      mPlayer->start();
    }
    return false;
  }
  if (!mPlayer->isFinished()) return false;
  leaveMovieFrames();
  return true;
}

void EndingState::stopMovie() {
  if (mPlayer != nullptr) mPlayer->stop();
}

// Kind 0 shows the debt tables and kind 1 the completion tables, matching the set enterRecords
// wrote to. Without common data the table pointers stay null.
void EndingState::openFinalResult(SingleGameSection& section, int kind) {
  // The images go with the movie heap, the current one.
  CommonSaveData* common = sys != nullptr ? sys->getCommonSaveData() : nullptr;
  const Highscore* tables[kRecordCount] = {};
  for (int c = 0; c < kRecordCount && common != nullptr; ++c) {
    tables[c] = kind == 1 ? &common->getStoryScoresB(c) : &common->getStoryScoresA(c);
  }
  hd::Screen::FinalResultImage* images = hd::Screen::makeFinalResultImages(mRecordValues, mRecordRanks, tables);
  hd::Screen::DispFinalResult record(images, kind, mMovieHeap);
  section.openFinalResultScreen(record);
  TSM::startStateMainSeq();
  if (playData != nullptr) playData->leaveCave();
}

void EndingState::openFinalMessage(SingleGameSection& section) {
  cw::Screen::DispMemberFinalMessage record;
  section.openFinalMessageScreen(record);
}

// Runs one step of the sequence per call. The debt ending goes through phases 0 to 7, completion
// through 0, 1, 2, 8 and 10, and message only jumps from 1 to 6.
void EndingState::exec(SingleGameSection& section) {
  if (mMovieHeap == nullptr && mPhase != 0) return;
  section.updateWorld();
  Screen::Game2DMgr* screens = Screen::Game2DMgr::sInstance;
  if (screens != nullptr) screens->update();
  TParticle2dMgr* particles = TParticle2dMgr::sInstance;
  switch (mPhase) {
    case 0:
      if ((mFlags & EndingArg::kMessageOnly) == 0) section.clearHeap();
      mParentHeap = QKRHeap::getCurrentHeap();
      mMovieHeap = QKRExpHeap::create(0xFFFFFFFFu, mParentHeap, false);
      // The phase is still 0 here, so the next call tries again.
      if (mMovieHeap == nullptr) return;
      // From here on allocations from the current heap land in the movie heap, until cleanup makes
      // the parent current again.
      QKRHeap::makeCurrent(mMovieHeap);
      mPlayer = section.makeStreamedMovie();
      if (mPlayer != nullptr) mPlayer->createHeap(mMovieHeap);
      mPhase = 1;
      // Set before the job is handed over, so that phase 1 cannot take a kDone from an earlier
      // request for this one.
      section.mLoadRequest.mState = DvdThreadRequest::kQueued;
      BaseGameSection::Hooks::get().runOnDiscThread(&section.mLoadRequest, &mLoadJob);
      break;
    case 1:
      if (section.mLoadRequest.mState != DvdThreadRequest::kDone) break;
      if ((mFlags & EndingArg::kMessageOnly) != 0) {
        mPhase = 6;
        openFinalMessage(section);
        TSM::startStateMainSeq();
      } else {
        mPhase = 2;
      }
      break;
    case 2:
      if ((mFlags & EndingArg::kCompletion) != 0) {
        loadMovie(section, kEnding2);
        mPhase = 8;
      } else {
        loadMovie(section, kEnding1);
        mPhase = 3;
      }
      break;
    case 3:
      if (!movieFinished()) break;
      stopMovie();
      mPhase = 4;
      loadMovie(section, kStaffRoll);
      break;
    case 4:
      if (!movieFinished()) break;
      stopMovie();
      mPhase = 5;
      openFinalResult(section, 0);
      markCompletion(kDebtEndingSeen);
      if (playData != nullptr) {
        // Index 3 exists only with at least four courses, and it opens only if course 2 is open
        // already.
        if (playData->getCourseCount() > 3 && playData->isCourseOpen(2)) playData->openCourse(3);
        playData->mClearFlags |= 1;
        playData->mSaveFlag = 4;
        playData->mCaveSaveData.mInCave = 0;
      }
      break;
    case 5:
      if (particles != nullptr) particles->update();
      if (section.getFinalResultState() != 0) {
        mPhase = 6;
        openFinalMessage(section);
      }
      break;
    case 6: {
      if (particles != nullptr) particles->update();
      // Any answer other than stop or go on keeps the phase at 6, so the question stays up and is
      // asked again next call.
      const int answer = section.getFinalMessageAnswer();
      if (answer == kStop) {
        section.requestExit();
      } else if (answer == kGoOn) {
        TSM::stopStateMainSeq(30);
        if (screens != nullptr) screens->reset();
        mPhase = 7;
        loadMovie(section, kOpening2);
      }
      break;
    }
    case 7:
      if (!movieFinished()) break;
      stopMovie();
      // Going on reaches the select state only after one more movie has ended.
      transit(section, kSelectState, nullptr);
      return;
    case 8:
      if (!movieFinished()) break;
      stopMovie();
      openFinalResult(section, 1);
      markCompletion(kAllTreasuresSeen);
      if (playData != nullptr) {
        playData->mClearFlags |= 2;
        playData->mSaveFlag = 1;
        playData->mCaveSaveData.mInCave = 0;
      }
      mPhase = 10;
      break;
    case 10:
      if (particles != nullptr) particles->update();
      // Completion asks no question: closing the result leads straight to the select state.
      if (section.getFinalResultState() != 0) transit(section, kSelectState, nullptr);
      return;
    default:
      break;
  }
}

// The movie is drawn first so that the 2D screens lie over it. Nothing is drawn until phase 0 has
// made the heap.
void EndingState::draw(SingleGameSection& section, Graphics& graphics) {
  if (mMovieHeap == nullptr) return;
  if (mPlayer != nullptr) mPlayer->draw(graphics);
  graphics.mPerspGraph.setPort();
  graphics.mOrthoGraph.setPort();
  section.draw2DScreens(graphics);
  graphics.mPerspGraph.setPort();
}

// Also covers leaving in the middle of a movie: the ticks are resumed and the movie is stopped
// before its heap is freed. The sound scene is released only if loadJob created it, and cleared
// pointers make a second call harmless to the heap.
void EndingState::cleanup(SingleGameSection&) {
  leaveMovieFrames();
  if (mHasSoundScene) TSM::releaseStateScene();
  mHasSoundScene = false;
  stopMovie();
  mPlayer = nullptr;
  if (mMovieHeap != nullptr) {
    mMovieHeap->freeAll();
    mMovieHeap->destroy();
    mMovieHeap = nullptr;
  }
  if (mParentHeap != nullptr) QKRHeap::makeCurrent(mParentHeap);
}

}  // namespace SingleGame
}  // namespace Game
