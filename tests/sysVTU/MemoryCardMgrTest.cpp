// The card command manager: card states and statuses, the queue, the task
// loop's error drop, probe and mount results, the presence watch, and
// getStatus while another thread runs a long write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quarto/QKernel/QKRThread.h"
#include "qstl/os/sync.h"
#include "sysVTU/FakeCard.h"
#include "sysVTU/DvdStatus.h"
#include "sysVTU/SystemFixture.h"
#include "sysVTU/Tufflet2MemoryCardMgr.h"

namespace {

using card_test::FakeCard;

// The base manager with a game command that records its runs; a command
// of type 99 leaves the card in an error.
class RecordingMgr : public MemoryCardMgr {
 public:
  bool doCommand(MemoryCardMgrCommand* command) override {
    ran.push_back(command->mType);
    if (command->mType == 99) forceState(kStateIoError);
    return true;
  }
  std::vector<int> ran;
};

class CardMgrTest : public system_test::SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    card_.install();
    mgr_ = new RecordingMgr();
    mgr_->init();
  }
  void TearDown() override {
    delete mgr_;
    FakeCard::current() = nullptr;
    SystemTest::TearDown();
  }
  void drain() {
    for (int i = 0; i < 8 && mgr_->runQueuedCommand(); ++i) {
    }
  }
  FakeCard card_;
  RecordingMgr* mgr_ = nullptr;
};

TEST_F(CardMgrTest, EveryStateHasItsStatus) {
  const int expected[12] = {0, 2, 2, 1, 4, 3, 8, 9, 6, 7, 5, 11};
  for (int state = 0; state < 11; ++state) {
    mgr_->forceState(state);
    EXPECT_EQ(mgr_->getStatus(), expected[state]) << "state " << state;
    EXPECT_NE(mgr_->getStatus(), 10);
  }
  mgr_->forceState(11);
  testing::internal::CaptureStdout();
  EXPECT_EQ(mgr_->getStatus(), expected[11]);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "impossible case\n") << "busy with the lock free";
}

TEST_F(CardMgrTest, TheQueueHoldsFiveAndRunsThemInOrder) {
  for (int type = 5; type < 10; ++type) ASSERT_TRUE(mgr_->pushCommand(MemoryCardMgrCommand(type)));
  testing::internal::CaptureStdout();
  EXPECT_FALSE(mgr_->pushCommand(MemoryCardMgrCommand(10)));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "command Queue is full.");
  mgr_->forceState(MemoryCardMgr::kStateMounted);
  drain();
  EXPECT_EQ(mgr_->ran, (std::vector<int>{5, 6, 7, 8, 9}));
  EXPECT_TRUE(mgr_->isQueueEmpty());
  // The indices wrapped: the next command still runs.
  ASSERT_TRUE(mgr_->pushCommand(MemoryCardMgrCommand(11)));
  drain();
  EXPECT_EQ(mgr_->ran.back(), 11);
}

TEST_F(CardMgrTest, AnErrorDropsTheRestOfTheQueue) {
  mgr_->forceState(MemoryCardMgr::kStateMounted);
  ASSERT_TRUE(mgr_->pushCommand(MemoryCardMgrCommand(5)));
  ASSERT_TRUE(mgr_->pushCommand(MemoryCardMgrCommand(99)));
  ASSERT_TRUE(mgr_->pushCommand(MemoryCardMgrCommand(6)));
  drain();
  EXPECT_EQ(mgr_->ran, (std::vector<int>{5, 99}));
  EXPECT_TRUE(mgr_->isQueueEmpty());
  for (int i = 0; i < MemoryCardMgr::kQueueSize; ++i) EXPECT_EQ(mgr_->getEntryType(i), 0);
  // State 10 sticks through later states until the card is taken out.
  mgr_->setState(MemoryCardMgr::kStateReady);
  EXPECT_EQ(mgr_->getStatus(), 5);
  ASSERT_TRUE(mgr_->pushCommand(MemoryCardMgrCommand(MemoryCardMgrCommand::kUnmountA)));
  drain();
  EXPECT_EQ(mgr_->getStatus(), 0);
}

