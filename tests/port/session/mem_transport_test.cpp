// The in-process hub and transport: the transport contract, then the
// simulated network on the hub's test clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "port/net/transport_contract.h"
#include "qstl/session/mem_hub.h"

namespace {

using qstl::net::Event;
using qstl::net::Impair;
using qstl::session::MemHub;
using qstl::session::MemTransport;

// Runs the shared transport contract against two endpoints of one hub, then checks delay, jitter,
// loss, duplication and closing notices to the nanosecond. In the fixture tests the hub reads its
// time from a plain counter and polling returns at once, so a delayed event shows up only after
// the test has moved the counter and polled again. A test usually registers named transports,
// opens a link, notes the time, sends, steps the clock and compares what each side reports. The
// contract pair uses a default hub instead and shares ownership of it.
std::unique_ptr<transport_test::TransportPair> make_mem_pair() {
  auto hub = std::make_shared<MemHub>();
  auto pair = std::make_unique<transport_test::TransportPair>();
  pair->a = hub->make_transport("a", Impair{});
  pair->b = hub->make_transport("b", Impair{});
  pair->b_address = "mem:b";
  pair->nobody_address = "mem:nobody";
  pair->keep = hub;
  return pair;
}


}  // namespace

// The macro names the fixture unqualified: instantiate in its namespace.
namespace transport_test {
INSTANTIATE_TEST_SUITE_P(Mem, TransportContract, ::testing::Values(TransportMaker{"mem", make_mem_pair}),
                         maker_name);
}  // namespace transport_test

namespace {

// Nanoseconds in a millisecond. The test clock counts nanoseconds, while the first two Impair
// numbers are microseconds: 20'000 there is 20 * kMs here.
constexpr std::int64_t kMs = 1'000'000;

// A hub on a clock the test moves; transports poll with timeout 0.
class MemHubTest : public ::testing::Test {
 protected:
  std::vector<Event> poll(MemTransport& t) {
    std::vector<Event> out;
    t.poll(0, out);
    return out;
  }
  // Opens a link from a to b, moving the clock as the handshake needs.
  std::pair<std::uint32_t, std::uint32_t> link(MemTransport& a, MemTransport& b, const std::string& address) {
    // Each side has its own number for the link: calls on a take pa, and events on b carry pb.
    const std::uint32_t pa = a.connect(address, 5);
    std::uint32_t pb = 0;
    bool open = false;
    // Allows at most 200 ms of test time. The clock stops as soon as a sees its connection, so
    // callers can measure delays from now on return. Other events polled here are discarded.
    for (int step = 0; step < 200 && !open; ++step) {
      for (const Event& e : poll(b)) {
        if (e.kind == Event::Kind::connected) pb = e.peer;
      }
      for (const Event& e : poll(a)) {
        if (e.kind == Event::Kind::connected && e.peer == pa) open = true;
      }
      if (!open) now += kMs;
    }
    // A non-fatal check, because gtest's ASSERT macros need a function returning void.
    EXPECT_TRUE(open);
    return {pa, pb};
  }
  // Takes the list by value, so filtering leaves the caller's events alone.
  static std::vector<Event> only(std::vector<Event> events, Event::Kind kind) {
    std::erase_if(events, [kind](const Event& e) { return e.kind != kind; });
    return events;
  }

