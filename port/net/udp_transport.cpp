// The UDP transport: ENet peers over one socket, under the datagram layer,
// with ICE links, the relay link, punch probes and the wake-up socket.
#include "qstl/net/udp_transport.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "qstl/net/datagram_layer.h"
#include "qstl/net/endpoint.h"
#include "qstl/net/ice_config.h"
#include "qstl/net/impair.h"
#include "qstl/net/nice_agent.h"
#include "qstl/net/relay_link.h"

namespace qstl::net {
namespace {

// Channel 0 carries reliable messages and channel 1 unreliable ones; send() picks by this and
// handle() reads the kind back from the channel number, so both ends must agree on it.
constexpr std::size_t kChannels = 2;
constexpr std::uint32_t kPingIntervalMs = 250;
constexpr std::uint32_t kTimeoutLimit = 32;
// Bounds the ENet events handled in one poll(), so a steady flood cannot keep the caller inside
// it; whatever is left waits for the next call.
constexpr int kMaxEventsPerPoll = 100'000;
// How fresh the last datagram from a peer must be, two seconds, for a disconnect without a reason
// to count as the remote's doing and not as a timeout.
constexpr std::uint64_t kRecentReceiveNs = 2'000'000'000;
constexpr std::size_t kMaxWaitingData = 65536;

// Link kinds as peer_info reports them.
enum : std::uint8_t { kDirect = 0, kIce = 1, kRelay = 2 };

// The default clock. It has to be monotonic, because poll() derives deadlines from it and
// handle_disconnect() subtracts its readings.
std::uint64_t steady_ns(void*) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

void start_up_once() {
  static std::once_flag once;
  std::call_once(once, [] { enet_initialize(); });
}

// The id itself sits in ENet's user pointer; it is not the address of anything. A null pointer
// reads as 0, which stands for "no peer" because next_id_ starts at 1.
std::uint32_t peer_id_of(const ENetPeer* peer) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(peer->data));
}

void set_peer_id(ENetPeer* peer, std::uint32_t id) {
  peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
}

Event disconnected_event(std::uint32_t peer, std::string text) {
  Event event;
  event.kind = Event::Kind::disconnected;
  event.peer = peer;
  event.text = std::move(text);
  return event;
}

// Every IPv4 address of an interface that is up and is not loopback, in
// interface order, each once.
std::vector<std::uint32_t> list_local_ipv4() {
  // Addresses stay in network byte order, as ENet and Endpoint hold them here. A failed query
  // gives an empty list and not an error.
  std::vector<std::uint32_t> hosts;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return hosts;
  for (const ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
    if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
    if ((it->ifa_flags & IFF_UP) == 0 || (it->ifa_flags & IFF_LOOPBACK) != 0) continue;
    sockaddr_in address{};
    std::memcpy(&address, it->ifa_addr, sizeof address);
    const std::uint32_t host = address.sin_addr.s_addr;
    // An interface may show up under several entries with the same address, so repeats are
    // filtered by a linear search that keeps the first position.
    bool known = false;
    for (const std::uint32_t seen : hosts) known = known || seen == host;
    if (!known) hosts.push_back(host);
  }
  freeifaddrs(list);
  return hosts;
}

// peers_ and pending_ have no lock, so the public calls belong on one owner thread. Agent
// callbacks may come from elsewhere: they touch only the locked notes_, the layer's inject() and
// the wake-up socket, and poll() does the rest.
class TransportImpl final : public Transport {
 public:
  // A clock or agent maker without a function is replaced by the real one, so callers pass them
  // only to substitute their own.
  TransportImpl(const TransportOptions& options, TransportClock clock, IceAgentMaker agents)
      : options_(options),
        clock_(clock.now_ns != nullptr ? clock : TransportClock{steady_ns, nullptr}),
        agents_(agents.make != nullptr ? agents : IceAgentMaker{NiceIceAgent::make, nullptr}),
        relay_([this](const Endpoint& to, const std::uint8_t* data, std::size_t size) {
          // layer_ is read when the relay sends, not when the lambda is built: it is still null
          // here and is set by open().
          layer_->send_to(to, data, size);
        }) {
    // The number sizes the ENet host and also its limit of connections per address, so it must not
    // be zero.
    if (options_.peer_slots == 0) options_.peer_slots = 1;
  }

  ~TransportImpl() override {
    // Agents go first, because their callbacks use the layer, the notes and the wake-up socket,
    // all of which must still exist while an agent can run.
    for (auto& [id, peer] : peers_) tear_down_agent(peer);
    // The layer leaves the registry before ENet closes the socket, whose
    // descriptor the system may hand out again at once.
    DatagramLayer::destroy(layer_);
    layer_ = nullptr;
    if (host_ != nullptr) enet_host_destroy(host_);
    // Closed last, since both the agents and the layer can call wake() until they are gone.
    if (wake_socket_ >= 0) ::close(wake_socket_);
  }

