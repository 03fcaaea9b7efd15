// The card-message dialog and the card-error flow driven by a scripted pad
// over the test disc's "memory_card.szs" and the real card manager on the
// in-memory card: the dialog's input wait, answers, closing fade and busy
// sound, its life after its heap, and the flow's roads from every start
// kind to its end result, with pulls and insertions between frames.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "plugProjectBostrinU/MenuSounds.h"
#include "TSSystem/SoundRequest.h"
#include "TSSystem/SysIF.h"
#include "bos/bos2DGraph.h"
#include "bos/bosCardErrorMgr.h"
#include "support/card_screen_files.h"
#include "support/game_boot_files.h"
#include "sysVTU/Controller.h"
#include "sysVTU/ResetManager.h"
#include "sysVTU/SaveFixture.h"

namespace {

using bos::CardError::TMgr;
using bos::Screen::TScreenMemoryCard;

using menu_test::gSounds;

// The panic message of the call before, cleared.
std::string takePanic() {
  std::string message = common_test::PanicCapture::only();
  common_test::PanicCapture::messages().clear();
  return message;
}

constexpr std::uint32_t kLeft = 0x0001, kRight = 0x0002, kA = 0x0100, kB = 0x0200;

class CardDialogTest : public card_test::SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    kit().insertDisc(test_support::game_boot_files());
    menu_test::startSystemSounds();
    previousCard_ = sys->mCardMgr;
    sys->mCardMgr = mgr_;
    pad_ = new Controller(0);
    heap_ = QKRExpHeap::create(0x80000, QKRHeap::getRootHeap(), false);
    QKRHeap::makeCurrent(QKRHeap::getRootHeap());
    flow_ = new TMgr();
    flow_->mScreen.loadResource(heap_);
    flow_->mScreen.mController = pad_;
    ASSERT_EQ(common_test::PanicCapture::only(), "");
  }
  void TearDown() override {
    TSSystem::setSoundObserver(nullptr);
    delete flow_;
    if (heap_ != nullptr) heap_->destroy();
    delete pad_;
    sys->mCardMgr = previousCard_;
    SaveTest::TearDown();
  }

  void setPad(std::uint32_t held, std::uint32_t pressed, float stickX = 0.0f) {
    pad_->mButton.mButton = held;
    pad_->mButton.mTrigger = pressed;
    pad_->mMainStick.mX = stickX;
  }

  TScreenMemoryCard& screen() { return flow_->mScreen; }

  // One dialog update with the pad; a trace line for each change of the
  // state or the answer, and one for each sound.
  void dialogFrame(std::uint32_t held = 0, std::uint32_t pressed = 0, float stickX = 0.0f) {
    setPad(held, pressed, stickX);
    screen().update();
    std::ostringstream line;
    line << "state " << screen().mState << " answer " << int(screen().mAnswer)
         << (screen().isFinished() ? " finished" : "");
    if (line.str() != last_) trace_.push_back(std::to_string(frame_) + ": " + line.str());
    last_ = line.str();
    for (std::uint32_t id : gSounds) {
      char text[32];
      std::snprintf(text, sizeof text, "%d: sound %#x", frame_, id);
      trace_.push_back(text);
    }
    gSounds.clear();
    ++frame_;
  }

  void openDialog(int index) {
    screen().open(index);
    for (std::uint32_t id : gSounds) {
      char text[32];
      std::snprintf(text, sizeof text, "open: sound %#x", id);
      trace_.push_back(text);
    }
    gSounds.clear();
    last_.clear();
    frame_ = 1;
  }

  Controller* pad_ = nullptr;
  TMgr* flow_ = nullptr;
  QKRHeap* heap_ = nullptr;
  Game::MemoryCard::Mgr* previousCard_ = nullptr;
  std::vector<std::string> trace_;
  std::string last_;
  int frame_ = 0;
};

