// The UDP transport with two or three transports in one process on
// 127.0.0.1, ENet's time-outs shortened to 200/400 ms.
#include "qstl/net/udp_transport.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "port/net/transport_contract.h"
#include "qstl/net/endpoint.h"

namespace {

using transport_test::voluntary_switches;
using qstl::net::Event;
using qstl::net::PeerInfo;
using qstl::net::Transport;
using qstl::net::TransportOptions;

std::int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The steady clock moved on by `offset_ns`, so a test can make a silence
// look long without waiting for it.
struct ShiftedClock {
  std::uint64_t offset_ns = 0;
  static std::uint64_t now(void* self) {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count()) +
           static_cast<ShiftedClock*>(self)->offset_ns;
  }
};

TransportOptions loopback(bool host) {
  TransportOptions options;
  options.is_host = host;
  options.peer_slots = host ? 8 : 2;
  options.bind_address = "127.0.0.1";
  options.peer_timeout_min_ms = 200;
  options.peer_timeout_max_ms = 400;
  return options;
}

std::unique_ptr<Transport> make(const TransportOptions& options, qstl::net::TransportClock clock = {}) {
  std::string error;
  auto transport = qstl::net::create_udp_transport(options, error, clock);
  EXPECT_NE(transport, nullptr) << error;
  return transport;
}

// A UDP socket on 127.0.0.1 that never answers; its port is "nobody".
struct SilentSocket {
  SilentSocket() {
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
  }
  ~SilentSocket() { ::close(fd); }
  int fd = -1;
  std::uint16_t port = 0;
};

std::unique_ptr<transport_test::TransportPair> make_udp_pair() {
  auto pair = std::make_unique<transport_test::TransportPair>();
  auto silent = std::make_shared<SilentSocket>();
  pair->keep = silent;
  pair->a = make(loopback(false));
  pair->b = make(loopback(true));
  pair->b_address = pair->b->local_address();
  pair->nobody_address = "127.0.0.1:" + std::to_string(silent->port);
  return pair;
}

}  // namespace

namespace transport_test {
INSTANTIATE_TEST_SUITE_P(Udp, TransportContract, ::testing::Values(TransportMaker{"udp", make_udp_pair}), maker_name);
}  // namespace transport_test

namespace {

// Polls every transport until `done` holds or `ms` pass; gathers events.
struct Pump {
  std::vector<Transport*> transports;
  std::vector<std::vector<Event>> events;

  explicit Pump(std::vector<Transport*> list) : transports(std::move(list)), events(transports.size()) {}

