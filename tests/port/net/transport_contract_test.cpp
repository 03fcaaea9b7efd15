// The transport contract, run on every implementation that instantiates it.
#include "port/net/transport_contract.h"

#include <chrono>
#include <thread>

namespace transport_test {

using qstl::net::Event;

namespace {

std::int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool TransportContract::wait_for(qstl::net::Transport& t, Event::Kind kind, Event* got) {
  const std::int64_t end = steady_ms() + 5000;
  std::vector<Event> events;
  while (steady_ms() < end) {
    events.clear();
    t.poll(2000, events);
    for (Event& e : events) {
      if (e.kind == kind) {
        if (got != nullptr) *got = std::move(e);
        return true;
      }
    }
  }
  return false;
}

std::pair<std::uint32_t, std::uint32_t> TransportContract::open_link() {
  const std::uint32_t pa = pair_->a->connect(pair_->b_address, 7);
  EXPECT_NE(pa, 0u);
  std::uint32_t on_a = 0;
  std::uint32_t on_b = 0;
  const std::int64_t end = steady_ms() + 5000;
  std::vector<Event> events;
  while ((on_a == 0 || on_b == 0) && steady_ms() < end) {
    for (auto* t : {pair_->a.get(), pair_->b.get()}) {
      events.clear();
      t->poll(1000, events);
      for (const Event& e : events) {
        if (e.kind != Event::Kind::connected) continue;
        EXPECT_EQ(e.tag, 7u);
        (t == pair_->a.get() ? on_a : on_b) = e.peer;
      }
    }
  }
  EXPECT_EQ(on_a, pa);
  EXPECT_NE(on_b, 0u);
  return {on_a, on_b};
}

TEST_P(TransportContract, SendTakesOneTo1200BytesOnAnOpenLinkOnly) {
  const std::vector<std::uint8_t> big(1201, 0x5A);
  const std::uint32_t pending = pair_->a->connect(pair_->b_address, 7);
  EXPECT_FALSE(pair_->a->send(pending, false, big.data(), 10, true)) << "before connected";
  pair_->a->drop(pending);

  const auto [pa, pb] = open_link();
  EXPECT_FALSE(pair_->a->send(pa, false, big.data(), 0, true));
  EXPECT_FALSE(pair_->a->send(pa, false, big.data(), 1201, true));
  EXPECT_FALSE(pair_->a->send(pa, true, big.data(), 1201, true));
  EXPECT_FALSE(pair_->a->send(pa, false, nullptr, 10, true));
  EXPECT_FALSE(pair_->a->send(pa + 1000, false, big.data(), 10, true)) << "unknown peer";
  EXPECT_TRUE(pair_->a->send(pa, false, big.data(), 1200, true));
  Event got;
  ASSERT_TRUE(wait_for(*pair_->b, Event::Kind::data, &got));
  EXPECT_EQ(got.peer, pb);
  EXPECT_FALSE(got.unreliable);
  EXPECT_EQ(got.data, std::vector<std::uint8_t>(1200, 0x5A));
}

TEST_P(TransportContract, PollWithoutTimeoutNeverBlocks) {
  std::vector<Event> events;
  // A poll that waited even a moment would give up the processor of its
  // own accord, once a poll; a few switches are left for a page fault or
  // a log line.
  const long switches_before = voluntary_switches();
  for (int i = 0; i < 100; ++i) pair_->a->poll(0, events);
  EXPECT_LT(voluntary_switches() - switches_before, 20) << "a poll without a wait blocked";
  EXPECT_TRUE(events.empty());
}

TEST_P(TransportContract, ConnectToNobodyGivesAnIdAndNoEvent) {
  const std::uint32_t id = pair_->a->connect(pair_->nobody_address, 3);
  EXPECT_NE(id, 0u);
  std::vector<Event> events;
  pair_->a->poll(0, events);
  pair_->a->poll(20'000, events);
  for (const Event& e : events) EXPECT_NE(e.kind, Event::Kind::connected);
}

TEST_P(TransportContract, DropGivesNoLocalEvent) {
  const auto [pa, pb] = open_link();
  pair_->a->drop(pa);
  std::vector<Event> events;
  pair_->a->poll(0, events);
  pair_->a->poll(20'000, events);
  for (const Event& e : events) EXPECT_FALSE(e.kind == Event::Kind::disconnected && e.peer == pa);
  qstl::net::PeerInfo info;
  EXPECT_FALSE(pair_->a->peer_info(pa, info));
}

TEST_P(TransportContract, WakeEndsAWaitingPollOrTheNextOne) {
  std::vector<Event> events;
  // Each poll's timeout is far beyond the suite's limit for a test: a wake
  // that did not end it shows as a test that never ends.
  std::thread waker([this] { pair_->a->wake(); });
  pair_->a->poll(1'000'000'000, events);
  waker.join();

  pair_->a->wake();  // no poll is waiting: the next one returns at once
  pair_->a->poll(1'000'000'000, events);
}

}  // namespace transport_test
