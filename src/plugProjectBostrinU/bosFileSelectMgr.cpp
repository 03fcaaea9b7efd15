// The file-select flow: the card check, the player headers, the card-error
// dialogs and the file-select screen, and its result.
#include "bos/bosFileSelectMgr.h"

#include "bos/bosCardAccess.h"
#include "bos/bosDiscErrorScreens.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"
#include "sysVTU/TickTrace.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"

namespace bos::FileSelect {
namespace {

// Takes the player from a memory card check to a chosen file through a state machine, and ends
// with a result code. start() leaves standby for a short wait; then the card is checked, the
// player headers are read and the selection screen opens. Card trouble on the way leads to a
// dialog that either restarts the flow or ends it as a new game. Standby doubles as the finished
// state, so a suspension flag tells a pause for a disc error from a real end.
constexpr const char* kFile = "src/plugProjectBostrinU/bosFileSelectMgr";

// Carries the dialog kind into the card-error state. toCardError builds it on the stack, so the
// receiver must copy mKind out and not keep the pointer.
struct KindArg : public Game::StateArg {
  explicit KindArg(int kind) : mKind(kind) {}
  int mKind;
};

class StateStandby : public FSMState {
 public:
  StateStandby() : FSMState(TMgr::kStandby, "Standby") {}
};

class FSMState_EmptyUpdate : public FSMState {
 public:
  FSMState_EmptyUpdate() : FSMState(TMgr::kEmptyUpdate, "EnptyUpdate") {}
  void doInit(TMgr*, Game::StateArg*) override { mFrames = mFramesStart = 2; }
  // Counts down before testing: from 2, the first call leaves 1 and the second leaves 0 and moves
  // on to the card check.
  void doExec(TMgr* mgr) override {
    if (mFrames > 0) --mFrames;
    if (mFrames == 0) transit(mgr, TMgr::kMountCheck, nullptr);
  }
  std::int32_t mFrames = 0;
  std::int32_t mFramesStart = 0;
};

// Shared exchange with the card, spread over several updates: wait for idle and issue the request,
// wait for idle again and store the status, then act on it in a later call. Subclasses supply the
// request and the reactions.
class FSMState_CardRequest : public FSMState {
 public:
  using FSMState::FSMState;
  // The state objects are created once and entered repeatedly, so the phase has to go back to 0; a
  // leftover 2 would act on an old status without asking the card.
  void doInit(TMgr*, Game::StateArg*) override { mPhase = 0; }
  void doExec(TMgr* mgr) override {
    switch (mPhase) {
      case 0:
        if (!bos::cardIdle()) return;
        if (!request(mgr)) {
          Sys::panic(kFile, 200, "T2Assert");
          return;
        }
        mPhase = 1;
        break;
      case 1:
        if (!bos::cardIdle()) return;
        mStatus = bos::cardStatus();
        mPhase = 2;
        break;
      default:
        react(mgr);
        break;
    }
  }
  virtual bool request(TMgr* mgr) = 0;
  virtual void onSuccess(TMgr* mgr) = 0;
  virtual void onSerialError(TMgr* mgr) = 0;
  // Status 13 counts as success unless a subclass overrides this, and neither subclass here does.
  virtual void onSlotUnreadable(TMgr* mgr) { onSuccess(mgr); }
  void toCardError(TMgr* mgr, int kind) {
    KindArg arg(kind);
    transit(mgr, TMgr::kCardError, &arg);
  }

  std::int32_t mPhase = 0;
  std::int32_t mStatus = 0;