  bool until(const std::function<bool()>& done, int ms = 3000) {
    const std::int64_t end = steady_ms() + ms;
    while (!done()) {
      if (steady_ms() > end) return false;
      for (std::size_t i = 0; i < transports.size(); ++i) transports[i]->poll(2000, events[i]);
    }
    return true;
  }
  const Event* find(std::size_t side, Event::Kind kind, std::uint32_t peer = 0) const {
    for (const Event& e : events[side]) {
      if (e.kind == kind && (peer == 0 || e.peer == peer)) return &e;
    }
    return nullptr;
  }
};

struct Link {
  std::unique_ptr<Transport> a;  // the guest, connecting
  std::unique_ptr<Transport> b;  // the host
  std::uint32_t on_a = 0;
  std::uint32_t on_b = 0;
};

Link open_link(std::int32_t tag = 77, qstl::net::TransportClock a_clock = {}, qstl::net::TransportClock b_clock = {}) {
  Link link;
  link.a = make(loopback(false), a_clock);
  link.b = make(loopback(true), b_clock);
  link.on_a = link.a->connect(link.b->local_address(), tag);
  EXPECT_NE(link.on_a, 0u);
  Pump pump({link.a.get(), link.b.get()});
  EXPECT_TRUE(pump.until([&] {
    return pump.find(0, Event::Kind::connected) != nullptr && pump.find(1, Event::Kind::connected) != nullptr;
  }));
  const Event* a_side = pump.find(0, Event::Kind::connected);
  const Event* b_side = pump.find(1, Event::Kind::connected);
  if (a_side != nullptr && b_side != nullptr) {
    EXPECT_EQ(a_side->peer, link.on_a);
    EXPECT_EQ(a_side->tag, static_cast<std::uint32_t>(tag));
    EXPECT_EQ(b_side->tag, static_cast<std::uint32_t>(tag));
    link.on_b = b_side->peer;
  }
  return link;
}

TEST(UdpTransport, CreationFailuresNameTheirCause) {
  const std::pair<const char*, const char*> bad[] = {
      {"localhost", "bad bind address 'localhost' (numeric IPv4)"},
      {"::1", "bad bind address '::1' (numeric IPv4)"},
      {"127.0.0.1.5", "bad bind address '127.0.0.1.5' (numeric IPv4)"},
  };
  for (const auto& [address, message] : bad) {
    TransportOptions options = loopback(true);
    options.bind_address = address;
    std::string error;
    EXPECT_EQ(qstl::net::create_udp_transport(options, error), nullptr);
    EXPECT_EQ(error, message);
  }

  auto first = make(loopback(true));
  const auto bound = qstl::net::parse_endpoint(first->local_address());
  ASSERT_TRUE(bound);
  TransportOptions same = loopback(true);
  same.port = bound->port;
  std::string error;
  EXPECT_EQ(qstl::net::create_udp_transport(same, error), nullptr);
  EXPECT_EQ(error, "cannot open UDP 127.0.0.1:" + std::to_string(bound->port) + ": Address already in use");
}

TEST(UdpTransport, TheLayerRegistryFollowsCreationAndDestruction) {
  // Descriptors are reused at once: a layer left behind would capture the
  // next transport's socket or fill the registry.
  for (int i = 0; i < 20; ++i) {
    auto transport = make(loopback(true));
    ASSERT_NE(transport, nullptr);
  }
  std::vector<std::unique_ptr<Transport>> eight;
  for (int i = 0; i < 8; ++i) eight.push_back(make(loopback(true)));
  std::string error;
  EXPECT_EQ(qstl::net::create_udp_transport(loopback(true), error), nullptr);
  EXPECT_EQ(error, "too many transports in this process (8)");
  eight.pop_back();
  EXPECT_NE(qstl::net::create_udp_transport(loopback(true), error), nullptr);
}

TEST(UdpTransport, AnImpairmentIsAnnouncedWithItsSeed) {
  TransportOptions options = loopback(true);
  options.impair = qstl::net::Impair{1500, 250, 20, 30, 0};
  ::testing::internal::CaptureStderr();
  auto impaired = make(options);
  options.impair = qstl::net::Impair{0, 0, 0, 0, 9};  // a seed alone is no impairment
  auto plain = make(options);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "qstl: net: impairment delay_us=1500 jitter_us=250 loss_ppm=20 dup_ppm=30 seed=1 (test only)\n");
}

TEST(UdpTransport, OnePeerSlotWhenTheLimitIsZero) {
  TransportOptions options = loopback(false);
  options.peer_slots = 0;
  auto transport = make(options);
  SilentSocket nobody;
  const std::string address = "127.0.0.1:" + std::to_string(nobody.port);
  EXPECT_NE(transport->connect(address, 1), 0u);
  EXPECT_EQ(transport->connect(address, 2), 0u);
}

TEST(UdpTransport, LocalAddresses) {
  auto one = make(loopback(true));
  const std::string text = one->local_address();
  EXPECT_EQ(text.rfind("127.0.0.1:", 0), 0u);
  EXPECT_EQ(one->local_addresses(), std::vector<std::string>{text});

  TransportOptions any = loopback(true);
  any.bind_address = "0.0.0.0";
  auto every = make(any);
  const std::string port = every->local_address().substr(every->local_address().rfind(':'));
  EXPECT_EQ(every->local_address(), "0.0.0.0" + port);
  const auto list = every->local_addresses();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.back(), "127.0.0.1" + port);
  for (std::size_t i = 0; i + 1 < list.size(); ++i) {
    EXPECT_NE(list[i].rfind("127.", 0), 0u) << "loopback interfaces are left out";
    EXPECT_EQ(list[i].substr(list[i].rfind(':')), port);
  }
}

