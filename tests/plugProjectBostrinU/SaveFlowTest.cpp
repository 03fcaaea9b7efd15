// The save flow with its save menu and card-error flow, driven by a
// scripted pad over the test disc's "info_window.szs" and
// "memory_card.szs" and the real card manager on the in-memory card: the
// menu's questions, a save read back by a second manager, the roads to
// every result (questions, swapped cards, empty cards, pulls), the
// now-saving message's times, a disc error, and the singleton's life on
// its heap; and a save on a card image read back by another process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plugProjectBostrinU/MenuSounds.h"
#include "TSSystem/SoundRequest.h"
#include "TSSystem/SysIF.h"
#include "Game/TimeMgr.h"
#include "bos/bosSaveMgr.h"
#include "cw/ScreenWidgets.h"
#include "support/game_boot_files.h"
#include "support/process.h"
#include "support/scratch_dir.h"
#include "sysVTU/Controller.h"
#include "sysVTU/DvdStatus.h"
#include "sysVTU/SaveFixture.h"
#include "vesper/card/card.h"

namespace {

using bos::Save::TMgr;
using bos::Screen::TSaveMenu;
using bos::Screen::TScreenMemoryCard;

using menu_test::gSounds;

// The writes of one save of a player: its slot and the option block.
constexpr int kSaveWrites = 3;

constexpr std::uint32_t kLeft = 0x0001, kDown = 0x0004, kUp = 0x0008, kA = 0x0100, kB = 0x0200;

class SaveFlowTest : public card_test::SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    kit().insertDisc(test_support::game_boot_files());
    menu_test::startSystemSounds();
    previousCard_ = sys->mCardMgr;
    sys->mCardMgr = mgr_;
    pad_ = new Controller(0);
    makeSaveMgr();
    data().setCurrentPlayer(1);
    ASSERT_EQ(common_test::PanicCapture::only(), "");
  }
  void TearDown() override {
    TSSystem::setSoundObserver(nullptr);
    if (heap_ != nullptr) heap_->destroy();
    EXPECT_EQ(TMgr::sInstance, nullptr) << "the save manager dies with its heap";
    delete pad_;
    sys->mCardMgr = previousCard_;
    SaveTest::TearDown();
  }

  // The save manager on a heap of its own, with its two screens and pads.
  void makeSaveMgr() {
    heap_ = QKRExpHeap::create(0x100000, QKRHeap::getRootHeap(), false);
    QKRHeap::makeCurrent(heap_);
    save_ = TMgr::createInstance();
    save_->mMenu.loadResource();
    save_->mCardErrorMgr.mScreen.loadResource(heap_);
    QKRHeap::makeCurrent(QKRHeap::getRootHeap());
    save_->mController = pad_;
    save_->mMenu.mController = pad_;
    save_->mCardErrorMgr.mScreen.mController = pad_;
  }

  void setPad(std::uint32_t held, std::uint32_t pressed) {
    pad_->mButton.mButton = held;
    pad_->mButton.mTrigger = pressed;
  }

  std::string stateName() const {
    std::string name = save_->getCurrState() != nullptr ? save_->getCurrState()->mName : "-";
    if (save_->getStateId() == TMgr::kCardError && save_->mCardErrorMgr.getCurrState() != nullptr) {
      name += "/" + std::string(save_->mCardErrorMgr.getCurrState()->mName);
    }
    return name;
  }

  // One frame as the save's user runs it, then the card task's share
  // (unless held back).
  void frame(std::uint32_t held = 0, std::uint32_t pressed = 0) {
    setPad(held, pressed);
    save_->update();
    if (!holdCard_) drain();
    ++frames_;
    const std::string name = stateName();
    // No request of this flow reads the option block, so the card's answer
    // is given its result after the request's command has run.
    if (refinedAnswers_ && (name == "MountCheck" || name == "GetPlayerHeader" || name == "CheckBeforeSave")) {
      mgr_->mErrorDetail = Game::MemoryCard::Mgr::kErrorOptions;
      ASSERT_EQ(mgr_->getCardStatus(), 12);
    }
    if (name != last_) {
      visited_.push_back(name);
      entered_.push_back(frames_);
    }
    last_ = name;
  }

  bool menuReady() const { return save_->mMenu.mDialogState == TSaveMenu::kShown; }
  bool cardReady() const {
    const TScreenMemoryCard& s = save_->mCardErrorMgr.mScreen;
    return (s.mState == TScreenMemoryCard::kQuestion || s.mState == TScreenMemoryCard::kMessage) &&
           s.mInputWaitTimer == 0 && s.mInputEnabled == 1;
  }
  // Answers: "yes"/"no"/"B" on the menu's question, "A" on a card message,
  // "pull" the card away.
  void act(const std::string& action) {
    if (action == "pull") {
      card_.present = false;
      return;
    }
    const bool onCard = action == "A";
    for (int i = 0; i < 400 && !(onCard ? cardReady() : menuReady()); ++i) frame();
    if (action == "yes") frame(0, kA);
    if (action == "no") {
      frame(kDown, 0);
      frame(0, kA);
    }
    if (action == "B" || action == "A") frame(0, action == "B" ? kB : kA);
  }
  bool reach(const std::string& name) {
    for (int i = 0; i < 600; ++i) {
      if (stateName() == name) return true;
      frame();
    }
    return false;
  }
  // The states visited and the result.
  std::string run(const std::vector<std::pair<std::string, std::string>>& steps) {
    visited_.clear();
    entered_.clear();
    frames_ = 0;
    last_.clear();
    save_->start();
    last_ = stateName();
    visited_.push_back(last_);
    entered_.push_back(0);
    for (const auto& [state, action] : steps) {
      if (!reach(state)) return "never reached " + state + " after " + join();
      act(action);
    }
    for (int i = 0; i < 900 && !save_->isFinish(); ++i) frame();
    return join() + (save_->isFinish() ? " result " + std::to_string(save_->mResult) : " running");
  }
  std::string join() const {
    std::string out;
    for (const std::string& name : visited_) out += (out.empty() ? "" : " ") + name;
    return out;
  }

  Controller* pad_ = nullptr;
  QKRHeap* heap_ = nullptr;
  TMgr* save_ = nullptr;
  Game::MemoryCard::Mgr* previousCard_ = nullptr;
  bool holdCard_ = false;
  bool refinedAnswers_ = false;
  std::vector<std::string> visited_;
  std::vector<int> entered_;
  std::string last_;
  int frames_ = 0;
};

