// The file-select machine: opening, choosing, loading, deleting and
// copying files, and the card's going away.
#include "bos/bosScreenFileSelect_Mgr.h"

#include "TSSystem/SysIF.h"
#include "bos/bosCardAccess.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/Controller.h"
#include "sysVTU/System.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"

namespace bos::FS {
namespace {

// Runs the file-select screen as a set of states driven once per TMgr::update(): the current state
// reads the controller, asks the card for work and picks its successor with transit(). States
// share their data through TMgr, chiefly mFileIndex, mCopyDest, mWatchCard, mTaskTimer and
// mExitCode. start() leaves standby by way of the opening state, and a run ends through end(),
// which stores an exit code and returns to standby. Questions, card work and timed messages each
// have a base class that holds the sequence, while the derived states supply message numbers,
// requests and destinations. A card that vanishes is caught by checkCardGone(), or by the card
// task itself while one is running.
constexpr const char* kFile = "src/plugProjectBostrinU/bosScreenFileSelect_Mgr";
constexpr std::uint32_t kLeft = 0x0001, kRight = 0x0002, kDown = 0x0004, kUp = 0x0008;
constexpr std::uint32_t kA = 0x0100, kB = 0x0200, kX = 0x0400, kY = 0x0800;
constexpr std::uint32_t kSoundDecide = 6144, kSoundCancel = 6145, kSoundMove = 6146, kSoundError = 6157;

// Without a controller the four input helpers report no buttons and a centred stick, so the states
// can read input without a null check of their own.
std::uint32_t held(const TMgr* mgr) { return mgr->mController != nullptr ? mgr->mController->mButton.mButton : 0; }
// Unlike held(), this reads the trigger bits, so a button kept down from an earlier state does not
// decide again.
std::uint32_t pressed(const TMgr* mgr) {
  return mgr->mController != nullptr ? mgr->mController->mButton.mTrigger : 0;
}
float stickX(const TMgr* mgr) { return mgr->mController != nullptr ? mgr->mController->mMainStick.mX : 0.0f; }
float stickY(const TMgr* mgr) { return mgr->mController != nullptr ? mgr->mController->mMainStick.mY : 0.0f; }

void play(std::uint32_t sound) { TSSystem::playSystemSe(sound); }

// Resting state with no behaviour of its own. TMgr::update() stops right after its exec, and
// TMgr::draw() draws nothing while it is current.
class StateStandby : public FSMState {
 public:
  StateStandby() : FSMState(TMgr::kStandby, "Standby") {}
};

// Starts a run from a clean slate: the first file is selected and the exit code of the previous
// run is cleared before the screen has finished opening.
class FSMState00a_OpenScene : public FSMState {
 public:
  FSMState00a_OpenScene() : FSMState(TMgr::kOpenScene, "OpenScene") {}
  void doInit(TMgr* mgr, Game::StateArg*) override {
    mgr->open(nullptr);
    mgr->mFileIndex = 0;
    mgr->mExitCode = 0;
  }
  void doExec(TMgr* mgr) override {
    if (mgr->isOpen()) mgr->transit(TMgr::kSelectData);
  }
};

// Hub of the machine: cancelled questions and finished deletions or copies come back here with
// mFileIndex still on the same file, so doInit rebuilds focus, window, message and guide from that
// index.
class FSMState00_SelectData : public FSMState {
 public:
  FSMState00_SelectData() : FSMState(TMgr::kSelectData, "SelectData") {}
  void doInit(TMgr* mgr, Game::StateArg*) override {
    mgr->focusFile(mgr->mFileIndex);
    mgr->openDataWindow(mgr->mFileIndex);
    mgr->setMessage(0);
    if (!mgr->isFileEmpty(mgr->mFileIndex)) mgr->openGuide();
    mRefresh = 0;
    // For the first half second after entry the cursor already moves, but A, B, X and Y are
    // ignored. The count runs down only while the screen is open, so opening time does not use it
    // up.
    mCount = mCountStart = Screen::secondsToFrames(0.5f);
  }
  void doExec(TMgr* mgr) override {
    if (mgr->isOpen()) {
      if (mCount > 0) --mCount;
      // The pad cursor writes straight into mFileIndex, which setController() gave it by address,
      // so a move shows only by comparing the index before and after the update.
      const int old = mgr->mFileIndex;
      mgr->mPadCursor.update();
      if (mgr->mFileIndex != old) {
        mgr->unfocusFile(old);
        mgr->closeDataWindow();
        mgr->focusFile(mgr->mFileIndex);
        // The guide follows the same emptiness test that makes X and Y do nothing further down.
        mgr->isFileEmpty(mgr->mFileIndex) ? mgr->closeGuide() : mgr->openGuide();
        mRefresh = 1;
        play(kSoundMove);
      }
      // The window has to finish closing before it reopens with other contents. The index is read
      // at that moment, so moving from file 0 to 1 and on to 2 while it closes opens it once, for
      // file 2.
      if (mgr->isDataWindowClosed() && mRefresh == 1) {
        mRefresh = 0;
        mgr->openDataWindow(mgr->mFileIndex);
      }
      if (mCount == 0) {
        const std::uint32_t p = pressed(mgr);
        if ((p & kA) != 0) {
          mgr->transit(TMgr::kCheckData);
          play(kSoundDecide);
          return;
        }
        if ((p & kY) != 0) {
          // On an empty file neither Y nor the buttons after it count.
          if (!mgr->isFileEmpty(mgr->mFileIndex)) {
            mgr->transit(TMgr::kWhichDataDoYouCopyTo);
            mgr->closeDataWindow();
            play(kSoundDecide);
          }
          return;
        }
        if ((p & kX) != 0) {
          if (!mgr->isFileEmpty(mgr->mFileIndex)) {
            mgr->transit(TMgr::kDoYouDelete);
            play(kSoundDecide);
          }
          return;
        }
        // B stays in this state and just starts closing the screen; the run ends further down,
        // once the close has finished.
        if ((p & kB) != 0) {
          mgr->close(nullptr);
          play(kSoundCancel);
        }
      }
    }
    // Kept outside the isOpen() block because that block no longer runs once the screen has
    // closed.
    if (mgr->isClosed()) mgr->end(TMgr::kCancelled);
  }
  std::uint8_t mRefresh = 0;
  std::uint32_t mCount = 0;
  std::uint32_t mCountStart = 0;
};

// Loads the chosen file while the message closes and the focus fades. Phase 0 sends the request,
// phase 1 collects the status, and the last phase waits for the screen before acting on it. Empty
// files take this path too; they are told apart only in DecideData.
class FSMState00b_CheckData : public FSMState {
 public:
  FSMState00b_CheckData() : FSMState(TMgr::kCheckData, "CheckData") {}
  void doInit(TMgr* mgr, Game::StateArg*) override {
    mgr->closeMessage();
    mgr->closeGuide();
    mgr->unfocusFile(mgr->mFileIndex);
    mgr->startDecideEffect(mgr->mFileIndex);
    mPhase = 0;
  }
  void doExec(TMgr* mgr) override {
    switch (mPhase) {
      case 0:
        // The card takes the request only after earlier work is done; until then this phase is
        // tried again on the next exec.
        if (!bos::cardIdle()) return;
        if (card() == nullptr || !card()->requestLoadPlayer(mgr->mFileIndex)) {
          Sys::panic(kFile, 300, "T2Assert");
          return;
        }
        mPhase = 1;
        break;
      case 1:
        if (!bos::cardIdle()) return;
        // The status is copied as soon as the load ends, since the branch on it may come several
        // frames later, after the animations.
        mStatus = bos::cardStatus();
        mPhase = 2;
        break;
      default:
        if (!mgr->isMessageClosed() || !mgr->isUnfocusDone(mgr->mFileIndex)) return;
        if (mStatus == 2) {
          mgr->transit(TMgr::kDecideData);
        } else {
          // doInit removed the focus from this file, so it is put back before the question about
          // the broken data is asked.
          mgr->focusFile(mgr->mFileIndex);
          mgr->transit(TMgr::kDataBroken);
        }
        break;
    }
  }
  std::int32_t mPhase = 0;
  std::int32_t mStatus = 0;
};

class FSMState00c_DecideData : public FSMState {
 public:
  FSMState00c_DecideData() : FSMState(TMgr::kDecideData, "DecideData") {}
  void doInit(TMgr* mgr, Game::StateArg*) override {
    mgr->decideFile(mgr->mFileIndex);
    mgr->closeDataWindowOnDecide();
  }
  void doExec(TMgr* mgr) override {
    // The screen starts to close only when the decide animation has ended; the exit code is then
    // given after the close. A record with mNew equal to 1 ends as kEmptyChosen, any other as
    // kLoaded.
    if (mgr->isOpen() && mgr->isDecideDone(mgr->mFileIndex)) mgr->close(nullptr);
    if (mgr->isClosed()) mgr->end(mgr->mRecords[mgr->mFileIndex].mNew == 1 ? TMgr::kEmptyChosen : TMgr::kLoaded);
  }
};

// Base for the two-way questions. A subclass fills in the message, both destinations and the
// starting cursor in setUp(); mCursor is 1 for yes (upper) and 0 for no (lower). The answer then
// passes through three steps: decided, hook run, message closed.
class FSMState_SelectYesNo : public FSMState {
 public:
  using FSMState::FSMState;
  void doInit(TMgr* mgr, Game::StateArg*) override {
    // Has to come first, because the message number and cursor used below are set by setUp().
    setUp(mgr);
    mgr->setMessage(mMessageKind);
    mgr->closeGuide();
    mgr->setYesNoCursor(mCursor == 1);
    mDecided = mHookDone = 0;
  }
  void doExec(TMgr* mgr) override {
    if (mDecided == 0) {
      const std::uint32_t h = held(mgr);
      // Directions are read as held, so the test on mCursor is what keeps a stick that stays up
      // from replaying the sound every frame.
      if (((h & kUp) != 0 || stickY(mgr) > 0.5f) && mCursor == 0) {
        mCursor = 1;
        mgr->setYesNoCursor(true);
        play(kSoundMove);
      } else if (((h & kDown) != 0 || stickY(mgr) < -0.5f) && mCursor == 1) {
        mCursor = 0;
        mgr->setYesNoCursor(false);
        play(kSoundMove);
      }
      const std::uint32_t p = pressed(mgr);
      if ((p & kA) != 0) {
        mDecided = 1;
        play(kSoundDecide);
      } else if ((p & kB) != 0) {
        // The shown mark stays where it was.
        mCursor = 0;
        mDecided = 1;
        play(kSoundCancel);
      }
    } else if (mHookDone == 0) {
      // The hook runs on the exec after the decision and just once, guarded by mHookDone, however
      // long the message then takes to close.
      mHookDone = 1;
      onDecide(mgr);
      mgr->closeMessage();
    }
    // Both flags are tested along with the message, so a message that counts as closed before an
    // answer is given cannot cause a transition.
    if (mgr->isMessageClosed() && mDecided != 0 && mHookDone != 0) mgr->transit(mCursor == 1 ? mYes : mNo);
  }
  virtual void setUp(TMgr* mgr) = 0;
  // Called for yes and no alike, so an override should hold only the clean-up that both answers
  // need.
  virtual void onDecide(TMgr*) {}