TEST(UdpTransport, AddressTextTable) {
  const std::pair<const char*, bool> cases[] = {
      {"127.0.0.1:80", true},  {"127.0.0.1:080", true},    {"127.0.0.1:65535", true},
      {"127.0.0.1:00001", true}, {"127.0.0.1", false},     {":80", false},
      {"127.0.0.1:", false},   {"127.0.0.1:0", false},     {"127.0.0.1:65536", false},
      {"127.0.0.1:+80", false}, {"127.0.0.1:-1", false},   {"127.0.0.1:8 0", false},
      {"127.0.0.1:000080", false}, {"localhost:80", false}, {"::1:80", false},
      {"1.2.3:80", false},
  };
  for (const auto& [text, ok] : cases) {
    SCOPED_TRACE(text);
    const auto parsed = qstl::net::parse_endpoint(text);
    EXPECT_EQ(parsed.has_value(), ok);
  }
  const auto parsed = qstl::net::parse_endpoint("10.1.2.3:080");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->port, 80);
  EXPECT_EQ(qstl::net::endpoint_text(*parsed), "10.1.2.3:80");

  // ICE addresses: the exact form names a channel, the whole range is ICE.
  using qstl::net::Endpoint;
  EXPECT_EQ(qstl::net::ice_channel(*qstl::net::parse_endpoint("240.0.0.9:1")), 9u);
  EXPECT_EQ(qstl::net::ice_channel(*qstl::net::parse_endpoint("240.0.0.9:2")), 0u);
  EXPECT_EQ(qstl::net::ice_channel(*qstl::net::parse_endpoint("240.0.0.255:1")), 0u);
  EXPECT_EQ(qstl::net::ice_channel(*qstl::net::parse_endpoint("240.0.1.9:1")), 0u);
  EXPECT_TRUE(qstl::net::is_ice_address(*qstl::net::parse_endpoint("255.255.255.255:7")));
  EXPECT_FALSE(qstl::net::is_ice_address(*qstl::net::parse_endpoint("239.255.255.255:7")));

  auto transport = make(loopback(false));
  for (const char* refused : {"127.0.0.1:0", "127.0.0.1:65536", "127.0.0.1", "240.0.0.1:1", "250.1.2.3:9000"}) {
    EXPECT_EQ(transport->connect(refused, 1), 0u) << refused;
  }
}

TEST(UdpTransport, MessagesOnBothChannelsAndWhatSendRefuses) {
  Link link = open_link(-5);  // a negative tag travels as its 32-bit pattern
  ASSERT_NE(link.on_b, 0u);
  std::vector<std::uint8_t> reliable(1200);
  std::vector<std::uint8_t> unreliable(1200);
  for (std::size_t i = 0; i < 1200; ++i) {
    reliable[i] = static_cast<std::uint8_t>(i);
    unreliable[i] = static_cast<std::uint8_t>(255 - i % 256);
  }
  EXPECT_TRUE(link.a->send(link.on_a, false, reliable.data(), reliable.size(), false));
  EXPECT_TRUE(link.a->send(link.on_a, true, unreliable.data(), unreliable.size(), true));
  const std::uint8_t one = 1;
  EXPECT_FALSE(link.a->send(link.on_a, false, &one, 0, true));
  std::vector<std::uint8_t> big(1201);
  EXPECT_FALSE(link.a->send(link.on_a, true, big.data(), big.size(), true));
  EXPECT_FALSE(link.a->send(link.on_a, false, nullptr, 1, true));
  EXPECT_FALSE(link.a->send(link.on_a + 100, false, &one, 1, true));

  Pump pump({link.a.get(), link.b.get()});
  std::vector<const Event*> data;
  ASSERT_TRUE(pump.until([&] {
    data.clear();
    for (const Event& e : pump.events[1]) {
      if (e.kind == Event::Kind::data) data.push_back(&e);
    }
    return data.size() == 2;
  }));
  for (const Event* e : data) {
    EXPECT_EQ(e->peer, link.on_b);
    EXPECT_GT(e->time, 0);
    EXPECT_EQ(e->data, e->unreliable ? unreliable : reliable);
  }
  EXPECT_NE(data[0]->unreliable, data[1]->unreliable);

  PeerInfo info;
  ASSERT_TRUE(link.a->peer_info(link.on_a, info));
  EXPECT_EQ(info.path, 0);
  EXPECT_EQ(info.description, link.b->local_address());
  EXPECT_EQ(info.rtt_us % 1000, 0u);
  EXPECT_GT(info.rtt_us, 0u);
  EXPECT_EQ(info.bytes_sent, 2400u);
  EXPECT_GT(info.packets_sent, 0u);
  EXPECT_GT(info.packets_received, 0u);
  ASSERT_TRUE(link.b->peer_info(link.on_b, info));
  EXPECT_EQ(info.bytes_received, 2400u);
  EXPECT_EQ(info.description, link.a->local_address());
  EXPECT_FALSE(link.b->peer_info(link.on_b + 1, info));

  // A pending peer is refused too.
  SilentSocket nobody;
  const std::uint32_t pending = link.a->connect("127.0.0.1:" + std::to_string(nobody.port), 1);
  ASSERT_NE(pending, 0u);
  EXPECT_FALSE(link.a->send(pending, false, &one, 1, true));
  ASSERT_TRUE(link.a->peer_info(pending, info));
  EXPECT_EQ(info.bytes_sent, 0u);
}