// A queue count that disagrees with the entries.
class BrokenQueueMgr : public RecordingMgr {
 public:
  void breakCount() { mQueued = 2; }
};

TEST_F(CardMgrTest, ADamagedQueueIsReported) {
  auto* broken = new BrokenQueueMgr();
  broken->breakCount();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(broken->runQueuedCommand());
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "command queue is broken.flag:0 num:2");
  delete broken;
}

TEST_F(CardMgrTest, ProbeAndMountResultsSetTheState) {
  const struct {
    std::int32_t probe, sector, mount, check;
    int status;
  } cases[] = {
      {-2, 8192, 0, 0, 6},     // not a memory card
      {0, 16384, 0, 0, 7},     // sector size
      {0, 4096, 0, 0, 7},      // smaller as well as larger
      {0, 8192, 0, 0, 2},      // ready
      {0, 8192, -6, 0, 2},     // damaged mount, check passes
      {0, 8192, 0, -6, 3},     // check says damaged
      {0, 8192, 0, -5, 5},     // check I/O error
      {0, 8192, -6, -128, 5},
      {0, 8192, -128, 0, 5},
      {0, 8192, -5, 0, 5},
      {0, 8192, -13, 0, 4},    // encoding
      {0, 8192, -3, 0, 0},     // no card
  };
  for (const auto& c : cases) {
    card_.probeResult = c.probe;
    card_.sectorSize = c.sector;
    card_.mountResult = c.mount;
    card_.checkResult = c.check;
    mgr_->forceState(MemoryCardMgr::kStateNoCard);
    ASSERT_TRUE(mgr_->pushCommand(MemoryCardMgrCommand(MemoryCardMgrCommand::kCheckCardA)));
    drain();
    EXPECT_EQ(mgr_->getStatus(), c.status)
        << "probe " << c.probe << " sector " << c.sector << " mount " << c.mount << " check "
        << c.check;
  }
}

TEST_F(CardMgrTest, FormatAndFreeSpace) {
  card_.formatResult = -5;
  mgr_->pushCommand(MemoryCardMgrCommand(MemoryCardMgrCommand::kFormatA));
  drain();
  EXPECT_EQ(mgr_->getStatus(), 5);
  mgr_->forceState(MemoryCardMgr::kStateNoCard);
  card_.formatResult = 0;
  mgr_->pushCommand(MemoryCardMgrCommand(MemoryCardMgrCommand::kFormatA));
  drain();
  EXPECT_EQ(mgr_->getStatus(), 2);

  const struct {
    std::int32_t result, bytes, entries;
    int answer, state;
  } cases[] = {
      {0, 0x36000, 1, 0, 2}, {0, 0x35FFF, 5, 1, 2}, {0, 0x36000, 0, 2, 2},
      {-128, 0, 0, -1, 10},  {-6, 0, 0, -1, 5},     {-3, 0, 0, -1, 0},
      {0, 0x35FFF, 0, 1, 2},  // short of both: the bytes are the answer
  };
  for (const auto& c : cases) {
    mgr_->forceState(MemoryCardMgr::kStateMounted);
    card_.freeResult = c.result;
    card_.freeBytes = c.bytes;
    card_.freeEntries = c.entries;
    EXPECT_EQ(mgr_->checkFreeSpace(0x36000), c.answer) << c.result << " " << c.bytes;
    EXPECT_EQ(mgr_->getState(), c.state) << c.result << " " << c.bytes;
  }
}

