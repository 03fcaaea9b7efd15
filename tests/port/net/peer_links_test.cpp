// The peer links on a recording transport: the route, the guest's
// candidates, attempts and time-out, the host's answers, and which
// connections a guest accepts.
#include "qstl/net/peer_links.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qstl::session {
namespace {

// Times here are in nanoseconds, so 1500 * kMs is 1.5 s and adding 1 is the smallest step past a
// limit.
constexpr std::int64_t kMs = 1'000'000;

// Records every call as one text line; peers are numbered from 100.
class RecordingTransport final : public net::Transport {
 public:
  // Emptied by take, so an expected list covers just the calls made since the last take.
  std::vector<std::string> calls;
  std::vector<std::string> addresses = {"192.168.1.5:7000", "10.0.0.5:7000"};
  // Shared by connect and ice_create, which lets a test know the numbers ahead: the first call of
  // either kind gets 100, the next 101.
  std::uint32_t next_peer = 100;
  bool refuse_agents = false;
  // Filled by the tests. A peer that is missing here makes peer_info fail, and its link is then
  // logged with remote=?.
  std::map<std::uint32_t, net::PeerInfo> info;

  std::string local_address() override { return addresses.empty() ? "" : addresses[0]; }
  std::vector<std::string> local_addresses() override { return addresses; }
  std::uint32_t connect(const std::string& address, std::int32_t tag) override {
    calls.push_back("connect " + address + " tag=" + std::to_string(tag));
    return next_peer++;
  }
  void punch(const std::string& address, std::int32_t count) override {
    calls.push_back("punch " + address + " x" + std::to_string(count));
  }
  void set_relay(const std::string& address, const std::array<std::uint8_t, 16>& token) override {
    calls.push_back("relay " + address + " token0=" + std::to_string(token[0]));
  }
  std::uint32_t ice_create(bool controlling, std::int32_t tag) override {
    calls.push_back(std::string("ice_create ") + (controlling ? "controlling" : "controlled") +
                    " tag=" + std::to_string(tag));
    // 0 stands for no agent. A refusal does not use up a peer number.
    return refuse_agents ? 0 : next_peer++;
  }
  // Contains the peer number, so a sent description such as sdp101 shows which agent it came from.
  std::string ice_local_description(std::uint32_t peer) override { return "sdp" + std::to_string(peer); }
  bool ice_set_remote_description(std::uint32_t peer, const std::string& text) override {
    calls.push_back("remote_desc " + std::to_string(peer) + " " + text);
    return true;
  }
  bool ice_add_remote_candidate(std::uint32_t peer, const std::string& text) override {
    calls.push_back("remote_cand " + std::to_string(peer) + " " + text);
    return true;
  }
  void ice_remote_done(std::uint32_t peer) override { calls.push_back("remote_done " + std::to_string(peer)); }
  bool ice_gather(std::uint32_t peer) override {
    calls.push_back("gather " + std::to_string(peer));
    return true;
  }
  bool send(std::uint32_t, bool, const std::uint8_t*, std::size_t, bool) override { return true; }
  // Not recorded, so the expected lists show drop but would not show a disconnect.
  void disconnect(std::uint32_t, std::uint32_t) override {}
  void drop(std::uint32_t peer) override { calls.push_back("drop " + std::to_string(peer)); }
  void poll(std::uint32_t, std::vector<net::Event>&) override {}
  void wake() override {}
  bool peer_info(std::uint32_t peer, net::PeerInfo& out) override {
    const auto it = info.find(peer);
    if (it == info.end()) return false;
    out = it->second;
    return true;
  }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(calls);
    return out;
  }
};

struct Sent {
  std::uint32_t member;
  std::string kind;
  std::string data;
  // Lets whole lists of sent signals be compared with EXPECT_EQ.
  friend bool operator==(const Sent&, const Sent&) = default;
};

// Links made in one test share the transport, the lists and the peer numbers, so a test with both
// a host and a guest clears sent and takes the calls between the two.
class PeerLinksTest : public ::testing::Test {
 protected:
  // The host is member 0 whatever self says; a guest is member 4 by default, which is the tag=4 in
  // the expected connects. The callbacks store the signals, the log lines and the peers the links
  // report as their own.
  PeerLinks make(std::uint8_t mode, bool host, std::uint32_t self = 4) {
    return PeerLinks(transport, mode, host, host ? 0 : self,
                     [this](std::uint32_t m, const std::string& k, const std::string& d) { sent.push_back({m, k, d}); },
                     [this](const std::string& line) { lines.push_back(line); },
                     [this](std::uint32_t peer) { owned.push_back(peer); });
  }
  // The tag matters on the host's side, where it names the member that connected; the guest's
  // tests leave it at 0.
  net::Event connected(std::uint32_t peer, std::uint32_t tag = 0) {
    net::Event e;
    e.kind = net::Event::Kind::connected;
    e.peer = peer;
    e.tag = tag;
    return e;
  }
  net::RelayGrant grant() {
    net::RelayGrant g;
    g.addr = "203.0.113.9:3478";
    // The one byte the recording transport prints, as token0=42; it shows that the token was
    // passed on.
    g.token[0] = 42;
    return g;
  }