  std::uint8_t mCursor = 0;
  std::int32_t mMessageKind = 0;
  std::int32_t mYes = 0;
  std::int32_t mNo = 0;
  std::uint8_t mHookDone = 0;
  std::uint8_t mDecided = 0;
};

// Reached from a failed load, or from a delete or copy whose status was 13. After a copy it
// concerns mFileIndex, the source, and not mCopyDest. Yes deletes the file, and the cursor starts
// on no.
class FSMState01_DataBroken : public FSMState_SelectYesNo {
 public:
  FSMState01_DataBroken() : FSMState_SelectYesNo(TMgr::kDataBroken, "DataBroken") {}
  void setUp(TMgr* mgr) override {
    mMessageKind = 1;
    mYes = TMgr::kNowDelete;
    mNo = TMgr::kSelectData;
    mCursor = 0;
    mgr->markBroken(mgr->mFileIndex);
    mgr->openDataWindow(mgr->mFileIndex);
  }
};

class FSMState03_DoYouDelete : public FSMState_SelectYesNo {
 public:
  FSMState03_DoYouDelete() : FSMState_SelectYesNo(TMgr::kDoYouDelete, "DoYouDelete") {}
  void setUp(TMgr*) override {
    mMessageKind = 3;
    mYes = TMgr::kNowDelete;
    mNo = TMgr::kSelectData;
    mCursor = 0;
  }
  void onDecide(TMgr* mgr) override { mgr->closeDataWindow(); }
};

class FSMState07_DoYouOverwrite : public FSMState_SelectYesNo {
 public:
  FSMState07_DoYouOverwrite() : FSMState_SelectYesNo(TMgr::kDoYouOverwrite, "DoYouOverwrite") {}
  void setUp(TMgr*) override {
    mMessageKind = 7;
    mYes = TMgr::kNowCopy;
    mNo = TMgr::kSelectData;
    mCursor = 0;
  }
  // The copy cursor and the destination's window were left up by the state before, so that they
  // stay visible during the question; both go away whichever answer is given.
  void onDecide(TMgr* mgr) override {
    mgr->stopCopyCursor();
    mgr->closeDataWindow();
  }
};

// Picks the destination among the two files that are not the source. Only mCopyDest changes here,
// so cancelling returns to the selection with the source still chosen.
class FSMState04_WhichDataDoYouCopyTo : public FSMState {
 public:
  FSMState04_WhichDataDoYouCopyTo() : FSMState(TMgr::kWhichDataDoYouCopyTo, "WhichDataDoYouCopyTo") {}
  // With files 0 to 2, lower() and higher() name the two files other than the source: source 0
  // gives 1 and 2, source 1 gives 0 and 2, source 2 gives 0 and 1. Neither can return the source
  // itself.
  static int lower(int source) { return source == 0 ? 1 : 0; }
  static int higher(int source) { return source == 2 ? 1 : 2; }
  void doInit(TMgr* mgr, Game::StateArg*) override {
    mgr->startCopyCursor(mgr->mFileIndex);
    mgr->setMessage(4);
    mgr->closeGuide();
    mgr->mCopyDest = lower(mgr->mFileIndex);
    mDecided = 0;
    mCancel = 0;
    // SelectData began closing the source's window on the way here, so a pending refresh opens the
    // destination's window as soon as that close is done.
    mRefresh = 1;
  }
  void doExec(TMgr* mgr) override {
    if (mDecided == 0) {
      const std::uint32_t h = held(mgr);
      const int old = mgr->mCopyDest;
      if ((h & kRight) != 0 || stickX(mgr) > 0.5f) {
        mgr->aimCopyCursorRight();
        mgr->mCopyDest = higher(mgr->mFileIndex);
      } else if ((h & kLeft) != 0 || stickX(mgr) < -0.5f) {
        mgr->aimCopyCursorLeft();
        mgr->mCopyDest = lower(mgr->mFileIndex);
      }
      // Holding a direction aims the cursor again on every frame, but the window is swapped and
      // the sound played only when the destination really changes.
      if (mgr->mCopyDest != old) {
        mgr->closeDataWindow();
        mRefresh = 1;
        play(kSoundMove);
      }
      if (mgr->isDataWindowClosed() && mRefresh == 1) {
        mRefresh = 0;
        mgr->openDataWindow(mgr->mCopyDest);
      }
      const std::uint32_t p = pressed(mgr);
      // Accepting leaves the copy cursor and data window alone, because DoYouOverwrite still shows
      // them; cancelling has to remove both here.
      if ((p & kA) != 0) {
        mgr->closeMessage();
        mDecided = 1;
        mCancel = 0;
        play(kSoundDecide);
      } else if ((p & kB) != 0) {
        mgr->closeMessage();
        mgr->stopCopyCursor();
        mDecided = 1;
        mCancel = 1;
        mgr->closeDataWindow();
        play(kSoundCancel);
      }
      return;
    }
    if (mgr->isMessageClosed()) mgr->transit(mCancel != 0 ? TMgr::kSelectData : TMgr::kDoYouOverwrite);
  }
  std::uint8_t mCancel = 0;
  std::uint8_t mRefresh = 0;
  std::int32_t mDecided = 0;
};

// Base for work that writes to the card. Phase 0 sends the request, phase 1 waits for the status,
// phase 2 keeps the working message up for at least 3 s, and phase 3 reports once the message has
// closed. Subclasses supply the request, the effect and the destination for each outcome.
class FSMState_CardTask : public FSMState {
 public:
  using FSMState::FSMState;
  void init(TMgr* mgr, Game::StateArg* arg) override {
    doInit(mgr, arg);
    mgr->mTaskTimer = mgr->mTaskTime = Screen::secondsToFrames(3.0f);
    mPhase = 0;
    // While the task runs, the general card check is off; otherwise checkCardGone() would end the
    // whole run before the task could show its own failure message.
    mgr->mWatchCard = 0;
  }
  void exec(TMgr* mgr) override {
    // A card gone before the outcome is reported is a failure, whatever
    // the card answered: the working message fades and the failure shows.
    if (bos::cardIdle() && bos::cardStatus() == 0) {
      mStatus = 0;
      mPhase = 3;
      mgr->closeMessage();
    }
    switch (mPhase) {
      case 0:
        if (!bos::cardIdle()) return;
        if (!request(mgr)) {
          Sys::panic(kFile, 600, "T2Assert");
          return;
        }
        mPhase = 1;
        break;
      case 1:
        if (!bos::cardIdle()) return;
        mStatus = bos::cardStatus();
        mPhase = 2;
        break;
      case 2:
        // mTaskTimer is counted down by TMgr::update(), not here. It starts when the task does, so
        // card work of 1 s waits about 2 s more, and work of 5 s does not wait at all.
        if (mgr->mTaskTimer != 0) return;
        mgr->closeMessage();
        mPhase = 3;
        onTimeUp(mgr);
        break;
      default:
        if (!mgr->isMessageClosed()) return;
        if (mStatus == 2) {
          mgr->mWatchCard = 1;
          onSuccess(mgr);
          return;
        }
        play(kSoundError);
        if (mStatus == 0) {
          // Leaving the watch off lets the failure message run its full time with no card present,
          // and also tells the failure state which exit code to give. The other outcomes switch
          // the watch back on.
          mgr->mWatchCard = 0;
          onNoCard(mgr);
        } else if (mStatus == 13) {
          mgr->mWatchCard = 1;
          onDataBroken(mgr);
        } else {
          mgr->mWatchCard = 1;
          onError(mgr);
        }
        break;
    }
  }
  // A pull ends the task before its time is up: its effect stops with it.
  void cleanup(TMgr* mgr) override { onTimeUp(mgr); }
  virtual bool request(TMgr* mgr) = 0;
  virtual void onSuccess(TMgr* mgr) = 0;
  virtual void onNoCard(TMgr* mgr) = 0;
  virtual void onError(TMgr* mgr) = 0;
  virtual void onDataBroken(TMgr* mgr) { mgr->transit(TMgr::kDataBroken); }
  // Should do no more than stop the effect: it also runs when the task is cut short, and says
  // nothing about whether the work succeeded.
  virtual void onTimeUp(TMgr* mgr) = 0;