  bool open(std::string& error);

  std::string local_address() override { return endpoint_text(bound_); }
  std::vector<std::string> local_addresses() override;
  std::uint32_t connect(const std::string& address, std::int32_t tag) override;
  // The relay link gets pending_ directly, so any event it adds here comes out of the next poll().
  void punch(const std::string& address, std::int32_t count) override { relay_.probe(address, count, now_ns(), pending_); }
  void set_relay(const std::string& address, const std::array<std::uint8_t, 16>& token) override {
    relay_.set_relay(address, token, now_ns(), pending_);
  }
  std::uint32_t ice_create(bool initiator, std::int32_t tag) override;
  std::string ice_local_description(std::uint32_t peer) override;
  bool ice_set_remote_description(std::uint32_t peer, const std::string& text) override;
  bool ice_add_remote_candidate(std::uint32_t peer, const std::string& text) override;
  void ice_remote_done(std::uint32_t peer) override;
  bool ice_gather(std::uint32_t peer) override;
  bool send(std::uint32_t peer, bool unreliable, const std::uint8_t* data, std::size_t length, bool flush) override;
  void disconnect(std::uint32_t peer, std::uint32_t reason) override;
  void drop(std::uint32_t peer) override;
  void poll(std::uint32_t timeout_us, std::vector<Event>& out) override;
  void wake() override;
  bool peer_info(std::uint32_t peer, PeerInfo& info) override;

 private:
  // The user pointer of an agent's callbacks.
  struct AgentContext {
    TransportImpl* transport;
    std::uint32_t peer;
    std::uint32_t channel;
  };
  // What an agent's callbacks leave for the owner thread.
  struct IceNote {
    enum Kind : std::uint8_t { state = 0, candidate = 1, gathering_done = 2 };
    Kind kind;
    std::uint32_t peer;
    IceAgent::State new_state;
    std::string text;
  };

  // One link, keyed in peers_ by its id. enet_peer is null while no ENet connection exists, which
  // for an ICE link lasts at least until ICE connects.
  struct Peer {
    std::uint32_t id = 0;
    std::uint8_t link = kDirect;
    ENetPeer* enet_peer = nullptr;
    Endpoint address;
    bool connected = false;
    // The connect tag: sent as ENet connect data by the side that opens the link, checked against
    // it by the side that waits on an ICE link, and reported in the connected event.
    std::uint32_t connect_data = 0;
    // Set with local_reason when this side starts an orderly disconnect, so that the ENet event
    // arriving later is described as local.
    bool local_disconnect = false;
    std::uint32_t local_reason = 0;
    // ICE links only:
    std::unique_ptr<IceLinkAgent> agent;
    std::unique_ptr<AgentContext> agent_context;
    std::uint32_t channel = 0;
    bool initiator = false;
    bool ice_connected = false;
    // Once set it stays set: a later connected state from the agent is ignored, and the failure is
    // reported a single time.
    bool ice_failed = false;
    std::string remote_text;
    std::uint64_t bytes_sent = 0;
    std::uint64_t bytes_received = 0;
  };

  static void wake_from_layer(void* self) { static_cast<TransportImpl*>(self)->wake(); }
  static void agent_state(void* user, IceAgent::State state) {
    auto* c = static_cast<AgentContext*>(user);
    c->transport->push_note(IceNote{IceNote::state, c->peer, state, {}});
  }
  static void agent_candidate(void* user, const std::string& line) {
    auto* c = static_cast<AgentContext*>(user);
    c->transport->push_note(IceNote{IceNote::candidate, c->peer, IceAgent::disconnected, line});
  }
  static void agent_gathering_done(void* user) {
    auto* c = static_cast<AgentContext*>(user);
    c->transport->push_note(IceNote{IceNote::gathering_done, c->peer, IceAgent::disconnected, {}});
  }
  // Payload skips the notes queue and goes straight into the layer, marked with the agent's
  // channel so that it appears to come from that link's ICE address.
  static void agent_received(void* user, const std::uint8_t* data, std::size_t size) {
    auto* c = static_cast<AgentContext*>(user);
    c->transport->layer_->inject(c->channel, data, size);
  }
  // The layer runs on the transport's clock, which makes its receive times comparable with
  // now_ns().
  static std::uint64_t layer_clock(void* self) { return static_cast<TransportImpl*>(self)->now_ns(); }