// A message: presses in its first 19 updates count for nothing, a button
// held from before is no press, the 20th update takes a new press; the
// closing runs exactly 30 updates, and a second close does not restart it.
TEST_F(CardDialogTest, AMessageWaitsTwentyFramesAndClosesInThirty) {
  openDialog(1);
  dialogFrame(0, kA);
  for (int i = 2; i < 19; ++i) dialogFrame(kA, 0);
  dialogFrame(kB, kB);        // 19: still waiting
  dialogFrame(kA | kB, 0);    // 20: held, not newly pressed
  dialogFrame(0, 0x1000);     // 21: START
  for (int i = 0; i < 15; ++i) dialogFrame();
  screen().close();           // 36: no restart while closing
  for (int i = 0; i < 15; ++i) dialogFrame();
  const std::vector<std::string> expected = {
      "open: sound 0x180d",
      "1: state 2 answer 0",
      "21: state 3 answer 0",
      "51: state 3 answer 0 finished",
  };
  EXPECT_EQ(trace_, expected);
  EXPECT_TRUE(screen().isFinished());
}

// A question opens on no; left held with A pressed only moves the cursor
// (the cursors glide to yes in 12 frames); right goes back; B answers no
// even with the cursor on yes.
TEST_F(CardDialogTest, AQuestionOpensOnNoAndBAnswersNo) {
  openDialog(5);
  EXPECT_EQ(screen().mAnswer, 0);
  EXPECT_FLOAT_EQ(screen().mCursorLeft.mEffect.mCursorPosition.x, test_support::kCardLeftNoX);
  for (int i = 1; i < 20; ++i) dialogFrame(0, kA);  // the wait swallows A
  dialogFrame(kLeft, kA);                            // 20: moves only
  for (int i = 0; i < 11; ++i) dialogFrame();
  EXPECT_NEAR(screen().mCursorLeft.mEffect.mCursorPosition.x, test_support::kCardLeftYesX, 0.01f);
  EXPECT_NEAR(screen().mCursorRight.mEffect.mCursorPosition.x, test_support::kCardRightYesX, 0.01f);
  EXPECT_NEAR(screen().mCursorLeft.mEffect.mCursorPosition.y, test_support::kCardAnchorY, 0.01f);
  dialogFrame(0, 0, 0.6f);  // 32: stick right
  dialogFrame(kLeft, 0);    // 33: back to yes
  dialogFrame(0, kB);       // 34: B says no
  const std::vector<std::string> expected = {
      "open: sound 0x180d",
      "1: state 1 answer 0",
      "20: state 1 answer 1",
      "20: sound 0x1802",
      "32: state 1 answer 0",
      "32: sound 0x1802",
      "33: state 1 answer 1",
      "33: sound 0x1802",
      "34: state 3 answer 0",
      "34: sound 0x1801",
  };
  EXPECT_EQ(trace_, expected);
  // The no text shows the highlight, the yes text its own colours.
  std::uint32_t colours[4];
  bos::getTextColors(screen().mPaneNo, colours);
  EXPECT_EQ(colours[0], test_support::kCardHighlightColour);
  bos::getTextColors(screen().mPaneYes, colours);
  EXPECT_EQ(colours[0], test_support::kCardTextColour);
}

// Yes is taken with A once the cursor is on it, the decide sound plays.
TEST_F(CardDialogTest, AQuestionAnsweredYesWithA) {
  openDialog(11);  // a question without an opening sound
  for (int i = 1; i < 20; ++i) dialogFrame();
  dialogFrame(kLeft, 0);
  dialogFrame(0, kA);
  const std::vector<std::string> expected = {"1: state 1 answer 0", "20: state 1 answer 1", "20: sound 0x1802",
                                             "21: state 3 answer 1", "21: sound 0x1800"};
  EXPECT_EQ(trace_, expected);
}

