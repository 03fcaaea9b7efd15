// The relay link and punch probes: the datagrams and the answer rules on
// the link alone, then a transport against a fake relay, a UDP socket on
// 127.0.0.1 in the test, on explicit times.
#include "qstl/net/relay_link.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "qstl/net/udp_transport.h"

namespace {

using qstl::net::Endpoint;
using qstl::net::Event;
using qstl::net::RelayLink;

// Times passed to the link and read from the fake clock count nanoseconds, so 120 * kMs is 120 ms.
constexpr std::uint64_t kMs = 1'000'000;

// Sixteen bytes, sent unchanged after the 8-byte header of a registration. A later test searches
// captured stderr for the first four, so they should stay distinctive.
const RelayLink::Token kToken = {0xC0, 0xFF, 0xEE, 0x01, 0x02, 0x03, 0x04, 0x05,
                                 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x5A};

// Takes a dotted IPv4 literal and gives it in network byte order, the form Endpoint::host is
// compared in; ports in Endpoint are in host order.
std::uint32_t ip(const char* text) {
  in_addr address{};
  inet_pton(AF_INET, text, &address);
  return address.s_addr;
}

// Builds the relay's 18-byte success answer: an 8-byte header with type 2 in byte 5, the role (0
// host, 1 guest), the forward port, address family 4, then the public address and port. Ports go
// high byte first: 40000 is 0x9C40, so bytes 9 and 10 are 0x9C and 0x40.
std::vector<std::uint8_t> answer(std::uint8_t role, std::uint16_t forward, const std::uint8_t public_ip[4],
                                 std::uint16_t public_port) {
  return {'Q', 'S', 'R', 'L', 1, 2, 0, 0, role, std::uint8_t(forward >> 8), std::uint8_t(forward), 4,
          public_ip[0], public_ip[1], public_ip[2], public_ip[3], std::uint8_t(public_port >> 8),
          std::uint8_t(public_port)};
}

// The same header with type 3 and a single code byte, nine bytes in all.
std::vector<std::uint8_t> error_answer(std::uint8_t code) { return {'Q', 'S', 'R', 'L', 1, 3, 0, 0, code}; }

struct Sent {
  Endpoint to;
  std::vector<std::uint8_t> bytes;
};

// Runs a RelayLink without sockets or a clock: what it sends lands in sent_, what it reports in
// events_, and each call is given its time.
class RelayLinkTest : public ::testing::Test {
 protected:
  // The callback writes to sent_, which is declared before link_ and so is built before it and
  // destroyed after it.
  RelayLinkTest()
      : link_([this](const Endpoint& to, const std::uint8_t* data, std::size_t size) {
          // Copies the bytes, so a test can inspect them however long the link's own buffer lives.
          sent_.push_back({to, std::vector<std::uint8_t>(data, data + size)});
        }) {}

  // Events pile up across calls, so the sizes checked in tests are totals since the last clear.
  void deliver(const Endpoint& from, const std::vector<std::uint8_t>& bytes, std::uint64_t now) {
    link_.answer(from, bytes.data(), bytes.size(), now, events_);
  }