  std::int64_t now = 1'000 * kMs;
  // Reads now afresh on each call through this. Keep it declared after now, so the counter is
  // initialized before the hub can ask for the time.
  MemHub hub{[this] { return now; }};
};

// The state is passed by reference and advances with each call. With the usual shifts 13, 17 and
// 5, state 1 becomes 0x2001, stays so, then becomes 0x42021 = 270369.
TEST(MemHubRandom, Xorshift32Sequence) {
  std::uint32_t state = 1;
  EXPECT_EQ(qstl::session::xorshift32(state), 270369u);
  EXPECT_EQ(qstl::session::xorshift32(state), 67634689u);
  EXPECT_EQ(qstl::session::xorshift32(state), 2647435461u);
}

TEST_F(MemHubTest, JitterDrawsFromTheSeedAndSeedZeroActsAsOne) {
  // The first draw from seed 1 is 270369; 270369 mod 1001 = 99 µs.
  for (const std::uint32_t seed : {1u, 0u}) {
    // New transports in each pass restart the draws from the seed. Seed 0 needs a substitute
    // because xorshift maps 0 to 0 for ever. The modulus is the jitter plus one, so 1000 itself
    // can be drawn.
    auto a = hub.make_transport("a", Impair{0, 1000, 0, 0, seed});
    auto b = hub.make_transport("b", Impair{});
    const std::int64_t start = now;
    a->connect("b", 1);
    // One nanosecond before the 99 µs are over nothing may arrive; at 99'000 ns the request is
    // due.
    now = start + 98'999;
    EXPECT_TRUE(poll(*b).empty()) << seed;
    now = start + 99'000;
    EXPECT_EQ(only(poll(*b), Event::Kind::connected).size(), 1u) << seed;
  }
}

TEST_F(MemHubTest, ReliableDatagramsWaitTheDelay) {
  auto a = hub.make_transport("a", Impair{20'000, 0, 0, 0, 1});
  auto b = hub.make_transport("b", Impair{});
  const auto [pa, pb] = link(*a, *b, "mem:b");
  const std::uint8_t byte = 9;
  // Taken after link(), which may have moved the clock while the handshake waited out the delay.
  const std::int64_t sent = now;
  ASSERT_TRUE(a->send(pa, false, &byte, 1, true));
  now = sent + 20 * kMs - 1;
  EXPECT_TRUE(poll(*b).empty());
  now = sent + 20 * kMs;
  const auto got = poll(*b);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].peer, pb);
  // The event carries its arrival time, 20 ms after sent, not the time of sending.
  EXPECT_EQ(got[0].time, now);
}

TEST_F(MemHubTest, JitterKeepsReliableOrderButNotUnreliable) {
  auto a = hub.make_transport("a", Impair{1000, 10'000, 0, 0, 7});
  auto b = hub.make_transport("b", Impair{});
  const auto [pa, pb] = link(*a, *b, "b");
  for (std::uint8_t i = 0; i < 20; ++i) {
    a->send(pa, false, &i, 1, true);
    const std::uint8_t u = static_cast<std::uint8_t>(100 + i);
    a->send(pa, true, &u, 1, true);
  }
  // The longest possible delay is 1 ms plus 10 ms of jitter, so 20 ms makes all forty datagrams
  // due.
  now += 20 * kMs;
  std::vector<int> reliable, unreliable;
  for (const Event& e : poll(*b)) (e.unreliable ? unreliable : reliable).push_back(e.data[0]);
  ASSERT_EQ(reliable.size(), 20u);
  ASSERT_EQ(unreliable.size(), 20u);
  EXPECT_TRUE(std::is_sorted(reliable.begin(), reliable.end()));
  // Depends on the draws of seed 7: another seed, or other sends before these, gives another
  // order.
  EXPECT_FALSE(std::is_sorted(unreliable.begin(), unreliable.end()));
}

TEST_F(MemHubTest, LossAndDuplicationTouchOnlyUnreliableDatagrams) {
  struct Case {
    Impair impair;
    std::size_t unreliable_arrivals;
    std::uint64_t lost;
  };
  const Case cases[] = {
      {Impair{0, 0, 1'000'000, 0, 3}, 0, 10},
      {Impair{0, 0, 0, 1'000'000, 3}, 20, 0},
  };
  for (const Case& c : cases) {
    auto a = hub.make_transport("a", c.impair);
    auto b = hub.make_transport("b", Impair{});
    // The link opens even with loss at 1'000'000, which is certain loss, so the handshake is not
    // subject to it.
    const auto [pa, pb] = link(*a, *b, "b");
    for (std::uint8_t i = 0; i < 10; ++i) {
      EXPECT_TRUE(a->send(pa, true, &i, 1, true));
      EXPECT_TRUE(a->send(pa, false, &i, 1, true));
    }
    const auto got = poll(*b);
    const auto unreliable = std::count_if(got.begin(), got.end(), [](const Event& e) { return e.unreliable; });
    EXPECT_EQ(static_cast<std::size_t>(unreliable), c.unreliable_arrivals);
    EXPECT_EQ(got.size() - static_cast<std::size_t>(unreliable), 10u);
    qstl::net::PeerInfo info;
    ASSERT_TRUE(a->peer_info(pa, info));
    // Counts calls to send, not arrivals: ten lost datagrams still count as sent, and ten
    // duplicates add nothing. Each datagram holds one byte, so the bytes come to 20 too.
    EXPECT_EQ(info.packets_sent, 20u);
    EXPECT_EQ(info.packets_lost, c.lost);
    EXPECT_EQ(info.bytes_sent, 20u);
  }
}

TEST_F(MemHubTest, PrefixedAndBareNamesReachOneEndpoint) {
  auto a = hub.make_transport("a", Impair{});
  auto b = hub.make_transport("b", Impair{});
  a->connect("mem:b", 1);
  a->connect("b", 2);
  const auto got = only(poll(*b), Event::Kind::connected);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].tag, 1u);
  EXPECT_EQ(got[1].tag, 2u);
  // Two connects between the same endpoints make two separate links, each delivering its own tag
  // to the accepting side.
  EXPECT_NE(got[0].peer, got[1].peer);
  EXPECT_EQ(a->local_address(), "mem:a");
  EXPECT_EQ(a->local_addresses(), std::vector<std::string>{"mem:a"});
}

TEST_F(MemHubTest, DisconnectDropAndDestructionNotices) {
  auto a = hub.make_transport("a", Impair{});
  auto b = hub.make_transport("b", Impair{});
  auto c = hub.make_transport("c", Impair{});
  {
    const auto [pa, pb] = link(*a, *b, "b");
    a->disconnect(pa, 4);
    const auto local = poll(*a);
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0].peer, pa);
    EXPECT_EQ(local[0].text, "local disconnect");
    const auto remote = poll(*b);
    ASSERT_EQ(remote.size(), 1u);
    EXPECT_EQ(remote[0].peer, pb);
    EXPECT_EQ(remote[0].text, "remote disconnect");
  }
  {
    const auto [pa, pb] = link(*a, *b, "b");
    // Unlike disconnect, drop reports nothing locally, and the other side learns of it only after
    // notice_delay, as a timeout.
    a->drop(pa);
    EXPECT_TRUE(poll(*a).empty());
    const std::int64_t dropped = now;
    now = dropped + MemHub::notice_delay - 1;
    EXPECT_TRUE(poll(*b).empty());
    now = dropped + MemHub::notice_delay;
    const auto remote = poll(*b);
    ASSERT_EQ(remote.size(), 1u);
    EXPECT_EQ(remote[0].peer, pb);
    EXPECT_EQ(remote[0].text, "timeout");
  }
  {
    const auto [pc, pb] = link(*c, *b, "b");
    // Destroying a transport with an open link tells the peer at once, with a text of its own.
    c.reset();
    const auto remote = poll(*b);
    ASSERT_EQ(remote.size(), 1u);
    EXPECT_EQ(remote[0].peer, pb);
    EXPECT_EQ(remote[0].text, "remote closed");
  }
}