// The busy messages ask for the busy sound every frame until closed; the
// other messages never do.
TEST_F(CardDialogTest, BusyMessagesRequestTheirSoundEveryFrame) {
  for (int index = 1; index <= 43; ++index) {
    if (index >= 40 && index <= 42) continue;
    SCOPED_TRACE(index);
    screen().open(index);
    screen().mInputEnabled = 0;
    gSounds.clear();
    for (int i = 0; i < 5; ++i) screen().update();
    const bool busy = index == 10 || index == 18 || index == 29 || index == 36;
    EXPECT_EQ(std::count(gSounds.begin(), gSounds.end(), 0x100Bu), busy ? 5 : 0);
    screen().close();
    gSounds.clear();
    for (int i = 0; i < 5; ++i) screen().update();
    EXPECT_EQ(std::count(gSounds.begin(), gSounds.end(), 0x100Bu), 0);
  }
  screen().mInputEnabled = 1;
}

// Indices no table row has are programming errors; so is a missing
// archive.
TEST_F(CardDialogTest, UnknownIndicesAndAMissingArchiveStop) {
  for (int index : {44, 0, 41, -1}) {
    SCOPED_TRACE(index);
    screen().open(index);
    EXPECT_NE(takePanic().find("T2Assert"), std::string::npos);
    EXPECT_EQ(screen().mState, TScreenMemoryCard::kHidden);
  }
  kit().insertDisc({{"/new_screen/eng/other.szs", {1}}});
  TScreenMemoryCard lone;
  lone.loadResource(QKRHeap::getRootHeap());
  EXPECT_NE(takePanic().find("T2Assert"), std::string::npos);
}

// The layout's heap destroyed under an open question: the text panes are
// forgotten and update and draw go on without touching it.
TEST_F(CardDialogTest, UpdateAndDrawStaySafeAfterTheLayoutHeapDies) {
  openDialog(5);
  dialogFrame();
  heap_->destroy();
  heap_ = nullptr;
  EXPECT_EQ(screen().mPaneYes, nullptr);
  EXPECT_EQ(screen().mPaneNo, nullptr);
  EXPECT_EQ(screen().mPanePattern1, nullptr);
  EXPECT_EQ(screen().mPanePattern2, nullptr);
  for (int i = 0; i < 25; ++i) {
    dialogFrame(kLeft, kA);
    screen().draw();
  }
  screen().open(1);
  screen().draw();
  screen().close();
  for (int i = 0; i < 31; ++i) screen().update();
  EXPECT_TRUE(screen().isFinished());
}

// ---- The flow.

class CardErrorFlowTest : public CardDialogTest {
 protected:
  // One frame as an owner runs it: the card manager's presence watch, the
  // flow, then the card task's share (the queued commands run).
  void frame(std::uint32_t held = 0, std::uint32_t pressed = 0) {
    setPad(held, pressed);
    mgr_->update();
    flow_->update();
    drain();
    ++frames_;
    const std::string name = flow_->getCurrState() != nullptr ? flow_->getCurrState()->mName : "-";
    if (name != lastState_) {
      visited_.push_back(name);
      entered_.push_back(frames_);
    }
    lastState_ = name;
  }
  void pull() { card_.present = false; }
  void insert() { card_.present = true; }
  // Frames until the card manager has seen the slot.
  void settleCard() {
    for (int i = 0; i < 3; ++i) {
      mgr_->update();
      drain();
    }
  }
  bool dialogReady() const {
    const TScreenMemoryCard& s = flow_->mScreen;
    return (s.mState == TScreenMemoryCard::kQuestion || s.mState == TScreenMemoryCard::kMessage) &&
           s.mInputWaitTimer == 0 && s.mInputEnabled == 1;
  }
  // Runs frames until the state of the name is current (at most `limit`).
  bool reach(const std::string& name, int limit = 600) {
    for (int i = 0; i < limit; ++i) {
      if (flow_->getCurrState() != nullptr && name == flow_->getCurrState()->mName) return true;
      frame();
    }
    return false;
  }
  void waitReady() {
    for (int i = 0; i < 60 && !dialogReady(); ++i) frame();
  }
  void act(const std::string& action) {
    if (action == "pull") {
      pull();
    } else if (action == "insert") {
      insert();
    } else if (action == "A") {
      waitReady();
      frame(0, kA);
    } else if (action == "B") {
      waitReady();
      frame(0, kB);
    } else if (action == "yes") {
      waitReady();
      frame(kLeft, 0);
      frame(0, kA);
    }
  }
  // The states visited and the end: "name name ... end N" (or "stays").
  std::string runRoad(int kind, const std::vector<std::pair<std::string, std::string>>& steps) {
    visited_.clear();
    entered_.clear();
    lastState_.clear();
    frames_ = 0;
    flow_->start(kind);
    visited_.push_back(flow_->getCurrState()->mName);
    entered_.push_back(0);
    lastState_ = visited_.back();
    for (const auto& [state, action] : steps) {
      if (!reach(state)) return "never reached " + state + " after " + join();
      act(action);
    }
    for (int i = 0; i < 600 && !flow_->isFinish(); ++i) frame();
    return join() + (flow_->isFinish() ? " end " + std::to_string(flow_->getEnd()) : " stays");
  }
  std::string join() const {
    std::string out;
    for (const std::string& name : visited_) out += (out.empty() ? "" : " ") + name;
    return out;
  }