  std::vector<Sent> sent_;
  std::vector<Event> events_;
  RelayLink link_;
  const Endpoint relay_{ip("203.0.113.7"), 3478};
};

TEST_F(RelayLinkTest, RegistrationBytesAndTheGuestsForwardAddress) {
  // The first registration leaves inside set_relay itself, before any timer step.
  link_.set_relay("203.0.113.7:3478", kToken, 0, events_);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].to, relay_);
  std::vector<std::uint8_t> want = {'Q', 'S', 'R', 'L', 1, 1, 0, 0};
  want.insert(want.end(), kToken.begin(), kToken.end());
  EXPECT_EQ(sent_[0].bytes, want);

  const std::uint8_t seen[4] = {198, 51, 100, 20};
  deliver(relay_, answer(1, 40000, seen, 51234), 10 * kMs);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].kind, Event::Kind::relay_address);
  EXPECT_EQ(events_[0].peer, 0u);
  // The text joins the relay's own host with the forward port from the answer, while address holds
  // the public endpoint the relay saw.
  EXPECT_EQ(events_[0].text, "203.0.113.7:40000");
  EXPECT_EQ(events_[0].address, "198.51.100.20:51234");

  // A guest: only the forward port is a relay link.
  const std::vector<std::uint32_t> locals = {ip("192.168.1.5")};
  EXPECT_TRUE(link_.is_relay_link(Endpoint{relay_.host, 40000}, locals));
  EXPECT_FALSE(link_.is_relay_link(Endpoint{relay_.host, 40001}, locals));
  // For a guest even the port it registers with does not count, only the forward port.
  EXPECT_FALSE(link_.is_relay_link(relay_, locals));
}

TEST_F(RelayLinkTest, TheHostRuleAndItsExceptions) {
  const std::uint8_t seen[4] = {198, 51, 100, 20};
  const std::vector<std::uint32_t> locals = {ip("192.168.1.5"), ip("10.0.0.2")};
  EXPECT_FALSE(link_.is_relay_link(Endpoint{relay_.host, 5000}, locals)) << "not registered yet";
  link_.set_relay("203.0.113.7:3478", kToken, 0, events_);
  deliver(relay_, answer(0, 0, seen, 51234), kMs);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].text, "host");
  // Once registered as host, any port at the relay's address counts, including 3478, which a
  // guest's rule refuses.
  for (const std::uint16_t port : {std::uint16_t{1}, std::uint16_t{3478}, std::uint16_t{61000}}) {
    EXPECT_TRUE(link_.is_relay_link(Endpoint{relay_.host, port}, locals));
  }
  EXPECT_FALSE(link_.is_relay_link(Endpoint{ip("203.0.113.8"), 5000}, locals));

  // A relay on this machine: its address is one of ours, or loopback.
  for (const char* own : {"10.0.0.2:3478", "127.0.0.1:3478", "127.9.9.9:3478"}) {
    SCOPED_TRACE(own);
    // Its datagrams are thrown away, since only the classification of links matters here.
    RelayLink local([](const Endpoint&, const std::uint8_t*, std::size_t) {});
    std::vector<Event> events;
    local.set_relay(own, kToken, 0, events);
    const auto at = qstl::net::parse_endpoint(own);
    const auto bytes = answer(0, 0, seen, 1);
    local.answer(*at, bytes.data(), bytes.size(), kMs, events);
    // Checked first, so that the false result below comes from the address and not from a missing
    // registration.
    EXPECT_TRUE(local.registered());
    EXPECT_FALSE(local.is_relay_link(Endpoint{at->host, 5000}, locals));
  }
}

// An answer is reported only when it differs from the one before: the identical second answer adds
// nothing, while a new public port or a new role each adds one event.
TEST_F(RelayLinkTest, RepeatedAndChangedAnswers) {
  const std::uint8_t seen[4] = {198, 51, 100, 20};
  link_.set_relay("203.0.113.7:3478", kToken, 0, events_);
  deliver(relay_, answer(0, 0, seen, 51234), kMs);
  deliver(relay_, answer(0, 0, seen, 51234), 2 * kMs);
  EXPECT_EQ(events_.size(), 1u);
  deliver(relay_, answer(0, 0, seen, 51235), 3 * kMs);
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[1].address, "198.51.100.20:51235");
  deliver(relay_, answer(1, 40000, seen, 51235), 4 * kMs);  // the role changed
  ASSERT_EQ(events_.size(), 3u);
  EXPECT_EQ(events_[2].text, "203.0.113.7:40000");
}