  RecordingTransport transport;
  std::vector<Sent> sent;
  std::vector<std::string> lines;
  std::vector<std::uint32_t> owned;
  // Moves only when a test adds to it, so limits can be tested to the nanosecond without waiting.
  std::int64_t now = 1000 * kMs;
};

TEST_F(PeerLinksTest, AutoWithIceServersTakesTheIceRouteOnBothSides) {
  const std::vector<net::IceServer> ice = {{"stun:stun.example", "", ""}};
  PeerLinks host = make(0, true);
  host.set_grants(ice, {});
  EXPECT_EQ(host.route(), 2);
  host.offer_direct(4);
  EXPECT_TRUE(sent.empty()) << "no direct list on the ice route";

  PeerLinks guest = make(0, false);
  guest.set_grants(ice, {});
  guest.start(now);
  EXPECT_EQ(transport.take(), (std::vector<std::string>{"ice_create controlling tag=4", "gather 100"}));
  // Sent to member 0, the host. The agent is number 100, the first one handed out.
  EXPECT_EQ(sent, (std::vector<Sent>{{0, "desc", "sdp100"}}));
  EXPECT_EQ(owned, (std::vector<std::uint32_t>{100}));

  // The host answers a description with an agent of its own per member.
  sent.clear();
  host.on_signal(4, "desc", "offer", now);
  host.on_signal(4, "cand", "c1", now);
  host.on_signal(4, "done", "", now);
  // A second description from the same member reuses agent 101: the expected calls show no second
  // ice_create, just the new text and another gather.
  host.on_signal(4, "desc", "again", now);
  EXPECT_EQ(transport.take(), (std::vector<std::string>{"ice_create controlled tag=4", "remote_desc 101 offer",
                                                         "gather 101", "remote_cand 101 c1", "remote_done 101",
                                                         "remote_desc 101 again", "gather 101"}));
  EXPECT_EQ(sent.front(), (Sent{4, "desc", "sdp101"}));
  net::Event candidate;
  candidate.kind = net::Event::Kind::ice_candidate;
  candidate.peer = 101;
  candidate.text = "host-cand";
  sent.clear();
  host.on_transport_event(candidate, now);
  // No member has agent 555, so its candidate is not passed on; without this check the host would
  // have no member to send it to.
  candidate.peer = 555;
  host.on_transport_event(candidate, now);
  EXPECT_EQ(sent, (std::vector<Sent>{{4, "cand", "host-cand"}}));
  host.forget_member(4);
  EXPECT_EQ(transport.take(), (std::vector<std::string>{"drop 101"}));

  PeerLinks refused = make(2, false);
  // Set before start, which is where the guest asks for its agent and gets 0.
  transport.refuse_agents = true;
  refused.start(now);
  EXPECT_EQ(lines.back(), "ice: could not create an agent");
}