  std::vector<std::string> visited_;
  std::vector<int> entered_;
  std::string lastState_;
  int frames_ = 0;
};

struct Road {
  const char* name;
  int kind;
  // 0 ready, 1 no card, 2 no save file, 3 full (no file, no room), 4 the
  // format fails
  int card;
  std::vector<std::pair<std::string, std::string>> steps;
  const char* expected;
};

// Every start kind 0-16 with its roads to the end results, against the real
// card manager; the end of the run is 1-4, or "stays" while the reset into
// the system menu is pending.
TEST_F(CardErrorFlowTest, RoadsOfEveryStartKind) {
  const std::vector<Road> roads = {
      {"load no card, start without saving", 0, 1, {{"W00_NoCard", "A"}, {"Q04_DoYouStartGameWithoutSave", "yes"}},
       "W00_NoCard Q04_DoYouStartGameWithoutSave EmptyScreen end 1"},
      {"load no card, declined", 0, 1, {{"W00_NoCard", "B"}, {"Q04_DoYouStartGameWithoutSave", "B"}},
       "W00_NoCard Q04_DoYouStartGameWithoutSave EmptyScreen end 2"},
      {"load no card, inserted", 0, 1, {{"W00_NoCard", "insert"}}, "W00_NoCard EmptyScreen end 2"},
      {"load I/O error", 1, 0, {{"W01_IOError", "A"}, {"Q04_DoYouStartGameWithoutSave", "yes"}},
       "W01_IOError Q04_DoYouStartGameWithoutSave EmptyScreen end 1"},
      {"load wrong device", 2, 0, {{"W02_WrongDevice", "A"}, {"Q04_DoYouStartGameWithoutSave", "B"}},
       "W02_WrongDevice Q04_DoYouStartGameWithoutSave EmptyScreen end 2"},
      {"load wrong sector", 3, 0, {{"W03_WrongSector", "A"}, {"Q04_DoYouStartGameWithoutSave", "yes"}},
       "W03_WrongSector Q04_DoYouStartGameWithoutSave EmptyScreen end 1"},
      {"load broken, formatted",
       4,
       0,
       {{"Q00_DataBrokenAndDoYouFormat", "yes"}, {"Q02_DoYouFormat", "yes"}, {"W08_FinishFormat", "A"}},
       "Q00_DataBrokenAndDoYouFormat Q02_DoYouFormat WN0_NowFormat W08_FinishFormat EmptyScreen end 2"},
      {"load broken, not formatted",
       4,
       0,
       {{"Q00_DataBrokenAndDoYouFormat", "B"}, {"W06_CardNotUsable", "A"}, {"Q04_DoYouStartGameWithoutSave", "yes"}},
       "Q00_DataBrokenAndDoYouFormat W06_CardNotUsable Q04_DoYouStartGameWithoutSave EmptyScreen end 1"},
      {"load broken, pulled while asking",
       4,
       0,
       {{"Q00_DataBrokenAndDoYouFormat", "pull"}, {"W00_NoCard", "insert"}},
       "Q00_DataBrokenAndDoYouFormat W00_NoCard EmptyScreen end 2"},
      {"load broken, pulled while formatting",
       4,
       0,
       {{"Q00_DataBrokenAndDoYouFormat", "yes"},
        {"Q02_DoYouFormat", "yes"},
        {"WN0_NowFormat", "pull"},
        {"WF0_FailToFormat_NoCard", "A"}},
       "Q00_DataBrokenAndDoYouFormat Q02_DoYouFormat WN0_NowFormat WF0_FailToFormat_NoCard EmptyScreen end 2"},
      {"load broken, the format fails",
       4,
       4,
       {{"Q00_DataBrokenAndDoYouFormat", "yes"}, {"Q02_DoYouFormat", "yes"}, {"WF1_FailToFormat_IOError", "A"}},
       "Q00_DataBrokenAndDoYouFormat Q02_DoYouFormat WN0_NowFormat WF1_FailToFormat_IOError EmptyScreen end 2"},
      {"load full card, system menu",
       5,
       0,
       {{"W04_OverCapacity", "A"}, {"W05_InitCardOnIPL", "A"}, {"FSMState_Q01_DoYouOpenIPL", "yes"}},
       "W04_OverCapacity W05_InitCardOnIPL FSMState_Q01_DoYouOpenIPL stays"},
      {"load full card, no system menu",
       5,
       0,
       {{"W04_OverCapacity", "A"},
        {"W05_InitCardOnIPL", "A"},
        {"FSMState_Q01_DoYouOpenIPL", "B"},
        {"Q04_DoYouStartGameWithoutSave", "yes"}},
       "W04_OverCapacity W05_InitCardOnIPL FSMState_Q01_DoYouOpenIPL Q04_DoYouStartGameWithoutSave EmptyScreen "
       "end 1"},
      {"load no save file, created",
       6,
       2,
       {{"Q03_DoYouCreateNewFile", "yes"}, {"W09_FinishCreateNewFile", "A"}},
       "Q03_DoYouCreateNewFile WN1_NowCreateNewFile W09_FinishCreateNewFile EmptyScreen end 2"},
      {"load no save file, no room",
       6,
       3,
       {{"Q03_DoYouCreateNewFile", "yes"}, {"W04_OverCapacity", "A"}, {"W05_InitCardOnIPL", "A"},
        {"FSMState_Q01_DoYouOpenIPL", "B"}, {"Q04_DoYouStartGameWithoutSave", "B"}},
       "Q03_DoYouCreateNewFile WN1_NowCreateNewFile W04_OverCapacity W05_InitCardOnIPL FSMState_Q01_DoYouOpenIPL "
       "Q04_DoYouStartGameWithoutSave EmptyScreen end 2"},
      {"load no save file, pulled while creating",
       6,
       2,
       {{"Q03_DoYouCreateNewFile", "yes"}, {"WN1_NowCreateNewFile", "pull"}, {"WF2_FailToCreateNewFile_NoCard", "A"}},
       "Q03_DoYouCreateNewFile WN1_NowCreateNewFile WF2_FailToCreateNewFile_NoCard EmptyScreen end 2"},
      {"save no card", 7, 1, {{"W00_NoCard", "A"}}, "W00_NoCard EmptyScreen end 3"},
      {"save no card, inserted", 7, 1, {{"W00_NoCard", "insert"}}, "W00_NoCard EmptyScreen end 4"},
      {"save I/O error", 8, 0, {{"W01_IOError", "A"}}, "W01_IOError EmptyScreen end 3"},
      {"save wrong device", 9, 0, {{"W02_WrongDevice", "A"}}, "W02_WrongDevice EmptyScreen end 3"},
      {"save wrong sector", 10, 0, {{"W03_WrongSector", "A"}}, "W03_WrongSector EmptyScreen end 3"},
      {"save broken, formatted",
       11,
       0,
       {{"Q00_DataBrokenAndDoYouFormat", "yes"}, {"Q02_DoYouFormat", "yes"}, {"W08_FinishFormat", "A"}},
       "Q00_DataBrokenAndDoYouFormat Q02_DoYouFormat WN0_NowFormat W08_FinishFormat EmptyScreen end 4"},
      {"save broken, no to the format",
       11,
       0,
       {{"Q00_DataBrokenAndDoYouFormat", "yes"}, {"Q02_DoYouFormat", "B"}, {"W06_CardNotUsable", "A"}},
       "Q00_DataBrokenAndDoYouFormat Q02_DoYouFormat W06_CardNotUsable EmptyScreen end 3"},
      {"save full card, cannot save",
       12,
       0,
       {{"W04_OverCapacity", "A"},
        {"W05_InitCardOnIPL", "A"},
        {"FSMState_Q01_DoYouOpenIPL", "yes"},
        {"Q05_GameCantSave", "pull"},
        {"Q05_GameCantSave", "B"}},
       "W04_OverCapacity W05_InitCardOnIPL FSMState_Q01_DoYouOpenIPL Q05_GameCantSave EmptyScreen end 3"},
      {"save full card, reset",
       12,
       0,
       {{"W04_OverCapacity", "A"},
        {"W05_InitCardOnIPL", "A"},
        {"FSMState_Q01_DoYouOpenIPL", "yes"},
        {"Q05_GameCantSave", "yes"}},
       "W04_OverCapacity W05_InitCardOnIPL FSMState_Q01_DoYouOpenIPL Q05_GameCantSave stays"},
      {"save no save file, declined",
       13,
       2,
       {{"Q03_DoYouCreateNewFile", "B"}, {"W07_NoFileForSave", "A"}},
       "Q03_DoYouCreateNewFile W07_NoFileForSave EmptyScreen end 3"},
      {"save no save file, created",
       13,
       2,
       {{"Q03_DoYouCreateNewFile", "yes"}, {"W09_FinishCreateNewFile", "A"}},
       "Q03_DoYouCreateNewFile WN1_NowCreateNewFile W09_FinishCreateNewFile EmptyScreen end 4"},
      {"save swapped card", 14, 0, {{"W10_SerialNoError", "A"}}, "W10_SerialNoError EmptyScreen end 3"},
      {"save failed, no card (no watch)", 15, 1, {{"WF4_FailToSave_NoCard", "A"}},
       "WF4_FailToSave_NoCard EmptyScreen end 4"},
      {"save failed, I/O error", 16, 0, {{"WF5_FailToSave_IOError", "A"}},
       "WF5_FailToSave_IOError EmptyScreen end 4"},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    flow_->reset();
    sys->mResetManager->mFlags = 0;
    card_.present = road.card != 1;
    card_.fileExists = road.card == 0 || road.card == 4;
    card_.freeBytes = road.card == 3 ? 0 : 0x40000;
    card_.formatResult = road.card == 4 ? -5 : 0;
    // A fresh look at the slot (an I/O error stays until the card goes).
    mgr_->forceState(MemoryCardMgr::kStateNoCard);
    settleCard();
    if (road.card == 0 || road.card == 4) {
      ASSERT_TRUE(mgr_->checkCard());
      drain();
    }
    EXPECT_EQ(runRoad(road.kind, road.steps), road.expected);
    const bool resetAsked = std::string(road.expected).ends_with("stays");
    EXPECT_EQ(sys->mResetManager->mFlags & (ResetManager::kRequested | ResetManager::kToStartMenu),
              resetAsked ? ResetManager::kRequested | ResetManager::kToStartMenu : 0u);
  }
  EXPECT_EQ(common_test::PanicCapture::only(), "");
}

