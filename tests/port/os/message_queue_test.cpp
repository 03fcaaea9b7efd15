// Message queues: the ring, full and empty queues, blocking senders.
#include <gtest/gtest.h>

#include "os_test_support.h"
#include "qstl/os/interrupt.h"
#include "qstl/os/sync.h"

namespace qstl::os::test {
namespace {

using Strings = std::vector<std::string>;
using MessageQueueTest = OsTest;

void* msg(std::uintptr_t v) { return reinterpret_cast<void*>(v); }

TEST_F(MessageQueueTest, RingKeepsOrderRefusesWhenFullAndJamsBeforeTheOldest) {
  void* slots[2];
  MessageQueue queue;
  init_message_queue(&queue, slots, 2);
  void* out = nullptr;
  // With flags 0 a call that can't proceed returns false at once. The test runs as the only
  // emulated thread here, so nobody could wake it if it slept.
  EXPECT_FALSE(receive_message(&queue, &out, 0)) << "empty";
  EXPECT_TRUE(send_message(&queue, msg(1), 0));
  EXPECT_TRUE(send_message(&queue, msg(2), kMessageBlock));
  //   slots: [1][2]  first 0, count 2
  EXPECT_FALSE(send_message(&queue, msg(3), 0)) << "full";
  // A refused send or jam must leave the ring as it was, so the count, the first index and both
  // slots are compared afterwards.
  EXPECT_FALSE(jam_message(&queue, msg(3), 0)) << "full";
  EXPECT_EQ(queue.count, 2);
  EXPECT_EQ(queue.first, 0);
  EXPECT_EQ(slots[0], msg(1));
  EXPECT_EQ(slots[1], msg(2));
  EXPECT_TRUE(receive_message(&queue, &out, 0));
  EXPECT_EQ(out, msg(1));
  // The receive moved first to 1 with one message left. Jamming steps first back to 0 and writes
  // there, which is why slot 0 is used again.
  EXPECT_TRUE(jam_message(&queue, msg(4), 0));
  //   slots: [4][2]  first 0: the jammed message is now the oldest
  EXPECT_TRUE(receive_message(&queue, &out, 0));
  EXPECT_EQ(out, msg(4));
  EXPECT_TRUE(receive_message(&queue, nullptr, 0)) << "a null out still removes";
  EXPECT_EQ(queue.count, 0);
  EXPECT_TRUE(send_message(&queue, msg(5), 0));
  EXPECT_TRUE(receive_message(&queue, &out, 0));
  EXPECT_EQ(out, msg(5)) << "wraps around the ring";
}

TEST_F(MessageQueueTest, BlockedSenderAndReceiverRunWhenTheQueueChanges) {
  void* slots[1];
  MessageQueue queue;
  init_message_queue(&queue, slots, 1);
  EmuThread sender, receiver;
  // Priority 10 is more urgent than the boot thread's 16, so resuming this thread runs it at once,
  // up to the send that has to sleep.
  sender.create(10, [&] {
    send_message(&queue, msg(1), kMessageBlock);
    note("sent 1");
    send_message(&queue, msg(2), kMessageBlock);  // full: sleeps
    note("sent 2");
  });
  resume_thread(&sender.thread);
  EXPECT_EQ(log_, (Strings{"sent 1"}));
  void* out = nullptr;
  // Freeing the only slot wakes the sender, which stores message 2 and logs before this call
  // returns. The value handed back is still message 1.
  EXPECT_TRUE(receive_message(&queue, &out, kMessageBlock));  // the sender preempts
  EXPECT_EQ(out, msg(1));
  EXPECT_EQ(log_, (Strings{"sent 1", "sent 2"}));
  EXPECT_TRUE(receive_message(&queue, &out, kMessageBlock));
  EXPECT_EQ(out, msg(2));

  receiver.create(10, [&] {
    void* got = nullptr;
    receive_message(&queue, &got, kMessageBlock);  // empty: sleeps
    note("got " + std::to_string(reinterpret_cast<std::uintptr_t>(got)));
  });
  resume_thread(&receiver.thread);
  EXPECT_EQ(log_.size(), 2u);
  // Flags 0 only says that this sender won't wait. The sleeping receiver is woken all the same and
  // preempts, so its note is there when the call returns.
  send_message(&queue, msg(7), 0);
  EXPECT_EQ(log_.back(), "got 7");
}

TEST_F(MessageQueueTest, BlockingCallsFailInsteadOfWaitingInADispatchOrOffEmulatedThreads) {
  void* slots[1];
  // The handler is a plain function pointer, so its lambda can't capture. Static locals are
  // reachable without a capture.
  static MessageQueue queue;
  init_message_queue(&queue, slots, 1);
  static bool in_handler[2];
  raise_host_interrupt(
      [](void*) {
        in_handler[0] = receive_message(&queue, nullptr, kMessageBlock);
        // The first send fills the single slot and the second would have to sleep. The count of 1
        // checked later shows that it was the second that failed.
        in_handler[1] = send_message(&queue, msg(1), kMessageBlock) &&
                        send_message(&queue, msg(2), kMessageBlock);
      },
      nullptr);
  run_pending_interrupts();
  EXPECT_FALSE(in_handler[0]) << "empty, in a dispatch";
  EXPECT_FALSE(in_handler[1]) << "full, in a dispatch";
  EXPECT_EQ(queue.count, 1);
  on_host_thread([&] {
    EXPECT_FALSE(send_message(&queue, msg(3), kMessageBlock));
    EXPECT_TRUE(receive_message(&queue, nullptr, kMessageBlock));
    EXPECT_FALSE(receive_message(&queue, nullptr, kMessageBlock));
  });
}

}  // namespace
}  // namespace qstl::os::test