TEST_F(PeerLinksTest, TheGuestTriesTheHostsAddressesThenTheRelay) {
  PeerLinks host = make(0, true);
  host.set_grants({}, {});
  host.offer_direct(4);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (Sent{4, "addr", "direct 192.168.1.5:7000;10.0.0.5:7000"}));
  transport.addresses.clear();
  // With no addresses the list is still sent, but empty. The guest needs it to know that there is
  // nothing to wait for and that it can turn to the relay.
  host.offer_direct(5);
  EXPECT_EQ(sent[1], (Sent{5, "addr", "direct "}));

  transport.take();
  PeerLinks guest = make(0, false);
  guest.set_grants({}, grant());
  // The guest registers with the relay at the start, before it has tried an address, so that the
  // endpoint can already be known when the addresses run out.
  guest.start(now);
  EXPECT_EQ(transport.take(), (std::vector<std::string>{"relay 203.0.113.9:3478 token0=42"}));
  guest.on_signal(3, "addr", "direct 9.9.9.9:1", now);  // not the host: ignored
  guest.on_signal(0, "addr", "direct 1.1.1.1:10;;1.1.1.1:10;bad;2.2.2.2:20", now);
  guest.on_signal(0, "addr", "direct 7.7.7.7:7", now);  // a second list: ignored
  EXPECT_EQ(guest.candidates().size(), 4u);
  EXPECT_EQ(transport.take(), (std::vector<std::string>{"connect 1.1.1.1:10 tag=4"}));
  now += 1500 * kMs;
  guest.tick(now);
  EXPECT_TRUE(transport.take().empty()) << "at exactly 1.5 s the attempt is still waited for";
  // One nanosecond past 1.5 s. Attempt 100 is dropped before the next candidate, the duplicate, is
  // tried as peer 101.
  now += 1;
  guest.tick(now);
  EXPECT_EQ(transport.take(), (std::vector<std::string>{"drop 100", "connect 1.1.1.1:10 tag=4"}));
  // An address that is not a.b.c.d:port is never connected to.
  now += 1501 * kMs;
  guest.tick(now);
  EXPECT_EQ(transport.take(), (std::vector<std::string>{"drop 101"}));
  guest.tick(now);
  EXPECT_EQ(transport.take(), (std::vector<std::string>{"connect 2.2.2.2:20 tag=4"}));
  // Out of candidates: the relay once its endpoint is known.
  now += 1501 * kMs;
  guest.tick(now);
  EXPECT_EQ(transport.take(), (std::vector<std::string>{"drop 102"}));
  // The event carries two addresses: address is the guest's own as seen from outside, text is the
  // endpoint to connect to.
  net::Event relay;
  relay.kind = net::Event::Kind::relay_address;
  relay.address = "198.51.100.7:40000";
  relay.text = "203.0.113.9:50001";
  // One event, two results: the host is told the guest's public address, and since the candidates
  // have run out the guest connects to the relay endpoint at once, as peer 103.
  guest.on_transport_event(relay, now);
  EXPECT_EQ(sent.back(), (Sent{0, "addr", "public 198.51.100.7:40000"}));
  EXPECT_EQ(transport.take(), (std::vector<std::string>{"connect 203.0.113.9:50001 tag=4"}));
  // A public address after the list ran out waits while an attempt runs.
  guest.on_signal(0, "addr", "public 5.5.5.5:5", now);
  EXPECT_TRUE(transport.take().empty());

  transport.info[103] = net::PeerInfo{2, "relay 203.0.113.9:50001"};
  guest.on_transport_event(connected(103), now);
  EXPECT_EQ(lines.back(), "peer 0 connected link=relay remote=relay 203.0.113.9:50001");
  EXPECT_EQ(guest.current_link(), "relay");
  // One more than the kind in PeerInfo, 2 for the relay here, which leaves 0 free for a peer that
  // is not known.
  EXPECT_EQ(guest.link_kind(103), 3);
}

TEST_F(PeerLinksTest, AnEmptyListTurnsToTheRelayAtOnce) {
  PeerLinks guest = make(0, false);
  guest.set_grants({}, grant());
  guest.start(now);
  net::Event relay;
  relay.kind = net::Event::Kind::relay_address;
  relay.address = "198.51.100.7:40000";
  relay.text = "203.0.113.9:50001";
  // The endpoint is known before the list this time, and the guest still waits for the list. When
  // that turns out empty, the relay is tried without a tick in between.
  guest.on_transport_event(relay, now);
  transport.take();
  guest.on_signal(0, "addr", "direct ", now);
  EXPECT_EQ(transport.take(), (std::vector<std::string>{"connect 203.0.113.9:50001 tag=4"}));

  // Mode 3 goes straight to the relay, so without a grant there is nothing to try, and start says
  // so in the log.
  PeerLinks relay_only = make(3, false);
  relay_only.set_grants({}, {});
  relay_only.start(now);
  EXPECT_EQ(lines.back(), "relay: the lobby server offers no relay");
}

