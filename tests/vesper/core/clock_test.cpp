// The runtime clock: counter conversion and pause reasons on a fake host
// time source.
#include "vesper/clock.h"

#include <gtest/gtest.h>

namespace vesper::clock {
namespace {

// The clock takes a plain function as its time source, so the fake time is a global that tests
// move forward by hand.
int64_t g_host_ns = 0;
int64_t fake_host() { return g_host_ns; }

constexpr int64_t kSecond = 1'000'000'000;

struct CounterCase {
  uint64_t count;
  uint64_t frequency;
  int64_t expected_ns;
};

class CounterToNs : public ::testing::TestWithParam<CounterCase> {};

TEST_P(CounterToNs, ConvertsExactly) {
  EXPECT_EQ(counter_to_ns(GetParam().count, GetParam().frequency), GetParam().expected_ns);
}

// The 2^50 row works out to 375299968947541333.33 and expects the fraction cut off, not rounded. A
// frequency of 0 gives 0 instead of a division by zero.
INSTANTIATE_TEST_SUITE_P(
    Frequencies, CounterToNs,
    ::testing::Values(CounterCase{24'000'000, 24'000'000, kSecond},  // 41 2/3 ns per tick
                      CounterCase{3, 24'000'000, 125},
                      CounterCase{10'000'000, 10'000'000, kSecond},
                      CounterCase{7, 10'000'000, 700},
                      CounterCase{1'000'000'001, 1'000'000'000, 1'000'000'001},
                      // 2^50 ticks at 3 MHz: count x 10^9 would overflow
                      CounterCase{uint64_t{1} << 50, 3'000'000, 375'299'968'947'541'333},
                      CounterCase{5, 0, 0}));

class ClockTest : public ::testing::Test {
 protected:
  // Starting at 5 seconds rather than 0 shows that now() counts from the clock's own start and not
  // from the host's zero.
  void SetUp() override { g_host_ns = 5 * kSecond; }
};

TEST_F(ClockTest, RunsWithTheHostFromItsFirstUse) {
  Clock clock(fake_host);
  EXPECT_EQ(clock.now(), 0);
  g_host_ns += 3 * kSecond;
  EXPECT_EQ(clock.now(), 3 * kSecond);
}

TEST_F(ClockTest, PausedTenSecondsReadsTenSecondsLess) {
  // The second before the pause must count although now() was not called first, so the start is
  // taken when the clock is constructed.
  Clock clock(fake_host);
  g_host_ns += kSecond;
  clock.set_paused(kReasonPaused, true);
  g_host_ns += 10 * kSecond;
  EXPECT_EQ(clock.now(), kSecond);  // frozen, never backwards
  clock.set_paused(kReasonPaused, false);
  g_host_ns += 2 * kSecond;
  // 13 seconds of host time have passed, of which 10 were paused: 1 + 2 = 3.
  EXPECT_EQ(clock.now(), 3 * kSecond);
}

TEST_F(ClockTest, ReasonsAreBitsNotCounts) {
  Clock clock(fake_host);
  clock.set_paused(kReasonPaused, true);
  clock.set_paused(kReasonPaused, true);
  // One clear undoes both sets; a counter would still stand at 1 and keep the clock stopped.
  clock.set_paused(kReasonPaused, false);
  g_host_ns += kSecond;
  EXPECT_EQ(clock.now(), kSecond);
  EXPECT_EQ(clock.reasons(), 0u);
}

TEST_F(ClockTest, StaysStoppedWhileAnyReasonIsSet) {
  Clock clock(fake_host);
  clock.set_paused(kReasonPaused, true);
  clock.set_paused(kReasonNotPresentable, true);
  clock.set_paused(kReasonPaused, false);
  g_host_ns += kSecond;
  // One reason is cleared but the other still holds, so this second is not counted, now or later.
  EXPECT_EQ(clock.now(), 0);
  clock.set_paused(kReasonNotPresentable, false);
  g_host_ns += kSecond;
  EXPECT_EQ(clock.now(), kSecond);
}

TEST_F(ClockTest, ARepeatedClearDoesNotRebase) {
  Clock clock(fake_host);
  g_host_ns += kSecond;
  clock.set_paused(kReasonPaused, false);  // nothing changes
  g_host_ns += kSecond;
  // Both seconds count. Taking a new start on a clear that changes nothing would lose or repeat
  // time.
  EXPECT_EQ(clock.now(), 2 * kSecond);
}

}  // namespace
}  // namespace vesper::clock
