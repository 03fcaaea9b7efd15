// The save flow: card check, player headers, serial check, the write and
// its minimum show times, card problems and the result.
#include "bos/bosSaveMgr.h"

#include "bos/bosCardAccess.h"
#include "bos/bosDiscErrorScreens.h"
#include "bos/bosScreenBase.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"
#include "sysVTU/TickTrace.h"

namespace bos::Save {
namespace {

// Takes a save from the question to its result: card check, player headers, serial check, write
// and success message, with card problems leading to one error state. Card work is asynchronous: a
// state issues a request on an idle card and reads the status when the card is idle again, 2
// meaning success. The states share TMgr's menu, timer and headers, and pass a number on through
// KindArg. A run normally ends in finish(), which stores mResult and returns to standby; reset()
// drops it without a result. update() has to be called each frame to move any of this on.
constexpr const char* kFile = "src/plugProjectBostrinU/bosSaveMgr";
using vesper::input::kButtonA;

// Carries one number into a state's init(): the error kind for CardError, or for NowSave 1 to
// write without the serial check and 0 to write with it. Callers build it on the stack, so init()
// must copy the value and keep no pointer.
struct KindArg : public Game::StateArg {
  explicit KindArg(int value) : mValue(value) {}
  int mValue;
};

class StateStandby : public FSMState {
 public:
  StateStandby() : FSMState(TMgr::kStandby, "Standby") {}
};

// The menu closed (a close is asked for each frame until the window has
// finished opening), then the run ends with the result.
class StateWithMenu : public FSMState {
 public:
  using FSMState::FSMState;
  void init(TMgr* mgr, Game::StateArg* arg) override {
    // The state objects are reused from run to run. A flag left true by the last run would close
    // the menu at once instead of running doExec().
    mEnding = false;
    doInit(mgr, arg);
  }
  void exec(TMgr* mgr) override {
    if (mEnding) {
      if (mgr->mMenu.isOpen()) mgr->mMenu.close(nullptr);
      if (mgr->mMenu.isClosed()) mgr->finish(mEndResult);
      return;
    }
    doExec(mgr);
  }
  virtual void doInit(TMgr*, Game::StateArg*) {}
  virtual void doExec(TMgr*) {}
  // Runs exec() at once, so the close starts in this frame. With the menu already closed the whole
  // run finishes inside this call, so callers should do nothing for the state after it.
  void endWith(TMgr* mgr, int result) {
    mEnding = true;
    mEndResult = result;
    exec(mgr);
  }

  bool mEnding = false;
  int mEndResult = 0;
};

class StateDoYouSave : public StateWithMenu {
 public:
  StateDoYouSave() : StateWithMenu(TMgr::kDoYouSave, "DoYouSave") {}
  void doInit(TMgr* mgr, Game::StateArg*) override {
    mgr->mMenu.open(nullptr);
    mgr->mMenu.showDialog(Screen::TSaveMenu::kDoYouSave);
  }
  void doExec(TMgr* mgr) override {
    if (!mgr->mMenu.isDialogIdle()) return;
    switch (mgr->mMenu.mAnswer) {
      case Screen::TSaveMenu::kYes: transit(mgr, TMgr::kMountCheck, nullptr); break;
      case Screen::TSaveMenu::kNo:
        // With mNoContinueQuestion set, No ends the run as "not saved, go on"; otherwise the
        // player is asked whether to continue.
        if (mgr->mNoContinueQuestion != 0) {
          endWith(mgr, TMgr::kNotSavedContinue);
        } else {
          transit(mgr, TMgr::kDoYouContinue, nullptr);
        }
        break;
      default: endWith(mgr, TMgr::kCancelled); break;
    }
  }
};

class StateDoYouContinue : public StateWithMenu {
 public:
  StateDoYouContinue() : StateWithMenu(TMgr::kDoYouContinue, "DoYouContinue") {}
  // No open() here: the menu is still up from DoYouSave, the one state that leads to this one.
  void doInit(TMgr* mgr, Game::StateArg*) override { mgr->mMenu.showDialog(Screen::TSaveMenu::kDoYouContinue); }
  void doExec(TMgr* mgr) override {
    if (!mgr->mMenu.isDialogIdle()) return;
    switch (mgr->mMenu.mAnswer) {
      // A cancel steps back to the save question rather than ending the run.
      case Screen::TSaveMenu::kCancelled: transit(mgr, TMgr::kDoYouSave, nullptr); break;
      case Screen::TSaveMenu::kYes: endWith(mgr, TMgr::kNotSavedContinue); break;
      default: endWith(mgr, TMgr::kNotSavedStop); break;
    }
  }
};

// The card-error kind of a card status, 0 for none defined.
int errorKind(int status) {
  // Statuses that need the same message share a kind: 3 and 4 both give 11, 8 and 9 both give 12.
  // Status 14 is listed too, though react() deals with it before it asks here.
  switch (status) {
    case 0: return 7;
    case 5: return 8;
    case 6: return 9;
    case 7: return 10;
    case 3:
    case 4: return 11;
    case 8:
    case 9: return 12;
    case 1: return 13;
    case 14: return 14;
    default: return 0;
  }
}

// The common course of a card step: phase 0 issues the subclass's request, phase 1 takes the
// status once the card is idle, phase 2 reacts. One phase runs per exec(), so a step takes at
// least three. A subclass supplies the request and what follows a ready card.
class StateCardRequest : public FSMState {
 public:
  using FSMState::FSMState;
  void init(TMgr*, Game::StateArg*) override { mPhase = 0; }
  void exec(TMgr* mgr) override {
    switch (mPhase) {
      case 0:
        if (!cardIdle()) return;
        if (!requestCardOperation(mgr)) {
          Sys::panic(kFile, __LINE__, "T2Assert");
          return;
        }
        mPhase = 1;
        break;
      case 1:
        if (!cardIdle()) return;
        mStatus = cardStatus();
        mPhase = 2;
        break;
      default:
        react(mgr);
        break;
    }
  }
  virtual bool requestCardOperation(TMgr* mgr) = 0;
  virtual void onCardReady(TMgr* mgr) = 0;
  // A hook for a step that needs another reaction; the three steps below all use this one.
  virtual void onCardSerialMismatch(TMgr* mgr) { toCardError(mgr, 14); }

