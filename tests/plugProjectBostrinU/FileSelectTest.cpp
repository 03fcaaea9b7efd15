// The file-select flow driven by a scripted pad over the test disc's
// "file_select.szs" and "memory_card.szs" and the real card manager on the
// in-memory card holding three players (data, data, new): choosing files,
// the held-direction timing and input locks, copying and deleting with the
// card read back, a pull while deleting, the card-error dialogs of a
// missing card, and a disc error.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugProjectBostrinU/MenuSounds.h"
#include "Game/Particle2dMgr.h"
#include "Quarto/Q2D/Q2DPicture.h"
#include "Quarto/QPA/QPAEmitter.h"
#include "TSSystem/SoundRequest.h"
#include "TSSystem/SysIF.h"
#include "bos/bosFileSelectMgr.h"
#include "cw/ScreenCounters.h"
#include "support/card_screen_files.h"
#include "support/game_boot_files.h"
#include "support/scratch_dir.h"
#include "sysVTU/Controller.h"
#include "sysVTU/DvdStatus.h"
#include "sysVTU/Graphics.h"
#include "sysVTU/SaveFixture.h"
#include "vesper/card/card.h"
#include "vesper/mtx/mtx.h"

namespace {

using bos::FileSelect::TMgr;
namespace FSM = bos::FS;

using menu_test::gSounds;

constexpr std::uint32_t kLeft = 0x0001, kRight = 0x0002, kUp = 0x0008, kA = 0x0100, kB = 0x0200, kX = 0x0400,
                        kY = 0x0800;

class FileSelectTest : public card_test::SaveTest {
 protected:
  void SetUp() override {
    SaveTest::SetUp();
    // The boot disc carries the file select's archive and effects.
    kit().insertDisc(test_support::game_boot_files());
    // The screen's effects are made by the 2D particle manager.
    TParticle2dMgr::createHeap(0x40000);
    TParticle2dMgr::createMgr("user/Bostrin/effect/eff2d_game2d.qpc", 100, 12);
    menu_test::startSystemSounds();
    previousCard_ = sys->mCardMgr;
    sys->mCardMgr = mgr_;
    pad_ = new Controller(0);
    heap_ = QKRExpHeap::create(0x200000, QKRHeap::getRootHeap(), false);
    QKRHeap::makeCurrent(heap_);
    flow_ = TMgr::createInstance();
    flow_->mScreen.loadResource();
    flow_->mCardErrorMgr.mScreen.loadResource(heap_);
    QKRHeap::makeCurrent(QKRHeap::getRootHeap());
    flow_->setController(pad_);
    ASSERT_EQ(common_test::PanicCapture::only(), "");
    // Players 0 and 1 saved by the card manager (pokos 111 and 222),
    // player 2 new.
    createFile();
    for (std::uint8_t player : {0, 1}) {
      Game::playData->reset();
      Game::playData->mMoney = 111 * (player + 1);
      data().setCurrentPlayer(player);
      ASSERT_TRUE(mgr_->requestSavePlayer(player));
      drain();
      ASSERT_EQ(mgr_->getCardStatus(), 2);
    }
    Game::playData->reset();
  }
  void TearDown() override {
    TSSystem::setSoundObserver(nullptr);
    if (heap_ != nullptr) heap_->destroy();
    EXPECT_EQ(TMgr::sInstance, nullptr);
    delete pad_;
    TParticle2dMgr::deleteInstance();
    sys->mCardMgr = previousCard_;
    SaveTest::TearDown();
  }

  std::string stateName() const {
    std::string name = flow_->getCurrState() != nullptr ? flow_->getCurrState()->mName : "-";
    if (flow_->getStateID() == TMgr::kScreenFileSelect && flow_->mScreen.getCurrState() != nullptr) {
      name += "/" + std::string(flow_->mScreen.getCurrState()->mName);
    }
    if (flow_->getStateID() == TMgr::kCardError && flow_->mCardErrorMgr.getCurrState() != nullptr) {
      name += "/" + std::string(flow_->mCardErrorMgr.getCurrState()->mName);
    }
    return name;
  }
  void frame(std::uint32_t held = 0, std::uint32_t pressed = 0) {
    pad_->mButton.mButton = held;
    pad_->mButton.mTrigger = pressed;
    flow_->update();
    drain();
    ++frames_;
    const std::string name = stateName();
    if (name != last_) {
      trace_.push_back(std::to_string(frames_) + " " + name);
    }
    last_ = name;
  }
  bool reach(const std::string& name, int limit = 900) {
    for (int i = 0; i < limit; ++i) {
      if (stateName() == name) return true;
      frame();
    }
    return false;
  }
  // Runs until the state has taken its input lock off (0.5 s in SelectData).
  void settle(int frames = 31) {
    for (int i = 0; i < frames; ++i) frame();
  }
  void startFlow() {
    trace_.clear();
    frames_ = 0;
    last_.clear();
    flow_->start();
  }
  int runToFinish(int limit = 1500) {
    for (int i = 0; i < limit; ++i) {
      if (flow_->isFinish()) return i;
      frame();
    }
    return limit;
  }