// The window's questions: open on yes; held directions move the cursor and
// keep A and B from counting; B is answer 2 wherever the cursor is; while a
// dialog closes a new kind is only stored.
TEST_F(SaveFlowTest, TheMenuQuestionOpensOnYesAndBCancels) {
  TSaveMenu& menu = save_->mMenu;
  menu.open(nullptr);
  EXPECT_TRUE(menu.showDialog(TSaveMenu::kDoYouSave));
  EXPECT_EQ(menu.mCursor, 1);
  for (int i = 0; i < 60 && menu.mDialogState != TSaveMenu::kShown; ++i) menu.update();
  ASSERT_EQ(menu.mDialogState, TSaveMenu::kShown);
  gSounds.clear();
  setPad(kDown, kA);
  menu.update();
  EXPECT_EQ(menu.mCursor, 0);
  EXPECT_EQ(menu.mDialogState, TSaveMenu::kShown) << "A ignored while down is held";
  setPad(kUp, kB);
  menu.update();
  EXPECT_EQ(menu.mCursor, 1);
  EXPECT_EQ(menu.mDialogState, TSaveMenu::kShown) << "B ignored while up is held";
  setPad(0, kB);
  menu.update();
  EXPECT_EQ(menu.mAnswer, TSaveMenu::kCancelled);
  EXPECT_EQ(menu.mDialogState, TSaveMenu::kDialogClosing);
  EXPECT_EQ(gSounds, (std::vector<std::uint32_t>{0x1802, 0x1802, 0x1801}));
  EXPECT_FALSE(menu.showDialog(TSaveMenu::kDoYouContinue));
  EXPECT_EQ(menu.mDialogKind, TSaveMenu::kDoYouContinue);
  EXPECT_EQ(menu.mTextYes->mBody->getUserInfo(), Q2DTag("8370_00")) << "the shown texts stay";
  setPad(0, 0);
  for (int i = 0; i < 60 && !menu.isDialogIdle(); ++i) menu.update();
  EXPECT_TRUE(menu.isDialogIdle());
  menu.showDialog(7);
  EXPECT_NE(common_test::PanicCapture::only(), "");
  common_test::PanicCapture::messages().clear();
}