 private:
  // Turns the stored status into a dialog kind or a hook call: 2 succeeds, 7 opens dialog kind 3,
  // and 8 and 9 share kind 5. A status without a case, such as 10, panics.
  void react(TMgr* mgr) {
    switch (mStatus) {
      case 0: toCardError(mgr, 0); break;
      case 1: toCardError(mgr, 6); break;
      case 2: onSuccess(mgr); break;
      case 3:
      case 4: toCardError(mgr, 4); break;
      case 5: toCardError(mgr, 1); break;
      case 6: toCardError(mgr, 2); break;
      case 7: toCardError(mgr, 3); break;
      case 8:
      case 9: toCardError(mgr, 5); break;
      case 13: onSlotUnreadable(mgr); break;
      case 14: onSerialError(mgr); break;
      default: Sys::panic(kFile, 260, "※メモリーカードエラー:想定外のケースです\n"); break;
    }
  }
};

class FSMState_MountCheck : public FSMState_CardRequest {
 public:
  FSMState_MountCheck() : FSMState_CardRequest(TMgr::kMountCheck, "MountCheck") {}
  bool request(TMgr*) override { return card() != nullptr && card()->checkCard(); }
  void onSuccess(TMgr* mgr) override { transit(mgr, TMgr::kGetPlayerHeader, nullptr); }
  // The card check itself compares no serial; a card manager still holding
  // a mismatch from an earlier read goes on to the header read, which
  // reports it (below).
  void onSerialError(TMgr* mgr) override { transit(mgr, TMgr::kGetPlayerHeader, nullptr); }
};

class FSMState_GetPlayerHeader : public FSMState_CardRequest {
 public:
  FSMState_GetPlayerHeader() : FSMState_CardRequest(TMgr::kGetPlayerHeader, "GetPlayerHeader") {}
  bool request(TMgr* mgr) override {
    // Cleared before the read, so headers from an earlier pass cannot remain if this one fails.
    for (auto& header : mgr->mPlayerHeaders) header.clear();
    return card() != nullptr && card()->requestPlayerHeaders(mgr->mPlayerHeaders);
  }
  void onSuccess(TMgr* mgr) override { transit(mgr, TMgr::kScreenFileSelect, nullptr); }
  // A card of another serial than the one a game was read from: loading
  // needs no serial, but the dialogs of a card the game cannot use explain
  // it rather than stopping the game; the player may go on without saving
  // or check the card again.
  void onSerialError(TMgr* mgr) override { toCardError(mgr, 2); }
};

class FSMState_CardError : public FSMState {
 public:
  FSMState_CardError() : FSMState(TMgr::kCardError, "CardError") {}
  // The cast is unchecked, so whoever enters this state must pass a KindArg, as toCardError does.
  void doInit(TMgr* mgr, Game::StateArg* arg) override {
    if (arg == nullptr) {
      Sys::panic(kFile, 320, "T2Assert");
      return;
    }
    mgr->mCardErrorMgr.start(static_cast<KindArg*>(arg)->mKind);
  }
  void doExec(TMgr* mgr) override {
    if (!mgr->mCardErrorMgr.isFinish()) return;
    const int end = mgr->mCardErrorMgr.getEnd();
    if (end == CardError::TMgr::kCheckAgain) {
      // Goes through start() rather than straight to the card check, which also clears the result
      // and repeats the short wait.
      mgr->start();
    } else if (end == CardError::TMgr::kStartWithoutSave) {
      if (card() != nullptr) card()->startNewGame(0);
      mgr->finish(TMgr::kNewGame);
    } else {
      Sys::panic(kFile, 340, "※　mgr->mCardErrorMgr->getEnd=%d ってありえない！\n", end);
    }
  }
};

class FSMState_ScreenFileSelect : public FSMState {
 public:
  FSMState_ScreenFileSelect() : FSMState(TMgr::kScreenFileSelect, "ScreenFileSelect") {}
  void doInit(TMgr* mgr, Game::StateArg*) override {
    // The screen gets the headers before it starts; they were filled by the state that leads here.
    mgr->mScreen.setPlayerHeaders(mgr->mPlayerHeaders);
    mgr->mScreen.start();
    mgr->mCardErrorMgr.reset();
  }
  void doExec(TMgr* mgr) override {
    if (!mgr->mScreen.isFinish()) return;
    switch (mgr->mScreen.mExitCode) {
      case FS::TMgr::kCardGone:
      // Neither exit ends the flow: the card is checked and the headers are read again before the
      // screen reopens.
      case FS::TMgr::kTaskFailed: transit(mgr, TMgr::kMountCheck, nullptr); break;
      case FS::TMgr::kLoaded: mgr->finish(TMgr::kLoaded); break;
      case FS::TMgr::kEmptyChosen: mgr->finish(TMgr::kNewGame); break;
      default: mgr->finish(TMgr::kCancelled); break;
    }
  }
};

}  // namespace

TMgr* TMgr::sInstance = nullptr;

TMgr* TMgr::createInstance() {
  if (sInstance == nullptr) sInstance = new TMgr();
  installDiscErrorScreens();
  return sInstance;
}

TMgr::TMgr() {
  for (auto& header : mPlayerHeaders) header.clear();
  mMachine = new FSMStateMachine();
  mMachine->create(kStateCount);
  mMachine->registerState(new StateStandby());
  mMachine->registerState(new FSMState_EmptyUpdate());
  mMachine->registerState(new FSMState_MountCheck());
  mMachine->registerState(new FSMState_GetPlayerHeader());
  mMachine->registerState(new FSMState_CardError());
  mMachine->registerState(new FSMState_ScreenFileSelect());
  // Waits in standby, so no card work begins until start() is called.
  mMachine->start(this, kStandby, nullptr);
}

TMgr::~TMgr() {
  delete mMachine;
  if (sInstance == this) sInstance = nullptr;
  TickTrace::sFileState = TickTrace::sFileScreen = TickTrace::sCardDialog = -1;
}

void TMgr::setController(Controller* controller) {
  mScreen.setController(controller);
  mCardErrorMgr.mScreen.mController = controller;
}

void TMgr::start() {
  mResult = kNone;
  mMachine->start(this, kEmptyUpdate, nullptr);
}

void TMgr::update() {
  if (mCurrentState != nullptr) mCurrentState->exec(this);
  // Traced ahead of the standby check, so the trace records standby as well.
  TickTrace::sFileState = getStateID();
  TickTrace::sFileScreen = mScreen.getStateID();
  TickTrace::sCardDialog = mCardErrorMgr.getStateID();
  if (mCurrentState == nullptr || mCurrentState->mId == kStandby) return;
  if (card() != nullptr) card()->update();
  mCardErrorMgr.update();
  mScreen.update();
}

void TMgr::draw() {
  if (mCurrentState == nullptr || mCurrentState->mId == kStandby) return;
  // The dialogs are drawn after the screen and so appear on top of it.
  if (!mScreen.isFinish()) mScreen.draw();
  mCardErrorMgr.draw();
}

// Standby alone is not enough: during a disc error the machine also sits there, and without the
// flag a caller would take the interrupted flow for a finished one.
bool TMgr::isFinish() const {
  return mCurrentState != nullptr && mCurrentState->mId == kStandby && !mIsSuspended;
}

int TMgr::getStateID() const {
  if (mCurrentState == nullptr) {
    Sys::panic(kFile, 480, "T2Assert");
    return -1;
  }
  return mCurrentState->mId;
}

// Stops the flow but leaves mResult as it was, unlike finish(), which stores a result first.
void TMgr::reset() {
  mMachine->start(this, kStandby, nullptr);
  mCardErrorMgr.reset();
  mScreen.reset();
}

void TMgr::finish(int result) {
  mResult = result;
  mMachine->transit(this, kStandby, nullptr);
  mScreen.reset();
  mCardErrorMgr.reset();
}

// A flow that has already finished is left alone, so the end of the error will not restart it. A
// second call while suspended finds isFinish() false and keeps the flag set.
void TMgr::onDvdErrorBegin() {
  if (isFinish()) {
    mIsSuspended = false;
  } else {
    mIsSuspended = true;
    reset();
  }
}

// Restarts from the beginning instead of resuming the interrupted state, so the card is checked
// afresh. The flag is dropped only after start().
void TMgr::onDvdErrorEnd() {
  if (mIsSuspended) {
    start();
    mIsSuspended = false;
  }
}

}  // namespace bos::FileSelect
