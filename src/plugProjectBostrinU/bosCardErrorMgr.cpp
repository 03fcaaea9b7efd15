// The card-error flow: its 27 states over four common behaviours (a
// message, a question, the no-card message and a card operation), the
// start kinds and the end results.
#include "bos/bosCardErrorMgr.h"

#include "bos/bosCardAccess.h"
#include "sysCommonU/SysPanic.h"
#include "sysVTU/System.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"

namespace bos::CardError {
namespace {

constexpr const char* kFile = "src/plugProjectBostrinU/bosCardErrorMgr";
// Marks a mode in which a state has no message; openIn() stops on it.
constexpr int kNoMessage = -1;

void fail(int line) { Sys::panic(kFile, line, "T2Assert"); }

// The message of a state in the flow's mode; a combination no road leads
// to stops the game.
void openIn(TMgr* mgr, int loadMessage, int saveMessage) {
  // Mode 0 is load and mode 1 is save; another mode has no message and ends in the panic below.
  const int message = mgr->mMode == 0 ? loadMessage : mgr->mMode == 1 ? saveMessage : kNoMessage;
  if (message == kNoMessage) {
    fail(60);
    return;
  }
  mgr->mScreen.open(message);
}

// Load mode asks whether to start without saving, save mode gives up.
void toStartWithoutSaveOrGiveUp(TMgr* mgr) {
  if (mgr->mMode == 0) {
    mgr->transit(TMgr::kQ04_DoYouStartGameWithoutSave);
  } else if (mgr->mMode == 1) {
    mgr->finishWith(TMgr::kGiveUp);
  }
}

// Load mode checks the card again, save mode tries the save again.
void toCheckAgain(TMgr* mgr) {
  if (mgr->mMode == 0) {
    mgr->finishWith(TMgr::kCheckAgain);
  } else if (mgr->mMode == 1) {
    mgr->finishWith(TMgr::kRetrySave);
  }
}

// For roads that are the same in load and save. In another mode nothing happens and the state
// stays.
void transitBelowTwo(TMgr* mgr, int id) {
  if (mgr->mMode < 2) mgr->transit(id);
}

// True (after the transit) when the card went away under a watching
// message.
bool cardPulled(TMgr* mgr) {
  // Status 0 means no card, and it is trusted only while the manager is idle, not in the middle of
  // a command.
  if (bos::cardIdle() && bos::cardStatus() == 0 && mgr->mMode < 2) {
    mgr->transit(TMgr::kW00_NoCard);
    return true;
  }
  return false;
}

// A message the player closes. Subclasses choose the text in openMessage() and the way on in
// onMessageClosed(); doExec() waits between the two.
class FSMState_Warning : public FSMState {
 public:
  using FSMState::FSMState;
  void doInit(TMgr* mgr, Game::StateArg*) override {
    // No minimum time: this also clears what a card operation before it may have left.
    mgr->mMinShowTimer = mgr->mMinShowTime = 0;
    // Must come before openMessage(), where subclasses switch the watch on.
    mWatchCard = 0;
    mgr->mScreen.mInputEnabled = 1;
    openMessage(mgr);
  }
  void doExec(TMgr* mgr) override {
    // The transit has already happened, so the closing handler must not run and cause a second
    // one.
    if (mWatchCard != 0 && cardPulled(mgr)) return;
    if (mgr->mScreen.isFinished()) onMessageClosed(mgr);
  }
  virtual void openMessage(TMgr* mgr) = 0;
  virtual void onMessageClosed(TMgr* mgr) = 0;

  // Nonzero lets a pulled card replace the message with W00_NoCard.
  std::uint8_t mWatchCard = 0;
};

// Like the warning, but with two ways on, chosen by the answer once the screen has finished.
class FSMState_Question : public FSMState {
 public:
  using FSMState::FSMState;
  void doInit(TMgr* mgr, Game::StateArg*) override {
    mWatchCard = 0;
    mgr->mScreen.mInputEnabled = 1;
    openMessage(mgr);
  }
  void doExec(TMgr* mgr) override {
    if (mWatchCard != 0 && cardPulled(mgr)) return;
    if (!mgr->mScreen.isFinished()) return;
    // An answer of 1 is yes; whatever else the screen holds counts as no.
    if (mgr->mScreen.mAnswer == 1) {
      onAnswerYes(mgr);
    } else {
      onAnswerNo(mgr);
    }
  }
  virtual void openMessage(TMgr* mgr) = 0;
  virtual void onAnswerYes(TMgr* mgr) = 0;
  virtual void onAnswerNo(TMgr* mgr) = 0;