TEST_F(MemHubTest, PeerInfoAndTheNetworkFreeOperations) {
  auto a = hub.make_transport("a", Impair{});
  auto b = hub.make_transport("b", Impair{});
  const auto [pa, pb] = link(*a, *b, "b");
  const std::uint8_t data[3] = {1, 2, 3};
  a->send(pa, false, data, 3, true);
  // Takes the datagram out of b's queue; otherwise the last check, that b has no events, would
  // find it.
  poll(*b);
  qstl::net::PeerInfo on_a, on_b;
  ASSERT_TRUE(a->peer_info(pa, on_a));
  ASSERT_TRUE(b->peer_info(pb, on_b));
  EXPECT_EQ(on_a.path, 0);
  EXPECT_EQ(on_a.description, "mem:b");
  EXPECT_EQ(on_b.description, "mem:a");
  EXPECT_EQ(on_a.bytes_sent, 3u);
  EXPECT_EQ(on_b.bytes_received, 3u);
  EXPECT_EQ(on_b.packets_received, 1u);
  EXPECT_FALSE(a->peer_info(99, on_a));

  // These calls answer 0, an empty text or false here, and the ones without a result must leave no
  // event on either side.
  EXPECT_EQ(a->ice_create(true, 1), 0u);
  EXPECT_EQ(a->ice_local_description(pa), "");
  EXPECT_FALSE(a->ice_set_remote_description(pa, "x"));
  EXPECT_FALSE(a->ice_add_remote_candidate(pa, "x"));
  EXPECT_FALSE(a->ice_gather(pa));
  a->punch("mem:b", 10);
  a->set_relay("1.2.3.4:5", {});
  a->ice_remote_done(pa);
  EXPECT_TRUE(poll(*a).empty());
  EXPECT_TRUE(poll(*b).empty());
}

// Pending traffic belongs to the name in the hub, not to the transport that held it, so a request
// sent while old_b was registered reaches new_b.
TEST_F(MemHubTest, ARegisteredNameTakesOverTheOldQueue) {
  auto a = hub.make_transport("a", Impair{5000, 0, 0, 0, 1});
  auto old_b = hub.make_transport("b", Impair{});
  a->connect("b", 3);  // queued for "b", due in 5 ms
  auto new_b = hub.make_transport("b", Impair{});
  old_b.reset();  // no longer the owner: the entry and its queue stay
  now += 5 * kMs;
  const auto got = only(poll(*new_b), Event::Kind::connected);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].tag, 3u);
}

}  // namespace