  std::uint64_t now_ns() const { return clock_.now_ns(clock_.context); }
  std::uint8_t link_for(const Endpoint& address) const {
    return relay_.is_relay_link(address, local_hosts_) ? kRelay : kDirect;
  }
  void start_settings(ENetPeer* peer) const;
  void connected_settings(ENetPeer* peer) const;
  void remove_peer(std::map<std::uint32_t, Peer>::iterator it);
  void tear_down_agent(Peer& peer);
  IceLinkAgent* agent_of(std::uint32_t id);
  void push_note(IceNote note);
  bool notes_waiting();
  void handle_notes();
  void ice_connected(std::map<std::uint32_t, Peer>::iterator it);
  void handle(const ENetEvent& event);
  void handle_connect(ENetPeer* enet_peer, std::uint32_t data);
  void handle_disconnect(ENetPeer* enet_peer, std::uint32_t data);
  void drain_wake_socket();

  TransportOptions options_;
  TransportClock clock_;
  IceAgentMaker agents_;
  IceServerSet ice_servers_;
  // Cycles through 1 to 254; see ice_create().
  std::uint32_t next_channel_ = 1;
  std::mutex notes_mutex_;
  std::deque<IceNote> notes_;  // GUARDED_BY(notes_mutex_)
  ENetHost* host_ = nullptr;
  DatagramLayer* layer_ = nullptr;
  int wake_socket_ = -1;
  Endpoint bound_;
  // Read once in open(); interfaces that come up later are not added.
  std::vector<std::uint32_t> local_hosts_;
  std::map<std::uint32_t, Peer> peers_;
  std::uint32_t next_id_ = 1;
  // Events wait here, whether raised inside poll() or by calls such as disconnect() between polls,
  // and move to the caller at the end of the next poll().
  std::vector<Event> pending_;
  RelayLink relay_;
};