TEST_F(RelayLinkTest, MalformedAndForeignAnswersAreIgnored) {
  const std::uint8_t seen[4] = {198, 51, 100, 20};
  link_.set_relay("203.0.113.7:3478", kToken, 0, events_);
  // Each variant below spoils this valid answer in one place, so a single missing check is enough
  // to let one through.
  auto good = answer(0, 0, seen, 51234);
  auto longer = good;
  longer.push_back(0);
  auto shorter = good;
  shorter.pop_back();
  auto family = good;
  family[11] = 6;
  auto role = good;
  role[8] = 2;
  auto version = good;
  version[4] = 2;
  auto magic = good;
  magic[0] = 'q';
  auto error_long = error_answer(1);
  error_long.push_back(0);
  // A message of the kind the link itself sends, type 1 and 24 bytes long, which must not pass as
  // an answer when it comes back.
  std::vector<std::uint8_t> registration(24, 0);
  std::memcpy(registration.data(), "QSRL\x01\x01", 6);
  for (const auto& bytes : {longer, shorter, family, role, version, magic, error_long, registration,
                            std::vector<std::uint8_t>{'Q', 'S', 'R', 'L', 1, 2, 0}}) {
    deliver(relay_, bytes, kMs);
  }
  // The bytes are valid from here on, so only the source can be the reason to ignore them. Both
  // host and port must match the relay.
  deliver(Endpoint{relay_.host, 3479}, good, kMs);            // another port
  deliver(Endpoint{ip("203.0.113.8"), 3478}, good, kMs);      // another host
  // Errors pass the same source check, otherwise a stranger could end the registration.
  deliver(Endpoint{relay_.host, 3479}, error_answer(1), kMs);
  EXPECT_TRUE(events_.empty());
  EXPECT_FALSE(link_.registered());

  RelayLink idle([](const Endpoint&, const std::uint8_t*, std::size_t) {});
  idle.answer(relay_, good.data(), good.size(), kMs, events_);
  EXPECT_TRUE(events_.empty()) << "nothing is accepted while inactive";
}

TEST_F(RelayLinkTest, ErrorAnswersEndRegistration) {
  // Codes 1 to 4 have their own wording; others, such as 0 and 9, keep their number and read as
  // unknown.
  const std::pair<std::uint8_t, const char*> cases[] = {
      {1, "relay error 1 (unknown token)"}, {2, "relay error 2 (session closed)"}, {3, "relay error 3 (quota)"},
      {4, "relay error 4 (no free port)"},  {9, "relay error 9 (unknown error)"},  {0, "relay error 0 (unknown error)"},
  };
  for (const auto& [code, text] : cases) {
    // One link serves all cases, which also shows that set_relay starts a new registration after
    // an error ended the last one.
    events_.clear();
    sent_.clear();
    link_.set_relay("203.0.113.7:3478", kToken, 0, events_);
    deliver(relay_, error_answer(code), kMs);
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].kind, Event::Kind::error);
    EXPECT_EQ(events_[0].text, text);
    EXPECT_FALSE(link_.active());
    link_.timer_step(10'000 * kMs, events_);
    // The one datagram is the registration set_relay sent, since sent_ was cleared just before it.
    EXPECT_EQ(sent_.size(), 1u) << "no registration after an error";
  }
}