  Controller* pad_ = nullptr;
  QKRHeap* heap_ = nullptr;
  TMgr* flow_ = nullptr;
  Game::MemoryCard::Mgr* previousCard_ = nullptr;
  std::vector<std::string> trace_;
  std::string last_;
  int frames_ = 0;
};

// The card check, the headers and the screen's opening; the records show
// the card's three players; A within the first half second does nothing,
// after it a file with data loads (result 2).
TEST_F(FileSelectTest, AFileWithDataIsChosenAndLoaded) {
  startFlow();
  ASSERT_TRUE(reach("ScreenFileSelect/SelectData"));
  const auto& records = flow_->mScreen.mRecords;
  EXPECT_TRUE(records[0].hasData());
  EXPECT_EQ(records[0].mPokosPaid, 111u);
  EXPECT_TRUE(records[1].hasData());
  EXPECT_EQ(records[1].mPokosPaid, 222u);
  EXPECT_TRUE(records[2].isEmpty());
  frame(kA, kA);
  EXPECT_EQ(stateName(), "ScreenFileSelect/SelectData") << "A in the first half second";
  settle();
  frame(kA, kA);
  EXPECT_EQ(stateName(), "ScreenFileSelect/CheckData");
  ASSERT_LT(runToFinish(), 1500) << ::testing::PrintToString(trace_);
  EXPECT_EQ(flow_->mResult, TMgr::kLoaded);
  EXPECT_EQ(flow_->mScreen.mExitCode, FSM::TMgr::kLoaded);
  EXPECT_EQ(Game::playData->mMoney, 111) << "the play data loaded";
  // Two empty frames, a request, its answer and the reaction per card
  // state, then the opening's two 80-frame animations.
  const std::vector<std::string> start(trace_.begin(), trace_.begin() + 5);
  const std::vector<std::string> expected = {"1 EnptyUpdate", "2 MountCheck", "5 GetPlayerHeader",
                                             "8 ScreenFileSelect/OpenScene", "88 ScreenFileSelect/SelectData"};
  EXPECT_EQ(start, expected);
}

// The screen's repeating animations and its digits: each plate's glow at
// its own rate from a random frame, the four loops; the day counters of
// the two saved plates shown and the new plate's hidden; the data window's
// counters watching the shown file, with the slash and the total only from
// 10000 pokos on and the treasures' digits moved to make room for them,
// and the minutes always in two digits.
TEST_F(FileSelectTest, ThePlatesAndTheDataWindowShowTheirDigits) {
  using Screen = bos::Screen::FileSelect::TMainScreen;
  startFlow();
  ASSERT_TRUE(reach("ScreenFileSelect/SelectData"));
  Screen& screen = flow_->mScreen;
  const float rates[3] = {0.5f, 0.25f, 0.4f};
  for (int i = 0; i < 3; ++i) {
    for (const auto& glow : screen.mGlowAnms[i]) {
      EXPECT_TRUE(glow.mEnabled) << "file " << i;
      EXPECT_EQ(glow.mFrameCtrl.mAttribute, 2) << "file " << i;
      EXPECT_FLOAT_EQ(glow.mFrameCtrl.mRate, rates[i]) << "file " << i;
    }
  }
  for (const auto& loop : screen.mLoops) {
    EXPECT_TRUE(loop.mEnabled);
    EXPECT_EQ(loop.mFrameCtrl.mAttribute, 2);
  }
  for (int i = 0; i < 3; ++i) {
    for (const auto* counter : screen.mDayCounters[i]) {
      ASSERT_NE(counter, nullptr);
      EXPECT_EQ(counter->mHidden, i == 2) << "file " << i;
      EXPECT_EQ(counter->mSource, &screen.mShownDays[i]);
    }
  }
  EXPECT_EQ(screen.mShownDays[0], screen.mRecords[0].mDay);
  // The sparkles follow their plate's size: plate 2 half as wide.
  screen.mPlates[1]->setScale(0.6f, 0.6f);
  frame();
  for (int i = 0; i < 3; ++i) {
    for (const efx2d::TForever* sparkle : {static_cast<const efx2d::TForever*>(screen.mSel[i]),
                                           static_cast<const efx2d::TForever*>(screen.mSelM[i])}) {
      ASSERT_NE(sparkle->mEmitter, nullptr) << "file " << i;
      EXPECT_FLOAT_EQ(sparkle->mEmitter->mGlobalScale[0], screen.mPlates[i]->getScaleX() / 1.2f) << "file " << i;
    }
  }
  EXPECT_FLOAT_EQ(screen.mSel[1]->mEmitter->mGlobalScale[0], 0.5f);

  using Counter = Screen::DataCounter;
  auto counter = [&](Counter c) { return screen.mDataCounters[c]; };
  for (int c = 0; c < Screen::kDataCounters; ++c) ASSERT_NE(counter(static_cast<Counter>(c)), nullptr) << c;
  struct Case {
    std::uint32_t pokos, minutes;
    bool total;
    float treasuresX;
  } cases[] = {{9999, 5, false, 50.0f}, {10000, 42, true, 0.0f}};
  for (const Case& c : cases) {
    screen.mRecords[0].mPokosPaid = c.pokos;
    screen.mRecords[0].mPlayMinutes = c.minutes;
    screen.openDataWindow(0);
    frame();
    frame();
    EXPECT_EQ(counter(Screen::kPokosCounter)->mValue, c.pokos);
    EXPECT_EQ(counter(Screen::kTotalCounter)->mValue, 201u);
    EXPECT_EQ(counter(Screen::kTotalCounter)->mHidden, !c.total) << c.pokos;
    ASSERT_NE(counter(Screen::kTreasureCounter)->getMotherPane(), nullptr);
    EXPECT_FLOAT_EQ(counter(Screen::kTreasureCounter)->getMotherPane()->getTranslateX(), c.treasuresX) << c.pokos;
    const auto* minutes = counter(Screen::kMinuteCounter);
    EXPECT_EQ(minutes->mValue, c.minutes);
    EXPECT_EQ(minutes->mDigitRecords[0].mGlyph, static_cast<int>(c.minutes % 10)) << c.minutes;
    EXPECT_EQ(minutes->mDigitRecords[1].mGlyph, static_cast<int>(c.minutes / 10)) << "the leading zero";
    ASSERT_NE(minutes->mDigitRecords[1].mPane, nullptr);
    EXPECT_TRUE(minutes->mDigitRecords[1].mPane->isVisible()) << c.minutes;
  }
  EXPECT_EQ(common_test::PanicCapture::only(), "");
}

// The data window is drawn on the main layout's anchor: turned and
// scaled there, the window's own anchor and its panes take the whole
// matrix, not only its place.
TEST_F(FileSelectTest, TheDataWindowFollowsTheAnchorsWholeMatrix) {
  using Screen = bos::Screen::FileSelect::TMainScreen;
  Graphics graphics;
  sys->mCurrentGraphics = &graphics;
  startFlow();
  ASSERT_TRUE(reach("ScreenFileSelect/SelectData"));
  Screen& screen = flow_->mScreen;
  ASSERT_TRUE(screen.mDataWindowDrawn) << "file 1 holds data";
  ASSERT_NE(screen.mDataAnchor, nullptr);
  ASSERT_NE(screen.mDataWindowAnchor, nullptr);
  Q2DPane* inner = screen.mDataWindowAnchor->getFirstChild();
  ASSERT_NE(inner, nullptr);
  for (int round = 0; round < 2; ++round) {
    frame();
    screen.mDataAnchor->rotate(25.0f + 10.0f * round);
    screen.mDataAnchor->setScale(0.8f, 1.25f);
    flow_->draw();
    const auto* want = screen.mDataAnchor->getGlobalMtx();
    const auto* got = screen.mDataWindowAnchor->getGlobalMtx();
    EXPECT_NE(want[0][1], 0.0f) << "the anchor is turned";
    float child[3][4];
    vesper::mtx::concat(want, inner->getLocalMtx(), child);
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 4; ++c) {
        EXPECT_FLOAT_EQ(got[r][c], want[r][c]) << "round " << round << " " << r << c;
        EXPECT_FLOAT_EQ(inner->getGlobalMtx()[r][c], child[r][c]) << "round " << round << " " << r << c;
      }
    }
  }
  sys->mCurrentGraphics = nullptr;
  EXPECT_EQ(common_test::PanicCapture::only(), "");
}

