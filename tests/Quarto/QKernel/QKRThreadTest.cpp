// Kit threads and tasks on the emulated OS: request slots, order, replies
// and destruction.
#include "Quarto/QKernel/QKRThread.h"

#include <gtest/gtest.h>

#include <vector>

#include "Quarto/QKernel/QKRExpHeap.h"
#include "Quarto/harness/KitHarness.h"

namespace {

// Runs kit threads and tasks against the test's own thread and checks what ran, what was replied
// and what memory came back. Control passes by priority, where a lower number wins: a task below
// the test thread waits until the test blocks, while a thread above it runs as soon as it is
// resumed. Callbacks leave their trace in a global vector, and the thread and task lists show
// whether deletion took everything off.
class QKRThreadTest : public kit_test::KitHeapTest {
 protected:
  QKRThreadTest() : KitHeapTest(1 << 20) {}
};

// Callbacks receive a single pointer argument, so the record they write to has to be global. It
// points at a test's local vector and is reset before that test returns.
std::vector<int>* gRan = nullptr;
void note(void* argument) { gRan->push_back(static_cast<int>(reinterpret_cast<std::intptr_t>(argument))); }

// Carries a small number in the pointer value itself. note turns it back into a number, and it
// must not be dereferenced.
void* arg(int v) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(v)); }

TEST_F(QKRThreadTest, TaskQueuesAsManyRequestsAsItHasSlotsAndRunsThemInOrder) {
  std::vector<int> ran;
  gRan = &ran;
  // Priority 20 is below the test thread (16): the task runs only while the
  // test thread sleeps on the reply queue.
  QKRTask* task = QKRTask::create(4, 20, 0x1000, nullptr);
  ASSERT_NE(task, nullptr);
  qstl::os::MessageQueue replies;
  void* slots[8];
  qstl::os::init_message_queue(&replies, slots, 8);
  task->setReplyQueue(&replies);
  EXPECT_TRUE(task->request(&note, arg(1), arg(101)));
  EXPECT_TRUE(task->request(nullptr, arg(2), arg(102)));  // consumed without a call or reply
  EXPECT_TRUE(task->request(&note, arg(3), arg(103)));
  EXPECT_TRUE(task->request(&note, arg(4), arg(104)));
  // All four slots are still taken because the task has not run yet, so the fifth request is
  // refused instead of waiting.
  EXPECT_FALSE(task->request(&note, arg(5), arg(105)));
  std::vector<std::intptr_t> got;
  // Exactly three replies are due, since the request without a function sends none. A fourth
  // blocking receive would wait for ever.
  for (int i = 0; i < 3; ++i) {
    void* reply = nullptr;
    ASSERT_TRUE(qstl::os::receive_message(&replies, &reply, qstl::os::kMessageBlock));
    got.push_back(reinterpret_cast<std::intptr_t>(reply));
  }
  EXPECT_EQ(ran, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(got, (std::vector<std::intptr_t>{101, 103, 104}));
  // A slot becomes free again once its request has been handled.
  EXPECT_NE(task->findFreeRequest(), nullptr);
  EXPECT_EQ(QKRTask::getTaskList().getNumLinks(), 1u);
  QKRDelete(task);  // cancels its blocked thread
  EXPECT_EQ(QKRTask::getTaskList().getNumLinks(), 0u);
  gRan = nullptr;
}

class Finishing : public QKRThread {
 public:
  explicit Finishing(QKRHeap* heap) : QKRThread(heap, 0x1000, 2, 10) {}
  void* run() override {
    // Set on the new thread and read by the test after resume returns, by which time the thread
    // has ended.
    ran = true;
    return nullptr;
  }
  bool ran = false;
};

TEST_F(QKRThreadTest, AFinishedThreadIsFreedWithoutCancelling) {
  // Taken before the object and its stack are allocated. The equal figure at the end shows that
  // deletion returned both.
  const std::uint32_t before = heap_->getTotalFreeSize();
  auto* thread = new (heap_, 0) Finishing(heap_);
  ASSERT_TRUE(thread->isValid());
  EXPECT_EQ(thread->getStackSize(), 0x1000u);
  thread->resume();  // priority 10 outranks the test thread: it runs to its end
  EXPECT_TRUE(thread->ran);
  EXPECT_TRUE(qstl::os::is_thread_terminated(thread->getThreadRecord()));
  QKRDelete(thread);
  EXPECT_EQ(heap_->getTotalFreeSize(), before);
  EXPECT_EQ(QKRThread::getList().getNumLinks(), 0u);
}

TEST_F(QKRThreadTest, WrappingTheRunningThreadTakesItsMessagesFromTheSystemHeap) {
  auto* main = new (heap_, 0) QKRThread(qstl::os::get_current_thread(), 4);
  // A wrapped thread brought its own stack and record, so the wrapper names no heap of its own.
  EXPECT_EQ(main->getHeap(), nullptr);
  EXPECT_EQ(main->getThreadRecord(), qstl::os::get_current_thread());
  EXPECT_TRUE(qstl::os::send_message(main->getMessageQueue(), arg(1), 0));
  // The test goes on in this very thread after the deletion, so removing the wrapper must not end
  // the thread it wraps.
  QKRDelete(main);
}

TEST_F(QKRThreadTest, ATaskWithoutRoomForItsRequestsIsNotMade) {
  // The 0x1000 byte stack would fit in the 0x2000 bytes left, the 1000 request slots would not.
  // Creation must then give null and leave nothing on the task list.
  kit_test::KitHarness::leaveLargestFree(heap_, 0x2000);
  EXPECT_EQ(QKRTask::create(1000, 20, 0x1000, heap_), nullptr);
  EXPECT_EQ(QKRTask::getTaskList().getNumLinks(), 0u);
}

}  // namespace
