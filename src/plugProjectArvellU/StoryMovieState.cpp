// The opening movie of a new game, then the first course's load.
#include "Game/SingleGameStates.h"
#include "Game/StageList.h"
#include "Game/VMFPlayer.h"
#include "Quarto/QKernel/QKRExpHeap.h"
#include "qstl/game_hooks.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"

namespace Game {
namespace SingleGame {

namespace {
constexpr const char* kFile = "singleGS_Movie";
}

// The movie loads on the disc thread and paces its pictures by the
// display's retraces (in a headless run, by the retraces its frames stand
// for): the frames it plays are kept out of the game's ticks (as a load's
// are), so a replay or the other machine of a match reaches the first
// course at the same tick however fast the movie ran.
void MovieState::leaveMovieFrames() {
  if (!mOutsideTicks) return;
  mOutsideTicks = false;
  qstl::game_hooks::section_nonsim_leave();
}

MovieState::MovieState() : State(kMovieState) { mPad = new Controller(Controller::kPort1); }

MovieState::~MovieState() { delete mPad; }

void MovieState::init(SingleGameSection& section, void* arg) {
  qstl::game_hooks::section_nonsim_enter();
  mOutsideTicks = true;
  mParentHeap = QKRHeap::getCurrentHeap();
  mMovieHeap = QKRExpHeap::create(0xFFFFFFFFu, mParentHeap, false);
  if (mMovieHeap != nullptr) {
    QKRHeap::makeCurrent(mMovieHeap);
    mPlayer = section.makeStreamedMovie();
    if (mPlayer != nullptr) {
      mPlayer->createHeap(mMovieHeap);
      mPlayer->load(0);
    }
  }
  mStarted = 0;
  if (arg == nullptr) {
    Sys::panic(kFile, __LINE__, "T2Assert");
    return;
  }
  mKind = static_cast<MovieArg*>(arg)->mKind;
}

void MovieState::exec(SingleGameSection& section) {
  if (mMovieHeap == nullptr || mPlayer == nullptr) return;
  mPlayer->update();
  if (mStarted == 0) {
    if (mPlayer->isLoadFinished()) {
      mStarted = 1;
      mPlayer->start();
    }
    return;
  }
  const bool skipped = mPad != nullptr && (mPad->mButton.mTrigger & kStartButton) != 0;
  if (!skipped && !mPlayer->isFinished()) return;
  leaveMovieFrames();
  section.startBlackWipe(4.0f);
  section.mCourseInfo = stageList != nullptr ? stageList->getCourseInfo(0) : nullptr;
  LoadArg load(0, 1, 0, 5);
  transit(section, kLoadState, &load);
}

void MovieState::draw(SingleGameSection&, Graphics& graphics) {
  if (mMovieHeap != nullptr && mPlayer != nullptr) mPlayer->draw(graphics);
}

void MovieState::cleanup(SingleGameSection&) {
  leaveMovieFrames();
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

// The game's streamed-movie player behind the states' interface.

namespace Game {
namespace SingleGame {

VMFPlayerMovie::VMFPlayerMovie() { mPlayer = new VMFPlayer(); }

void VMFPlayerMovie::createHeap(QKRHeap* parent) {
  if (mPlayer != nullptr) mPlayer->createHeap(parent);
}

void VMFPlayerMovie::load(int index) {
  if (mPlayer != nullptr) mPlayer->load(index);
}

bool VMFPlayerMovie::isLoadFinished() { return mPlayer != nullptr && mPlayer->isLoadFinished(); }

void VMFPlayerMovie::start() {
  if (mPlayer != nullptr) mPlayer->start();
}

bool VMFPlayerMovie::isFinished() { return mPlayer == nullptr || mPlayer->isFinished(); }

void VMFPlayerMovie::stop() {
  if (mPlayer != nullptr) mPlayer->stopAndRelease();
}

void VMFPlayerMovie::update() {
  if (mPlayer != nullptr) mPlayer->update();
}

void VMFPlayerMovie::draw(Graphics& graphics) {
  if (mPlayer != nullptr) mPlayer->draw(graphics);
}

}  // namespace SingleGame
}  // namespace Game