  void toCardError(TMgr* mgr, int kind) {
    KindArg arg(kind);
    transit(mgr, TMgr::kCardError, &arg);
  }

  int mPhase = 0;
  int mStatus = 0;

 private:
  void react(TMgr* mgr) {
    // A refined result of the option block (12) is mended by the write:
    // ready.
    if (mStatus == 2 || mStatus == 12 || mStatus == 13) {
      onCardReady(mgr);
    } else if (mStatus == 14) {
      // Tested before errorKind(), so that an override of the hook gets its say.
      onCardSerialMismatch(mgr);
    } else if (const int kind = errorKind(mStatus); kind != 0) {
      toCardError(mgr, kind);
    } else {
      // Kind 16 takes the statuses errorKind() does not list, such as 10.
      toCardError(mgr, 16);
    }
  }
};

class StateMountCheck : public StateCardRequest {
 public:
  StateMountCheck() : StateCardRequest(TMgr::kMountCheck, "MountCheck") {}
  bool requestCardOperation(TMgr*) override { return card() != nullptr && card()->checkCard(); }
  void onCardReady(TMgr* mgr) override { transit(mgr, TMgr::kGetPlayerHeader, nullptr); }
};

class StateGetPlayerHeader : public StateCardRequest {
 public:
  StateGetPlayerHeader() : StateCardRequest(TMgr::kGetPlayerHeader, "GetPlayerHeader") {}
  bool requestCardOperation(TMgr* mgr) override {
    // Cleared first, so that no header of an earlier run can be taken for a game on this card.
    for (auto& header : mgr->mPlayerHeaders) header.clear();
    return card() != nullptr && card()->requestPlayerHeaders(mgr->mPlayerHeaders);
  }
  void onCardReady(TMgr* mgr) override {
    bool noneToOverwrite = true;
    for (const auto& header : mgr->mPlayerHeaders) {
      // One slot that is neither broken nor empty is enough to call for the serial check.
      if (!header.isBroken() && !header.isEmpty()) noneToOverwrite = false;
    }
    // No game on the card can be overwritten: written without comparing
    // the card with the one the game came from.
    if (noneToOverwrite) {
      KindArg arg(1);
      transit(mgr, TMgr::kNowSave, &arg);
    } else {
      transit(mgr, TMgr::kCheckBeforeSave, nullptr);
    }
  }
  // The header read can meet a card of another serial (the card manager
  // compares it whenever it reads a player): the save stops with the
  // serial message instead of stopping the game.
};

class StateCheckBeforeSave : public StateCardRequest {
 public:
  StateCheckBeforeSave() : StateCardRequest(TMgr::kCheckBeforeSave, "CheckBeforeSave") {}
  bool requestCardOperation(TMgr*) override { return card() != nullptr && card()->requestCheckCardSerial(); }
  void onCardReady(TMgr* mgr) override {
    KindArg arg(0);
    transit(mgr, TMgr::kNowSave, &arg);
  }
};

class StateNowSave : public FSMState {
 public:
  StateNowSave() : FSMState(TMgr::kNowSave, "NowSave") {}
  void init(TMgr* mgr, Game::StateArg* arg) override {
    if (arg == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
    mNoSerialCheck = static_cast<KindArg*>(arg)->mValue != 0;
    mgr->mMenu.open(nullptr);
    // Phases 0 and 1 write the player, 2 and 3 the option block, 4 waits for the message. Kind 0
    // runs the player part, kind 1 starts at the options, and any other kind does both.
    mPhase = mgr->mSaveKind == 1 ? 2 : 0;
    mgr->mMenu.showDialog(Screen::TSaveMenu::kNowSaving);
    // Keeps the saving message up for about a second, however quickly the write ends;
    // messageDone() lets A shorten that.
    mgr->mMinShowTimer = mgr->mMinShowTime = Screen::secondsToFrames(1.0f);
    mgr->mCardErrorMgr.reset();
  }
  void exec(TMgr* mgr) override {
    // A pulled card ends the save at once, message or not.
    if (cardIdle() && cardStatus() == 0) {
      toCardError(mgr, 15);
      return;
    }
    switch (mPhase) {
      case 0: {
        if (!cardIdle()) return;
        const bool asked =
            card() != nullptr && (mNoSerialCheck ? card()->requestSavePlayer(-1) : card()->requestSaveCheckedPlayer(-1));
        if (!asked) {
          Sys::panic(kFile, __LINE__, "T2Assert");
          return;
        }
        mPhase = 1;
        break;
      }
      case 1:
        if (!cardIdle()) return;
        mStatus = cardStatus();
        // After a failed player write the options are not written; the failure goes straight to
        // the last phase.
        mPhase = mStatus == 2 && mgr->mSaveKind != 0 ? 2 : 4;
        break;
      case 2:
        if (!cardIdle()) return;
        if (card() == nullptr || !card()->requestWriteOptions()) {
          Sys::panic(kFile, __LINE__, "T2Assert");
          return;
        }
        mPhase = 3;
        break;
      case 3:
        if (!cardIdle()) return;
        mStatus = cardStatus();
        mPhase = 4;
        break;
      default:
        // Reached once the write is over, so the dialog closes when both the write and the minimum
        // time are done. The result is acted on when the dialog has gone idle.
        if (mgr->messageDone()) mgr->mMenu.closeDialog();
        if (!mgr->mMenu.isDialogIdle()) return;
        if (mStatus == 2) {
          transit(mgr, TMgr::kAfterSave, nullptr);
        } else {
          // Write failures are not sorted through errorKind(): status 5 is kind 8 at the card
          // check but 16 here.
          toCardError(mgr, mStatus == 0 ? 15 : mStatus == 14 ? 14 : 16);
        }
        break;
    }
  }
  void toCardError(TMgr* mgr, int kind) {
    KindArg arg(kind);
    transit(mgr, TMgr::kCardError, &arg);
  }

  int mPhase = 0;
  int mStatus = 0;
  bool mNoSerialCheck = false;
};

class StateAfterSave : public StateWithMenu {
 public:
  StateAfterSave() : StateWithMenu(TMgr::kAfterSave, "AfterSave") {}
  void doInit(TMgr* mgr, Game::StateArg*) override {
    mgr->mMenu.showDialog(Screen::TSaveMenu::kSaved);
    // Restarted because the saving message has used the timer up; at 0 messageDone() would dismiss
    // this message on its first frame.
    mgr->mMinShowTimer = Screen::secondsToFrames(1.0f);
  }
  void doExec(TMgr* mgr) override {
    if (mgr->messageDone()) mgr->mMenu.closeDialog();
    if (mgr->mMenu.isDialogIdle()) endWith(mgr, TMgr::kSaved);
  }
};

class StateCardError : public FSMState {
 public:
  StateCardError() : FSMState(TMgr::kCardError, "CardError") {}
  void init(TMgr* mgr, Game::StateArg* arg) override {
    if (arg == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
    mgr->mCardErrorKind = static_cast<KindArg*>(arg)->mValue;
    mgr->mCardErrorMgr.start(mgr->mCardErrorKind);
    mgr->mMenu.resetDialog();
  }
  void exec(TMgr* mgr) override {
    if (!mgr->mCardErrorMgr.isFinish()) return;
    switch (mgr->mCardErrorMgr.getEnd()) {
      // A retry goes back to the card check, not to the step that failed, so the headers are read
      // again and the need for a serial check is decided anew.
      case CardError::TMgr::kRetrySave: transit(mgr, TMgr::kMountCheck, nullptr); break;
      case CardError::TMgr::kGiveUp:
        if (mgr->mAskAgainAfterCardError == 0) {
          mgr->finish(TMgr::kGaveUp);
        } else {
          transit(mgr, TMgr::kDoYouSave, nullptr);
          // finish() resets the error manager for the other branch; here the run goes on, so it is
          // done by hand.
          mgr->mCardErrorMgr.reset();
        }
        break;
      default: Sys::panic(kFile, __LINE__, "想定外です。ありえねー"); break;
    }
  }
};

}  // namespace

TMgr* TMgr::sInstance = nullptr;

// Builds the shared manager on the first call and returns the same one afterwards; the destructor
// clears the pointer, so a later call builds a new one. The disc error screens are installed on
// each call.
TMgr* TMgr::createInstance() {
  if (sInstance == nullptr) sInstance = new TMgr();
  installDiscErrorScreens();
  return sInstance;
}

TMgr::TMgr() {
  for (auto& header : mPlayerHeaders) header.clear();
  mMachine = new Game::StateMachine<TMgr>();
  mMachine->create(kStateCount);
  mMachine->registerState(new StateStandby());
  mMachine->registerState(new StateDoYouSave());
  mMachine->registerState(new StateDoYouContinue());
  mMachine->registerState(new StateMountCheck());
  mMachine->registerState(new StateGetPlayerHeader());
  mMachine->registerState(new StateCheckBeforeSave());
  mMachine->registerState(new StateNowSave());
  mMachine->registerState(new StateAfterSave());
  mMachine->registerState(new StateCardError());
  mMachine->start(this, kStandby, nullptr);
}

TMgr::~TMgr() {
  delete mMachine;
  if (sInstance == this) sInstance = nullptr;
  TickTrace::sSaveState = TickTrace::sSaveCard = -1;
}

void TMgr::loadResources() {
  // Later calls do nothing, whichever heap is current by then.
  if (mResourcesLoaded != 0) return;
  mResourcesLoaded = 1;
  QKRHeap* heap = QKRHeap::getCurrentHeap();
  mMenu.loadResource();
  mCardErrorMgr.mScreen.loadResource(heap);
  if (Game::MemoryCard::Mgr* memoryCard = card()) memoryCard->loadResource(heap);
}

// Takes the first step in this same frame through update(). mResult is not cleared, so it holds
// the last run's result until finish() sets a new one.
void TMgr::start() {
  mCardErrorKind = 0;
  mMachine->transit(this, mSkipSaveQuestion != 0 ? kMountCheck : kDoYouSave, nullptr);
  update();
}

void TMgr::update() {
  mMachine->exec(this);
  TickTrace::sSaveState = getStateId();
  TickTrace::sSaveCard = mCardErrorMgr.getStateID();
  // Tested after exec(), so a run that ended in this frame steps nothing more. The trace values
  // above are written first and therefore record standby too.
  if (getStateId() == kStandby) return;
  if (card() != nullptr) card()->update();
  mCardErrorMgr.update();
  mMenu.update();
  // Ticks after the state has run: a timer set to 60 in this frame's exec() reads 59 in the next.
  if (mMinShowTimer > 0) --mMinShowTimer;
}

void TMgr::draw() {
  if (getStateId() == kStandby) return;
  mMenu.draw();
  mCardErrorMgr.draw();
}

// True when the timer has run out, or on a fresh press of A with less than half a second left. At
// 1/60 s a frame, 30 frames left is exactly half a second and does not count yet; 29 does. Without
// a controller the timer alone decides.
bool TMgr::messageDone() const {
  const float frame = sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f;
  const std::uint32_t pressed = mController != nullptr ? mController->mButton.mTrigger : 0;
  if (static_cast<float>(mMinShowTimer) * frame < 0.5f && (pressed & kButtonA) != 0) return true;
  return mMinShowTimer == 0;
}

void TMgr::finish(int result) {
  mResult = result;
  mMachine->transit(this, kStandby, nullptr);
  // Puts the menu to closed with no closing animation, which matters when the run ends from
  // CardError with the menu still up.
  mMenu.finish();
  mCardErrorMgr.reset();
}

// Drops the run from whatever state it is in. Unlike finish(), it leaves mResult as it was.
void TMgr::reset() {
  mCurrentState = nullptr;
  mMachine->transit(this, kStandby, nullptr);
  mCardErrorMgr.reset();
  mMenu.finish();
}

// A disc error abandons a running save and notes that in mSuspended. onDvdErrorEnd() then starts
// the whole run again from its first step; if none was running, nothing is started.
void TMgr::onDvdErrorBegin() {
  if (isFinish()) {
    mSuspended = 0;
  } else {
    mSuspended = 1;
    reset();
  }
}

void TMgr::onDvdErrorEnd() {
  if (mSuspended == 1) {
    start();
    mSuspended = 0;
  }
}

}  // namespace bos::Save