// A save of the current player asked and answered yes: the play data on
// the card, read back by a second manager into fresh play data, equals
// what was saved field by field.
TEST_F(SaveFlowTest, ASaveIsWrittenAndReadBackFieldByField) {
  createFile();
  Game::PlayData& play = *Game::playData;
  play.mMoney = 1234;
  play.mPelletsDelivered = 56;
  play.mDope[0] = 3;
  play.mDope[1] = 4;
  EXPECT_EQ(run({{"DoYouSave", "yes"}}),
            "DoYouSave MountCheck GetPlayerHeader NowSave AfterSave Standby result 0");
  EXPECT_TRUE(isSaveOf(1, 1) || isSaveOf(2, 1) || isSaveOf(3, 1) || isSaveOf(0, 1));

  play.reset();
  ASSERT_EQ(play.mMoney, 0);
  auto* reader = new Game::MemoryCard::Mgr();
  reader->init();
  ASSERT_TRUE(reader->requestLoadPlayer(1));
  for (int i = 0; i < 16 && reader->runQueuedCommand(); ++i) {
  }
  EXPECT_EQ(reader->getCardStatus(), 2);
  delete reader;
  EXPECT_EQ(play.mMoney, 1234);
  EXPECT_EQ(play.mPelletsDelivered, 56);
  EXPECT_EQ(play.mDope[0], 3);
  EXPECT_EQ(play.mDope[1], 4);
}

struct Road {
  const char* name;
  std::int32_t saveKind;
  std::uint8_t noContinue, skip, askAgain;
  // The card: 0 empty file, 1 a game in slot 1, both with the card swapped
  // for one of another serial when `swapped`.
  int card;
  bool swapped;
  std::vector<std::pair<std::string, std::string>> steps;
  const char* expected;
  // The card's bytes are exactly as before.
  bool untouched;
  // Results the card answers instead, by operation and call number.
  std::map<std::string, std::map<int, std::int32_t>> failAt = {};
  // Both copies of the option block are damaged (card status 12).
  bool damagedOptions = false;
  // The card answers each of the flow's card requests with the option
  // block's refined result (status 12).
  bool refinedAnswers = false;
};