  std::int32_t mStatus = 0;
  std::int32_t mPhase = 0;
};

// Success updates the shown file through onDeleteDone() before the finish message appears. A
// missing card and any other error share one message, and differ only in the mWatchCard value that
// FailToDelete reads.
class FSMState02_NowDelete : public FSMState_CardTask {
 public:
  FSMState02_NowDelete() : FSMState_CardTask(TMgr::kNowDelete, "NowDelete") {}
  void doInit(TMgr* mgr, Game::StateArg*) override {
    mgr->setMessage(2);
    mgr->startDeletingEffect(mgr->mFileIndex);
  }
  bool request(TMgr* mgr) override { return card() != nullptr && card()->requestDeletePlayer(mgr->mFileIndex); }
  void onSuccess(TMgr* mgr) override {
    mgr->onDeleteDone(mgr->mFileIndex);
    mgr->transit(TMgr::kFinishDelete);
  }
  void onNoCard(TMgr* mgr) override { mgr->transit(TMgr::kFailToDelete); }
  void onError(TMgr* mgr) override { mgr->transit(TMgr::kFailToDelete); }
  void onTimeUp(TMgr* mgr) override { mgr->stopDeletingEffect(); }
};

// Copies mFileIndex to mCopyDest; both must stay unchanged until onCopyDone(), since the effect,
// the request and the result each read them again.
class FSMState09_NowCopy : public FSMState_CardTask {
 public:
  FSMState09_NowCopy() : FSMState_CardTask(TMgr::kNowCopy, "NowCopy") {}
  void doInit(TMgr* mgr, Game::StateArg*) override {
    mgr->setMessage(9);
    mgr->startCopyEffect(mgr->mFileIndex, mgr->mCopyDest);
  }
  bool request(TMgr* mgr) override {
    return card() != nullptr && card()->requestCopyPlayer(mgr->mFileIndex, mgr->mCopyDest);
  }
  void onSuccess(TMgr* mgr) override {
    mgr->onCopyDone(mgr->mFileIndex, mgr->mCopyDest);
    mgr->transit(TMgr::kFinishCopy);
  }
  void onNoCard(TMgr* mgr) override { mgr->transit(TMgr::kFailToCopy); }
  void onError(TMgr* mgr) override { mgr->transit(TMgr::kFailToCopy); }
  void onTimeUp(TMgr* mgr) override { mgr->stopCopyEffect(); }
};

// A message shown for 3 s; no button shortens it.
class FSMState_Warning : public FSMState {
 public:
  FSMState_Warning(int id, const char* name, int message) : FSMState(id, name), mMessage(message) {}
  void doInit(TMgr* mgr, Game::StateArg*) override {
    mgr->setMessage(mMessage);
    mClosing = 0;
    mCount = mCountStart = Screen::secondsToFrames(3.0f);
  }
  void doExec(TMgr* mgr) override {
    // The message is told to close on the exec that brings the count to 0: a count of 3 goes 2, 1,
    // 0 and closes on the third. onEnd() then waits until the message has gone.
    if (mCount > 0) {
      --mCount;
      if (mCount == 0) {
        mgr->closeMessage();
        mClosing = 1;
      }
    } else if (mClosing == 0) {
      mgr->closeMessage();
      mClosing = 1;
    }
    if (mgr->isMessageClosed() && mClosing != 0) onEnd(mgr);
  }
  virtual void onEnd(TMgr* mgr) = 0;