// Builds the socket, the wake-up socket and the layer in that order. A false return leaves the
// members opened so far in place, and the destructor releases them.
bool TransportImpl::open(std::string& error) {
  const auto bind_host = parse_ipv4(options_.bind_address);
  if (!bind_host) {
    error = "bad bind address '" + options_.bind_address + "' (numeric IPv4)";
    return false;
  }
  ENetAddress requested{*bind_host, options_.port};
  // Cleared first so that an old error from some earlier call does not end up in the message.
  errno = 0;
  host_ = enet_host_create(&requested, options_.peer_slots, kChannels, 0, 0);
  if (host_ == nullptr) {
    const int code = errno;
    error = "cannot open UDP " + options_.bind_address + ":" + std::to_string(options_.port) + ": " +
            std::strerror(code);
    return false;
  }
  // Caps a single incoming packet and the total of undelivered data per peer, so a remote cannot
  // make ENet buffer without limit.
  host_->maximumPacketSize = kMaxDatagram;
  host_->maximumWaitingData = kMaxWaitingData;
  // Lets connections from one address fill every slot, which matters when many peers share an
  // address, for example behind one NAT.
  host_->duplicatePeers = options_.peer_slots;

  // With a requested port of 0 the system picks one, so the real port has to be read back; if that
  // query fails, the requested address is kept.
  ENetAddress bound{};
  if (enet_socket_get_address(host_->socket, &bound) != 0) bound = requested;
  if (bound.host == 0) bound.host = requested.host;
  bound_ = Endpoint{bound.host, bound.port};

  // The wake-up socket is a UDP socket connected to itself on loopback. Anything sent on it
  // becomes readable on it, which ends the wait in poll() from another thread.
  wake_socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in self{};
  self.sin_family = AF_INET;
  self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t self_size = sizeof self;
  // The order matters: bind with port 0 gets a free port, getsockname learns it, and connect then
  // points the socket at itself. Being connected, it also takes no datagrams from other senders.
  if (wake_socket_ < 0 || ::bind(wake_socket_, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
      ::getsockname(wake_socket_, reinterpret_cast<sockaddr*>(&self), &self_size) != 0 ||
      ::connect(wake_socket_, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
      ::fcntl(wake_socket_, F_SETFL, ::fcntl(wake_socket_, F_GETFL) | O_NONBLOCK) != 0) {
    // The text keeps the form of the Windows build; the number is errno.
    error = "cannot open the wake-up socket (WSA error " + std::to_string(errno) + ")";
    return false;
  }

  // From here on the layer can call wake(), so the wake-up socket has to exist already.
  layer_ = DatagramLayer::create(host_->socket, wake_from_layer, this);
  if (layer_ == nullptr) {
    error = "too many transports in this process (8)";
    return false;
  }
  layer_->set_clock(layer_clock, this);

  const Impair& impair = options_.impair;
  if (impair_active(impair)) {
    const Impair installed = make_impair(impair.delay_us, impair.jitter_us, impair.loss_ppm, impair.dup_ppm,
                                         impair.seed);
    layer_->set_impairment(&installed);
    // Logged so that a test run is recognisable and repeatable; a seed of 0 is shown as 1.
    std::fprintf(stderr,
                 "qstl: net: impairment delay_us=%u jitter_us=%u loss_ppm=%u dup_ppm=%u seed=%u (test only)\n",
                 impair.delay_us, impair.jitter_us, impair.loss_ppm, impair.dup_ppm,
                 impair.seed == 0 ? 1u : impair.seed);
  }
  local_hosts_ = list_local_ipv4();
  ice_servers_ = read_ice_servers(options_.ice_servers);
  return true;
}

std::vector<std::string> TransportImpl::local_addresses() {
  if (bound_.host != 0) return {local_address()};
  std::vector<std::string> list;
  for (const std::uint32_t host : local_hosts_) list.push_back(endpoint_text(Endpoint{host, bound_.port}));
  list.push_back("127.0.0.1:" + std::to_string(bound_.port));
  return list;
}

// Applied before an outgoing connection completes, so that the attempt itself already follows the
// configured timeouts.
void TransportImpl::start_settings(ENetPeer* peer) const {
  enet_peer_timeout(peer, kTimeoutLimit, options_.peer_timeout_min_ms, options_.peer_timeout_max_ms);
  enet_peer_ping_interval(peer, kPingIntervalMs);
}

// Repeats the start settings because an accepted peer has not been through connect().
void TransportImpl::connected_settings(ENetPeer* peer) const {
  start_settings(peer);
  // A throttle that never moves: ENet never drops unreliable messages itself.
  enet_peer_throttle_configure(peer, 5000, 0, 0);
  // With an acceleration of 0 the throttle could not climb back by itself, so it is put at full
  // scale by hand.
  peer->packetThrottle = ENET_PEER_PACKET_THROTTLE_SCALE;
}

// Returns an id at once, before anything is known about the remote; success or failure follows as
// an event from poll(). 0 means no attempt was started.
std::uint32_t TransportImpl::connect(const std::string& address, std::int32_t tag) {
  const auto to = parse_endpoint(address);
  // ICE addresses are internal names for agent channels, so a caller may not dial one directly.
  if (!to || is_ice_address(*to)) return 0;
  const ENetAddress enet_address{to->host, to->port};
  ENetPeer* enet_peer = enet_host_connect(host_, &enet_address, kChannels, static_cast<std::uint32_t>(tag));
  if (enet_peer == nullptr) return 0;
  const std::uint32_t id = next_id_++;
  set_peer_id(enet_peer, id);
  start_settings(enet_peer);
  Peer& peer = peers_[id];
  peer.id = id;
  peer.link = link_for(*to);
  peer.enet_peer = enet_peer;
  peer.address = *to;
  peer.connect_data = static_cast<std::uint32_t>(tag);
  return id;
}

// Accepts 1 to kMaxDatagram bytes, and only on an established link. True means ENet has queued the
// message, not that it arrived.
bool TransportImpl::send(std::uint32_t id, bool unreliable, const std::uint8_t* data, std::size_t length,
                         bool flush) {
  if (data == nullptr || length == 0 || length > kMaxDatagram) return false;
  const auto it = peers_.find(id);
  if (it == peers_.end()) return false;
  Peer& peer = it->second;
  if (peer.enet_peer == nullptr || !peer.connected || peer.enet_peer->state != ENET_PEER_STATE_CONNECTED) return false;
  const std::uint8_t channel = unreliable ? 1 : 0;
  ENetPacket* packet =
      enet_packet_create(data, length, unreliable ? ENET_PACKET_FLAG_UNSEQUENCED : ENET_PACKET_FLAG_RELIABLE);
  if (packet == nullptr) return false;
  // ENet owns the packet only once it has been queued. After a failure it is freed here, but not
  // while a queued command still refers to it.
  if (enet_peer_send(peer.enet_peer, channel, packet) != 0) {
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
    return false;
  }
  peer.bytes_sent += length;
  // Without a flush the packet leaves when the next poll() services ENet.
  if (flush) enet_host_flush(host_);
  return true;
}

void TransportImpl::tear_down_agent(Peer& peer) {
  if (peer.agent == nullptr) return;
  peer.agent.reset();
  layer_->set_agent(peer.channel, nullptr);
  // The context goes after the agent, whose callbacks hold a raw pointer to it.
  peer.agent_context.reset();
}

void TransportImpl::remove_peer(std::map<std::uint32_t, Peer>::iterator it) {
  tear_down_agent(it->second);
  // ENet reuses its peer slots and leaves this pointer alone, so a stale id would tie a later
  // connection in the same slot to a removed peer.
  if (it->second.enet_peer != nullptr) it->second.enet_peer->data = nullptr;
  peers_.erase(it);
}

// Null for an unknown id and for a link without ICE alike, so the ice_ calls treat both as failure
// or do nothing.
IceLinkAgent* TransportImpl::agent_of(std::uint32_t id) {
  const auto it = peers_.find(id);
  return it != peers_.end() ? it->second.agent.get() : nullptr;
}

// Reserves a channel and an agent but opens no ENet connection yet; that waits until ICE has
// connected. Returns 0 when no channel is free or no agent can be made.
std::uint32_t TransportImpl::ice_create(bool initiator, std::int32_t tag) {
  std::uint32_t channel = 0;
  for (int tries = 0; tries < 254 && channel == 0; ++tries) {
    const std::uint32_t c = next_channel_;
    // Wraps from 254 to 1: 253 % 254 + 1 is 254, and 254 % 254 + 1 is 1. Because the search goes
    // on after the last channel handed out, a released one is not reused at once, which keeps late
    // datagrams of an old link away from a new one.
    next_channel_ = c % 254 + 1;
    bool used = false;
    for (const auto& [id, peer] : peers_) used = used || (peer.agent != nullptr && peer.channel == c);
    if (!used) channel = c;
  }
  if (channel == 0) return 0;
  const std::uint32_t id = next_id_++;
  // Made before the agent, which keeps its raw pointer. Moving the unique_ptr into the peer later
  // does not move the object, so the pointer stays valid.
  auto context = std::make_unique<AgentContext>(AgentContext{this, id, channel});
  IceAgentConfig config;
  config.servers = ice_servers_;
  config.controlling = initiator;
  if (bound_.host != 0) config.bind_address = ipv4_text(bound_.host);
  // One socket for every agent is not to be had here: each agent gets a
  // port of its own, a single one where a shared port would be used.
  config.single_port = options_.is_host && ice_servers_.turn.empty();
  config.relay_only = options_.ice_relay_only;
  const IceAgentCallbacks callbacks{agent_state, agent_candidate, agent_gathering_done, agent_received,
                                    context.get()};
  std::unique_ptr<IceLinkAgent> agent = agents_.make(config, callbacks, agents_.context);
  if (agent == nullptr) return 0;
  layer_->set_agent(channel, agent.get());
  Peer& peer = peers_[id];
  peer.id = id;
  peer.link = kIce;
  // ENet knows the link by this made-up address, from which handle_connect() recovers the channel.
  peer.address = ice_address(channel);
  peer.connect_data = static_cast<std::uint32_t>(tag);
  peer.initiator = initiator;
  peer.agent = std::move(agent);
  peer.agent_context = std::move(context);
  peer.channel = channel;
  return id;
}

std::string TransportImpl::ice_local_description(std::uint32_t id) {
  IceLinkAgent* agent = agent_of(id);
  if (agent == nullptr) return {};
  std::string text = agent->local_description();
  // In relay-only mode direct candidates are removed here, from the remote description and from
  // single candidates in both directions, so neither side tries a direct path.
  return options_.ice_relay_only ? relay_only_description(text) : text;
}

bool TransportImpl::ice_set_remote_description(std::uint32_t id, const std::string& text) {
  IceLinkAgent* agent = agent_of(id);
  if (agent == nullptr) return false;
  return agent->set_remote_description(options_.ice_relay_only ? relay_only_description(text) : text);
}

bool TransportImpl::ice_add_remote_candidate(std::uint32_t id, const std::string& text) {
  IceLinkAgent* agent = agent_of(id);
  if (agent == nullptr) return false;
  // A candidate ignored on purpose counts as accepted, so the caller does not take the policy for
  // an error.
  if (options_.ice_relay_only && !is_relay_candidate(text)) return true;
  return agent->add_remote_candidate(text);
}

void TransportImpl::ice_remote_done(std::uint32_t id) {
  if (IceLinkAgent* agent = agent_of(id)) agent->set_remote_gathering_done();
}

bool TransportImpl::ice_gather(std::uint32_t id) {
  IceLinkAgent* agent = agent_of(id);
  return agent != nullptr && agent->gather();
}

// The note is queued before the wake-up, so a poll() that wakes finds it. The lock is released
// first, since wake() does not need it.
void TransportImpl::push_note(IceNote note) {
  {
    const std::lock_guard lock(notes_mutex_);
    notes_.push_back(std::move(note));
  }
  wake();
}

bool TransportImpl::notes_waiting() {
  const std::lock_guard lock(notes_mutex_);
  return !notes_.empty();
}

void TransportImpl::handle_notes() {
  std::deque<IceNote> notes;
  {
    const std::lock_guard lock(notes_mutex_);
    // Taking the whole queue in one swap keeps the lock short and lets the handling below run
    // without it, while callbacks go on adding notes for the next round.
    notes.swap(notes_);
  }
  for (IceNote& note : notes) {
    const auto it = peers_.find(note.peer);
    // The peer may have been dropped after its agent queued the note; such notes are discarded.
    if (it == peers_.end() || it->second.agent == nullptr) continue;
    Peer& peer = it->second;
    Event event;
    event.peer = peer.id;
    switch (note.kind) {
      case IceNote::gathering_done:
        event.kind = Event::Kind::ice_gathering_done;
        pending_.push_back(std::move(event));
        break;
      case IceNote::candidate:
        if (options_.ice_relay_only && !is_relay_candidate(note.text)) break;
        event.kind = Event::Kind::ice_candidate;
        event.text = std::move(note.text);
        pending_.push_back(std::move(event));
        break;
      case IceNote::state:
        // An agent can report connected and then completed; the flag lets only the first of them
        // start the link.
        if (note.new_state == IceAgent::connected || note.new_state == IceAgent::completed) {
          if (!peer.ice_connected && !peer.ice_failed) ice_connected(it);
        } else if (note.new_state == IceAgent::failed && !peer.ice_failed) {
          peer.ice_failed = true;
          event.kind = Event::Kind::ice_state;
          event.text = "failed";
          pending_.push_back(std::move(event));
          // Without an ENet link the peer stays for its owner to drop.
          if (peer.enet_peer != nullptr) {
            // A reset gives no ENet event, so the disconnected event is queued by hand. The caller
            // sees "failed" first and "ice failed" after it.
            enet_peer_reset(peer.enet_peer);
            pending_.push_back(disconnected_event(peer.id, "ice failed"));
            // Erases the peer, so neither the iterator nor the reference may be used after this.
            remove_peer(it);
          }
        }
        break;
    }
  }
}

// Reports the link and, on the initiating side only, starts the ENet connection over it. The other
// side waits for that connection in handle_connect(); if both dialled, one link would get two ENet
// peers.
void TransportImpl::ice_connected(std::map<std::uint32_t, Peer>::iterator it) {
  Peer& peer = it->second;
  peer.ice_connected = true;
  std::string local_line;
  std::string remote_line;
  std::string local_address;
  std::string remote_address;
  const bool selected = peer.agent->selected_candidates(local_line, remote_line);
  // Kept for peer_info(), because peer.address holds only the made-up ICE address.
  if (peer.agent->selected_addresses(local_address, remote_address)) peer.remote_text = remote_address;
  std::fprintf(stderr, "qstl: net: ice connected peer=%u local=%s remote=%s\n", peer.id,
               selected ? candidate_type(local_line).c_str() : "?",
               selected ? candidate_type(remote_line).c_str() : "?");
  std::fflush(stderr);
  Event event;
  event.kind = Event::Kind::ice_state;
  event.peer = peer.id;
  event.text = "connected";
  pending_.push_back(std::move(event));
  if (!peer.initiator || peer.enet_peer != nullptr) return;
  const ENetAddress address{peer.address.host, peer.address.port};
  ENetPeer* enet_peer = enet_host_connect(host_, &address, kChannels, peer.connect_data);
  if (enet_peer == nullptr) {
    pending_.push_back(disconnected_event(peer.id, "no free ENet peer"));
    remove_peer(it);
    return;
  }
  set_peer_id(enet_peer, peer.id);
  start_settings(enet_peer);
  peer.enet_peer = enet_peer;
}

// An established link is closed in agreement with the remote, and its event comes later through
// handle_disconnect(). In any other state the peer is reset and removed now, with the event queued
// here.
void TransportImpl::disconnect(std::uint32_t id, std::uint32_t reason) {
  const auto it = peers_.find(id);
  if (it == peers_.end()) return;
  Peer& peer = it->second;
  if (peer.enet_peer != nullptr && peer.connected && peer.enet_peer->state == ENET_PEER_STATE_CONNECTED) {
    peer.local_disconnect = true;
    peer.local_reason = reason;
    enet_peer_disconnect(peer.enet_peer, reason);
    return;
  }
  if (peer.enet_peer != nullptr) enet_peer_reset(peer.enet_peer);
  pending_.push_back(disconnected_event(id, "local data=" + std::to_string(reason)));
  remove_peer(it);
}

// Unlike disconnect(), this queues no event and does not tell the remote; the id is simply unknown
// afterwards.
void TransportImpl::drop(std::uint32_t id) {
  const auto it = peers_.find(id);
  if (it == peers_.end()) return;
  if (it->second.enet_peer != nullptr) enet_peer_reset(it->second.enet_peer);
  remove_peer(it);
}

void TransportImpl::wake() {
  const std::uint8_t one = 1;
  // A full socket already holds a wake-up; EAGAIN is fine.
  (void)::send(wake_socket_, &one, 1, MSG_DONTWAIT | MSG_NOSIGNAL);
}

// Empties the socket completely, so that many wake-ups cost one pass and do not keep later polls
// from waiting.
void TransportImpl::drain_wake_socket() {
  std::uint8_t buffer[64];
  while (::recv(wake_socket_, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
  }
}

// Waits at most timeout_us, then runs notes, due datagrams, relay timers, ENet and control
// datagrams in turn, and hands over all pending events.
void TransportImpl::poll(std::uint32_t timeout_us, std::vector<Event>& out) {
  std::uint64_t now = now_ns();
  // Work that is already at hand must not sit out the timeout, so the wait is skipped.
  if (pending_.empty() && !layer_->has_injected() && !notes_waiting() && timeout_us != 0) {
    // Widened before the multiplication: a timeout above about 4.29 seconds, turned into
    // nanoseconds, would not fit 32 bits.
    std::uint64_t deadline = now + static_cast<std::uint64_t>(timeout_us) * 1000;
    deadline = std::min({deadline, layer_->next_due(), relay_.next_timer()});
    if (deadline > now) {
      // Rounded up to whole milliseconds, since ::poll takes no finer unit: 1,200,000 ns gives 2
      // ms. Rounding down would turn 0.5 ms into 0 and make the caller spin until the deadline.
      const std::uint64_t wait_ms = (deadline - now + 999'999) / 1'000'000;
      pollfd fds[2] = {{host_->socket, POLLIN, 0}, {wake_socket_, POLLIN, 0}};
      ::poll(fds, 2, static_cast<int>(wait_ms));
    }
  }
  // Drained before the notes are read, so a note that arrives after this leaves its byte in the
  // socket and wakes the next poll().
  drain_wake_socket();
  handle_notes();

  // Read again because the wait may have used up most of the timeout, and timers are judged by the
  // present time.
  now = now_ns();
  layer_->flush_due(now);
  relay_.timer_step(now, pending_);

  ENetEvent event;
  // A timeout of 0 keeps ENet from waiting; all waiting is done above, where the wake-up socket
  // can end it.
  for (int i = 0; i < kMaxEventsPerPoll && enet_host_service(host_, &event, 0) > 0; ++i) handle(event);

  now = now_ns();
  Endpoint from;
  std::uint8_t control[64];
  while (const std::size_t size = layer_->read_control(from, control, sizeof control)) {
    relay_.answer(from, control, size, now, pending_);
  }

  // Appended to out, so events the caller already holds there stay.
  for (Event& e : pending_) out.push_back(std::move(e));
  pending_.clear();
}

void TransportImpl::handle(const ENetEvent& event) {
  switch (event.type) {
    case ENET_EVENT_TYPE_CONNECT:
      handle_connect(event.peer, event.data);
      break;
    case ENET_EVENT_TYPE_RECEIVE: {
      const auto it = peers_.find(peer_id_of(event.peer));
      const std::size_t length = event.packet->dataLength;
      // Data from a connection without a known peer, or of a size that send() would not produce,
      // is dropped.
      if (peer_id_of(event.peer) != 0 && it != peers_.end() && length >= 1 && length <= kMaxDatagram) {
        Peer& peer = it->second;
        AddressStats stats;
        Event data;
        data.kind = Event::Kind::data;
        data.peer = peer.id;
        data.unreliable = event.channelID != 0;
        // The arrival time comes from the layer, which saw the datagram, so a late poll() does not
        // distort it. It is the latest receive time for the address, so messages read together may
        // share one; without statistics the present time is used.
        data.time = static_cast<std::int64_t>(
            layer_->address_stats(peer.address, stats) && stats.last_receive_ns != 0 ? stats.last_receive_ns
                                                                                      : now_ns());
        data.data.assign(event.packet->data, event.packet->data + length);
        peer.bytes_received += length;
        pending_.push_back(std::move(data));
      }
      // ENet hands the packet over with the event, so it is freed here whether or not it was
      // delivered.
      enet_packet_destroy(event.packet);
      break;
    }
    case ENET_EVENT_TYPE_DISCONNECT:
      handle_disconnect(event.peer, event.data);
      break;
    case ENET_EVENT_TYPE_NONE:
      break;
  }
}

// Three cases end here: a connection this side opened, known by its id; one arriving over an ICE
// channel, matched to the waiting link; and a new direct or relayed one, which gets a fresh peer
// if this transport is a host.
void TransportImpl::handle_connect(ENetPeer* enet_peer, std::uint32_t data) {
  const std::uint32_t known = peer_id_of(enet_peer);
  auto it = known != 0 ? peers_.find(known) : peers_.end();
  const Endpoint remote{enet_peer->address.host, enet_peer->address.port};
  if (it == peers_.end() && is_ice_address(remote)) {
    // The ICE link of that channel that waits for its connection, with the
    // connect data it expects (0: any).
    const std::uint32_t channel = ice_channel(remote);
    it = std::find_if(peers_.begin(), peers_.end(),
                      [channel](const auto& entry) { return entry.second.agent != nullptr && entry.second.channel == channel; });
    // Refuses a second ENet connection on a link that has one, and one whose connect data differs
    // from the expected tag.
    if (it == peers_.end() || it->second.enet_peer != nullptr ||
        (it->second.connect_data != 0 && it->second.connect_data != data)) {
      enet_peer->data = nullptr;
      enet_peer_reset(enet_peer);
      return;
    }
    it->second.enet_peer = enet_peer;
    // A link created with tag 0 takes over the remote's data, so the connected event reports the
    // tag actually used.
    if (it->second.connect_data == 0) it->second.connect_data = data;
  }
  if (it == peers_.end()) {
    // An unasked connection on a transport that does not listen is reset
    // unheard.
    if (!options_.is_host) {
      enet_peer->data = nullptr;
      enet_peer_reset(enet_peer);
      return;
    }
    const std::uint32_t id = next_id_++;
    Peer& peer = peers_[id];
    peer.id = id;
    peer.link = link_for(remote);
    peer.enet_peer = enet_peer;
    peer.address = remote;
    peer.connect_data = data;
    it = peers_.find(id);
  }
  Peer& peer = it->second;
  set_peer_id(enet_peer, peer.id);
  peer.connected = true;
  connected_settings(enet_peer);
  Event connected;
  connected.kind = Event::Kind::connected;
  connected.peer = peer.id;
  connected.tag = peer.connect_data;
  pending_.push_back(std::move(connected));
}

// Turns ENet's single disconnect event into a text that tells apart a local close, a remote close,
// a timeout and an attempt that never connected, then removes the peer.
void TransportImpl::handle_disconnect(ENetPeer* enet_peer, std::uint32_t data) {
  const std::uint32_t id = peer_id_of(enet_peer);
  enet_peer->data = nullptr;
  const auto it = id != 0 ? peers_.find(id) : peers_.end();
  if (it == peers_.end()) return;
  Peer& peer = it->second;
  // ENet has already released its side, so remove_peer() must not touch that slot again.
  peer.enet_peer = nullptr;
  std::string text;
  if (peer.local_disconnect) {
    text = "local data=" + std::to_string(peer.local_reason);
  } else if (peer.connected && data != 0) {
    text = "remote data=" + std::to_string(data);
  } else if (peer.connected) {
    AddressStats stats;
    const std::uint64_t now = now_ns();
    // ENet reports data 0 both for a timeout and for a remote close with reason 0. Traffic
    // decides: a datagram 0.5 s ago gives "remote data=0", while silence for 5 s gives "timeout".
    const bool recent = layer_->address_stats(peer.address, stats) && stats.last_receive_ns != 0 &&
                        now - stats.last_receive_ns < kRecentReceiveNs;
    text = recent ? "remote data=0" : "timeout";
  } else {
    text = "connect failed";
  }
  pending_.push_back(disconnected_event(id, std::move(text)));
  remove_peer(it);
}

bool TransportImpl::peer_info(std::uint32_t id, PeerInfo& info) {
  const auto it = peers_.find(id);
  if (it == peers_.end()) return false;
  const Peer& peer = it->second;
  info = PeerInfo{};
  info.path = peer.link;
  if (peer.link == kIce) {
    // Shows "-" until ICE has connected and the agent has named the selected remote address.
    info.description = "ice " + (peer.remote_text.empty() ? std::string("-") : peer.remote_text);
  } else if (peer.link == kRelay) {
    info.description = "relay " + endpoint_text(peer.address);
  } else {
    info.description = endpoint_text(peer.address);
  }
  if (peer.enet_peer != nullptr) {
    // ENet keeps round-trip times in milliseconds, so 40 becomes 40,000 microseconds.
    info.rtt_us = peer.enet_peer->roundTripTime * 1000;
    info.rtt_var_us = peer.enet_peer->roundTripTimeVariance * 1000;
    // ENet's loss is a fraction of 65,536, so 32,768 becomes 500,000 ppm. The product is formed in
    // 64 bits because it would overflow 32.
    info.loss_ppm = static_cast<std::uint64_t>(peer.enet_peer->packetLoss) * 1'000'000 / ENET_PEER_PACKET_LOSS_SCALE;
  }
  info.bytes_sent = peer.bytes_sent;
  info.bytes_received = peer.bytes_received;
  AddressStats stats;
  layer_->address_stats(peer.address, stats);
  // These count the layer's datagrams for the address, including ENet's own traffic, while the
  // byte counts above cover message payload only.
  info.packets_sent = stats.sent;
  info.packets_received = stats.received;
  info.packets_lost = stats.dropped;
  return true;
}

}  // namespace

std::unique_ptr<Transport> create_udp_transport(const TransportOptions& options, std::string& error,
                                                TransportClock clock, IceAgentMaker agents) {
  // ENet must be initialised before a host is created; later transports in the process skip the
  // step.
  start_up_once();
  auto transport = std::make_unique<TransportImpl>(options, clock, agents);
  // On failure the unique_ptr destroys the half-open transport, which closes what open() had
  // opened, and error holds the reason.
  if (!transport->open(error)) return nullptr;
  return transport;
}

}  // namespace qstl::net
