// File: bos/bosOptionMgr.h
//
// The options flow the title runs from its "Noption" entry: loads the
// option block from the card, opens the option screen, applies every
// change at once, saves to the card through the save flow on request, and
// on cancel asks for confirmation and restores the values of the moment
// the screen opened. Reports finished back in Standby. Game thread.
#pragma once

#include <cstdint>

#include "Game/StateMachine.h"
#include "bos/bosScreenOption.h"
#include "cw/DispMembers.h"

class Graphics;

namespace bos::Save {
class TMgr;
}

namespace bos::Option {

class TMgr : public Screen::TOption {
 public:
  enum StateId : int {
    kStandby = 0,
    kLoadOption = 1,
    kScreenOpen = 2,
    kScreenWait = 3,
    kScreenClose = 4,
    kSaveMgr = 5,
    kWaitCloseForNoCard = 6,
    kWorldMapInfoWindow = 7,
    kStateCount = 8,
  };

  TMgr();
  ~TMgr() override;

  // The screen's archive, the save flow's screens and the card banner and
  // icon, on the current heap.
  void loadResource();
  void setController(Controller* controller);
  void start();
  bool isFinished();
  void update() override;
  void draw(Graphics& graphics);
  // True only in the update in which the screen started closing.
  bool isClosing() const { return mClosing != 0; }

  Game::FSMState<TMgr>* getCurrState() const { return mCurrentState; }
  void setCurrState(Game::FSMState<TMgr>* state) { mCurrentState = state; }
  int getStateId() const { return mCurrentState != nullptr ? mCurrentState->mId : -1; }

  Save::TMgr* mSaveMgr = nullptr;
  std::uint8_t mClosing = 0;
  Game::StateMachine<TMgr>* mMachine = nullptr;
  Game::FSMState<TMgr>* mCurrentState = nullptr;
  // LoadOption: the option read was asked for.
  bool mRequested = false;
  // WaitCloseForNoCard: frames left.
  std::uint32_t mCloseCounter = 0;
  cw::Screen::DispMemberWorldMapInfoWin0 mConfirm;
};

}  // namespace bos::Option