// Held right: file 2 at once, file 3 one second later, then nothing; an
// empty file takes neither X nor Y; A on it ends with a new game.
TEST_F(FileSelectTest, HeldRightStepsOncePerSecondAndAnEmptyFileStartsNew) {
  startFlow();
  ASSERT_TRUE(reach("ScreenFileSelect/SelectData"));
  settle();
  std::vector<int> moves;
  int last = flow_->mScreen.mFileIndex;
  for (int i = 0; i < 150; ++i) {
    frame(kRight, 0);
    if (flow_->mScreen.mFileIndex != last) moves.push_back(i);
    last = flow_->mScreen.mFileIndex;
  }
  EXPECT_EQ(moves, (std::vector<int>{0, 59})) << "at once, then after 1 s (59 frames of 1/60 s)";
  EXPECT_EQ(flow_->mScreen.mFileIndex, 2);
  frame();
  settle();
  frame(kX, kX);
  frame(kY, kY);
  EXPECT_EQ(stateName(), "ScreenFileSelect/SelectData") << "X and Y on an empty file";
  frame(kA, kA);
  ASSERT_LT(runToFinish(), 1500);
  EXPECT_EQ(flow_->mResult, TMgr::kNewGame);
  EXPECT_EQ(flow_->mScreen.mExitCode, FSM::TMgr::kEmptyChosen);
}