  std::uint8_t mWatchCard = 0;
};

// Waits for either of two events: the message being closed, or a card turning up, which closes the
// message by itself.
class FSMState_NoCard : public FSMState {
 public:
  using FSMState::FSMState;
  void doInit(TMgr* mgr, Game::StateArg*) override {
    mCardInserted = 0;
    openMessage(mgr);
  }
  void doExec(TMgr* mgr) override {
    // A busy manager (11) means a card is being looked at: inserted.
    if (bos::cardStatus() != 0) {
      mgr->mScreen.close();
      // Remembered until the closing is over, so a card taken out again in that time still counts
      // as inserted and leads to a new check.
      mCardInserted = 1;
    }
    if (!mgr->mScreen.isFinished()) return;
    if (mCardInserted != 0) {
      onCardInserted(mgr);
    } else {
      onClosedWithoutCard(mgr);
    }
  }
  virtual void openMessage(TMgr* mgr) = 0;
  virtual void onClosedWithoutCard(TMgr* mgr) = 0;
  virtual void onCardInserted(TMgr* mgr) = 0;

  std::uint8_t mCardInserted = 0;
};

// Runs one card command behind a message. Phase 0 waits for the manager and queues the command,
// phase 1 waits for it to end and takes the status, phase 2 keeps the message up for its minimum
// time and then calls the handler for that status.
class FSMState_CardRequest : public FSMState {
 public:
  using FSMState::FSMState;
  void doInit(TMgr* mgr, Game::StateArg*) override {
    // The player cannot dismiss the message while the card is being worked on; input returns just
    // before react().
    mgr->mScreen.mInputEnabled = 0;
    mPhase = 0;
    // Three seconds in frames, 150 at 0.02 s a frame, so that a quick operation does not flash its
    // message. TMgr::update() counts the timer down.
    mgr->mMinShowTimer = mgr->mMinShowTime = static_cast<std::uint32_t>(3.0f / frameTime());
    openMessage(mgr);
  }
  void doExec(TMgr* mgr) override {
    const bool idle = bos::cardIdle();
    // Looked at in each phase. In the last one, a card pulled after the command has ended replaces
    // its result with 0, so the flow reports no card instead of success.
    if (idle && bos::cardStatus() == 0) {
      mStatus = 0;
      mgr->mScreen.close();
    }
    switch (mPhase) {
      case 0:
        // Waiting for idle also covers a command still queued by an
        // abandoned run of the flow: no second command is queued.
        if (!idle) return;
        // A refused request stops with a panic; the phase stays at 0.
        if (!requestCardOperation()) {
          fail(330);
          return;
        }
        mPhase = 1;
        break;
      case 1:
        // Idle again after the request means that the command has ended, and only then is the
        // status its result.
        if (!idle) return;
        mStatus = bos::cardStatus();
        mPhase = 2;
        break;
      default:
        // Close is asked for again on each update until the screen reports that it has finished.
        if (mgr->mMinShowTimer == 0) mgr->mScreen.close();
        if (!mgr->mScreen.isFinished()) return;
        mgr->mScreen.mInputEnabled = 1;
        // The handler usually transits, so nothing of this state is used after it.
        react(mgr);
        break;
    }
  }
  virtual void openMessage(TMgr* mgr) = 0;
  virtual bool requestCardOperation() = 0;
  virtual void onCardReady(TMgr* mgr) = 0;
  // The default roads for a failed operation, the same for load and save. The format and create
  // states replace those that need their own message.
  virtual void onCardNoCard(TMgr* mgr) { transitBelowTwo(mgr, TMgr::kW00_NoCard); }
  virtual void onCardIOError(TMgr* mgr) { transitBelowTwo(mgr, TMgr::kW01_IOError); }
  virtual void onCardWrongDevice(TMgr* mgr) { transitBelowTwo(mgr, TMgr::kW02_WrongDevice); }
  virtual void onCardWrongSector(TMgr* mgr) { transitBelowTwo(mgr, TMgr::kW03_WrongSector); }
  virtual void onCardBroken(TMgr* mgr) { transitBelowTwo(mgr, TMgr::kQ00_DataBrokenAndDoYouFormat); }
  virtual void onCardEncoding(TMgr* mgr) { transitBelowTwo(mgr, TMgr::kQ00_DataBrokenAndDoYouFormat); }
  virtual void onCardNoSpace(TMgr* mgr) { transitBelowTwo(mgr, TMgr::kW04_OverCapacity); }
  virtual void onCardNoEntry(TMgr* mgr) { transitBelowTwo(mgr, TMgr::kW04_OverCapacity); }
  virtual void onCardNoSaveFile(TMgr* mgr) { transitBelowTwo(mgr, TMgr::kQ03_DoYouCreateNewFile); }
  // Only a save has a message for this; W10_SerialNoError has none for load.
  virtual void onCardSerialMismatch(TMgr* mgr) {
    if (mgr->mMode == 1) mgr->transit(TMgr::kW10_SerialNoError);
  }

