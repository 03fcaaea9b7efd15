// The transport's ICE links over scripted agents: the test fires the
// agents' callbacks itself and wires two agents into a datagram path, so
// that ICE outcomes, ENet's connection over the ICE address, channels and
// the relay-only filter are checked without timing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "port/net/ice_fixture.h"
#include "qstl/net/ice_agent.h"

namespace {

using ice_test::IcePair;
using ice_test::loopback;
using ice_test::make;
using qstl::net::Event;
using qstl::net::IceAgent;
using qstl::net::IceAgentCallbacks;
using qstl::net::IceAgentConfig;
using qstl::net::IceLinkAgent;

// One candidate of each type. The word after "typ" decides which of them a relay-only transport
// lets through.
constexpr const char* kHostLine = "a=candidate:1 1 UDP 2015363327 127.0.0.1 40000 typ host";
constexpr const char* kSrflxLine = "a=candidate:2 1 UDP 1677721855 203.0.113.9 40001 typ srflx raddr 127.0.0.1 rport 40000";
constexpr const char* kRelayLine = "a=candidate:3 1 UDP 16777215 198.51.100.4 50000 typ relay raddr 203.0.113.9 rport 40001";

struct FakeWorld;

// An agent without any network. It records what the transport asks of it, and the fire methods run
// the transport's callbacks at once on the test's own thread, so a test decides exactly when each
// ICE outcome arrives.
class FakeAgent final : public IceLinkAgent {
 public:
  FakeAgent(FakeWorld& world, const IceAgentConfig& config, const IceAgentCallbacks& callbacks)
      : world_(world), config(config), callbacks(callbacks) {}
  ~FakeAgent() override;

  State state() const override { return state_; }
  // Delivers straight into the other agent's receive callback before returning, so nothing is lost
  // or reordered on the way. Without a wired peer it fails with -1.
  int send(const char* data, std::size_t size) override {
    if (peer == nullptr) return -1;
    peer->callbacks.received(peer->callbacks.user, reinterpret_cast<const std::uint8_t*>(data), size);
    return static_cast<int>(size);
  }
  bool gather() override {
    ++gathers;
    return true;
  }
  std::string local_description() override { return description; }
  bool set_remote_description(const std::string& text) override {
    remote_descriptions.push_back(text);
    return true;
  }
  bool add_remote_candidate(const std::string& line) override {
    remote_candidates.push_back(line);
    return true;
  }
  void set_remote_gathering_done() override { ++remote_done; }
  bool selected_candidates(std::string& local, std::string& remote) override {
    local = kHostLine;
    remote = kRelayLine;
    return true;
  }
  // The remote address here is the one that `peer_info` later shows in its description.
  bool selected_addresses(std::string& local, std::string& remote) override {
    local = "127.0.0.1:40000";
    remote = "198.51.100.4:50000";
    return true;
  }

  void fire_state(State s) {
    // The state is stored first, so that a callback asking for state() already sees the new one.
    state_ = s;
    callbacks.state_changed(callbacks.user, s);
  }
  void fire_candidate(const std::string& line) { callbacks.candidate(callbacks.user, line); }
  void fire_done() { callbacks.gathering_done(callbacks.user); }

  FakeWorld& world_;
  // Kept so that a test can check what the transport asked for when it made the agent.
  IceAgentConfig config;
  IceAgentCallbacks callbacks;
  // The agent on the other side, not owned. Whichever of the two is destroyed first clears the
  // other's pointer.
  FakeAgent* peer = nullptr;
  State state_ = disconnected;
  std::string description = "a=ice-ufrag:abcd\r\na=ice-pwd:0123456789abcdefghijkl\r\n";
  std::vector<std::string> remote_descriptions;
  std::vector<std::string> remote_candidates;
  int remote_done = 0;
  int gathers = 0;
};

// Makes the agents of one transport and keeps track of those that still exist, so an empty list
// proves that the transport has destroyed them all.
struct FakeWorld {
  std::vector<FakeAgent*> alive;  // in creation order
  // How many of the next creations fail with null.
  int fail_next = 0;

  // Static, because the maker is a plain function pointer with a context, and the context carries
  // the world. The list keeps a bare pointer while ownership passes to the caller.
  static std::unique_ptr<IceLinkAgent> make_agent(const IceAgentConfig& config, const IceAgentCallbacks& callbacks,
                                                  void* context) {
    auto* world = static_cast<FakeWorld*>(context);
    if (world->fail_next > 0) {
      --world->fail_next;
      return nullptr;
    }
    auto agent = std::make_unique<FakeAgent>(*world, config, callbacks);
    world->alive.push_back(agent.get());
    return agent;
  }
  // The maker holds the address of this world, so the world must stay in place and outlive the
  // transport that uses it.
  qstl::net::IceAgentMaker maker() { return {make_agent, this}; }
  FakeAgent& last() { return *alive.back(); }
};

// Defined after FakeWorld because it needs the complete type. Clearing the other side's pointer
// makes its later sends return -1 instead of reaching into a destroyed agent.
FakeAgent::~FakeAgent() {
  if (peer != nullptr) peer->peer = nullptr;
  std::erase(world_.alive, this);
}

// A guest and a host transport whose first ICE agents are wired together.
struct FakePair : IcePair {
  FakeWorld guest_world;
  FakeWorld host_world;

