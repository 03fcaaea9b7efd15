// File: bos/bosSaveMgr.h
//
// The save flow every save of the game runs through, frame by frame: the
// save question (and, declined, whether to go on), the card check, the
// three player headers, the serial check of the card the game came from,
// the write of the player data, the option block or both under the
// now-saving message, the saved message and a result:
//   0 saved, 1 cancelled with B, 2 not saved and go on, 3 not saved and
//   stop, 4 the card-error flow gave up (with askAgainAfterCardError 0).
// Its window is the save menu; card problems go to the card-error flow in
// its save mode. One instance at a time, tied to the heap that made it.
// Game thread; the card work runs on the card manager's task and is polled.
#pragma once

#include <cstdint>

#include "Game/StateMachine.h"
#include "bos/bosCardErrorMgr.h"
#include "bos/bosScreenSaveMenu.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"

class Controller;

namespace bos::Save {

class TMgr;
using FSMState = Game::FSMState<TMgr>;

class TMgr : public QKRDisposer {
 public:
  enum StateId : int {
    kStandby = 0,
    kDoYouSave = 1,
    kDoYouContinue = 2,
    kMountCheck = 3,
    kGetPlayerHeader = 4,
    kCheckBeforeSave = 5,
    kNowSave = 6,
    kAfterSave = 7,
    kCardError = 8,
    kStateCount = 9,
  };
  enum Result : std::int32_t { kSaved = 0, kCancelled = 1, kNotSavedContinue = 2, kNotSavedStop = 3, kGaveUp = 4 };

  // The existing instance, or a new one on the current heap.
  static TMgr* createInstance();
  static TMgr* sInstance;
  ~TMgr() override;

  // The save menu's and the card-error screen's layouts and the card's
  // banner and icon, loaded onto the current heap by the first caller of
  // this instance; later callers (a screen made while another one that
  // saves still lives) share them, as a second load would link the
  // windows' panes twice.
  void loadResources();

  // DoYouSave, or MountCheck when the question is skipped; one update at
  // once. The result is kept until the run ends.
  void start();
  void update();
  void draw();
  bool isFinish() const { return mCurrentState != nullptr && mCurrentState->mId == kStandby && mSuspended == 0; }
  // The run ends with this result.
  void finish(int result);
  // Drops the current state without its cleanup and goes to Standby with
  // the card-error flow reset and the menu finished; the result is kept.
  void reset();
  void onDvdErrorBegin();
  void onDvdErrorEnd();

  FSMState* getCurrState() const { return mCurrentState; }
  void setCurrState(FSMState* state) { mCurrentState = state; }
  int getStateId() const { return mCurrentState != nullptr ? mCurrentState->mId : -1; }
  // Newly pressed A after half the minimum show time, or the time out.
  bool messageDone() const;

  Screen::TSaveMenu mMenu;
  CardError::TMgr mCardErrorMgr;
  std::uint32_t mMinShowTimer = 0;
  std::uint32_t mMinShowTime = 0;
  Controller* mController = nullptr;
  Game::MemoryCard::PlayerHeader mPlayerHeaders[3] = {};
  std::int32_t mSaveKind = 0;
  std::int32_t mResult = 0;
  std::uint8_t mNoContinueQuestion = 0;
  std::uint8_t mSkipSaveQuestion = 0;
  std::uint8_t mAskAgainAfterCardError = 1;
  std::uint8_t mSuspended = 0;
  // The card-error kind the last card problem started (0 none).
  std::int32_t mCardErrorKind = 0;
  std::uint8_t mResourcesLoaded = 0;
  Game::StateMachine<TMgr>* mMachine = nullptr;
  FSMState* mCurrentState = nullptr;

 private:
  TMgr();
};

}  // namespace bos::Save