TEST_F(PeerLinksTest, TheGuestKeepsOneHostAndOnlyALinkItOpened) {
  PeerLinks guest = make(1, false);
  guest.set_grants({}, {});
  guest.start(now);
  guest.on_signal(0, "addr", "direct 1.1.1.1:10", now);
  transport.take();
  // A stranger connecting first is not taken for the host.
  guest.on_transport_event(connected(77), now);
  EXPECT_EQ(guest.connected_peer(), 0u);
  EXPECT_EQ(transport.take(), (std::vector<std::string>{"drop 77"}));
  transport.info[100] = net::PeerInfo{0, "1.1.1.1:10"};
  guest.on_transport_event(connected(100), now);
  EXPECT_EQ(guest.connected_peer(), 100u);
  EXPECT_EQ(lines.back(), "peer 0 connected link=direct remote=1.1.1.1:10");
  // A repeated event for the accepted peer changes nothing, while another peer is dropped once the
  // host is known.
  guest.on_transport_event(connected(100), now);
  guest.on_transport_event(connected(101), now);
  EXPECT_EQ(guest.connected_peer(), 100u);
  EXPECT_EQ(transport.take(), (std::vector<std::string>{"drop 101"}));

  // After the connection is lost nothing retries and nothing times out.
  net::Event gone;
  gone.kind = net::Event::Kind::disconnected;
  gone.peer = 100;
  guest.on_transport_event(gone, now);
  EXPECT_EQ(guest.connected_peer(), 0u);
  // The name of the link can still be asked for after the connection is gone.
  EXPECT_EQ(guest.link_name_of(100), "direct");
  // A minute is far past both the 1.5 s for an attempt and the 15 s for the whole search.
  now += 60'000 * kMs;
  guest.tick(now);
  EXPECT_FALSE(guest.timed_out());
  EXPECT_TRUE(transport.take().empty());
}

TEST_F(PeerLinksTest, TheGuestGivesUpAfterFifteenSeconds) {
  PeerLinks guest = make(1, false);
  guest.set_grants({}, {});
  guest.start(now);
  guest.on_signal(0, "addr", "direct 1.1.1.1:10", now);
  transport.take();
  now += 15'000 * kMs;
  guest.tick(now);
  EXPECT_FALSE(guest.timed_out()) << "at exactly 15 s the limit has not passed";
  now += 1;
  guest.tick(now);
  EXPECT_TRUE(guest.timed_out());
  EXPECT_EQ(lines.back(), "could not connect to the host within 15 s");
  // This list covers both ticks: the single attempt is dropped once, and no new connect follows
  // the time-out.
  EXPECT_EQ(transport.take(), (std::vector<std::string>{"drop 100"}));
}

TEST_F(PeerLinksTest, TheHostPunchesOncePerMemberAndOnlyToAddresses) {
  PeerLinks host = make(0, true);
  host.set_grants({}, grant());
  host.register_relay();
  EXPECT_EQ(transport.take(), (std::vector<std::string>{"relay 203.0.113.9:3478 token0=42"}));
  net::Event relay;
  relay.kind = net::Event::Kind::relay_address;
  relay.address = "198.51.100.1:1000";
  relay.text = "host";
  // The host keeps its public address from this event and sends it to a member when that member's
  // own address arrives.
  host.on_transport_event(relay, now);
  // Member 4 gets ten punches and the host's address in return. Its second address brings neither.
  // Member 5 sent a name and not a.b.c.d:port, so nothing is punched, but it still gets the
  // answer.
  host.on_signal(4, "addr", "public 192.0.2.4:4444", now);
  host.on_signal(4, "addr", "public 192.0.2.5:5555", now);
  host.on_signal(5, "addr", "public evil.example:53", now);
  EXPECT_EQ(transport.take(), (std::vector<std::string>{"punch 192.0.2.4:4444 x10"}));
  EXPECT_EQ(sent, (std::vector<Sent>{{4, "addr", "public 198.51.100.1:1000"}, {5, "addr", "public 198.51.100.1:1000"}}));

  transport.info[300] = net::PeerInfo{1, "ice 1.2.3.4:5 <-> 6.7.8.9:10"};
  // The tag 4 becomes the member in the log line; the peer number 300 is the transport's own.
  host.on_transport_event(connected(300, 4), now);
  EXPECT_EQ(lines.back(), "peer 4 connected link=ice remote=ice 1.2.3.4:5 <-> 6.7.8.9:10");
  // No info was stored for 301, so the link counts as direct and its remote end is shown as a
  // question mark.
  host.on_transport_event(connected(301, 5), now);
  EXPECT_EQ(lines.back(), "peer 5 connected link=direct remote=?");
  EXPECT_EQ(host.link_kind(300), 2);
  EXPECT_EQ(host.link_kind(999), 0);

  net::Event failed;
  failed.kind = net::Event::Kind::ice_state;
  failed.peer = 301;
  failed.text = "failed";
  // A failed ICE state is logged with the peer number, 301, and not with the member.
  host.on_transport_event(failed, now);
  EXPECT_EQ(lines.back(), "ice: connection failed for peer 301");
  net::Event error;
  error.kind = net::Event::Kind::error;
  // The text of the error event is added unchanged to the line about the registration.
  error.text = "relay error 3 (quota)";
  host.on_transport_event(error, now);
  EXPECT_EQ(lines.back(), "relay: registration failed: relay error 3 (quota)");
}

}  // namespace
}  // namespace qstl::session