TEST_F(CardMgrTest, ThePresenceWatchQueuesOnlyOnAnEmptyQueue) {
  card_.present = true;
  mgr_->update();
  EXPECT_EQ(mgr_->getEntryType(0), MemoryCardMgrCommand::kCheckCardA);
  mgr_->update();
  EXPECT_EQ(mgr_->getQueuedCount(), 1) << "not while the queue holds a command";
  drain();
  EXPECT_EQ(mgr_->getStatus(), 2);
  mgr_->update();
  EXPECT_TRUE(mgr_->isQueueEmpty()) << "a ready card with a card present";

  card_.present = false;
  sys->mResetManager->mState = 1;  // a reset under way
  mgr_->update();
  EXPECT_TRUE(mgr_->isQueueEmpty()) << "not during a reset";
  sys->mResetManager->mState = ResetManager::kIdle;
  mgr_->update();
  EXPECT_EQ(mgr_->getEntryType(1), MemoryCardMgrCommand::kUnmountA) << "after the first entry";
  drain();
  EXPECT_EQ(mgr_->getStatus(), 0);
  mgr_->update();
  EXPECT_TRUE(mgr_->isQueueEmpty());
}

// The card task on its own emulated thread; its write blocks until the test
// lets it go.
qstl::os::MessageQueue gGate;
void* gGateSlots[1];

class TaskThread : public QKRThread {
 public:
  TaskThread(MemoryCardMgr* mgr) : QKRThread(QKRHeap::getCurrentHeap(), 0x4000, 1, 1), mgr_(mgr) {}
  void* run() override {
    mgr_->runQueuedCommand();
    done = true;
    return nullptr;
  }
  MemoryCardMgr* mgr_;
  bool done = false;
};

class WritingMgr : public MemoryCardMgr {
 public:
  bool doCommand(MemoryCardMgrCommand*) override {
    static const std::uint8_t block[16] = {1};
    return writeFile("Tufflet2_SaveData", block, 16, 0);
  }
};

TEST_F(CardMgrTest, GetStatusAnswersBusyDuringALongWriteWithoutWaiting) {
  qstl::os::init_message_queue(&gGate, gGateSlots, 1);
  card_.fileExists = true;
  card_.file.assign(64, 0);
  card_.onWrite = [] { qstl::os::receive_message(&gGate, nullptr, qstl::os::kMessageBlock); };
  auto* writer = new WritingMgr();
  writer->init();
  writer->forceState(MemoryCardMgr::kStateMounted);
  ASSERT_TRUE(writer->pushCommand(MemoryCardMgrCommand(5)));
  auto* task = new TaskThread(writer);
  ASSERT_TRUE(task->isValid());
  task->resume();  // runs at once (higher priority) until its write blocks
  EXPECT_FALSE(task->done);
  EXPECT_EQ(writer->getStatus(), 11);
  EXPECT_FALSE(qstl::os::try_lock_mutex(&writer->mLock)) << "the task holds the lock";
  qstl::os::send_message(&gGate, nullptr, qstl::os::kMessageBlock);
  EXPECT_TRUE(task->done);
  EXPECT_EQ(writer->getStatus(), 2);
  EXPECT_EQ(card_.file[0], 1);
  card_.onWrite = nullptr;
  delete task;
  delete writer;
}

}  // namespace

namespace {

// System's own card manager behind the reset, the disc-status screen and
// a section's update while a disc error shows.
TEST_F(CardMgrTest, SystemsHooksReachItsCardManager) {
  Game::MemoryCard::Mgr* own = sys->mCardMgr;
  ASSERT_NE(own, nullptr);
  ResetManager::installDefaultHooks();
  EXPECT_FALSE(ResetManager::sHooks.cardWriteBusy());
  EXPECT_FALSE(DvdStatus::sCardWriteBusy());
  own->mFlags |= Game::MemoryCard::Mgr::kWriting;
  EXPECT_TRUE(ResetManager::sHooks.cardWriteBusy());
  EXPECT_TRUE(DvdStatus::sCardWriteBusy());
  own->mFlags = 0;

  card_.present = true;  // the watch sees a card and queues the check
  SectionHooks::restoreDefaults();
  SectionHooks::get().updateCardManager();
  EXPECT_EQ(own->getEntryType(0), MemoryCardMgrCommand::kCheckCardA);
}

}  // namespace