// B leaves with result 3. Opening and leaving the screen take away the
// emitters of its own particle file (scene slot), in any group, and leave
// those of the common file alone.
TEST_F(FileSelectTest, BCancelsAndTakesOnlyItsOwnEmittersAlong) {
  TParticle2dMgr* particles = TParticle2dMgr::sInstance;
  ASSERT_NE(particles, nullptr);
  QPAEmitterManager* emitters = particles->mEmitterManager;
  ASSERT_NE(emitters, nullptr);
  // A common-file effect of another screen, made before the file select.
  ASSERT_NE(particles->create(0, 10.0f, 20.0f, 0, 0), nullptr);
  startFlow();
  ASSERT_TRUE(reach("ScreenFileSelect/SelectData"));
  settle();
  // The common-file effect outlived the opening, beside the plates' sparkles.
  std::uint32_t sparkles = 0;
  for (int i = 0; i < 3; ++i) {
    sparkles += flow_->mScreen.mSel[i]->mEmitter != nullptr ? 1 : 0;
    sparkles += flow_->mScreen.mSelM[i]->mEmitter != nullptr ? 1 : 0;
  }
  EXPECT_EQ(sparkles, 6u);
  EXPECT_EQ(emitters->getEmitterCount(0), sparkles + 1);
  // One from the screen's file in another group, one more common one.
  ASSERT_NE(particles->create(6, 30.0f, 40.0f, 3, TParticle2dMgr::kSceneSlot), nullptr);
  ASSERT_NE(particles->create(0, 50.0f, 60.0f, 0, 0), nullptr);
  ASSERT_EQ(emitters->getEmitterCount(3), 1u);
  frame(0, kB);
  ASSERT_LT(runToFinish(), 200);
  EXPECT_EQ(flow_->mResult, TMgr::kCancelled);
  EXPECT_EQ(emitters->getEmitterCount(0), 2u) << "the two common-file effects stay";
  EXPECT_EQ(emitters->getEmitterCount(3), 0u) << "the screen's file leaves no emitter behind";
}

