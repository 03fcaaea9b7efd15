// The session's game/network rings beside a mutex and std::deque, with two
// threads at saturation and at 60 records a second, and the per-link
// estimators' worst case: 4 guests sending 1,000 INPUT a second each; and
// the relay path of a match on the in-process hub at delay 0: a guest's
// input until the tick that holds it is ready on the host's and on the
// guest's game link, beside two raw hub round trips, with the datagrams
// sent per tick.
//   session_bench [records at saturation] [seconds at 60 Hz] [relay ticks]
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
#include "qstl/session/endpoint.h"
#include "qstl/session/game_link.h"
#include "qstl/session/guest.h"
#include "qstl/session/host.h"
#include "qstl/session/mem_hub.h"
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


// The game side of a bench machine on the monotonic clock.
class BenchHooks final : public s::GameHooks {
 public:
  std::int64_t now() override { return now_ns(); }
  std::uint32_t rebase_clock(std::int64_t moment) override {
    const std::int64_t at = std::max(moment, now_ns());
    return static_cast<std::uint32_t>((at + kRetrace - 1) / kRetrace);
  }
  void hold_until(std::uint32_t) override {}
  std::int64_t retrace_time(std::uint32_t n) override { return static_cast<std::int64_t>(n) * kRetrace; }
  std::int64_t next_retrace_time() override { return (now_ns() / kRetrace + 1) * kRetrace; }
  std::int64_t late_sample_delay() override { return 0; }
  void log(const std::string&) override {}

 private:
  static constexpr std::int64_t kRetrace = 16'683'333;
};

struct RelayResult {
  double host_us = 0;     // guest input -> the tick is ready on the host
  double guest_us = 0;    // ... and back on the guest
  double raw_us = 0;      // two raw hub round trips
  double datagrams = 0;   // per tick, both directions
};

