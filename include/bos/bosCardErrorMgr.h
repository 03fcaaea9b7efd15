// File: bos/bosCardErrorMgr.h
//
// The card-error flow shared by the file select (load mode) and the save
// flow (save mode): it explains a missing, broken, unformatted, full or
// otherwise unusable card with the card-message dialog, asks what to do
// (format, create the save file, open the system menu, go on without
// saving), runs the chosen card operation through the game's card manager
// and ends with one of four results for its caller:
//   1 (load) start without saving      2 (load) check the card again
//   3 (save) give this save up         4 (save) try the save again
// A machine of 27 states; it is always a member of its caller, which
// starts it with a kind (0-16), updates and draws it every frame and reads
// `getEnd` once `isFinish` turns true. Game thread; the card operations
// run on the card manager's task and are only queued and polled.
#pragma once

#include <cstdint>

#include "Game/StateMachine.h"
#include "bos/bosForwardingState.h"
#include "bos/bosScreenMemoryCard.h"

namespace bos::CardError {

class TMgr;

class FSMState : public bos::ForwardingState<TMgr> {
 public:
  using ForwardingState::ForwardingState;
};

using FSMStateMachine = Game::StateMachine<TMgr>;

class TMgr {
 public:
  enum StateId : int {
    kStandby = 0,
    kEmptyScreen,
    kW00_NoCard,
    kW01_IOError,
    kW02_WrongDevice,
    kW03_WrongSector,
    kW04_OverCapacity,
    kW05_InitCardOnIPL,
    kW06_CardNotUsable,
    kW07_NoFileForSave,
    kW08_FinishFormat,
    kW09_FinishCreateNewFile,
    kW10_SerialNoError,
    kWF0_FailToFormat_NoCard,
    kWF1_FailToFormat_IOError,
    kWF2_FailToCreateNewFile_NoCard,
    kWF3_FailToCreateNewFile_IOError,
    kWF4_FailToSave_NoCard,
    kWF5_FailToSave_IOError,
    kQ00_DataBrokenAndDoYouFormat,
    kQ01_DoYouOpenIPL,
    kQ02_DoYouFormat,
    kQ03_DoYouCreateNewFile,
    kQ04_DoYouStartGameWithoutSave,
    kQ05_GameCantSave,
    kWN0_NowFormat,
    kWN1_NowCreateNewFile,
    kStateCount,
  };
  enum End : std::int32_t { kRunning = 0, kStartWithoutSave = 1, kCheckAgain = 2, kGiveUp = 3, kRetrySave = 4 };
  static constexpr int kLastKind = 16;

  TMgr();
  ~TMgr();
  TMgr(const TMgr&) = delete;
  TMgr& operator=(const TMgr&) = delete;

  // Begins anew at the kind's first state (the running state is dropped
  // without its cleanup); a kind above 16 stops the game ("T2Assert").
  void start(int kind);
  // Back to Standby with the dialog hidden.
  void reset();
  void update();
  void draw();
  bool isFinish() const;
  int getEnd() const { return mEndResult; }
  // Stops the game ("T2Assert") before the first transition.
  int getStateID() const;
  // Used by the states: the result, and the empty screen.
  void finishWith(int result);

  // The card manager has no command queued or running.

  FSMState* getCurrState() const { return mCurrentState; }
  void setCurrState(Game::FSMState<TMgr>* state) { mCurrentState = static_cast<FSMState*>(state); }
  void transit(int id) { mMachine->transit(this, id, nullptr); }

  Screen::TScreenMemoryCard mScreen;
  std::uint32_t mMinShowTimer = 0;
  std::uint32_t mMinShowTime = 0;
  std::int32_t mEndResult = kRunning;
  std::int32_t mMode = 0;
  FSMStateMachine* mMachine = nullptr;
  FSMState* mCurrentState = nullptr;
};

}  // namespace bos::CardError