// The roads to every result, each from a fresh run of the one instance.
TEST_F(SaveFlowTest, RoadsToEveryResult) {
  const std::vector<Road> roads = {
      {"B cancels", 0, 0, 0, 1, 0, false, {{"DoYouSave", "B"}}, "DoYouSave Standby result 1", true},
      {"no, then B goes back, no and yes", 0, 0, 0, 1, 0, false,
       {{"DoYouSave", "no"}, {"DoYouContinue", "B"}, {"DoYouSave", "no"}, {"DoYouContinue", "yes"}},
       "DoYouSave DoYouContinue DoYouSave DoYouContinue Standby result 2", true},
      {"no, then do not go on", 0, 0, 0, 1, 0, false, {{"DoYouSave", "no"}, {"DoYouContinue", "no"}},
       "DoYouSave DoYouContinue Standby result 3", true},
      {"no without the second question", 0, 1, 0, 1, 0, false, {{"DoYouSave", "no"}},
       "DoYouSave Standby result 2", true},
      {"a swapped card, asked again", 0, 0, 0, 1, 1, true,
       {{"DoYouSave", "yes"}, {"CardError/W10_SerialNoError", "A"}, {"DoYouSave", "B"}},
       "DoYouSave MountCheck GetPlayerHeader CheckBeforeSave CardError/W10_SerialNoError CardError/EmptyScreen "
       "DoYouSave Standby result 1",
       true},
      {"a swapped card, given up", 0, 0, 0, 0, 1, true,
       {{"DoYouSave", "yes"}, {"CardError/W10_SerialNoError", "A"}},
       "DoYouSave MountCheck GetPlayerHeader CheckBeforeSave CardError/W10_SerialNoError CardError/EmptyScreen "
       "Standby result 4",
       true},
      // No game on the card can be overwritten: no serial check.
      {"an empty card of another serial is written", 0, 0, 0, 1, 0, true, {{"DoYouSave", "yes"}},
       "DoYouSave MountCheck GetPlayerHeader NowSave AfterSave Standby result 0", false},
      {"options only still read the headers and check the serial", 1, 1, 1, 0, 1, true,
       {{"CardError/W10_SerialNoError", "A"}},
       "MountCheck GetPlayerHeader CheckBeforeSave CardError/W10_SerialNoError CardError/EmptyScreen Standby "
       "result 4",
       true},
      {"the question skipped, asked after a give-up", 0, 1, 1, 1, 1, true,
       {{"CardError/W10_SerialNoError", "A"}, {"DoYouSave", "B"}},
       "MountCheck GetPlayerHeader CheckBeforeSave CardError/W10_SerialNoError CardError/EmptyScreen DoYouSave "
       "Standby result 1",
       true},
      {"a pull while saving", 0, 1, 1, 0, 0, false, {{"NowSave", "pull"}, {"CardError/WF4_FailToSave_NoCard", "A"},
                                                    {"CardError/W00_NoCard", "A"}},
       "MountCheck GetPlayerHeader NowSave CardError/WF4_FailToSave_NoCard CardError/EmptyScreen MountCheck "
       "CardError/W00_NoCard CardError/EmptyScreen Standby result 4",
       true},
      // A write the card refuses ends in the save failure, never in the
      // saved screen; the game on the card stays as it was.
      {"the write fails at its first block", 0, 1, 1, 0, 1, false,
       {{"CardError/WF5_FailToSave_IOError", "A"}, {"CardError/W01_IOError", "A"}},
       "MountCheck GetPlayerHeader CheckBeforeSave NowSave CardError/WF5_FailToSave_IOError CardError/EmptyScreen "
       "MountCheck CardError/W01_IOError CardError/EmptyScreen Standby result 4",
       true, {{"write", {{1, -5}}}}},
      {"the write fails at its last block", 0, 1, 1, 0, 1, false,
       {{"CardError/WF5_FailToSave_IOError", "A"}, {"CardError/W01_IOError", "A"}},
       "MountCheck GetPlayerHeader CheckBeforeSave NowSave CardError/WF5_FailToSave_IOError CardError/EmptyScreen "
       "MountCheck CardError/W01_IOError CardError/EmptyScreen Standby result 4",
       false, {{"write", {{kSaveWrites, -5}}}}},
      // Option blocks the boot found damaged (card status 12 until the next
      // card command): each command starts afresh, so the save's requests
      // find the card ready and its write mends the blocks.
      {"damaged option blocks", 0, 1, 1, 0, 1, false, {},
       "MountCheck GetPlayerHeader CheckBeforeSave NowSave AfterSave Standby result 0", false, {}, true},
      // Status 12 as the answer to a request reads as ready: the save goes
      // on and its write mends the blocks.
      {"every request answered with status 12", 0, 1, 1, 0, 1, false, {},
       "MountCheck GetPlayerHeader CheckBeforeSave NowSave AfterSave Standby result 0", false, {}, false, true},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    save_->reset();
    card_ = card_test::FakeCard{};
    card_.install();
    mgr_->forceState(MemoryCardMgr::kStateNoCard);
    mgr_->update();
    drain();
    createFile();
    if (road.card == 1) plantSave(1, 0, 5);
    if (road.swapped) card_.serial ^= 0xFF00;
    save_->mSaveKind = road.saveKind;
    save_->mNoContinueQuestion = road.noContinue;
    save_->mSkipSaveQuestion = road.skip;
    save_->mAskAgainAfterCardError = road.askAgain;
    if (road.damagedOptions) {
      // The boot's read of the options found both copies damaged: the card
      // reports status 12 until a write mends them.
      std::memset(option(0), 0xEE, 0x2000);
      std::memset(option(1), 0xEE, 0x2000);
      ASSERT_TRUE(mgr_->requestReadOptions());
      drain();
      ASSERT_EQ(mgr_->getCardStatus(), 12);
      // The read put the save data back to new; the file select then
      // chose the player again.
      data().setCurrentPlayer(1);
    }
    card_.failAt = road.failAt;
    card_.writes.clear();
    card_.calls.clear();
    const std::vector<std::uint8_t> before = card_.file;
    holdCard_ = false;
    refinedAnswers_ = road.refinedAnswers;
    EXPECT_EQ(run(road.steps), road.expected);
    refinedAnswers_ = false;
    EXPECT_EQ(card_.file == before, road.untouched);
    if (road.card == 1) {
      EXPECT_TRUE(isSaveOf(1, 0)) << "the game that was on the card";
    }
  }
  EXPECT_EQ(common_test::PanicCapture::only(), "");
}

