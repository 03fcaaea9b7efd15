// The options flow: the option load, the screen, applying changes, the
// save, the cancel confirmation and the close.
#include "bos/bosOptionMgr.h"

#include "Screen/Game2DMgr.h"
#include "TSSystem/SysIF.h"
#include "bos/bosCardAccess.h"
#include "bos/bosSaveMgr.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/System.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"

namespace bos::Option {
namespace {

// Runs the options menu as an eight-state machine: read the stored options, open the screen, poll
// its result each frame, then save, confirm a cancel, or close. The states hold no data of their
// own and share the TMgr handed to each call, chiefly mValues (being edited), mSavedValues (the
// snapshot taken as the screen opens) and mInputEnabled. start() leaves standby; from then on
// update() and draw() are needed each frame until isFinished() reports standby again. Saving is
// handed to the shared save manager, which the constructor sets up for an options-only save.
constexpr const char* kFile = "src/plugProjectBostrinU/bosOptionMgr";
constexpr std::uint32_t kSoundSaved = 0x180C;

using State = Game::FSMState<TMgr>;

void resetScenes() {
  if (::Screen::Game2DMgr::sInstance != nullptr) ::Screen::Game2DMgr::sInstance->getScreenMgr()->reset();
}

class StateStandby : public State {
 public:
  StateStandby() : State(TMgr::kStandby, "Standby") {}
};

// Waits for an idle card twice: the first time it issues the read and sets mRequested, the second
// time it takes the idle card as the end of that read. The screen then opens whatever status the
// read ended with.
class StateLoadOption : public State {
 public:
  StateLoadOption() : State(TMgr::kLoadOption, "LoadOption") {}
  void init(TMgr* mgr, Game::StateArg*) override { mgr->mRequested = false; }
  void exec(TMgr* mgr) override {
    if (!cardIdle()) return;
    if (mgr->mRequested) {
      cardStatus();
      transit(mgr, TMgr::kScreenOpen, nullptr);
      return;
    }
    // Status 0 on an idle card is handled as no card, as in ScreenWait and in the save flow: the
    // read is skipped and the screen opens without it.
    if (cardStatus() == 0) {
      transit(mgr, TMgr::kScreenOpen, nullptr);
      return;
    }
    if (card() == nullptr || !card()->requestReadOptions()) {
      Sys::panic(kFile, 239, "fail to memory card Request even if finish task\n");
      return;
    }
    mgr->mRequested = true;
  }
};

class StateScreenOpen : public State {
 public:
  StateScreenOpen() : State(TMgr::kScreenOpen, "ScreenOpen") {}
  void init(TMgr* mgr, Game::StateArg*) override {
    mgr->mValues.read();
    // Snapshot for a cancel. ScreenWait applies edits while the screen is up, so a confirmed
    // cancel needs these values to undo them. It has to follow read(), or it would hold what the
    // previous visit left in mValues.
    mgr->mSavedValues = mgr->mValues;
    mgr->open(nullptr);
  }
  void exec(TMgr* mgr) override {
    if (mgr->isOpen()) transit(mgr, TMgr::kScreenWait, nullptr);
  }
};

class StateScreenWait : public State {
 public:
  StateScreenWait() : State(TMgr::kScreenWait, "ScreenWait") {}
  void init(TMgr* mgr, Game::StateArg*) override { mgr->mInputEnabled = 1; }
  void exec(TMgr* mgr) override {
    switch (mgr->mResult) {
      case Screen::TOption::kNothing:
        break;
      case Screen::TOption::kSaveRequested:
        // The default case does not run on the frame of a save request, so the last edits are
        // applied here. They then hold even when there is no card and nothing is written.
        mgr->mValues.apply();
        mgr->mInputEnabled = 0;
        // With no card the save manager is skipped and the screen closes after a pause. A card
        // that is still busy goes to kSaveMgr, whatever its status.
        transit(mgr, cardIdle() && cardStatus() == 0 ? TMgr::kWaitCloseForNoCard : TMgr::kSaveMgr, nullptr);
        break;
      case Screen::TOption::kCancelRequested:
        mgr->mInputEnabled = 0;
        transit(mgr, TMgr::kWorldMapInfoWindow, nullptr);
        break;
      default:
        // Other results land here and are applied at once, so a changed setting takes effect while
        // the player is still on the screen.
        mgr->mValues.apply();
        break;
    }
  }
};

class StateScreenClose : public State {
 public:
  StateScreenClose() : State(TMgr::kScreenClose, "ScreenClose") {}
  void init(TMgr* mgr, Game::StateArg*) override {
    // update() clears this flag before it runs the machine, so it stands from the start of the
    // close until the next update().
    mgr->mClosing = 1;
    mgr->close(nullptr);
  }
  void exec(TMgr* mgr) override {
    if (!mgr->isClosed()) return;
    transit(mgr, TMgr::kStandby, nullptr);
    mgr->finish();
    if (mgr->mSaveMgr != nullptr) mgr->mSaveMgr->reset();
    resetScenes();
  }
};

class StateSaveMgr : public State {
 public:
  StateSaveMgr() : State(TMgr::kSaveMgr, "SaveMgr") {}
  void init(TMgr* mgr, Game::StateArg*) override {
    mgr->mInputEnabled = 0;
    if (mgr->mSaveMgr != nullptr) mgr->mSaveMgr->start();
  }
  void exec(TMgr* mgr) override {
    if (mgr->mSaveMgr == nullptr || !mgr->mSaveMgr->isFinish()) return;
    // Saved and not-saved-but-continue both close the options; a cancel or giving up on a card
    // problem returns to the screen with the edits still in place. kNotSavedStop has no case: it
    // comes from the continue question, which mNoContinueQuestion suppresses.
    switch (mgr->mSaveMgr->mResult) {
      case Save::TMgr::kSaved:
      case Save::TMgr::kNotSavedContinue: transit(mgr, TMgr::kScreenClose, nullptr); break;
      case Save::TMgr::kCancelled:
      case Save::TMgr::kGaveUp: transit(mgr, TMgr::kScreenWait, nullptr); break;
      default: break;
    }
  }
};

class StateWaitCloseForNoCard : public State {
 public:
  StateWaitCloseForNoCard() : State(TMgr::kWaitCloseForNoCard, "WaitCloseForNoCard") {}
  void init(TMgr* mgr, Game::StateArg*) override { mgr->mCloseCounter = Screen::secondsToFrames(1.0f); }
  void exec(TMgr* mgr) override {
    // Tested before the decrement, so a count of 0 is not taken below 0. The second test lets the
    // frame that reaches 0 go straight on to the sound and the close.
    if (mgr->mCloseCounter > 0) --mgr->mCloseCounter;
    if (mgr->mCloseCounter > 0) return;
    TSSystem::playSystemSe(kSoundSaved);
    transit(mgr, TMgr::kScreenClose, nullptr);
  }
};

class StateWorldMapInfoWindow : public State {
 public:
  StateWorldMapInfoWindow() : State(TMgr::kWorldMapInfoWindow, "WorldMapInfoWindow") {}
  void init(TMgr* mgr, Game::StateArg*) override {
    resetScenes();
    mgr->mConfirm.mMessageId1 = Q2DTag("4710_00");
    mgr->mConfirm.mMessageId2 = Q2DTag("6017_00");
    mgr->mConfirm.mValue = 436;
    if (::Screen::Game2DMgr::sInstance != nullptr) {
      ::Screen::Game2DMgr::sInstance->openWorldMapInfoWindow0(mgr->mConfirm);
    }
  }
  void exec(TMgr* mgr) override {
    const int answer =
        ::Screen::Game2DMgr::sInstance != nullptr ? ::Screen::Game2DMgr::sInstance->checkWorldMapInfoWindow0() : 0;
    // 0 returns to editing with nothing undone, 1 confirms the cancel, and other values wait
    // another frame. Without a 2D manager the answer is 0, so the flow goes back to the screen
    // instead of waiting for a window that was not opened.
    if (answer == 0) {
      transit(mgr, TMgr::kScreenWait, nullptr);
    } else if (answer == 1) {
      // Undoes the edits ScreenWait applied. mValues is set back too, so the edited set matches
      // the settings in force.
      mgr->mSavedValues.apply();
      mgr->mValues = mgr->mSavedValues;
      transit(mgr, TMgr::kScreenClose, nullptr);
    }
  }
};

}  // namespace

TMgr::TMgr() {
  mMachine = new Game::StateMachine<TMgr>();
  mMachine->create(kStateCount);
  mMachine->registerState(new StateStandby());
  mMachine->registerState(new StateLoadOption());
  mMachine->registerState(new StateScreenOpen());
  mMachine->registerState(new StateScreenWait());
  mMachine->registerState(new StateScreenClose());
  mMachine->registerState(new StateSaveMgr());
  mMachine->registerState(new StateWaitCloseForNoCard());
  mMachine->registerState(new StateWorldMapInfoWindow());
  mMachine->start(this, kStandby, nullptr);
  // One manager is shared by all callers of createInstance(), so the settings below stay on it for
  // other users, and the destructor here leaves it alone.
  mSaveMgr = Save::TMgr::createInstance();
  // Kind 1 writes the option block without the player data. With the other three flags the save
  // begins at the card check, asks nothing, and ends with kGaveUp when the player gives up on a
  // card error.
  mSaveMgr->mSaveKind = 1;
  mSaveMgr->mNoContinueQuestion = 1;
  mSaveMgr->mSkipSaveQuestion = 1;
  mSaveMgr->mAskAgainAfterCardError = 0;
}

TMgr::~TMgr() { delete mMachine; }

void TMgr::loadResource() {
  if (sys != nullptr) sys->heapStatusBegin("Option::TMgr::loadResource");
  Screen::TOption::loadResource();
  if (mSaveMgr != nullptr) {
    mSaveMgr->mMenu.loadResource();
    mSaveMgr->mCardErrorMgr.mScreen.loadResource(QKRHeap::getCurrentHeap());
  }
  if (card() != nullptr) card()->loadResource(QKRHeap::getCurrentHeap());
  if (sys != nullptr) sys->heapStatusEnd("Option::TMgr::loadResource");
}

void TMgr::setController(Controller* controller) {
  Screen::TOption::setController(controller);
  if (mSaveMgr != nullptr) {
    mSaveMgr->mController = controller;
    mSaveMgr->mMenu.mController = controller;
    mSaveMgr->mCardErrorMgr.mScreen.mController = controller;
  }
}

// Nothing is requested from the card yet: the read goes out in an update() that finds it idle.
void TMgr::start() { mMachine->transit(this, kLoadOption, nullptr); }

bool TMgr::isFinished() {
  if (mCurrentState == nullptr) {
    Sys::panic(kFile, 430, "T2Assert");
    return false;
  }
  return mCurrentState->mId == kStandby;
}

void TMgr::update() {
  mClosing = 0;
  mMachine->exec(this);
  // Tested after exec(), so on the frame that falls back to standby the card, the screen and the
  // save manager are no longer stepped. The 2D manager below runs in standby as well.
  if (getStateId() != kStandby) {
    if (card() != nullptr) card()->update();
    Screen::TOption::update();
    if (mSaveMgr != nullptr) mSaveMgr->update();
  }
  if (::Screen::Game2DMgr::sInstance != nullptr) ::Screen::Game2DMgr::sInstance->update();
}

void TMgr::draw(Graphics& graphics) {
  if (getStateId() != kStandby) {
    graphics.mPerspGraph.setPort();
    Screen::TOption::draw();
    // Set again so that the save menu does not depend on the port the option screen leaves behind.
    graphics.mPerspGraph.setPort();
    if (mSaveMgr != nullptr) mSaveMgr->draw();
  }
  if (::Screen::Game2DMgr::sInstance != nullptr) ::Screen::Game2DMgr::sInstance->draw(graphics);
}

}  // namespace bos::Option