// The format's message shows for three seconds though the card needs one
// frame, and the outcome comes after its closing.
TEST_F(CardErrorFlowTest, FormattingShowsItsMessageForThreeSeconds) {
  ASSERT_TRUE(mgr_->checkCard());
  drain();
  EXPECT_EQ(runRoad(4, {{"Q00_DataBrokenAndDoYouFormat", "yes"}, {"Q02_DoYouFormat", "yes"}, {"W08_FinishFormat", ""}}),
            "Q00_DataBrokenAndDoYouFormat Q02_DoYouFormat WN0_NowFormat W08_FinishFormat stays");
  ASSERT_EQ(visited_[2], "WN0_NowFormat");
  // 3 s in whole frames of 1/60 s (179 in single precision, the entry
  // frame counting), then the 30-frame closing: shown at least 180 frames.
  EXPECT_GE(entered_[3] - entered_[2], 180);
  EXPECT_EQ(entered_[3] - entered_[2], 179 + 30);
  EXPECT_EQ(card_.calls["format"], 1);
}

// The no-card message counts the busy manager (11) as a card inserted.
TEST_F(CardErrorFlowTest, ABusyManagerCountsAsInserted) {
  pull();
  settleCard();
  flow_->start(0);
  frame();
  // The card task's state while it works on the inserted card.
  const std::int32_t before = mgr_->getState();
  mgr_->forceState(MemoryCardMgr::kStateBusy);
  ASSERT_EQ(mgr_->getStatus(), 11);
  flow_->update();
  mgr_->forceState(before);
  EXPECT_EQ(flow_->mScreen.mState, TScreenMemoryCard::kClosing);
  for (int i = 0; i < 31; ++i) flow_->update();
  EXPECT_TRUE(flow_->isFinish());
  EXPECT_EQ(flow_->getEnd(), TMgr::kCheckAgain);
}

