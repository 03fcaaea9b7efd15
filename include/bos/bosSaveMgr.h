// File: bos/bosSaveMgr.h
//
// The save flow every save of the game runs through, frame by frame: the
// card check, the three player headers, the serial check of the card the
// game came from, the write of the player data, the option block or both,
// and a result. One instance at a time, on the heap of the screen that
// made it first. This first version runs the card work and its timings
// without the save menu's dialogs or the card-error screens: a question
// counts as answered yes, a card without the save file gets one, and any
// other card problem gives up at once (end result 3 of the card-error
// flow). Game thread; the card work runs on the card
// manager's task and is polled.
#pragma once

#include <cstdint>

#include "Game/StateMachine.h"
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

  // DoYouSave, or MountCheck when the question is skipped; one update at
  // once. The result is kept until the run ends.
  void start();
  void update();
  void draw() {}
  bool isFinish() const { return mCurrentState != nullptr && mCurrentState->mId == kStandby && mSuspended == 0; }
  // The run ends with this result.
  void finish(int result);
  // Drops the current state without its cleanup and goes to Standby; the
  // result is kept.
  void reset();
  void onDvdErrorBegin();
  void onDvdErrorEnd();

  FSMState* getCurrState() const { return mCurrentState; }
  void setCurrState(FSMState* state) { mCurrentState = state; }
  int getStateId() const { return mCurrentState != nullptr ? mCurrentState->mId : -1; }
  // Newly pressed A after half the minimum show time, or the time out.
  bool messageDone() const;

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
  // The save file was made in this run (once a run: a second "no save
  // file" gives up).
  std::uint8_t mFileMade = 0;
  Game::StateMachine<TMgr>* mMachine = nullptr;
  FSMState* mCurrentState = nullptr;

 private:
  TMgr();
};

}  // namespace bos::Save