// The now-saving message: A cannot shorten its first half second; without
// input it closes once a second has passed and the card work is done,
// whichever is later.
TEST_F(SaveFlowTest, TheNowSavingMessageKeepsItsTimes) {
  createFile();
  save_->mSkipSaveQuestion = 1;
  auto nowSaveFrames = [&](bool pressA, int holdUntil) {
    save_->reset();
    visited_.clear();
    entered_.clear();
    frames_ = 0;
    save_->start();
    last_ = stateName();
    for (int i = 0; i < 600 && stateName() != "AfterSave"; ++i) {
      holdCard_ = stateName() == "NowSave" && frames_ < holdUntil;
      frame(0, pressA ? kA : 0);
    }
    holdCard_ = false;
    const int start = entered_.empty() ? 0 : entered_[0];
    for (size_t i = 0; i < visited_.size(); ++i) {
      if (visited_[i] == "NowSave") return entered_[i + 1] - entered_[i];
    }
    return -start;
  };
  const int pressed = nowSaveFrames(true, 0);
  const int plain = nowSaveFrames(false, 0);
  const int slowCard = nowSaveFrames(false, 150);
  // The dialog opens in 0.8 s (47 frames of 1/60 s) and closes in 0.5 s
  // (29 frames, the text's own closing taking one more): A closes it the
  // moment it is up; alone it waits for the second (59 frames); a card
  // still working at frame 150 keeps it up until then.
  EXPECT_EQ(pressed, 47 + 30);
  EXPECT_EQ(plain, 59 + 29);
  EXPECT_GT(slowCard, plain + 60);
}

// A disc error in the middle: not finished while it lasts, then the run
// starts over at its question; in Standby it changes nothing.
TEST_F(SaveFlowTest, ADiscErrorStartsTheRunOverAtTheQuestion) {
  createFile();
  save_->mResult = 3;
  save_->onDvdErrorBegin();
  EXPECT_TRUE(save_->isFinish());
  EXPECT_EQ(save_->mSuspended, 0);
  save_->start();
  ASSERT_TRUE(reach("DoYouSave"));
  act("yes");
  ASSERT_TRUE(reach("MountCheck"));
  // Through the system's disc-error handling.
  ASSERT_NE(DvdStatus::sPauseScreens, nullptr);
  DvdStatus::sPauseScreens();
  EXPECT_FALSE(save_->isFinish());
  EXPECT_EQ(save_->getStateId(), TMgr::kStandby);
  DvdStatus::sResumeScreens();
  EXPECT_EQ(stateName(), "DoYouSave");
  EXPECT_EQ(save_->mResult, 3) << "the result is kept";
}