// Copy from file 2: file 1 offered first, right offers 3, left 1 again;
// yes copies, the working message stays 3 s with the working sound every
// frame, the result 3 s, then SelectData on file 2 with file 1 showing
// file 2's data; the card, read back by a second manager, agrees.
TEST_F(FileSelectTest, ACopyOntoFileOne) {
  startFlow();
  ASSERT_TRUE(reach("ScreenFileSelect/SelectData"));
  settle();
  frame(kRight, 0);
  frame();
  settle();
  ASSERT_EQ(flow_->mScreen.mFileIndex, 1);
  frame(kY, kY);
  ASSERT_EQ(stateName(), "ScreenFileSelect/WhichDataDoYouCopyTo");
  EXPECT_EQ(flow_->mScreen.mCopyDest, 0);
  frame(kRight, 0);
  EXPECT_EQ(flow_->mScreen.mCopyDest, 2);
  frame(kLeft, 0);
  EXPECT_EQ(flow_->mScreen.mCopyDest, 0);
  frame(0, kA);
  ASSERT_TRUE(reach("ScreenFileSelect/DoYouOverwrite"));
  frame(kUp, 0);
  frame(0, kA);
  ASSERT_TRUE(reach("ScreenFileSelect/NowCopy"));
  const int copyStart = frames_;
  gSounds.clear();
  ASSERT_TRUE(reach("ScreenFileSelect/FinishCopy"));
  const int working = frames_ - copyStart;
  EXPECT_GE(working, 180) << "the working message stays 3 s";
  // 3 s in whole frames of 1/60 s as the single-precision rule gives them
  // (179), then the message's 0.2 s closing (12).
  EXPECT_EQ(flow_->mScreen.mTaskTime, 179u);
  EXPECT_EQ(working, 179 + 12);
  // From the effect's start to its stop at the end of the 3 s.
  EXPECT_GE(std::count(gSounds.begin(), gSounds.end(), 4107u), 178) << "the working sound every frame";
  const int finishStart = frames_;
  ASSERT_TRUE(reach("ScreenFileSelect/SelectData"));
  EXPECT_GE(frames_ - finishStart, 180);
  EXPECT_EQ(frames_ - finishStart, 179 + 12);
  EXPECT_EQ(flow_->mScreen.mFileIndex, 1);
  EXPECT_EQ(flow_->mScreen.mRecords[0].mPokosPaid, 222u) << "file 1 shows file 2's data";

  Game::MemoryCard::PlayerHeader headers[3];
  ASSERT_TRUE(mgr_->requestPlayerHeaders(headers));
  drain();
  EXPECT_EQ(headers[0].mMoney, 222u);
  EXPECT_EQ(headers[1].mMoney, 222u);
  Game::playData->reset();
  ASSERT_TRUE(mgr_->requestLoadPlayer(0));
  drain();
  EXPECT_EQ(Game::playData->mMoney, 222) << "file 1 loads the copied player";
  EXPECT_EQ(common_test::PanicCapture::only(), "");
}

// Delete file 1: yes deletes, the plate becomes new at once, SelectData
// comes back on file 1; the card holds it as new. Then a delete of file 2
// with the card pulled while working: the failure message, exit 1, and
// the card check again; the slots of the other files unchanged.
TEST_F(FileSelectTest, DeletesAndAPullWhileDeleting) {
  startFlow();
  ASSERT_TRUE(reach("ScreenFileSelect/SelectData"));
  settle();
  frame(kX, kX);
  ASSERT_EQ(stateName(), "ScreenFileSelect/DoYouDelete");
  frame(kUp, 0);
  frame(0, kA);
  ASSERT_TRUE(reach("ScreenFileSelect/NowDelete"));
  ASSERT_TRUE(reach("ScreenFileSelect/FinishDelete"));
  EXPECT_TRUE(flow_->mScreen.mRecords[0].isEmpty());
  for (const auto* day : flow_->mScreen.mDayCounters[0]) EXPECT_TRUE(day->mHidden) << "a deleted plate shows no day";
  ASSERT_TRUE(reach("ScreenFileSelect/SelectData"));
  EXPECT_EQ(flow_->mScreen.mFileIndex, 0);
  Game::MemoryCard::PlayerHeader headers[3];
  ASSERT_TRUE(mgr_->requestPlayerHeaders(headers));
  drain();
  EXPECT_TRUE(headers[0].isEmpty());
  EXPECT_EQ(headers[1].mMoney, 222u);

  const std::vector<std::uint8_t> before = card_.file;
  settle();
  frame(kRight, 0);
  frame();
  settle();
  frame(kX, kX);
  frame(kUp, 0);
  frame(0, kA);
  ASSERT_TRUE(reach("ScreenFileSelect/NowDelete"));
  card_.present = false;
  trace_.clear();
  ASSERT_TRUE(reach("ScreenFileSelect/FailToDelete"));
  const int failStart = frames_;
  ASSERT_TRUE(reach("MountCheck"));
  EXPECT_GE(frames_ - failStart, 180) << "the failure message stays 3 s";
  // Its first frame, the 179 counted down after it, then the 0.2 s
  // closing (12).
  EXPECT_EQ(frames_ - failStart, 1 + 179 + 12);
  EXPECT_EQ(flow_->mScreen.mExitCode, FSM::TMgr::kCardGone);
  EXPECT_TRUE(card_.file == before) << "nothing written to the card";
  EXPECT_TRUE(reach("CardError/W00_NoCard"));
}