  int mMessage;
  std::uint8_t mClosing = 0;
  std::uint32_t mCount = 0;
  std::uint32_t mCountStart = 0;
};

class FSMState05_FailToDelete : public FSMState_Warning {
 public:
  FSMState05_FailToDelete() : FSMState_Warning(TMgr::kFailToDelete, "FailToDelete", 5) {}
  // The exit code comes from the watch flag the task left behind: 0 after a missing card gives 1,
  // and 1 after another error gives 2. With the flag at 1, a card pulled during the message ends
  // the run earlier as kCardGone.
  void onEnd(TMgr* mgr) override { mgr->end(mgr->mWatchCard + 1); }
};

class FSMState06_FinishDelete : public FSMState_Warning {
 public:
  FSMState06_FinishDelete() : FSMState_Warning(TMgr::kFinishDelete, "FinishDelete", 6) {}
  void onEnd(TMgr* mgr) override { mgr->transit(TMgr::kSelectData); }
};

class FSMState08_FailToCopy : public FSMState_Warning {
 public:
  FSMState08_FailToCopy() : FSMState_Warning(TMgr::kFailToCopy, "FailToCopy", 8) {}
  // Same rule as for a failed delete: 1 when the card was missing, 2 for other errors.
  void onEnd(TMgr* mgr) override { mgr->end(mgr->mWatchCard + 1); }
};

class FSMState10_FinishCopy : public FSMState_Warning {
 public:
  FSMState10_FinishCopy() : FSMState_Warning(TMgr::kFinishCopy, "FinishCopy", 10) {}
  void onEnd(TMgr* mgr) override { mgr->transit(TMgr::kSelectData); }
};

}  // namespace

// Registers the states before the machine starts, and starts it in standby so that nothing is
// drawn until start() is called. A new state needs its own id and a registration here.
TMgr::TMgr() {
  mMachine = new FSMStateMachine();
  mMachine->create(kStateCount);
  mMachine->registerState(new StateStandby());
  mMachine->registerState(new FSMState00a_OpenScene());
  mMachine->registerState(new FSMState00b_CheckData());
  mMachine->registerState(new FSMState00c_DecideData());
  mMachine->registerState(new FSMState00_SelectData());
  mMachine->registerState(new FSMState01_DataBroken());
  mMachine->registerState(new FSMState02_NowDelete());
  mMachine->registerState(new FSMState03_DoYouDelete());
  mMachine->registerState(new FSMState04_WhichDataDoYouCopyTo());
  mMachine->registerState(new FSMState05_FailToDelete());
  mMachine->registerState(new FSMState06_FinishDelete());
  mMachine->registerState(new FSMState07_DoYouOverwrite());
  mMachine->registerState(new FSMState08_FailToCopy());
  mMachine->registerState(new FSMState09_NowCopy());
  mMachine->registerState(new FSMState10_FinishCopy());
  mMachine->start(this, kStandby, nullptr);
  mFileIndex = 0;
}

TMgr::~TMgr() { delete mMachine; }

// Limits the cursor to files 0 to 2 and hands it the address of mFileIndex, so the cursor and the
// states share one selection.
void TMgr::setController(Controller* controller) {
  mController = controller;
  mPadCursor.init(controller, 0, 2, &mFileIndex, 1, 1.0f, 1.0f);
}

void TMgr::setPlayerHeaders(const Game::MemoryCard::PlayerHeader* headers) {
  Screen::FileSelect::setPlayerHeaders(mRecords, headers);
}

void TMgr::start() {
  // Needed on every run, because a run that ended on a missing card leaves the flag at 0.
  mWatchCard = 1;
  transit(kOpenScene);
}

// The state runs first, so one that ends the run reaches standby and the rest of the frame is
// skipped. The card is updated before checkCardGone() so that the check sees the newest status,
// and the task timer drops by one per frame, after the state has read it.
void TMgr::update() {
  if (mCurrentState != nullptr) mCurrentState->exec(this);
  if (mCurrentState == nullptr || mCurrentState->mId == kStandby) return;
  if (card() != nullptr) card()->update();
  checkCardGone();
  Screen::FileSelect::TMainScreen::update();
  if (mTaskTimer > 0) --mTaskTimer;
}

void TMgr::draw() {
  if (mCurrentState != nullptr && mCurrentState->mId != kStandby) Screen::FileSelect::TMainScreen::draw();
}

// A status of 0 counts only while the card is idle, so work in progress is not taken for a missing
// card. The check does nothing while mWatchCard is 0.
void TMgr::checkCardGone() {
  if (mWatchCard == 1 && bos::cardIdle() && bos::cardStatus() == 0) end(kCardGone);
}

// The code is stored before finish(), so it is already readable in mExitCode when finish() runs.
// It stays there until OpenScene clears it on the next run.
void TMgr::end(int code) {
  mExitCode = code;
  transit(kStandby);
  finish();
}

// Drops back to standby without recording an outcome: mExitCode keeps its earlier value.
void TMgr::reset() {
  finish();
  transit(kStandby);
}

// A current state is required; should the panic return, the caller gets -1.
int TMgr::getStateID() const {
  if (mCurrentState == nullptr) {
    Sys::panic(kFile, 900, "T2Assert");
    return -1;
  }
  return mCurrentState->mId;
}

}  // namespace bos::FS