// A serial mismatch the card manager reports right after the header read
// (status 14): the serial message, and the save given up, instead of a
// stop of the game.
TEST_F(SaveFlowTest, ASerialMismatchAtTheHeaderReadShowsTheSerialMessage) {
  createFile();
  save_->mSkipSaveQuestion = 1;
  save_->mAskAgainAfterCardError = 0;
  save_->start();
  ASSERT_TRUE(reach("GetPlayerHeader"));
  frame();  // the header read is queued and runs
  mgr_->mErrorDetail = Game::MemoryCard::Mgr::kErrorCard;
  ASSERT_TRUE(reach("CardError/W10_SerialNoError"));
  mgr_->mErrorDetail = Game::MemoryCard::Mgr::kErrorNone;
  act("A");
  for (int i = 0; i < 100 && !save_->isFinish(); ++i) frame();
  EXPECT_EQ(save_->mResult, TMgr::kGaveUp);
  EXPECT_EQ(common_test::PanicCapture::only(), "");
}

// The instance dies with its heap and a new one on a new heap works.
TEST_F(SaveFlowTest, TheSingletonDiesWithItsHeapAndComesBack) {
  heap_->destroy();
  heap_ = nullptr;
  EXPECT_EQ(TMgr::sInstance, nullptr);
  makeSaveMgr();
  EXPECT_EQ(TMgr::createInstance(), save_);
  createFile();
  save_->mSkipSaveQuestion = 1;
  EXPECT_EQ(run({}), "MountCheck GetPlayerHeader NowSave AfterSave Standby result 0");
}
}  // namespace

namespace vesper::card {
void reset_card_module();
}  // namespace vesper::card

