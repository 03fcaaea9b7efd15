// File: bos/bosFileSelectMgr.h
//
// Everything between starting the single-player game and playing it: a
// memory card with a usable save file in slot A, the summaries of the
// three player files, the file-select screen, and the card-error dialogs
// whenever the card is missing or unusable. Once done it rests in Standby
// with a result for its caller:
//   1 play a new game (an empty file, or on without saving)
//   2 a saved game was loaded into the play data   3 cancelled
// One instance at a time, tied to the heap that made it. A disc error
// drops a running flow back to Standby (not finished) and starts it again
// from the card check when the disc is back. Game thread; card commands
// run on the card manager's task and are polled.
#pragma once

#include <cstdint>

#include "Game/StateMachine.h"
#include "bos/bosForwardingState.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "bos/bosCardErrorMgr.h"
#include "bos/bosScreenFileSelect_Mgr.h"

namespace bos::FileSelect {

class TMgr;

class FSMState : public bos::ForwardingState<TMgr> {
 public:
  using ForwardingState::ForwardingState;
};

using FSMStateMachine = Game::StateMachine<TMgr>;

class TMgr : public QKRDisposer {
 public:
  enum StateId : int {
    kStandby = 0,
    kEmptyUpdate,
    kMountCheck,
    kGetPlayerHeader,
    kCardError,
    kScreenFileSelect,
    kStateCount,
  };
  enum Result : std::int32_t { kNone = 0, kNewGame = 1, kLoaded = 2, kCancelled = 3 };

  static TMgr* createInstance();
  static TMgr* sInstance;
  ~TMgr() override;

  void start();
  void update();
  void draw();
  bool isFinish() const;
  int getStateID() const;
  void reset();
  // The run ends with the result.
  void finish(int result);
  void onDvdErrorBegin();
  void onDvdErrorEnd();
  // The screen and the dialogs read this pad.
  void setController(Controller* controller);

  FSMState* getCurrState() const { return mCurrentState; }
  void setCurrState(Game::FSMState<TMgr>* state) { mCurrentState = static_cast<FSMState*>(state); }

  FS::TMgr mScreen;
  CardError::TMgr mCardErrorMgr;
  Game::MemoryCard::PlayerHeader mPlayerHeaders[3] = {};
  std::int32_t mResult = kNone;
  bool mIsSuspended = false;
  FSMStateMachine* mMachine = nullptr;
  FSMState* mCurrentState = nullptr;

 private:
  TMgr();
};

}  // namespace bos::FileSelect