RelayResult relay(std::uint32_t ticks) {
  RelayResult result;
  s::MemHub hub;
  auto host_transport = hub.make_transport("host", qstl::net::Impair{});
  auto guest_transport = hub.make_transport("guest", qstl::net::Impair{});
  auto host_endpoint = std::make_unique<s::Endpoint>(host_transport.get(), s::Endpoint::Hooks{}, nullptr);
  auto guest_endpoint = std::make_unique<s::Endpoint>(guest_transport.get(), s::Endpoint::Hooks{}, nullptr);
  s::HostConfig hc;
  hc.ready_at_creation = 1;
  hc.auto_start = 1;
  hc.fixed_input_delay = 2;
  auto host_side = std::make_unique<s::Host>(*host_endpoint, hc);
  s::Host& host = *host_side;
  host_endpoint->set_host(std::move(host_side));
  s::GuestConfig gc;
  gc.member = 1;
  gc.secret = 77;
  gc.wanted_seat = 1;
  gc.auto_ready = 1;
  gc.fixed_input_delay = 2;
  guest_endpoint->set_guest(std::make_unique<s::Guest>(*guest_endpoint, gc));
  host.member_joined(1, "Guest", false, 77, now_ns());
  guest_endpoint->connect("mem:host", 1);
  BenchHooks host_hooks, guest_hooks;
  s::GameLink host_link(host_endpoint->shared(), host_hooks);
  s::GameLink guest_link(guest_endpoint->shared(), guest_hooks);
  const auto pump = [&] {
    guest_endpoint->service(0);
    host_endpoint->service(0);
  };
  const std::int64_t give_up = now_ns() + 10'000'000'000;
  while ((!host_link.started() || !guest_link.started()) && now_ns() < give_up) {
    pump();
    host_link.drain();
    guest_link.drain();
  }
  host_link.post_barrier(0);
  guest_link.post_barrier(0);
  s::GameLink::Inputs in;
  for (std::uint32_t t = 1; t <= 2; ++t) {
    while (!(host_link.ready(t) && guest_link.ready(t)) && now_ns() < give_up) pump();
    host_link.take_input(t, in);
    guest_link.take_input(t, in);
  }
  qstl::net::PeerInfo before_h, before_g;
  host_transport->peer_info(1, before_h);
  guest_transport->peer_info(1, before_g);
  double host_total = 0, guest_total = 0;
  std::int64_t next_tick = now_ns();
  for (std::uint32_t t = 1; t <= ticks; ++t) {
    // One tick every 2 ms keeps the guest below the host's limit of 1,000
    // INPUT a second (its repeats included).
    while (now_ns() < next_tick) pump();
    next_tick = now_ns() + 2'000'000;
    host_link.post_tick_info(t, now_ns(), 0);
    host_link.post_input(t, s::PadRecord{});
    guest_link.post_tick_info(t, now_ns(), 0);
    const std::int64_t start = now_ns();
    guest_link.post_input(t, s::PadRecord{});
    bool host_ready = false, guest_ready = false;
    while (!(host_ready && guest_ready) && now_ns() - start < 1'000'000'000) {
      pump();
      if (!host_ready && host_link.ready(t + 2)) {
        host_ready = true;
        host_total += static_cast<double>(now_ns() - start);
      }
      if (!guest_ready && guest_link.ready(t + 2)) {
        guest_ready = true;
        guest_total += static_cast<double>(now_ns() - start);
      }
    }
    host_link.take_input(t + 2, in);
    guest_link.take_input(t + 2, in);
  }
  qstl::net::PeerInfo after_h, after_g;
  host_transport->peer_info(1, after_h);
  guest_transport->peer_info(1, after_g);
  result.host_us = host_total / ticks / 1e3;
  result.guest_us = guest_total / ticks / 1e3;
  result.datagrams = static_cast<double>(after_h.packets_sent - before_h.packets_sent + after_g.packets_sent -
                                         before_g.packets_sent) /
                     ticks;
  // Two raw round trips between two more transports of the same hub.
  auto a = hub.make_transport("raw-a", qstl::net::Impair{});
  auto b = hub.make_transport("raw-b", qstl::net::Impair{});
  const std::uint32_t ab = a->connect("mem:raw-b", 9);
  std::vector<qstl::net::Event> events;
  std::uint32_t ba = 0;
  while ((ba == 0) && now_ns() < give_up) {
    events.clear();
    a->poll(0, events);
    b->poll(0, events);
    for (const auto& e : events) {
      if (e.kind == qstl::net::Event::Kind::connected && e.peer != ab) ba = e.peer;
    }
  }
  const std::uint8_t byte = 1;
  double raw_total = 0;
  for (std::uint32_t i = 0; i < ticks; ++i) {
    const std::int64_t start = now_ns();
    for (int trip = 0; trip < 2; ++trip) {
      a->send(ab, true, &byte, 1, true);
      for (bool back = false; !back && now_ns() < give_up;) {
        events.clear();
        b->poll(0, events);
        for (const auto& e : events) {
          if (e.kind == qstl::net::Event::Kind::data) b->send(ba, true, &byte, 1, true);
        }
        events.clear();
        a->poll(0, events);
        for (const auto& e : events) back = back || e.kind == qstl::net::Event::Kind::data;
      }
    }
    raw_total += static_cast<double>(now_ns() - start);
  }
  result.raw_us = raw_total / ticks / 1e3;
  return result;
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
  const auto relay_ticks = static_cast<std::uint32_t>(argc > 3 ? std::atol(argv[3]) : 2'000);
  const RelayResult r = relay(relay_ticks);
  std::printf("relay, one guest at hub delay 0, %u ticks:\n", relay_ticks);
  std::printf("  guest input -> ready on the host %7.2f us, back on the guest %7.2f us\n", r.host_us, r.guest_us);
  std::printf("  two raw hub round trips          %7.2f us\n", r.raw_us);
  std::printf("  datagrams per tick               %7.2f\n", r.datagrams);
  return 0;
}
