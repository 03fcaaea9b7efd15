// File: bos/bosScreenFileSelect_Mgr.h
//
// The file-select screen with the machine that drives it: choosing one of
// the three files, loading it, deleting a file, copying a file onto
// another, and reacting to the memory card meanwhile. When it has come
// back to Standby by itself its exit code tells why:
//   1 the card went away   2 a card task failed otherwise
//   3 a file with data was chosen and loaded   4 an empty file was chosen
//   5 the player left with B
// Card work is queued on the game's card manager and polled once a frame.
// Game thread.
#pragma once

#include <cstdint>

#include "Game/StateMachine.h"
#include "bos/bosForwardingState.h"
#include "bos/bos2DGraph.h"
#include "bos/bosScreenFileSelect.h"

class Controller;

namespace bos::FS {

class TMgr;

class FSMState : public bos::ForwardingState<TMgr> {
 public:
  using ForwardingState::ForwardingState;
};

using FSMStateMachine = Game::StateMachine<TMgr>;

class TMgr : public Screen::FileSelect::TMainScreen {
 public:
  enum StateId : int {
    kStandby = 0,
    kOpenScene,
    kCheckData,
    kDecideData,
    kSelectData,
    kDataBroken,
    kNowDelete,
    kDoYouDelete,
    kWhichDataDoYouCopyTo,
    kFailToDelete,
    kFinishDelete,
    kDoYouOverwrite,
    kFailToCopy,
    kNowCopy,
    kFinishCopy,
    kStateCount,
  };
  enum ExitCode : std::int32_t { kCardGone = 1, kTaskFailed = 2, kLoaded = 3, kEmptyChosen = 4, kCancelled = 5 };

  TMgr();
  ~TMgr() override;

  void setController(Controller* controller);
  void setPlayerHeaders(const Game::MemoryCard::PlayerHeader* headers);
  // Card watch on, then the opening.
  void start();
  void update() override;
  void draw() override;
  bool isFinish() const { return mCurrentState != nullptr && mCurrentState->mId == kStandby; }
  void end(int code);
  void reset();
  int getStateID() const;
  void checkCardGone();

  bool isFileEmpty(int file) const { return mRecords[file].isEmpty(); }

  FSMState* getCurrState() const { return mCurrentState; }
  void setCurrState(Game::FSMState<TMgr>* state) { mCurrentState = static_cast<FSMState*>(state); }
  void transit(int id) { mMachine->transit(this, id, nullptr); }

  std::uint32_t mTaskTimer = 0;
  std::uint32_t mTaskTime = 0;
  Controller* mController = nullptr;
  TPadCursor mPadCursor;
  std::int32_t mFileIndex = 0;
  std::int32_t mCopyDest = 0;
  std::int32_t mExitCode = 0;
  std::int32_t mWatchCard = 0;
  FSMStateMachine* mMachine = nullptr;
  FSMState* mCurrentState = nullptr;
};

}  // namespace bos::FS