TEST(UdpTransport, DisconnectTexts) {
  // A pending peer: at once, then gone.
  {
    auto a = make(loopback(false));
    SilentSocket nobody;
    const std::string address = "127.0.0.1:" + std::to_string(nobody.port);
    const std::uint32_t first = a->connect(address, 1);
    const std::uint32_t second = a->connect(address, 2);
    a->disconnect(second, 7);
    a->disconnect(first, 8);
    std::vector<Event> events;
    a->poll(0, events);
    ASSERT_EQ(events.size(), 2u) << "in the order they were queued";
    EXPECT_EQ(events[0].peer, second);
    EXPECT_EQ(events[0].text, "local data=7");
    EXPECT_EQ(events[1].peer, first);
    EXPECT_EQ(events[1].text, "local data=8");
    PeerInfo info;
    EXPECT_FALSE(a->peer_info(first, info));
    EXPECT_GT(second, first) << "ids only grow";
  }
  // Connected peers: local on one side, remote on the other, with and
  // without a reason.
  for (const std::uint32_t reason : {7u, 0u}) {
    Link link = open_link();
    link.b->disconnect(link.on_b, reason);
    Pump pump({link.a.get(), link.b.get()});
    ASSERT_TRUE(pump.until([&] {
      return pump.find(0, Event::Kind::disconnected) != nullptr && pump.find(1, Event::Kind::disconnected) != nullptr;
    }));
    EXPECT_EQ(pump.find(1, Event::Kind::disconnected)->text, "local data=" + std::to_string(reason));
    EXPECT_EQ(pump.find(0, Event::Kind::disconnected)->text, "remote data=" + std::to_string(reason));
    EXPECT_EQ(pump.find(0, Event::Kind::disconnected)->peer, link.on_a);
  }
  // Nobody answers.
  {
    auto a = make(loopback(false));
    SilentSocket nobody;
    const std::uint32_t id = a->connect("127.0.0.1:" + std::to_string(nobody.port), 1);
    Pump pump({a.get()});
    ASSERT_TRUE(pump.until([&] { return pump.find(0, Event::Kind::disconnected) != nullptr; }));
    EXPECT_EQ(pump.find(0, Event::Kind::disconnected)->peer, id);
    EXPECT_EQ(pump.find(0, Event::Kind::disconnected)->text, "connect failed");
  }
}