// Before a start and after the end the flow counts as finished, the end is
// 0 until reached; a kind above 16 stops; a restart while the abandoned
// run's format is still queued waits for it instead of queuing another.
TEST_F(CardErrorFlowTest, StandbyEndsKindsAndARestartWithAQueuedCommand) {
  EXPECT_TRUE(flow_->isFinish());
  EXPECT_EQ(flow_->getStateID(), TMgr::kStandby);
  flow_->start(17);
  EXPECT_NE(takePanic().find("T2Assert"), std::string::npos);

  ASSERT_TRUE(mgr_->checkCard());
  drain();
  flow_->start(4);
  EXPECT_FALSE(flow_->isFinish());
  EXPECT_EQ(flow_->getEnd(), 0);
  // Answer yes twice without letting the card task run at the end.
  for (int answer = 0; answer < 2; ++answer) {
    for (int i = 0; i < 20; ++i) frame();
    frame(kLeft, 0);
    frame(0, kA);
    for (int i = 0; i < 31; ++i) frame();
  }
  ASSERT_EQ(flow_->getStateID(), TMgr::kWN0_NowFormat);
  setPad(0, 0);
  flow_->update();  // queues the format; the card task does not run it yet
  ASSERT_EQ(mgr_->getQueuedCount(), 1);
  flow_->start(4);
  EXPECT_EQ(flow_->getEnd(), 0);
  for (int answer = 0; answer < 2; ++answer) {
    for (int i = 0; i < 20; ++i) flow_->update();
    setPad(kLeft, 0);
    flow_->update();
    setPad(0, kA);
    flow_->update();
    setPad(0, 0);
    for (int i = 0; i < 31; ++i) flow_->update();
  }
  ASSERT_EQ(flow_->getStateID(), TMgr::kWN0_NowFormat);
  for (int i = 0; i < 5; ++i) flow_->update();
  EXPECT_EQ(mgr_->getQueuedCount(), 1) << "no second format while the first is queued";
  drain();
  flow_->update();
  drain();
  EXPECT_EQ(card_.calls["format"], 2) << "the new run formats once the first has run";
  for (int i = 0; i < 300 && flow_->getStateID() == TMgr::kWN0_NowFormat; ++i) {
    flow_->update();
    drain();
  }
  EXPECT_EQ(flow_->getStateID(), TMgr::kW08_FinishFormat);
  flow_->reset();
  EXPECT_TRUE(flow_->isFinish());
  EXPECT_EQ(flow_->mScreen.mState, TScreenMemoryCard::kHidden);
}

}  // namespace