// The card pulled after the delete has answered, while the working
// message fades out: still reported as a failure (3 s), then exit 1 and
// the card check again.
TEST_F(FileSelectTest, APullWhileTheWorkingMessageFadesIsReportedAsAFailure) {
  startFlow();
  ASSERT_TRUE(reach("ScreenFileSelect/SelectData"));
  settle();
  frame(kX, kX);
  frame(kUp, 0);
  frame(0, kA);
  ASSERT_TRUE(reach("ScreenFileSelect/NowDelete"));
  FSM::TMgr& screen = flow_->mScreen;
  // The 3 s are up and the message is fading: the card's answer is in.
  for (int i = 0; i < 400 && !(screen.mTaskTimer == 0 && !screen.isMessageClosed()); ++i) frame();
  ASSERT_EQ(stateName(), "ScreenFileSelect/NowDelete");
  ASSERT_EQ(screen.mTaskTimer, 0u);
  ASSERT_FALSE(screen.isMessageClosed());
  card_.present = false;
  ASSERT_TRUE(reach("ScreenFileSelect/FailToDelete", 60)) << ::testing::PrintToString(trace_);
  const int failStart = frames_;
  ASSERT_TRUE(reach("MountCheck"));
  EXPECT_EQ(frames_ - failStart, 1 + 179 + 12);
  EXPECT_EQ(screen.mExitCode, FSM::TMgr::kCardGone);
}

// One unreadable player file (its slot's block spoilt): the header
// read reports it and the screen opens with that plate broken and the two
// others as they are; choosing it offers the deletion.
TEST_F(FileSelectTest, AnUnreadablePlayerShowsItsPlateBroken) {
  int slotOfSecond = -1;
  for (int n = 0; n < 4; ++n) {
    if (isSaveOf(n, 1)) slotOfSecond = n;
  }
  ASSERT_GE(slotOfSecond, 0);
  slot(slotOfSecond)[0] = 'X';  // no save block any more
  startFlow();
  ASSERT_TRUE(reach("ScreenFileSelect/SelectData")) << ::testing::PrintToString(trace_);
  const auto& records = flow_->mScreen.mRecords;
  EXPECT_TRUE(records[0].hasData());
  EXPECT_EQ(records[0].mPokosPaid, 111u);
  EXPECT_EQ(records[1].mBroken, 1);
  EXPECT_TRUE(records[2].isEmpty());
  settle();
  frame(kRight, 0);
  frame();
  settle();
  frame(kA, kA);
  EXPECT_TRUE(reach("ScreenFileSelect/DataBroken"));
}

// No card: the card-error dialogs of a missing card; going on without
// saving is a new game (result 1).
TEST_F(FileSelectTest, NoCardGoesOnWithoutSaving) {
  card_.present = false;
  mgr_->update();
  drain();
  startFlow();
  ASSERT_TRUE(reach("CardError/W00_NoCard"));
  for (int i = 0; i < 25; ++i) frame();
  frame(0, kA);
  ASSERT_TRUE(reach("CardError/Q04_DoYouStartGameWithoutSave"));
  for (int i = 0; i < 25; ++i) frame();
  frame(kLeft, 0);
  frame(0, kA);
  ASSERT_LT(runToFinish(), 200);
  EXPECT_EQ(flow_->mResult, TMgr::kNewGame);
}

// A card inserted while the no-card message shows: the flow checks again
// from EnptyUpdate and opens the screen.
TEST_F(FileSelectTest, ACardInsertedUnderTheNoCardMessageRetries) {
  card_.present = false;
  mgr_->update();
  drain();
  startFlow();
  ASSERT_TRUE(reach("CardError/W00_NoCard"));
  card_.present = true;
  ASSERT_TRUE(reach("ScreenFileSelect/SelectData"));
  const std::vector<std::string> tail(trace_.end() - 6, trace_.end());
  ASSERT_EQ(tail.size(), 6u);
  EXPECT_EQ(tail[0].substr(tail[0].find(' ') + 1), "CardError/EmptyScreen");
  EXPECT_EQ(tail[1].substr(tail[1].find(' ') + 1), "EnptyUpdate");
  EXPECT_EQ(tail[5].substr(tail[5].find(' ') + 1), "ScreenFileSelect/SelectData");
}