namespace {

using bos::Save::TMgr;
using bos::Screen::TSaveMenu;

// The save flow over a card image on disk: a save answered yes, then the
// image read by the real loader in another process, which prints the
// play data field by field.
class SaveFlowCardImageTest : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    kit().insertDisc(test_support::game_boot_files());
    QKRHeap::makeCurrent(sys->mSystemHeap);
    sys->createSoundSystem();
    QKRHeap::makeCurrent(QKRHeap::getRootHeap());
    sys->mDeltaTime = 1.0f / 60.0f;
    MemoryCardInterface::restoreDefaults();
    Game::playData = new Game::PlayData();
    Game::playData->reset();
    previousCard_ = sys->mCardMgr;
    pad_ = new Controller(0);
  }
  void TearDown() override {
    delete pad_;
    sys->mCardMgr = previousCard_;
    delete mgr_;
    delete Game::playData;
    Game::playData = nullptr;
    vesper::card::reset_card_module();
    SystemTest::TearDown();
  }
  // The card module started afresh over the image in `folder`.
  void startCard(const std::string& folder) {
    delete mgr_;
    vesper::card::reset_card_module();
    vesper::card::set_file_type(vesper::card::kFileTypeImage);
    CARDSetBasePath(folder.c_str(), -1);
    mgr_ = new Game::MemoryCard::Mgr();
    mgr_->init();
    sys->mCardMgr = mgr_;
  }
  void drain() {
    for (int i = 0; i < 16 && mgr_->runQueuedCommand(); ++i) {
    }
  }

  // Every saved field of the play data and the player's header, one
  // "name value" line each.
  static std::string fields(Game::PlayData& d, const Game::MemoryCard::PlayerHeader& h) {
    std::ostringstream out;
    auto line = [&out](const std::string& name, double value) { out << name << ' ' << value << '\n'; };
    line("pelletsDelivered", d.mPelletsDelivered);
    line("repayFlags", d.mRepayFlags);
    line("clearFlags", d.mClearFlags);
    line("saveFlag", d.mSaveFlag);
    line("hasContainerFlags", d.mHasContainerFlags);
    line("bootContainerFlags", d.mBootContainerFlags);
    line("meetTuffFlags", d.mMeetTuffFlags);
    line("day", Game::timeMgr != nullptr ? Game::timeMgr->mDayCount : 0);
    for (int i = 0; i < 2; ++i) {
      for (int k = 0; k < 2; ++k) line("naviItemFlags" + std::to_string(i) + std::to_string(k), d.mNaviItemFlags[i][k]);
    }
    const Game::CaveSaveData& cave = d.mCaveSaveData;
    line("cave.time", cave.mTime);
    line("cave.course", cave.mCurrentCourse);
    line("cave.floor", cave.mFloor);
    line("cave.blackmanAlive", cave.mBlackmanAlive);
    line("cave.blackmanTimer", cave.mBlackmanTimer);
    line("cave.activePlayer", cave.mActivePlayerId);
    for (int c = 0; c < Game::TuffContainer::kColours; ++c) {
      for (int g = 0; g < Game::TuffContainer::kStages; ++g) {
        line("container" + std::to_string(c) + std::to_string(g), d.mContainer.mCounts[c][g]);
      }
    }
    for (int i = 0; i < 2; ++i) {
      line("dope" + std::to_string(i), d.mDope[i]);
      line("berries" + std::to_string(i), d.mDopeBerries[i]);
      line("naviLife" + std::to_string(i), d.mNaviLife[i]);
    }
    for (int c = 0; c < d.getCourseCount(); ++c) {
      line("courseFlags" + std::to_string(c), d.mCourseFlags[c]);
      line("courseOtakara" + std::to_string(c), d.mCourseOtakara[c]);
    }
    line("money", d.mMoney);
    line("caveMoney", d.mCaveMoney);
    line("moneyShown", d.mMoneyShown);
    line("naviDownFlags", d.mNaviDownFlags);
    for (int flag : {5, 37, 39, 40}) line("demoFlag" + std::to_string(flag), d.mDemoFlags.isFlag(flag));
    line("foundItemFlag3", d.mFoundItemFlags.isFlag(3));
    for (int j = 0; j < 12; ++j) line("dayEndTally" + std::to_string(j), d.mDayEndTallies[j]);
    line("header.day", h.mDay);
    line("header.money", h.mMoney);
    line("header.saveCounter", h.mSaveCounter);
    return out.str();
  }
  // What the card holds for player 1, through the real loader.
  std::string storedFields(const std::string& folder) {
    startCard(folder);
    EXPECT_TRUE(mgr_->checkCard());
    drain();
    Game::playData->reset();
    EXPECT_TRUE(mgr_->requestLoadPlayer(1));
    drain();
    EXPECT_EQ(mgr_->getCardStatus(), 2);
    Game::MemoryCard::PlayerHeader headers[3];
    EXPECT_TRUE(mgr_->requestPlayerHeaders(headers));
    drain();
    return fields(*Game::playData, headers[1]);
  }

  Controller* pad_ = nullptr;
  Game::MemoryCard::Mgr* mgr_ = nullptr;
  Game::MemoryCard::Mgr* previousCard_ = nullptr;
};

