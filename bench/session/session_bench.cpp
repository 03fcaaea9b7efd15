// The session's game/network rings beside a mutex and std::deque, with two
// threads at saturation and at 60 records a second, and the per-link
// estimators' worst case: 4 guests sending 1,000 INPUT a second each.
//   session_bench [records at saturation] [seconds at 60 Hz]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "qstl/session/clock_estimator.h"
#include "qstl/session/shared_state.h"

namespace {

namespace s = qstl::session;
using Clock = std::chrono::steady_clock;

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The ring under test and the mutex-guarded deque, behind one shape.
struct RingQueue {
  std::unique_ptr<s::SharedState> block = std::make_unique<s::SharedState>();
  bool push(const s::SessionCommand& c) { return block->commands.push(c); }
  bool pop(s::SessionCommand& c) { return block->commands.pop(c); }
};

struct LockedQueue {
  std::mutex mutex;
  std::deque<s::SessionCommand> queue;
  bool push(const s::SessionCommand& c) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (queue.size() >= s::kCommandRingSize) return false;
    queue.push_back(c);
    return true;
  }
  bool pop(s::SessionCommand& c) {
    const std::lock_guard<std::mutex> lock(mutex);
    if (queue.empty()) return false;
    c = queue.front();
    queue.pop_front();
    return true;
  }
};

template <typename Q>
double saturation(std::uint32_t records) {
  Q q;
  const std::int64_t start = now_ns();
  std::thread consumer([&] {
    s::SessionCommand c;
    for (std::uint32_t expected = 0; expected < records;) {
      if (!q.pop(c)) continue;
      if (c.a != expected) std::abort();
      ++expected;
    }
  });
  s::SessionCommand c;
  for (std::uint32_t i = 0; i < records;) {
    c.a = i;
    if (q.push(c)) ++i;
  }
  consumer.join();
  return static_cast<double>(records) * 1e9 / static_cast<double>(now_ns() - start);
}

// The game thread posts one record per 16.7 ms; the worker polls every
// millisecond as the network worker does. Gives the mean hand-over time.
template <typename Q>
double at_60hz(int seconds, double* cpu_poll_ns) {
  Q q;
  const int records = seconds * 60;
  std::atomic<bool> done{false};
  std::vector<std::int64_t> latency;
  std::int64_t poll_ns = 0;
  std::int64_t polls = 0;
  std::thread consumer([&] {
    s::SessionCommand c;
    while (!done.load() || q.pop(c)) {
      const std::int64_t t0 = now_ns();
      while (q.pop(c)) latency.push_back(now_ns() - c.d);
      poll_ns += now_ns() - t0;
      ++polls;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  s::SessionCommand c;
  const auto period = std::chrono::nanoseconds(16'683'333);
  auto next = Clock::now();
  for (int i = 0; i < records; ++i) {
    next += period;
    std::this_thread::sleep_until(next);
    c.d = now_ns();
    q.push(c);
  }
  done = true;
  consumer.join();
  *cpu_poll_ns = polls == 0 ? 0 : static_cast<double>(poll_ns) / static_cast<double>(polls);
  double sum = 0;
  for (const auto v : latency) sum += static_cast<double>(v);
  return latency.empty() ? 0 : sum / static_cast<double>(latency.size()) / 1e3;
}

// 4 links, 1,000 INPUT a second each, for `seconds` of simulated traffic:
// every INPUT feeds the clock estimator and the delay window and reads the
// window's percentile. Gives the microseconds of one INPUT.
double estimators(int seconds) {
  struct Link {
    s::ClockEstimator clock;
    s::DelayWindow up;
  };
  std::vector<Link> links(4);
  const int per_link = seconds * 1000;
  std::uint32_t jitter = 1;
  volatile std::int64_t sink = 0;
  const std::int64_t start = now_ns();
  for (int i = 0; i < per_link; ++i) {
    const std::int64_t now = static_cast<std::int64_t>(i) * 1'000'000;
    for (Link& l : links) {
      jitter = jitter * 1103515245u + 12345u;
      const std::uint32_t t1 = static_cast<std::uint32_t>(i) * 1000u;
      const std::uint32_t rtt = 20'000 + (jitter >> 16) % 5'000;
      l.clock.add_sample(now, t1, t1 + 5'000'000, t1 + 5'000'300, t1 + rtt + 300);
      l.up.add(now, static_cast<std::int32_t>(rtt / 2));
      sink = sink + l.up.p99(now) + l.clock.offset();
    }
  }
  return static_cast<double>(now_ns() - start) / 1e3 / (4.0 * per_link);
}

}  // namespace

int main(int argc, char** argv) {
  const auto records = static_cast<std::uint32_t>(argc > 1 ? std::atol(argv[1]) : 2'000'000);
  const int seconds = argc > 2 ? std::atoi(argv[2]) : 2;
  std::printf("saturation, %u records of %zu bytes, two threads:\n", records, sizeof(s::SessionCommand));
  std::printf("  ring           %8.2f M records/s\n", saturation<RingQueue>(records) / 1e6);
  std::printf("  mutex + deque  %8.2f M records/s\n", saturation<LockedQueue>(records) / 1e6);
  double ring_poll = 0, locked_poll = 0;
  const double ring_latency = at_60hz<RingQueue>(seconds, &ring_poll);
  const double locked_latency = at_60hz<LockedQueue>(seconds, &locked_poll);
  std::printf("60 Hz for %d s, the worker polling every 1 ms:\n", seconds);
  std::printf("  ring           hand-over %7.1f us, poll %6.0f ns\n", ring_latency, ring_poll);
  std::printf("  mutex + deque  hand-over %7.1f us, poll %6.0f ns\n", locked_latency, locked_poll);
  const double per_input = estimators(10);
  std::printf("estimators, 4 links x 1,000 INPUT/s for 10 s: %.2f us per INPUT, %.2f%% of one core\n", per_input,
              per_input * 4000.0 / 1e4);
  return 0;
}