TEST_F(RelayLinkTest, ProbesGoOutTwentyMillisecondsApart) {
  const Endpoint peer{ip("192.0.2.44"), 6000};
  // The first probe leaves at once, at 100 ms, and the other two wait for timer steps.
  link_.probe("192.0.2.44:6000", 3, 100 * kMs, events_);
  // This call and the three after it have a zero or negative count, no port, or a reserved
  // address. They send nothing, report nothing and leave the running probes alone.
  link_.probe("192.0.2.44:6000", 0, 100 * kMs, events_);
  link_.probe("192.0.2.44:6000", -4, 100 * kMs, events_);
  link_.probe("192.0.2.44", 3, 100 * kMs, events_);
  link_.probe("240.0.0.3:1", 3, 100 * kMs, events_);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(link_.next_timer(), 120 * kMs);
  // One millisecond early sends nothing. The steps at 120 and 200 send the second and third
  // probes, and the one at 500 finds none left.
  link_.timer_step(119 * kMs, events_);
  link_.timer_step(120 * kMs, events_);
  link_.timer_step(200 * kMs, events_);  // late: still one datagram per step
  link_.timer_step(500 * kMs, events_);
  ASSERT_EQ(sent_.size(), 3u);
  // The largest 64-bit value means that no timer is pending.
  EXPECT_EQ(link_.next_timer(), ~std::uint64_t{0});
  for (const Sent& s : sent_) {
    EXPECT_EQ(s.to, peer);
    ASSERT_EQ(s.bytes.size(), 16u);
    // Type 4 marks a probe. The other eight of its 16 bytes are the nonce.
    EXPECT_EQ(std::vector<std::uint8_t>(s.bytes.begin(), s.bytes.begin() + 8),
              (std::vector<std::uint8_t>{'Q', 'S', 'R', 'L', 1, 4, 0, 0}));
  }
  EXPECT_NE(sent_[0].bytes, sent_[1].bytes) << "a fresh nonce each time";
  EXPECT_TRUE(events_.empty());
}

// ---- A transport against a fake relay on 127.0.0.1 ----

struct FakeClock {
  std::uint64_t now = 0;
  // A plain function with a context pointer, the pair that TransportClock is built from.
  static std::uint64_t read(void* self) { return static_cast<FakeClock*>(self)->now; }
};

// A real loopback socket that plays the relay, a peer or a stranger, and closes its descriptor
// when it goes out of scope.
struct UdpSocket {
  UdpSocket() {
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    // The port stays 0, so the kernel picks a free one at bind and getsockname reads it back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
  }
  ~UdpSocket() { ::close(fd); }
  std::string text() const { return "127.0.0.1:" + std::to_string(port); }
  // Every datagram already waiting, after giving the first `wait_ms` to come.
  std::vector<std::vector<std::uint8_t>> take(int wait_ms = 200) {
    std::vector<std::vector<std::uint8_t>> got;
    pollfd fds{fd, POLLIN, 0};
    // A timeout gives an empty list, which is how take(20) checks for silence.
    if (::poll(&fds, 1, wait_ms) <= 0) return got;
    std::uint8_t buffer[2048];
    // Reads without blocking until recv fails because the queue is empty.
    ssize_t size;
    while ((size = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0) got.emplace_back(buffer, buffer + size);
    return got;
  }
  // Sends from the bound port, so the receiver sees the same address that text() gives.
  void send_to(std::uint16_t to, const std::vector<std::uint8_t>& bytes) const {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(to);
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }
  int fd = -1;
  std::uint16_t port = 0;
};

class FakeRelay : public ::testing::Test {
 protected:
  void SetUp() override {
    qstl::net::TransportOptions options;
    options.is_host = true;
    options.bind_address = "127.0.0.1";
    std::string error;
    // The transport keeps reading clock_ through this pointer, so clock_ is declared before
    // transport_ and outlives it.
    transport_ = qstl::net::create_udp_transport(options, error, qstl::net::TransportClock{FakeClock::read, &clock_});
    ASSERT_NE(transport_, nullptr) << error;
    port_ = qstl::net::parse_endpoint(transport_->local_address())->port;
  }
  // Polls at `ms` on the fake clock; waits for a datagram the test sent.
  std::vector<Event> poll_at(std::uint64_t ms, std::uint32_t wait_us = 0) {
    clock_.now = ms * kMs;
    std::vector<Event> events;
    // The wait is real time, for loopback delivery; the fake clock stands still meanwhile.
    transport_->poll(wait_us, events);
    return events;
  }