  // Falls back to a sixtieth of a second before the system exists, which also keeps the division
  // in doInit() valid.
  static float frameTime() { return sys != nullptr ? sys->mDeltaTime : 1.0f / 60.0f; }

  std::int32_t mPhase = 0;
  // The result for react(): the status taken in phase 1, or 0 if the card has gone since.
  std::int32_t mStatus = 0;

 private:
  // The one place where status numbers become handlers, so a new status needs its case here.
  void react(TMgr* mgr) {
    switch (mStatus) {
      case 0: onCardNoCard(mgr); break;
      case 1: onCardNoSaveFile(mgr); break;
      case 2: onCardReady(mgr); break;
      case 3: onCardBroken(mgr); break;
      case 4: onCardEncoding(mgr); break;
      case 5: onCardIOError(mgr); break;
      case 6: onCardWrongDevice(mgr); break;
      case 7: onCardWrongSector(mgr); break;
      case 8: onCardNoSpace(mgr); break;
      case 9: onCardNoEntry(mgr); break;
      case 14:
        // A load has no serial to compare with: the operation itself
        // finished, the caller checks the card again.
        if (mgr->mMode == 1) {
          onCardSerialMismatch(mgr);
        } else {
          onCardReady(mgr);
        }
        break;
      case 12:
      case 13:
        // A ready card still showing an earlier save-file finding: the
        // operation finished; the caller's own check reads the card anew.
        onCardReady(mgr);
        break;
      default:
        // A status the card manager does not give after these operations:
        // reported as the operation having failed.
        onCardIOError(mgr);
        break;
    }
  }
};

// ---- The plain states.

class StateStandby : public FSMState {
 public:
  // The resting state: TMgr neither updates nor draws the screen in it.
  StateStandby() : FSMState(TMgr::kStandby, "Standby") {}
};

class StateEmptyScreen : public FSMState {
 public:
  // The end state of finishWith(). isFinish() is true here, but unlike in Standby the screen is
  // still updated and drawn.
  StateEmptyScreen() : FSMState(TMgr::kEmptyScreen, "EmptyScreen") {}
};

// ---- Messages.

class FSMState_W00_NoCard : public FSMState_NoCard {
 public:
  FSMState_W00_NoCard() : FSMState_NoCard(TMgr::kW00_NoCard, "W00_NoCard") {}
  // Message 1 in load mode, 20 in save mode; the pairs in the states below are read the same way.
  void openMessage(TMgr* mgr) override { openIn(mgr, 1, 20); }
  void onClosedWithoutCard(TMgr* mgr) override { toStartWithoutSaveOrGiveUp(mgr); }
  // With a card in place the flow ends and the caller looks again, rather than judging the new
  // card here.
  void onCardInserted(TMgr* mgr) override { toCheckAgain(mgr); }
};

// A message that leads to the start-without-saving question (load) or
// gives up (save).
class FSMState_GivingUpWarning : public FSMState_Warning {
 public:
  FSMState_GivingUpWarning(int id, const char* name, int loadMessage, int saveMessage)
      : FSMState_Warning(id, name), mLoadMessage(loadMessage), mSaveMessage(saveMessage) {}
  void openMessage(TMgr* mgr) override {
    openIn(mgr, mLoadMessage, mSaveMessage);
    // Set after doInit() has cleared it: from now on pulling the card leads to W00_NoCard.
    mWatchCard = 1;
  }
  void onMessageClosed(TMgr* mgr) override { toStartWithoutSaveOrGiveUp(mgr); }
  int mLoadMessage;
  int mSaveMessage;
};

class FSMState_W01_IOError : public FSMState_GivingUpWarning {
 public:
  // Only the texts differ between these warnings, here 2 for load and 21 for save; the roads on
  // come from the base class.
  FSMState_W01_IOError() : FSMState_GivingUpWarning(TMgr::kW01_IOError, "W01_IOError", 2, 21) {}
};

class FSMState_W02_WrongDevice : public FSMState_GivingUpWarning {
 public:
  FSMState_W02_WrongDevice() : FSMState_GivingUpWarning(TMgr::kW02_WrongDevice, "W02_WrongDevice", 3, 22) {}
};

class FSMState_W03_WrongSector : public FSMState_GivingUpWarning {
 public:
  FSMState_W03_WrongSector() : FSMState_GivingUpWarning(TMgr::kW03_WrongSector, "W03_WrongSector", 4, 23) {}
};

class FSMState_W04_OverCapacity : public FSMState_Warning {
 public:
  FSMState_W04_OverCapacity() : FSMState_Warning(TMgr::kW04_OverCapacity, "W04_OverCapacity") {}
  void openMessage(TMgr* mgr) override {
    openIn(mgr, 6, 25);
    mWatchCard = 1;
  }
  // The first of a chain: this message leads to W05_InitCardOnIPL, and that one to the question
  // Q01_DoYouOpenIPL.
  void onMessageClosed(TMgr* mgr) override { transitBelowTwo(mgr, TMgr::kW05_InitCardOnIPL); }
};

class FSMState_W05_InitCardOnIPL : public FSMState_Warning {
 public:
  FSMState_W05_InitCardOnIPL() : FSMState_Warning(TMgr::kW05_InitCardOnIPL, "W05_InitCardOnIPL") {}
  void openMessage(TMgr* mgr) override {
    openIn(mgr, 7, 26);
    mWatchCard = 1;
  }
  void onMessageClosed(TMgr* mgr) override { transitBelowTwo(mgr, TMgr::kQ01_DoYouOpenIPL); }
};

class FSMState_W06_CardNotUsable : public FSMState_GivingUpWarning {
 public:
  // Reached by answering no to either of the two format questions.
  FSMState_W06_CardNotUsable() : FSMState_GivingUpWarning(TMgr::kW06_CardNotUsable, "W06_CardNotUsable", 12, 31) {}
};

class FSMState_W07_NoFileForSave : public FSMState_GivingUpWarning {
 public:
  // Reached by answering no to creating a file.
  FSMState_W07_NoFileForSave()
      : FSMState_GivingUpWarning(TMgr::kW07_NoFileForSave, "W07_NoFileForSave", 16, 35) {}
};

// A message after which the caller checks the card (load) or the save
// (save) again.
class FSMState_RetryWarning : public FSMState_Warning {
 public:
  // `watch` tells whether a pulled card may replace the message; it is kept in mWatch because
  // doInit() clears mWatchCard on each entry.
  FSMState_RetryWarning(int id, const char* name, int loadMessage, int saveMessage, std::uint8_t watch)
      : FSMState_Warning(id, name), mLoadMessage(loadMessage), mSaveMessage(saveMessage), mWatch(watch) {}
  void openMessage(TMgr* mgr) override {
    openIn(mgr, mLoadMessage, mSaveMessage);
    mWatchCard = mWatch;
  }
  // The same road after success and failure: the caller's next check or save finds out how the
  // card stands.
  void onMessageClosed(TMgr* mgr) override { toCheckAgain(mgr); }
  int mLoadMessage;
  int mSaveMessage;
  std::uint8_t mWatch;
};

class FSMState_W08_FinishFormat : public FSMState_RetryWarning {
 public:
  FSMState_W08_FinishFormat() : FSMState_RetryWarning(TMgr::kW08_FinishFormat, "W08_FinishFormat", 9, 28, 1) {}
};

class FSMState_W09_FinishCreateNewFile : public FSMState_RetryWarning {
 public:
  FSMState_W09_FinishCreateNewFile()
      : FSMState_RetryWarning(TMgr::kW09_FinishCreateNewFile, "W09_FinishCreateNewFile", 19, 38, 1) {}
};

class FSMState_W10_SerialNoError : public FSMState_Warning {
 public:
  FSMState_W10_SerialNoError() : FSMState_Warning(TMgr::kW10_SerialNoError, "W10_SerialNoError") {}
  void openMessage(TMgr* mgr) override {
    // Entering this state in load mode stops the game, as there is no text for it.
    openIn(mgr, kNoMessage, 39);
    mWatchCard = 1;
  }
  void onMessageClosed(TMgr* mgr) override {
    if (mgr->mMode == 1) mgr->finishWith(TMgr::kGiveUp);
  }
};

class FSMState_WF0_FailToFormat_NoCard : public FSMState_RetryWarning {
 public:
  // Watch is 0 because the card is already gone: watching would put W00_NoCard in place of this
  // message on the first update.
  FSMState_WF0_FailToFormat_NoCard()
      : FSMState_RetryWarning(TMgr::kWF0_FailToFormat_NoCard, "WF0_FailToFormat_NoCard", 8, 27, 0) {}
};

class FSMState_WF1_FailToFormat_IOError : public FSMState_RetryWarning {
 public:
  // The same texts as for the missing card, but here a card is still in, so pulling it is watched
  // for.
  FSMState_WF1_FailToFormat_IOError()
      : FSMState_RetryWarning(TMgr::kWF1_FailToFormat_IOError, "WF1_FailToFormat_IOError", 8, 27, 1) {}
};

class FSMState_WF2_FailToCreateNewFile_NoCard : public FSMState_RetryWarning {
 public:
  // Unwatched for the same reason as WF0_FailToFormat_NoCard.
  FSMState_WF2_FailToCreateNewFile_NoCard()
      : FSMState_RetryWarning(TMgr::kWF2_FailToCreateNewFile_NoCard, "WF2_FailToCreateNewFile_NoCard", 17, 37, 0) {}
};

class FSMState_WF3_FailToCreateNewFile_IOError : public FSMState_RetryWarning {
 public:
  FSMState_WF3_FailToCreateNewFile_IOError()
      : FSMState_RetryWarning(TMgr::kWF3_FailToCreateNewFile_IOError, "WF3_FailToCreateNewFile_IOError", 17, 37,
                              1) {}
};

class FSMState_WF4_FailToSave_NoCard : public FSMState_RetryWarning {
 public:
  // Exists for save mode only and is entered from the start table, not from another state.
  FSMState_WF4_FailToSave_NoCard()
      : FSMState_RetryWarning(TMgr::kWF4_FailToSave_NoCard, "WF4_FailToSave_NoCard", kNoMessage, 43, 0) {}
};

class FSMState_WF5_FailToSave_IOError : public FSMState_RetryWarning {
 public:
  FSMState_WF5_FailToSave_IOError()
      : FSMState_RetryWarning(TMgr::kWF5_FailToSave_IOError, "WF5_FailToSave_IOError", kNoMessage, 43, 1) {}
};

// ---- Questions.

class FSMState_Q00_DataBrokenAndDoYouFormat : public FSMState_Question {
 public:
  FSMState_Q00_DataBrokenAndDoYouFormat()
      : FSMState_Question(TMgr::kQ00_DataBrokenAndDoYouFormat, "Q00_DataBrokenAndDoYouFormat") {}
  void openMessage(TMgr* mgr) override {
    openIn(mgr, 5, 24);
    mWatchCard = 1;
  }
  // Yes does not format yet; Q02_DoYouFormat asks a second time before the data is lost.
  void onAnswerYes(TMgr* mgr) override { transitBelowTwo(mgr, TMgr::kQ02_DoYouFormat); }
  void onAnswerNo(TMgr* mgr) override { transitBelowTwo(mgr, TMgr::kW06_CardNotUsable); }
};

class FSMState_Q01_DoYouOpenIPL : public FSMState_Question {
 public:
  FSMState_Q01_DoYouOpenIPL() : FSMState_Question(TMgr::kQ01_DoYouOpenIPL, "FSMState_Q01_DoYouOpenIPL") {}
  void openMessage(TMgr* mgr) override {
    openIn(mgr, 13, 33);
    mWatchCard = 1;
  }
  // The reset manager restarts the game into the system menu; the state
  // stays until then.
  void onAnswerYes(TMgr* mgr) override {
    if (mgr->mMode == 0) {
      // doExec() comes here on each update while the answered question stays finished, so the flag
      // keeps the reset to one request.
      if (sys != nullptr && !mRequested) sys->requestReset(true);
      mRequested = true;
    } else if (mgr->mMode == 1) {
      // A save is in progress, so the player is asked once more in Q05_GameCantSave before the
      // game is reset.
      mgr->transit(TMgr::kQ05_GameCantSave);
    }
  }
  void onAnswerNo(TMgr* mgr) override { toStartWithoutSaveOrGiveUp(mgr); }
  void doInit(TMgr* mgr, Game::StateArg* arg) override {
    // State objects are reused, so the flag of an earlier visit has to be cleared on entry.
    mRequested = false;
    FSMState_Question::doInit(mgr, arg);
  }
  bool mRequested = false;
};

class FSMState_Q02_DoYouFormat : public FSMState_Question {
 public:
  FSMState_Q02_DoYouFormat() : FSMState_Question(TMgr::kQ02_DoYouFormat, "Q02_DoYouFormat") {}
  void openMessage(TMgr* mgr) override {
    openIn(mgr, 11, 30);
    mWatchCard = 1;
  }
  // The only way into the format operation.
  void onAnswerYes(TMgr* mgr) override { transitBelowTwo(mgr, TMgr::kWN0_NowFormat); }
  void onAnswerNo(TMgr* mgr) override { transitBelowTwo(mgr, TMgr::kW06_CardNotUsable); }
};

class FSMState_Q03_DoYouCreateNewFile : public FSMState_Question {
 public:
  FSMState_Q03_DoYouCreateNewFile() : FSMState_Question(TMgr::kQ03_DoYouCreateNewFile, "Q03_DoYouCreateNewFile") {}
  void openMessage(TMgr* mgr) override {
    openIn(mgr, 15, 34);
    mWatchCard = 1;
  }
  void onAnswerYes(TMgr* mgr) override { transitBelowTwo(mgr, TMgr::kWN1_NowCreateNewFile); }
  // Refusing the file leads to a message first and from there to the usual way out of the mode.
  void onAnswerNo(TMgr* mgr) override { transitBelowTwo(mgr, TMgr::kW07_NoFileForSave); }
};

class FSMState_Q04_DoYouStartGameWithoutSave : public FSMState_Question {
 public:
  FSMState_Q04_DoYouStartGameWithoutSave()
      : FSMState_Question(TMgr::kQ04_DoYouStartGameWithoutSave, "Q04_DoYouStartGameWithoutSave") {}
  // Load mode only, and the card is not watched: the question stays even if the card is pulled.
  void openMessage(TMgr* mgr) override { openIn(mgr, 14, kNoMessage); }
  void onAnswerYes(TMgr* mgr) override {
    if (mgr->mMode == 0) mgr->finishWith(TMgr::kStartWithoutSave);
  }
  // No ends the flow with a new check, which may bring the player back to the same error.
  void onAnswerNo(TMgr* mgr) override {
    if (mgr->mMode == 0) mgr->finishWith(TMgr::kCheckAgain);
  }
};

class FSMState_Q05_GameCantSave : public FSMState_Question {
 public:
  FSMState_Q05_GameCantSave() : FSMState_Question(TMgr::kQ05_GameCantSave, "Q05_GameCantSave") {}
  void doInit(TMgr* mgr, Game::StateArg* arg) override {
    mRequested = false;
    FSMState_Question::doInit(mgr, arg);
  }
  void openMessage(TMgr* mgr) override { openIn(mgr, kNoMessage, 32); }
  void onAnswerYes(TMgr* mgr) override {
    if (mgr->mMode == 1 && sys != nullptr && !mRequested) sys->requestReset(true);
    // The state stays after a yes; the flag stops further requests, as in Q01_DoYouOpenIPL.
    mRequested = true;
  }
  void onAnswerNo(TMgr* mgr) override {
    if (mgr->mMode == 1) mgr->finishWith(TMgr::kGiveUp);
  }
  bool mRequested = false;
};

// ---- Card operations.

class FSMState_WN0_NowFormat : public FSMState_CardRequest {
 public:
  FSMState_WN0_NowFormat() : FSMState_CardRequest(TMgr::kWN0_NowFormat, "WN0_NowFormat") {}
  void openMessage(TMgr* mgr) override { openIn(mgr, 10, 29); }
  // A missing card manager counts as a refused request and ends in the panic of phase 0.
  bool requestCardOperation() override { return card() != nullptr && card()->requestFormat(); }
  void onCardReady(TMgr* mgr) override { mgr->transit(TMgr::kW08_FinishFormat); }
  // Failures while formatting get their own messages, WF0 and WF1; the remaining results keep the
  // default roads of the base class.
  void onCardNoCard(TMgr* mgr) override { mgr->transit(TMgr::kWF0_FailToFormat_NoCard); }
  void onCardIOError(TMgr* mgr) override { mgr->transit(TMgr::kWF1_FailToFormat_IOError); }
};

class FSMState_WN1_NowCreateNewFile : public FSMState_CardRequest {
 public:
  FSMState_WN1_NowCreateNewFile() : FSMState_CardRequest(TMgr::kWN1_NowCreateNewFile, "WN1_NowCreateNewFile") {}
  void openMessage(TMgr* mgr) override { openIn(mgr, 18, 36); }
  // Works like the format state, with its own messages for success, a missing card and an I/O
  // error.
  bool requestCardOperation() override { return card() != nullptr && card()->requestCreateFile(); }
  void onCardReady(TMgr* mgr) override { mgr->transit(TMgr::kW09_FinishCreateNewFile); }
  void onCardNoCard(TMgr* mgr) override { mgr->transit(TMgr::kWF2_FailToCreateNewFile_NoCard); }
  void onCardIOError(TMgr* mgr) override { mgr->transit(TMgr::kWF3_FailToCreateNewFile_IOError); }
};

// What a start kind stands for: the mode that picks texts and roads, and the state to begin in.
struct StartKind {
  std::int32_t mode;
  int state;
};

// Indexed by the kind given to start(), so the order is fixed. Kinds 0 to 6 are load and 7 to 13
// the same states for save: kind 2 and kind 9 both begin at W02_WrongDevice. Kinds 14 to 16 exist
// for save alone.
constexpr StartKind kStartKinds[TMgr::kLastKind + 1] = {
    {0, TMgr::kW00_NoCard},          {0, TMgr::kW01_IOError},
    {0, TMgr::kW02_WrongDevice},     {0, TMgr::kW03_WrongSector},
    {0, TMgr::kQ00_DataBrokenAndDoYouFormat}, {0, TMgr::kW04_OverCapacity},
    {0, TMgr::kQ03_DoYouCreateNewFile},       {1, TMgr::kW00_NoCard},
    {1, TMgr::kW01_IOError},         {1, TMgr::kW02_WrongDevice},
    {1, TMgr::kW03_WrongSector},     {1, TMgr::kQ00_DataBrokenAndDoYouFormat},
    {1, TMgr::kW04_OverCapacity},    {1, TMgr::kQ03_DoYouCreateNewFile},
    {1, TMgr::kW10_SerialNoError},   {1, TMgr::kWF4_FailToSave_NoCard},
    {1, TMgr::kWF5_FailToSave_IOError},
};

}  // namespace

TMgr::TMgr() {
  mMachine = new FSMStateMachine();
  // Makes room before the states are registered; a new state needs kStateCount raised and a
  // registration below.
  mMachine->create(kStateCount);
  mMachine->registerState(new StateStandby());
  mMachine->registerState(new StateEmptyScreen());
  mMachine->registerState(new FSMState_W00_NoCard());
  mMachine->registerState(new FSMState_W01_IOError());
  mMachine->registerState(new FSMState_W02_WrongDevice());
  mMachine->registerState(new FSMState_W03_WrongSector());
  mMachine->registerState(new FSMState_W04_OverCapacity());
  mMachine->registerState(new FSMState_W05_InitCardOnIPL());
  mMachine->registerState(new FSMState_W06_CardNotUsable());
  mMachine->registerState(new FSMState_W07_NoFileForSave());
  mMachine->registerState(new FSMState_W08_FinishFormat());
  mMachine->registerState(new FSMState_W09_FinishCreateNewFile());
  mMachine->registerState(new FSMState_W10_SerialNoError());
  mMachine->registerState(new FSMState_WF0_FailToFormat_NoCard());
  mMachine->registerState(new FSMState_WF1_FailToFormat_IOError());
  mMachine->registerState(new FSMState_WF2_FailToCreateNewFile_NoCard());
  mMachine->registerState(new FSMState_WF3_FailToCreateNewFile_IOError());
  mMachine->registerState(new FSMState_WF4_FailToSave_NoCard());
  mMachine->registerState(new FSMState_WF5_FailToSave_IOError());
  mMachine->registerState(new FSMState_Q00_DataBrokenAndDoYouFormat());
  mMachine->registerState(new FSMState_Q01_DoYouOpenIPL());
  mMachine->registerState(new FSMState_Q02_DoYouFormat());
  mMachine->registerState(new FSMState_Q03_DoYouCreateNewFile());
  mMachine->registerState(new FSMState_Q04_DoYouStartGameWithoutSave());
  mMachine->registerState(new FSMState_Q05_GameCantSave());
  mMachine->registerState(new FSMState_WN0_NowFormat());
  mMachine->registerState(new FSMState_WN1_NowCreateNewFile());
  // Begins in Standby, so update() and draw() leave the screen alone until start() is called.
  mMachine->start(this, kStandby, nullptr);
}

TMgr::~TMgr() { delete mMachine; }

void TMgr::start(int kind) {
  // Cleared even for a bad kind, so the result of the previous run cannot be taken for this one's.
  mEndResult = kRunning;
  if (kind < 0 || kind > kLastKind) {
    fail(520);
    return;
  }
  // The mode must be set before the machine starts, because the first state picks its message by
  // it.
  mMode = kStartKinds[kind].mode;
  mMachine->start(this, kStartKinds[kind].state, nullptr);
}

void TMgr::reset() {
  // Drops the running state without a result: mEndResult keeps its value. A card command already
  // queued is not cancelled; the next operation waits for it.
  mMachine->start(this, kStandby, nullptr);
  mScreen.hide();
}

void TMgr::update() {
  if (mCurrentState != nullptr) mCurrentState->exec(this);
  // Checked again after exec(), which may have changed the state.
  if (mCurrentState == nullptr || mCurrentState->mId == kStandby) return;
  mScreen.update();
  // Counted after the state has run, so a card operation sees the full time on its first update.
  if (mMinShowTimer > 0) --mMinShowTimer;
}

void TMgr::draw() {
  if (mCurrentState != nullptr && mCurrentState->mId != kStandby) mScreen.draw();
}

// True both before a start and after an end; mEndResult tells how a run ended.
bool TMgr::isFinish() const {
  return mCurrentState != nullptr && (mCurrentState->mId == kStandby || mCurrentState->mId == kEmptyScreen);
}

int TMgr::getStateID() const {
  if (mCurrentState == nullptr) {
    fail(560);
    return -1;
  }
  return mCurrentState->mId;
}

void TMgr::finishWith(int result) {
  // Stored before the transit, so the result is there as soon as isFinish() turns true.
  mEndResult = result;
  transit(kEmptyScreen);
}

}  // namespace bos::CardError
