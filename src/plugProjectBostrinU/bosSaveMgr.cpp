// The save flow: card check, player headers, serial check, the write and
// its minimum show times, card problems and the result.
#include "bos/bosSaveMgr.h"

#include "TSSystem/SysIF.h"
#include "bos/bosScreenBase.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"

namespace bos::Save {
namespace {

constexpr const char* kFile = "src/plugProjectBostrinU/bosSaveMgr";
constexpr std::uint32_t kButtonA = 0x0100;
constexpr std::uint32_t kSoundSaved = 0x180C;

Game::MemoryCard::Mgr* card() { return sys != nullptr ? sys->mCardMgr : nullptr; }

bool cardIdle() {
  Game::MemoryCard::Mgr* mgr = card();
  return mgr == nullptr || (mgr->isQueueEmpty() && mgr->getStatus() != 11);
}

int cardStatus() { return card() != nullptr ? card()->getCardStatus() : 0; }

struct KindArg : public Game::StateArg {
  explicit KindArg(int value) : mValue(value) {}
  int mValue;
};

class StateStandby : public FSMState {
 public:
  StateStandby() : FSMState(TMgr::kStandby, "Standby") {}
};

// Without the save menu the questions count as answered yes.
class StateDoYouSave : public FSMState {
 public:
  StateDoYouSave() : FSMState(TMgr::kDoYouSave, "DoYouSave") {}
  void exec(TMgr* mgr) override { transit(mgr, TMgr::kMountCheck, nullptr); }
};

class StateDoYouContinue : public FSMState {
 public:
  StateDoYouContinue() : FSMState(TMgr::kDoYouContinue, "DoYouContinue") {}
  void exec(TMgr* mgr) override { mgr->finish(TMgr::kNotSavedContinue); }
};

// The card-error kind of a card status, 0 for none defined.
int errorKind(int status) {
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
      onCardSerialMismatch(mgr);
    } else if (const int kind = errorKind(mStatus); kind != 0) {
      toCardError(mgr, kind);
    } else {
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
    for (auto& header : mgr->mPlayerHeaders) header.clear();
    return card() != nullptr && card()->requestPlayerHeaders(mgr->mPlayerHeaders);
  }
  void onCardReady(TMgr* mgr) override {
    bool noneToOverwrite = true;
    for (const auto& header : mgr->mPlayerHeaders) {
      if (!header.isBroken() && !header.isEmpty()) noneToOverwrite = false;
    }
    if (noneToOverwrite) {
      KindArg arg(1);
      transit(mgr, TMgr::kNowSave, &arg);
    } else {
      transit(mgr, TMgr::kCheckBeforeSave, nullptr);
    }
  }
  void onCardSerialMismatch(TMgr*) override { Sys::panic(kFile, __LINE__, "T2Assert"); }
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
    mPhase = mgr->mSaveKind == 1 ? 2 : 0;
    mgr->mMinShowTimer = mgr->mMinShowTime = Screen::secondsToFrames(1.0f);
  }
  void exec(TMgr* mgr) override {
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
        if (!mgr->messageDone()) return;
        if (mStatus == 2) {
          transit(mgr, TMgr::kAfterSave, nullptr);
        } else {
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

class StateAfterSave : public FSMState {
 public:
  StateAfterSave() : FSMState(TMgr::kAfterSave, "AfterSave") {}
  void init(TMgr* mgr, Game::StateArg*) override {
    TSSystem::playSystemSe(kSoundSaved);
    mgr->mMinShowTimer = Screen::secondsToFrames(1.0f);
  }
  void exec(TMgr* mgr) override {
    if (mgr->messageDone()) mgr->finish(TMgr::kSaved);
  }
};

// The card-error flow's screens are not part of this version: a card
// without the save file gets one made and the save tries again (its
// question counts as answered yes, as the save question does); every
// other card problem gives up at once.
class StateCardError : public FSMState {
 public:
  StateCardError() : FSMState(TMgr::kCardError, "CardError") {}
  void init(TMgr* mgr, Game::StateArg* arg) override {
    if (arg == nullptr) {
      Sys::panic(kFile, __LINE__, "T2Assert");
      return;
    }
    mgr->mCardErrorKind = static_cast<KindArg*>(arg)->mValue;
    mCreating = mgr->mCardErrorKind == kNoSaveFile && mgr->mFileMade == 0;
    mRequested = false;
  }
  void exec(TMgr* mgr) override {
    if (mCreating) {
      if (!cardIdle()) return;
      if (!mRequested) {
        mRequested = true;
        mgr->mFileMade = 1;
        if (card() != nullptr && card()->requestCreateFile()) return;
      } else if (cardStatus() == 2) {
        transit(mgr, TMgr::kMountCheck, nullptr);
        return;
      }
      mCreating = false;
    }
    if (mgr->mAskAgainAfterCardError == 0) {
      mgr->finish(TMgr::kGaveUp);
    } else {
      transit(mgr, TMgr::kDoYouSave, nullptr);
    }
  }

  static constexpr int kNoSaveFile = 13;
  bool mCreating = false;
  bool mRequested = false;
};

}  // namespace

TMgr* TMgr::sInstance = nullptr;

TMgr* TMgr::createInstance() {
  if (sInstance == nullptr) sInstance = new TMgr();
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
}

void TMgr::start() {
  mCardErrorKind = 0;
  mFileMade = 0;
  mMachine->transit(this, mSkipSaveQuestion != 0 ? kMountCheck : kDoYouSave, nullptr);
  update();
}

void TMgr::update() {
  mMachine->exec(this);
  if (getStateId() == kStandby) return;
  if (card() != nullptr) card()->update();
  if (mMinShowTimer > 0) --mMinShowTimer;
}

bool TMgr::messageDone() const {
  const float frame = sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f;
  const std::uint32_t pressed = mController != nullptr ? mController->mButton.mTrigger : 0;
  if (static_cast<float>(mMinShowTimer) * frame < 0.5f && (pressed & kButtonA) != 0) return true;
  return mMinShowTimer == 0;
}

void TMgr::finish(int result) {
  mResult = result;
  mMachine->transit(this, kStandby, nullptr);
}

void TMgr::reset() {
  mCurrentState = nullptr;
  mMachine->transit(this, kStandby, nullptr);
}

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