// A damaged card: the dialogs offer to format; no, then not to start
// without saving, checks the card again, which is still damaged; nothing
// was written to it.
TEST_F(FileSelectTest, ADamagedCardAnsweredNoIsLeftAsItWas) {
  card_.checkResult = -6;
  mgr_->forceState(MemoryCardMgr::kStateNoCard);
  const std::vector<std::uint8_t> before = card_.file;
  startFlow();
  auto answer = [&](const std::string& state, std::uint32_t pressed) {
    ASSERT_TRUE(reach(state)) << ::testing::PrintToString(trace_);
    for (int i = 0; i < 25; ++i) frame();
    frame(0, pressed);
  };
  answer("CardError/Q00_DataBrokenAndDoYouFormat", kB);
  answer("CardError/W06_CardNotUsable", kA);
  answer("CardError/Q04_DoYouStartGameWithoutSave", kB);
  ASSERT_TRUE(reach("EnptyUpdate"));
  EXPECT_TRUE(reach("CardError/Q00_DataBrokenAndDoYouFormat")) << "still damaged";
  EXPECT_TRUE(card_.file == before) << "not one byte written";
  EXPECT_EQ(card_.calls["format"], 0);
}

// The card manager still holding a serial mismatch when the header read
// ends (status 14): a load needs no serial, so the flow explains it with
// the dialog of a card the game cannot use and never stops the game.
TEST_F(FileSelectTest, ASerialMismatchOnLoadShowsTheWrongCardDialog) {
  startFlow();
  ASSERT_TRUE(reach("GetPlayerHeader"));
  frame();  // the header read is queued and runs
  mgr_->mErrorDetail = Game::MemoryCard::Mgr::kErrorCard;
  ASSERT_EQ(mgr_->getCardStatus(), 14);
  ASSERT_TRUE(reach("CardError/W02_WrongDevice")) << ::testing::PrintToString(trace_);
  EXPECT_EQ(common_test::PanicCapture::only(), "");
  mgr_->mErrorDetail = Game::MemoryCard::Mgr::kErrorNone;
}

// A disc error during the screen: not finished, everything back to
// Standby; when it ends the flow starts over and the screen opens on file
// 1 again. In Standby a disc error changes nothing.
TEST_F(FileSelectTest, ADiscErrorStartsTheFlowOver) {
  EXPECT_TRUE(flow_->isFinish());
  flow_->onDvdErrorBegin();
  EXPECT_FALSE(flow_->mIsSuspended);
  startFlow();
  ASSERT_TRUE(reach("ScreenFileSelect/SelectData"));
  settle();
  frame(kRight, 0);
  frame();
  ASSERT_EQ(flow_->mScreen.mFileIndex, 1);
  // Through the system's disc-error handling.
  DvdStatus::sPauseScreens();
  EXPECT_FALSE(flow_->isFinish());
  EXPECT_EQ(flow_->getStateID(), TMgr::kStandby);
  DvdStatus::sResumeScreens();
  EXPECT_EQ(stateName(), "EnptyUpdate");
  ASSERT_TRUE(reach("ScreenFileSelect/SelectData"));
  EXPECT_EQ(flow_->mScreen.mFileIndex, 0);
  flow_->mScreen.focusFile(3);
  EXPECT_NE(common_test::PanicCapture::only(), "");
  common_test::PanicCapture::messages().clear();
}

}  // namespace

// ---- Over the real card back ends.

namespace vesper::card {
void reset_card_module();
}  // namespace vesper::card