TEST(UdpTransport, DestroyingSendsNothingAndTheRemoteTimesOut) {
  ShiftedClock clock;
  Link link = open_link(3, qstl::net::TransportClock{ShiftedClock::now, &clock});
  link.b.reset();
  std::vector<Event> events;
  link.a->poll(20'000, events);     // what b sent before it went
  EXPECT_TRUE(events.empty());
  clock.offset_ns = 3'000'000'000;  // the last datagram from b now lies 3 s back
  Pump pump({link.a.get()});
  ASSERT_TRUE(pump.until([&] { return pump.find(0, Event::Kind::disconnected) != nullptr; }));
  EXPECT_EQ(pump.find(0, Event::Kind::disconnected)->text, "timeout");
}

TEST(UdpTransport, AGuestResetsAnUnaskedConnect) {
  auto guest = make(loopback(false));
  auto other = make(loopback(true));
  const std::uint32_t id = other->connect(guest->local_address(), 4);
  ASSERT_NE(id, 0u);
  Pump pump({guest.get(), other.get()});
  pump.until([&] { return pump.find(1, Event::Kind::connected) != nullptr; }, 1000);
  pump.until([] { return false; }, 100);
  EXPECT_TRUE(pump.events[0].empty()) << "no event on the guest";
}

TEST(UdpTransport, DropSilencesTheOldEnetPeer) {
  Link link = open_link();
  const std::uint8_t byte = 5;
  EXPECT_TRUE(link.b->send(link.on_b, false, &byte, 1, true));
  link.b->disconnect(link.on_b, 9);
  link.a->drop(link.on_a);  // its receive and disconnect are still on the way
  Pump pump({link.a.get(), link.b.get()});
  pump.until([&] { return pump.find(1, Event::Kind::disconnected) != nullptr; });
  pump.until([] { return false; }, 100);
  EXPECT_TRUE(pump.events[0].empty());
}

TEST(UdpTransport, PollWaitsAndWakes) {
  auto a = make(loopback(true));
  std::vector<Event> events;
  // A poll without a wait never sleeps: the thread gives up the processor
  // of its own accord (a voluntary context switch) only when a call
  // blocks, however loaded the host is, so 1,000 polls add none of them
  // (a few for a page fault or a log line at most), while a poll that waited
  // even a moment would add one each.
  const long switches_before = voluntary_switches();
  for (int i = 0; i < 1000; ++i) a->poll(0, events);
  EXPECT_LT(voluntary_switches() - switches_before, 50) << "a poll without a wait blocked";

  std::atomic<bool> woken{false};
  std::thread waker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    woken = true;
    a->wake();
  });
  // The wake ends a wait far longer than the suite's limit for a test: a
  // wake that did not reach the poll shows as a test that never ends.
  a->poll(1'000'000'000, events);
  EXPECT_TRUE(woken.load()) << "the poll ended by the wake";
  waker.join();

  // Far more wake-ups than the socket holds never block the caller: a
  // wake that blocked on the full socket would wait for a poll that never
  // comes, and show as a test that never ends. One poll drains them all:
  // the next one finds no wake-up left and blocks for its time.
  for (int i = 0; i < 20'000; ++i) a->wake();
  a->poll(0, events);
  const long switches_drained = voluntary_switches();
  a->poll(30'000, events);
  EXPECT_GE(voluntary_switches() - switches_drained, 1) << "a wake-up was left after the poll that drained them";
  EXPECT_TRUE(events.empty());
}

}  // namespace

namespace {

TEST(UdpTransport, DelayedDatagramsShortenTheWaitAndLeaveWhenDue) {
  TransportOptions delayed = loopback(false);
  delayed.impair = qstl::net::Impair{60'000, 0, 0, 0, 3};
  ::testing::internal::CaptureStderr();
  auto a = make(delayed);
  ::testing::internal::GetCapturedStderr();
  auto b = make(loopback(true));
  const std::uint32_t id = a->connect(b->local_address(), 1);
  Pump pump({a.get(), b.get()});
  ASSERT_TRUE(pump.until([&] {
    return pump.find(0, Event::Kind::connected) != nullptr && pump.find(1, Event::Kind::connected) != nullptr;
  }));
  std::vector<Event> settle;
  for (int i = 0; i < 10; ++i) a->poll(10'000, settle);  // acknowledgements still in the queue leave

  const std::uint8_t bytes[3] = {7, 8, 9};
  ASSERT_TRUE(a->send(id, false, bytes, sizeof bytes, true));  // queued in the layer for 60 ms
  // The flushed datagram is held in the sender's layer: only the sender's
  // poll lets a due copy leave, so the receiver sees nothing however long
  // it looks (when a copy is due is the layer's own test, by a fake clock).
  std::vector<Event> early;
  for (int i = 0; i < 20; ++i) b->poll(0, early);
  EXPECT_TRUE(std::none_of(early.begin(), early.end(), [](const Event& e) { return e.kind == Event::Kind::data; }))
      << "the datagram left before the sender's poll";
  std::vector<Event> events;
  // The wait ends by the due datagram at the latest, not after the
  // caller's, which is far longer than the suite's limit for a test.
  a->poll(1'000'000'000, events);
  ASSERT_TRUE(pump.until([&] { return pump.find(1, Event::Kind::data) != nullptr; }));
  EXPECT_EQ(pump.find(1, Event::Kind::data)->data, std::vector<std::uint8_t>(bytes, bytes + 3));
}

}  // namespace