  FakePair(std::uint32_t guest_data, std::uint32_t host_data, qstl::net::TransportOptions guest_options = loopback(false)) {
    // The tests fire and check the candidates themselves, so the pump must not pass them on. No
    // descriptions are exchanged either, because the scripted agents need none to be wired
    // together.
    forward = false;
    guest = make(guest_options, guest_world.maker());
    host = make(loopback(true), host_world.maker());
    guest_peer = guest->ice_create(true, guest_data);
    host_peer = host->ice_create(false, host_data);
    // Wired in both directions, since each agent sends through its own `peer`.
    guest_agent().peer = &host_agent();
    host_agent().peer = &guest_agent();
  }
  // The transports go first: their agents leave the worlds' lists.
  ~FakePair() {
    // The worlds are members of this struct and the transports belong to its base, so by default
    // the worlds would be destroyed first. The agents' destructors would then erase themselves
    // from a list that no longer exists.
    guest.reset();
    host.reset();
  }
  // at(0) throws once the agent is gone, so a test that outlives its agent fails here instead of
  // reading past the list.
  FakeAgent& guest_agent() { return *guest_world.alive.at(0); }
  FakeAgent& host_agent() { return *host_world.alive.at(0); }
  // One side reports connected and the other completed, so each run checks that the transport
  // starts ENet on either state.
  void ice_up() {
    guest_agent().fire_state(IceAgent::connected);
    host_agent().fire_state(IceAgent::completed);
  }
};

TEST(IceLink, TheResponderAcceptsOnlyTheConnectDataItWaitsFor) {
  struct Case {
    std::uint32_t expected;  // the responder's connect data
    std::uint32_t sent;      // the initiator's
    bool accepted;
  };
  // A responder waiting for 5 refuses 6 and accepts 5, while one with 0 accepts whatever comes,
  // here 9.
  for (const Case c : {Case{5, 6, false}, Case{5, 5, true}, Case{0, 9, true}}) {
    // The guest is the initiator, so the sent value comes first, the reverse of the order in Case.
    FakePair pair(c.sent, c.expected);
    pair.ice_up();
    // A refusal shows only as a missing event, so that case waits 300 ms, while an accepted one
    // returns as soon as both sides are connected.
    pair.until([&] { return pair.both_connected(); }, c.accepted ? 3000 : 300);
    const Event* host_up = IcePair::find(pair.host_events, Event::Kind::connected);
    EXPECT_EQ(host_up != nullptr, c.accepted) << c.expected << " against " << c.sent;
    if (host_up != nullptr) {
      EXPECT_EQ(host_up->peer, pair.host_peer);
      // The tag carries the data that the initiator sent, not the value the responder waited for,
      // which matters in the case of 0 and 9.
      EXPECT_EQ(host_up->tag, c.sent);
      ASSERT_NE(IcePair::find(pair.guest_events, Event::Kind::connected), nullptr);
    }
    // Each side reports ICE once, before ENet.
    EXPECT_EQ(IcePair::count(pair.guest_events, Event::Kind::ice_state), 1u);
    EXPECT_EQ(pair.guest_events.at(0).kind, Event::Kind::ice_state);
    EXPECT_EQ(pair.guest_events.at(0).text, "connected");
  }
}

TEST(IceLink, AnInitiatorWithoutAFreeEnetSlotLosesThePeer) {
  auto options = loopback(false);
  // With a single slot, the pending connect to port 9 below leaves nothing for ENet's connection
  // over ICE.
  options.peer_slots = 1;
  FakePair pair(0, 0, options);
  ASSERT_NE(pair.guest->connect("127.0.0.1:9", 0), 0u);  // takes the one slot
  pair.ice_up();
  pair.poll_once(0);
  // At least two events, because the direct connect may add its own. The ICE state must still come
  // first, before the loss of the peer.
  ASSERT_GE(pair.guest_events.size(), 2u);
  EXPECT_EQ(pair.guest_events[0].kind, Event::Kind::ice_state);
  EXPECT_EQ(pair.guest_events[0].text, "connected");
  EXPECT_EQ(pair.guest_events[1].kind, Event::Kind::disconnected);
  EXPECT_EQ(pair.guest_events[1].peer, pair.guest_peer);
  EXPECT_EQ(pair.guest_events[1].text, "no free ENet peer");
  qstl::net::PeerInfo info;
  EXPECT_FALSE(pair.guest->peer_info(pair.guest_peer, info));
  EXPECT_TRUE(pair.guest_world.alive.empty()) << "the agent went with the peer";
}

TEST(IceLink, AFailureBeforeEnetKeepsThePeerAndOneAfterItEndsTheLink) {
  {
    FakePair pair(0, 0);
    pair.guest_agent().fire_state(IceAgent::failed);
    pair.guest_agent().fire_state(IceAgent::failed);
    pair.guest_agent().fire_state(IceAgent::connected);  // too late: failure was reported
    pair.poll_once(0);
    // Three notes give a single event: the repeated failure and the late connect are both
    // swallowed.
    ASSERT_EQ(pair.guest_events.size(), 1u);
    EXPECT_EQ(pair.guest_events[0].kind, Event::Kind::ice_state);
    EXPECT_EQ(pair.guest_events[0].text, "failed");
    qstl::net::PeerInfo info;
    ASSERT_TRUE(pair.guest->peer_info(pair.guest_peer, info));
    // The scripted agent would always name an address, so the dash shows that the transport does
    // not report one for a link whose ICE has failed.
    EXPECT_EQ(info.description, "ice -");
    // A failure before ENet leaves the peer in place until the caller drops it, and only then does
    // the agent go.
    pair.guest->drop(pair.guest_peer);
    EXPECT_FALSE(pair.guest->peer_info(pair.guest_peer, info));
    EXPECT_TRUE(pair.guest_world.alive.empty());
  }
  {
    FakePair pair(0, 0);
    pair.ice_up();
    ASSERT_TRUE(pair.until([&] { return pair.both_connected(); }));
    qstl::net::PeerInfo info;
    ASSERT_TRUE(pair.guest->peer_info(pair.guest_peer, info));
    EXPECT_EQ(info.description, "ice 198.51.100.4:50000");
    // Clearing the earlier events lets the indexes below start at the failure.
    pair.guest_events.clear();
    pair.guest_agent().fire_state(IceAgent::failed);
    pair.poll_once(0);
    ASSERT_GE(pair.guest_events.size(), 2u);
    EXPECT_EQ(pair.guest_events[0].text, "failed");
    EXPECT_EQ(pair.guest_events[1].kind, Event::Kind::disconnected);
    // With ENet already up, the failure ends the link by itself: the peer and its agent are gone
    // without a drop.
    EXPECT_EQ(pair.guest_events[1].text, "ice failed");
    EXPECT_FALSE(pair.guest->peer_info(pair.guest_peer, info));
    EXPECT_TRUE(pair.guest_world.alive.empty());
  }
}

TEST(IceLink, NotesOfADroppedPeerGiveNoEvents) {
  FakePair pair(0, 0);
  FakeAgent& agent = pair.guest_agent();
  agent.fire_candidate(kHostLine);
  agent.fire_done();
  agent.fire_state(IceAgent::connected);
  // The three notes were given before the drop but not yet polled, so the poll has to discard
  // them. The drop also destroys the agent, and the reference must not be used after it.
  pair.guest->drop(pair.guest_peer);
  pair.poll_once(0);
  EXPECT_TRUE(pair.guest_events.empty());
}

TEST(IceLink, SignalsReachTheAgentAndItsNotesComeBackAsEvents) {
  FakePair pair(0, 0);
  FakeAgent& agent = pair.guest_agent();
  // The initiator is the controlling side of ICE and the responder the controlled one.
  EXPECT_TRUE(agent.config.controlling);
  EXPECT_EQ(agent.config.bind_address, "127.0.0.1");
  EXPECT_FALSE(agent.config.single_port) << "a guest does not listen";
  EXPECT_TRUE(pair.host_agent().config.single_port);
  EXPECT_FALSE(pair.host_agent().config.controlling);
  EXPECT_TRUE(pair.guest->ice_gather(pair.guest_peer));
  EXPECT_EQ(agent.gathers, 1);
  EXPECT_EQ(pair.guest->ice_local_description(pair.guest_peer), agent.description);
  EXPECT_TRUE(pair.guest->ice_add_remote_candidate(pair.guest_peer, kHostLine));
  pair.guest->ice_remote_done(pair.guest_peer);
  // The line reaches the agent unchanged, since this transport does not filter for relays.
  EXPECT_EQ(agent.remote_candidates, std::vector<std::string>{kHostLine});
  EXPECT_EQ(agent.remote_done, 1);
  agent.fire_candidate(kSrflxLine);
  agent.fire_done();
  pair.poll_once(0);
  ASSERT_EQ(pair.guest_events.size(), 2u);
  EXPECT_EQ(pair.guest_events[0].kind, Event::Kind::ice_candidate);
  EXPECT_EQ(pair.guest_events[0].text, kSrflxLine);
  EXPECT_EQ(pair.guest_events[1].kind, Event::Kind::ice_gathering_done);

  // Unknown peers and peers without an agent.
  const std::uint32_t direct = pair.guest->connect("127.0.0.1:9", 0);
  // The first id belongs to a peer without an ICE agent, the second to no peer at all. Both must
  // get the same answers, an empty description or false, and the end of gathering has to pass
  // without effect.
  for (const std::uint32_t id : {direct, 999u}) {
    EXPECT_EQ(pair.guest->ice_local_description(id), "");
    EXPECT_FALSE(pair.guest->ice_set_remote_description(id, agent.description));
    EXPECT_FALSE(pair.guest->ice_add_remote_candidate(id, kHostLine));
    EXPECT_FALSE(pair.guest->ice_gather(id));
    pair.guest->ice_remote_done(id);
  }
}

TEST(IceLink, RelayOnlyFiltersEveryPathOfCandidates) {
  auto options = loopback(false);
  options.ice_relay_only = true;
  FakePair pair(0, 0, options);
  FakeAgent& agent = pair.guest_agent();
  const std::string head = "a=ice-ufrag:abcd\r\na=ice-pwd:0123456789abcdefghijkl\r\n";
  const std::string full = head + kHostLine + "\r\n" + kSrflxLine + "\r\n" + kRelayLine + "\r\n";
  const std::string relay = head + kRelayLine + "\r\n";
  // Set after the agent was made, which works because the fake returns its current description at
  // each call.
  agent.description = full;
  EXPECT_EQ(pair.guest->ice_local_description(pair.guest_peer), relay);
  EXPECT_TRUE(pair.guest->ice_set_remote_description(pair.guest_peer, full));
  // The filter also covers what the other side sends: the agent sees the relay candidate alone,
  // with the lines before it intact.
  EXPECT_EQ(agent.remote_descriptions, std::vector<std::string>{relay});
  // A candidate that is filtered out still gives true, so the caller does not take the filter for
  // an error.
  EXPECT_TRUE(pair.guest->ice_add_remote_candidate(pair.guest_peer, kHostLine));
  EXPECT_TRUE(pair.guest->ice_add_remote_candidate(pair.guest_peer, kSrflxLine));
  EXPECT_TRUE(agent.remote_candidates.empty()) << "a non-relay candidate is not added";
  EXPECT_TRUE(pair.guest->ice_add_remote_candidate(pair.guest_peer, kRelayLine));
  EXPECT_EQ(agent.remote_candidates, std::vector<std::string>{kRelayLine});
  // The relay line is fired between the other two, so a filter that merely kept the first or the
  // last candidate would fail.
  agent.fire_candidate(kHostLine);
  agent.fire_candidate(kRelayLine);
  agent.fire_candidate(kSrflxLine);
  pair.poll_once(0);
  ASSERT_EQ(pair.guest_events.size(), 1u);
  EXPECT_EQ(pair.guest_events[0].text, kRelayLine);
}

TEST(IceLink, ChannelsRunOutAt254AndComeBackAfterADrop) {
  // Declared before the transport, so that it is destroyed after it and the agents can still leave
  // its list.
  FakeWorld world;
  auto transport = make(loopback(true), world.maker());
  std::vector<std::uint32_t> ids;
  for (int i = 0; i < 254; ++i) ids.push_back(transport->ice_create(false, 0));
  // All ids are distinct and none is 0, the value that stands for a refusal.
  EXPECT_EQ(std::set<std::uint32_t>(ids.begin(), ids.end()).size(), 254u);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 0u), 0);
  EXPECT_EQ(transport->ice_create(false, 0), 0u) << "the 255th concurrent peer";
  transport->drop(ids[99]);
  // Ids are not reused, unlike channels. The 254 creations took 1 to 254, and the refused one took
  // none, so this peer gets 255.
  EXPECT_EQ(transport->ice_create(false, 0), 255u) << "a free channel again; no id spent on the refusal";
  // A failed agent still spends its id.
  transport->drop(ids[0]);
  world.fail_next = 1;
  // The failed creation uses up id 256 but gives its channel back, or the next call would find no
  // free channel.
  EXPECT_EQ(transport->ice_create(false, 0), 0u);
  EXPECT_EQ(transport->ice_create(false, 0), 257u);
  // From 254 agents, two drops and two successful creations lead back to 254, and the failed
  // creation added nothing.
  EXPECT_EQ(world.alive.size(), 254u);
}

}  // namespace