namespace {

// The file select over a card image and over a folder of VTI files: a
// copy of file 2 onto file 1 made through the screen, then the card module
// started afresh from what the back end stored: file 1 loads the copied
// player, file 3 is still new.
class FileSelectBackendTest : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    // The boot disc carries the file select's archive and effects.
    kit().insertDisc(test_support::game_boot_files());
    sys->mDeltaTime = 1.0f / 60.0f;
    MemoryCardInterface::restoreDefaults();
    Game::playData = new Game::PlayData();
    previousCard_ = sys->mCardMgr;
    pad_ = new Controller(0);
  }
  void TearDown() override {
    delete pad_;
    TParticle2dMgr::deleteInstance();
    sys->mCardMgr = previousCard_;
    delete Game::playData;
    Game::playData = nullptr;
    vesper::card::reset_card_module();
    SystemTest::TearDown();
  }
  Game::MemoryCard::Mgr* startCard(const std::string& folder, std::int32_t kind) {
    vesper::card::reset_card_module();
    vesper::card::set_file_type(kind);
    CARDSetBasePath(folder.c_str(), -1);
    auto* mgr = new Game::MemoryCard::Mgr();
    mgr->init();
    sys->mCardMgr = mgr;
    return mgr;
  }
  void run(Game::MemoryCard::Mgr* mgr) {
    for (int i = 0; i < 16 && mgr->runQueuedCommand(); ++i) {
    }
  }
  void frame(Game::MemoryCard::Mgr* mgr, TMgr* flow, std::uint32_t held = 0, std::uint32_t pressed = 0) {
    pad_->mButton.mButton = held;
    pad_->mButton.mTrigger = pressed;
    flow->update();
    run(mgr);
  }
  bool reach(Game::MemoryCard::Mgr* mgr, TMgr* flow, int screenState) {
    for (int i = 0; i < 900; ++i) {
      if (flow->getStateID() == TMgr::kScreenFileSelect && flow->mScreen.getStateID() == screenState) return true;
      frame(mgr, flow);
    }
    return false;
  }
  Controller* pad_ = nullptr;
  Game::MemoryCard::Mgr* previousCard_ = nullptr;
};

TEST_F(FileSelectBackendTest, ACopyIsOnTheStoredCard) {
  for (std::int32_t kind : {vesper::card::kFileTypeImage, vesper::card::kFileTypeFolder}) {
    SCOPED_TRACE(kind);
    test_support::ScratchDir storage("file-select-card");
    Game::MemoryCard::Mgr* mgr = startCard(storage.path().string(), kind);
    ASSERT_TRUE(mgr->checkCard());
    run(mgr);
    ASSERT_TRUE(mgr->requestCreateFile());
    run(mgr);
    for (std::uint8_t player : {0, 1}) {
      Game::playData->reset();
      Game::playData->mMoney = 111 * (player + 1);
      sys->mCommonSaveData->setCurrentPlayer(player);
      ASSERT_TRUE(mgr->requestSavePlayer(player));
      run(mgr);
      ASSERT_EQ(mgr->getCardStatus(), 2);
    }

    QKRHeap* heap = QKRExpHeap::create(0x200000, QKRHeap::getRootHeap(), false);
    QKRHeap::makeCurrent(heap);
    TMgr* flow = TMgr::createInstance();
    flow->mScreen.loadResource();
    flow->mCardErrorMgr.mScreen.loadResource(heap);
    QKRHeap::makeCurrent(QKRHeap::getRootHeap());
    flow->setController(pad_);
    flow->start();
    ASSERT_TRUE(reach(mgr, flow, FSM::TMgr::kSelectData));
    for (int i = 0; i < 31; ++i) frame(mgr, flow);
    frame(mgr, flow, kRight, 0);
    frame(mgr, flow);
    for (int i = 0; i < 31; ++i) frame(mgr, flow);
    frame(mgr, flow, kY, kY);
    frame(mgr, flow, 0, kA);  // onto file 1, offered first
    ASSERT_TRUE(reach(mgr, flow, FSM::TMgr::kDoYouOverwrite));
    frame(mgr, flow, kUp, 0);
    frame(mgr, flow, 0, kA);
    ASSERT_TRUE(reach(mgr, flow, FSM::TMgr::kFinishCopy));
    heap->destroy();
    delete mgr;

    mgr = startCard(storage.path().string(), kind);
    ASSERT_TRUE(mgr->checkCard());
    run(mgr);
    Game::playData->reset();
    ASSERT_TRUE(mgr->requestLoadPlayer(0));
    run(mgr);
    EXPECT_EQ(mgr->getCardStatus(), 2);
    EXPECT_EQ(Game::playData->mMoney, 222) << "file 1 holds the copied player";
    Game::MemoryCard::PlayerHeader headers[3];
    ASSERT_TRUE(mgr->requestPlayerHeaders(headers));
    run(mgr);
    EXPECT_EQ(headers[1].mMoney, 222u);
    EXPECT_TRUE(headers[2].isEmpty());
    delete mgr;
  }
  EXPECT_EQ(panics_.only(), "");
}

}  // namespace