TEST_F(SaveFlowCardImageTest, ASaveIsReadBackFieldByFieldInAnotherProcess) {
  test_support::ScratchDir storage("save-flow-card");
  startCard(storage.path().string());
  ASSERT_TRUE(mgr_->checkCard());
  drain();
  ASSERT_TRUE(mgr_->requestCreateFile());
  drain();
  ASSERT_EQ(mgr_->getCardStatus(), 2);

  // Values that tell the fields apart.
  Game::PlayData& d = *Game::playData;
  d.mPelletsDelivered = 56;
  d.mRepayFlags = 0x1234;
  d.mClearFlags = 3;
  d.mSaveFlag = 2;
  d.mHasContainerFlags = 0x15;
  d.mBootContainerFlags = 0x0A;
  d.mMeetTuffFlags = 0x06;
  if (Game::timeMgr != nullptr) Game::timeMgr->mDayCount = 17;
  d.mNaviItemFlags[0][0] = 1, d.mNaviItemFlags[0][1] = 2, d.mNaviItemFlags[1][0] = 4, d.mNaviItemFlags[1][1] = 8;
  d.mCaveSaveData.mTime = 123.5f;
  d.mCaveSaveData.mFloor = 3;
  d.mCaveSaveData.mBlackmanAlive = 0;
  d.mCaveSaveData.mBlackmanTimer = 7.25f;
  d.mCaveSaveData.mActivePlayerId = 1;
  for (int c = 0; c < Game::TuffContainer::kColours; ++c) {
    for (int g = 0; g < Game::TuffContainer::kStages; ++g) d.mContainer.mCounts[c][g] = 10 * c + g + 1;
  }
  d.mDope[0] = 3, d.mDope[1] = 4, d.mDopeBerries[0] = 11, d.mDopeBerries[1] = 12;
  d.mNaviLife[0] = 61.5f, d.mNaviLife[1] = 42.25f;
  for (int c = 0; c < d.getCourseCount(); ++c) d.mCourseFlags[c] = static_cast<std::uint8_t>(c + 1);
  d.mMoney = 1234;
  d.mCaveMoney = 77;
  d.mMoneyShown = 1200;
  d.mNaviDownFlags = 2;
  d.mDemoFlags.setFlag(37);
  d.mDemoFlags.setFlag(40);
  d.mFoundItemFlags.setFlag(3);
  for (int j = 0; j < 12; ++j) d.mDayEndTallies[j] = 100 + j;
  sys->mCommonSaveData->setCurrentPlayer(1);

  QKRHeap* heap = QKRExpHeap::create(0x100000, QKRHeap::getRootHeap(), false);
  QKRHeap::makeCurrent(heap);
  TMgr* save = TMgr::createInstance();
  save->mMenu.loadResource();
  save->mCardErrorMgr.mScreen.loadResource(heap);
  QKRHeap::makeCurrent(QKRHeap::getRootHeap());
  save->mController = save->mMenu.mController = save->mCardErrorMgr.mScreen.mController = pad_;
  save->start();
  bool answered = false;
  for (int i = 0; i < 900 && !save->isFinish(); ++i) {
    const bool ask = !answered && save->mMenu.mDialogState == TSaveMenu::kShown;
    pad_->mButton.mButton = 0;
    pad_->mButton.mTrigger = ask ? kA : 0;
    answered = answered || ask;
    save->update();
    drain();
  }
  ASSERT_TRUE(save->isFinish());
  EXPECT_EQ(save->mResult, 0);
  Game::MemoryCard::PlayerHeader headers[3];
  ASSERT_TRUE(mgr_->requestPlayerHeaders(headers));
  drain();
  const std::string saved = fields(d, headers[1]);
  heap->destroy();
  EXPECT_NE(saved.find("header.money 1234\n"), std::string::npos) << saved;

  const test_support::ProcessResult child = test_support::run_process(
      {"/proc/self/exe", "--gtest_filter=SaveFlowCardImageTest.PrintsTheStoredPlayer"},
      {{"QUISTAL_SAVE_READBACK", storage.path().string()}});
  ASSERT_EQ(child.exit_code, 0) << child.err << child.out;
  const std::size_t begin = child.out.find("stored-player\n");
  const std::size_t end = child.out.find("stored-player-end\n");
  ASSERT_NE(begin, std::string::npos) << child.out;
  ASSERT_NE(end, std::string::npos) << child.out;
  const std::string stored = child.out.substr(begin + 14, end - begin - 14);
  // Line by line, so that a difference names its field.
  std::istringstream want(saved), got(stored);
  for (std::string a, b; std::getline(want, a);) {
    ASSERT_TRUE(std::getline(got, b)) << "missing " << a;
    EXPECT_EQ(b, a);
  }
  EXPECT_EQ(panics_.only(), "");
}

// What another process reads of the card (only when asked for, by the test
// above).
TEST_F(SaveFlowCardImageTest, PrintsTheStoredPlayer) {
  const char* folder = std::getenv("QUISTAL_SAVE_READBACK");
  if (folder == nullptr) GTEST_SKIP() << "run by the read-back test";
  const std::string stored = storedFields(folder);
  std::printf("stored-player\n%sstored-player-end\n", stored.c_str());
}

}  // namespace
