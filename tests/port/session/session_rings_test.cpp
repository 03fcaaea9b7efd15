// The shared block's rings between two threads: a million records through
// each, in order and none lost (scripts/tsan-session runs this under
// ThreadSanitizer).
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "qstl/session/shared_state.h"

namespace {

namespace s = qstl::session;
// Pushes numbered records through the shared block's command and event rings, one producer and one
// consumer thread per ring, and checks that the numbers come out in sequence. A second,
// single-threaded test covers the full and empty limits.
constexpr std::uint32_t kRecords = 1'000'000;

template <typename Ring, typename Record>
void stress(Ring& ring) {
  std::uint32_t out_of_order = 0;
  std::uint32_t received = 0;
  std::thread consumer([&] {
    Record r;
    while (received < kRecords) {
      if (!ring.pop(r)) {
        std::this_thread::yield();
        continue;
      }
      // The count received so far is also the number expected next.
      if (r.a != received) ++out_of_order;
      ++received;
    }
  });
  Record r;
  for (std::uint32_t i = 0; i < kRecords;) {
    r.a = i;
    // The number advances only after a successful push, so a full ring means the same record is
    // tried again.
    if (ring.push(r)) {
      ++i;
    } else {
      std::this_thread::yield();
    }
  }
  // Both counters are plain integers written by the consumer, so they may be read only after this
  // join.
  consumer.join();
  EXPECT_EQ(received, kRecords);
  EXPECT_EQ(out_of_order, 0u);
  EXPECT_EQ(ring.unread(), 0u);
}

TEST(SessionRings, TwoThreadsPassAMillionRecordsThroughEachRing) {
  auto block = std::make_unique<s::SharedState>();
  // Both rings run at once, and the join below comes before the block is destroyed.
  std::thread commands([&] { stress<s::CommandRing, s::SessionCommand>(block->commands); });
  stress<s::EventRing, s::GameEvent>(block->events);
  commands.join();
}

TEST(SessionRings, FullAndEmpty) {
  auto block = std::make_unique<s::SharedState>();
  s::SessionCommand c;
  EXPECT_FALSE(block->commands.pop(c));
  for (std::uint32_t i = 0; i < s::kCommandRingSize; ++i) {
    c.a = i;
    ASSERT_TRUE(block->commands.push(c));
  }
  // All kCommandRingSize slots are usable; one pop frees room for one push.
  EXPECT_FALSE(block->commands.has_room());
  EXPECT_FALSE(block->commands.push(c));
  ASSERT_TRUE(block->commands.pop(c));
  EXPECT_EQ(c.a, 0u);
  EXPECT_TRUE(block->commands.push(c));
}

}  // namespace