  FakeClock clock_;
  std::unique_ptr<qstl::net::Transport> transport_;
  std::uint16_t port_ = 0;
  UdpSocket relay_;
};

TEST_F(FakeRelay, UnansweredTwentyTimesThenOneErrorAndSilence) {
  transport_->set_relay(relay_.text(), kToken);
  std::vector<Event> events;
  for (std::uint64_t ms = 250; ms < 5000; ms += 250) {
    // The extra poll one millisecond early must not add a datagram.
    for (const std::uint64_t at : {ms - 1, ms}) {
      const auto more = poll_at(at);
      events.insert(events.end(), more.begin(), more.end());
    }
  }
  EXPECT_TRUE(events.empty());
  const auto registrations = relay_.take();
  // One registration from set_relay at time 0 and one at each of the 19 steps from 250 to 4750 ms.
  ASSERT_EQ(registrations.size(), 20u);
  std::vector<std::uint8_t> want = {'Q', 'S', 'R', 'L', 1, 1, 0, 0};
  want.insert(want.end(), kToken.begin(), kToken.end());
  for (const auto& r : registrations) EXPECT_EQ(r, want);

  // The deadline is inclusive: at exactly 5000 ms the error comes, and no further registration
  // goes out.
  events = poll_at(5000);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Event::Kind::error);
  EXPECT_EQ(events[0].text, "no answer from the relay " + relay_.text() + " within 5 s");
  EXPECT_TRUE(poll_at(20'000).empty());
  EXPECT_TRUE(relay_.take(20).empty());
}

TEST_F(FakeRelay, AnAnswerJustInTimeRegistersAndKeepAlivesFollow) {
  transport_->set_relay(relay_.text(), kToken);
  for (std::uint64_t ms = 250; ms < 5000; ms += 250) poll_at(ms);
  EXPECT_EQ(relay_.take().size(), 20u);
  const std::uint8_t seen[4] = {203, 0, 113, 99};
  relay_.send_to(port_, answer(0, 0, seen, 40123));
  // All twenty registrations went unanswered, yet an answer 100 ms before the deadline still
  // counts.
  auto events = poll_at(4900, 100'000);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Event::Kind::relay_address);
  EXPECT_EQ(events[0].text, "host");
  EXPECT_EQ(events[0].address, "203.0.113.99:40123");
  EXPECT_TRUE(poll_at(5000).empty()) << "registered: no deadline";

  relay_.send_to(port_, answer(0, 0, seen, 40123));  // the same again
  // Keep-alives come 15 s apart: 4900 + 15,000 gives 19,900, so nothing leaves at 19,899. The
  // repeated answer handled here neither raises an event nor moves the next keep-alive.
  EXPECT_TRUE(poll_at(19'899, 100'000).empty());
  EXPECT_TRUE(relay_.take(20).empty());
  poll_at(19'900);
  EXPECT_EQ(relay_.take().size(), 1u);
  poll_at(34'899);
  EXPECT_TRUE(relay_.take(20).empty());
  // Counted from the previous keep-alive: 19,900 + 15,000.
  poll_at(34'900);
  EXPECT_EQ(relay_.take().size(), 1u);

  // A live registration may change from host to guest, and the new role decides how the links
  // below are classed.
  relay_.send_to(port_, answer(1, 40000, seen, 40124));
  events = poll_at(35'000, 100'000);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text, "127.0.0.1:40000");
  EXPECT_EQ(events[0].address, "203.0.113.99:40124");

  // A guest's link to its forward port is a relay link, others are direct.
  qstl::net::PeerInfo info;
  ASSERT_TRUE(transport_->peer_info(transport_->connect("127.0.0.1:40000", 1), info));
  // Path 2 is a relay link and 0 a direct one. This relay is on loopback, which rules out the host
  // rule but not the guest's forward-port rule.
  EXPECT_EQ(info.path, 2);
  EXPECT_EQ(info.description, "relay 127.0.0.1:40000");
  ASSERT_TRUE(transport_->peer_info(transport_->connect("127.0.0.1:40001", 1), info));
  EXPECT_EQ(info.path, 0);
  EXPECT_EQ(info.description, "127.0.0.1:40001");
}

TEST_F(FakeRelay, ErrorsAndAnswersFromElsewhere) {
  transport_->set_relay(relay_.text(), kToken);
  UdpSocket impostor;
  const std::uint8_t seen[4] = {203, 0, 113, 99};
  // The impostor shares the relay's host and differs only in its port.
  impostor.send_to(port_, answer(0, 0, seen, 1));
  EXPECT_TRUE(poll_at(10, 100'000).empty());
  relay_.send_to(port_, error_answer(3));
  const auto events = poll_at(20, 100'000);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].text, "relay error 3 (quota)");
  // Empties the queue of earlier registrations, so the check below sees only what was sent after
  // the error.
  relay_.take();
  poll_at(3000);
  EXPECT_TRUE(relay_.take(20).empty());
}

TEST_F(FakeRelay, BadRelayTextIsReportedOnTheNextPollAndChangesNothing) {
  transport_->set_relay(relay_.text(), kToken);
  ::testing::internal::CaptureStderr();
  transport_->set_relay("x", kToken);
  // set_relay has no event list to fill, so the transport holds the error until this poll.
  auto events = poll_at(0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Event::Kind::error);
  EXPECT_EQ(events[0].text, "bad relay address 'x'");
  poll_at(250);
  // One from the first set_relay at time 0 and one at 250 ms, so the failed call neither stopped
  // nor restarted the schedule.
  EXPECT_EQ(relay_.take().size(), 2u) << "registration goes on";
  const std::string output = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(output.find(std::string(reinterpret_cast<const char*>(kToken.data()), 4)), std::string::npos);
  EXPECT_TRUE(output.empty());
}

// A probe runs the whole timer step: a registration whose deadline passed
// before the probe still ends with its error, on the next poll.
TEST_F(FakeRelay, AProbeAfterTheRelayDeadlineKeepsTheRelaysError) {
  transport_->set_relay(relay_.text(), kToken);
  UdpSocket peer;
  // Moves time to the deadline without a poll, so punch is the first call to notice it.
  clock_.now = 5000 * kMs;
  transport_->punch(peer.text(), 1);
  const auto events = poll_at(5000);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Event::Kind::error);
  EXPECT_EQ(events[0].text, "no answer from the relay " + relay_.text() + " within 5 s");
  EXPECT_EQ(peer.take().size(), 1u);
}

TEST_F(FakeRelay, ProbesLeaveOnTimeAndAreSetAsideByAnotherTransport) {
  UdpSocket peer;
  transport_->punch(peer.text(), 3);
  // With the first probe sent by punch at 0, the others leave at 20 and 40; the polls at 10, 39,
  // 60 and 80 add none.
  for (const std::uint64_t ms : {10, 20, 39, 40, 60, 80}) poll_at(ms);
  const auto probes = peer.take();
  ASSERT_EQ(probes.size(), 3u);
  for (const auto& p : probes) EXPECT_EQ(p.size(), 16u);

  // A missing port, a reserved address and a host name are all refused without a datagram.
  for (const char* nothing : {"127.0.0.1", "240.0.0.5:1", "nobody:80"}) transport_->punch(nothing, 3);
  transport_->punch(peer.text(), 0);
  poll_at(200);
  EXPECT_TRUE(peer.take(20).empty());

  qstl::net::TransportOptions options;
  options.bind_address = "127.0.0.1";
  std::string error;
  auto other = qstl::net::create_udp_transport(options, error);
  ASSERT_NE(other, nullptr);
  transport_->punch(other->local_address(), 1);
  std::vector<Event> events;
  // This transport runs on its own clock, and the 50 ms wait gives the probe time to arrive. It
  // must then be dropped without an event.
  other->poll(50'000, events);
  other->poll(0, events);
  EXPECT_TRUE(events.empty());
}

}  // namespace
