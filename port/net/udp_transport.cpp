// The UDP transport: ENet peers over one socket, under the datagram layer,
// with the relay link, punch probes and the wake-up socket.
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

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "qstl/net/datagram_layer.h"
#include "qstl/net/endpoint.h"
#include "qstl/net/impair.h"
#include "qstl/net/relay_link.h"

namespace qstl::net {
namespace {

constexpr std::size_t kChannels = 2;
constexpr std::uint32_t kPingIntervalMs = 250;
constexpr std::uint32_t kTimeoutLimit = 32;
constexpr int kMaxEventsPerPoll = 100'000;
constexpr std::uint64_t kRecentReceiveNs = 2'000'000'000;
constexpr std::size_t kMaxWaitingData = 65536;

// Link kinds as peer_info reports them.
enum : std::uint8_t { kDirect = 0, kIce = 1, kRelay = 2 };

std::uint64_t steady_ns(void*) {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

void start_up_once() {
  static std::once_flag once;
  std::call_once(once, [] { enet_initialize(); });
}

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
  std::vector<std::uint32_t> hosts;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return hosts;
  for (const ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
    if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET) continue;
    if ((it->ifa_flags & IFF_UP) == 0 || (it->ifa_flags & IFF_LOOPBACK) != 0) continue;
    sockaddr_in address{};
    std::memcpy(&address, it->ifa_addr, sizeof address);
    const std::uint32_t host = address.sin_addr.s_addr;
    bool known = false;
    for (const std::uint32_t seen : hosts) known = known || seen == host;
    if (!known) hosts.push_back(host);
  }
  freeifaddrs(list);
  return hosts;
}

class TransportImpl final : public Transport {
 public:
  TransportImpl(const TransportOptions& options, TransportClock clock)
      : options_(options),
        clock_(clock.now_ns != nullptr ? clock : TransportClock{steady_ns, nullptr}),
        relay_([this](const Endpoint& to, const std::uint8_t* data, std::size_t size) {
          layer_->send_to(to, data, size);
        }) {
    if (options_.peer_slots == 0) options_.peer_slots = 1;
  }

  ~TransportImpl() override {
    // The layer leaves the registry before ENet closes the socket, whose
    // descriptor the system may hand out again at once.
    DatagramLayer::destroy(layer_);
    layer_ = nullptr;
    if (host_ != nullptr) enet_host_destroy(host_);
    if (wake_socket_ >= 0) ::close(wake_socket_);
  }

  bool open(std::string& error);

  std::string local_address() override { return endpoint_text(bound_); }
  std::vector<std::string> local_addresses() override;
  std::uint32_t connect(const std::string& address, std::int32_t tag) override;
  void punch(const std::string& address, std::int32_t count) override { relay_.probe(address, count, now_ns()); }
  void set_relay(const std::string& address, const std::array<std::uint8_t, 16>& token) override {
    relay_.set_relay(address, token, now_ns(), pending_);
  }
  // ICE links are made by the ICE layer; without it no agent exists.
  std::uint32_t ice_create(bool, std::int32_t) override { return 0; }
  std::string ice_local_description(std::uint32_t) override { return {}; }
  bool ice_set_remote_description(std::uint32_t, const std::string&) override { return false; }
  bool ice_add_remote_candidate(std::uint32_t, const std::string&) override { return false; }
  void ice_remote_done(std::uint32_t) override {}
  bool ice_gather(std::uint32_t) override { return false; }
  bool send(std::uint32_t peer, bool unreliable, const std::uint8_t* data, std::size_t length, bool flush) override;
  void disconnect(std::uint32_t peer, std::uint32_t reason) override;
  void drop(std::uint32_t peer) override;
  void poll(std::uint32_t timeout_us, std::vector<Event>& out) override;
  void wake() override;
  bool peer_info(std::uint32_t peer, PeerInfo& info) override;

 private:
  struct Peer {
    std::uint32_t id = 0;
    std::uint8_t link = kDirect;
    ENetPeer* enet_peer = nullptr;
    Endpoint address;
    bool connected = false;
    std::uint32_t connect_data = 0;
    bool local_disconnect = false;
    std::uint32_t local_reason = 0;
    std::uint32_t channel = 0;  // ICE links only
    std::string remote_text;    // ICE links only
    std::uint64_t bytes_sent = 0;
    std::uint64_t bytes_received = 0;
  };

  static void wake_from_layer(void* self) { static_cast<TransportImpl*>(self)->wake(); }
  static std::uint64_t layer_clock(void* self) { return static_cast<TransportImpl*>(self)->now_ns(); }

  std::uint64_t now_ns() const { return clock_.now_ns(clock_.context); }
  std::uint8_t link_for(const Endpoint& address) const {
    return relay_.is_relay_link(address, local_hosts_) ? kRelay : kDirect;
  }
  void start_settings(ENetPeer* peer) const;
  void connected_settings(ENetPeer* peer) const;
  void remove_peer(std::map<std::uint32_t, Peer>::iterator it);
  void handle(const ENetEvent& event);
  void handle_connect(ENetPeer* enet_peer, std::uint32_t data);
  void handle_disconnect(ENetPeer* enet_peer, std::uint32_t data);
  void drain_wake_socket();

  TransportOptions options_;
  TransportClock clock_;
  ENetHost* host_ = nullptr;
  DatagramLayer* layer_ = nullptr;
  int wake_socket_ = -1;
  Endpoint bound_;
  std::vector<std::uint32_t> local_hosts_;
  std::map<std::uint32_t, Peer> peers_;
  std::uint32_t next_id_ = 1;
  std::vector<Event> pending_;
  RelayLink relay_;
};

bool TransportImpl::open(std::string& error) {
  const auto bind_host = parse_ipv4(options_.bind_address);
  if (!bind_host) {
    error = "bad bind address '" + options_.bind_address + "' (numeric IPv4)";
    return false;
  }
  ENetAddress requested{*bind_host, options_.port};
  errno = 0;
  host_ = enet_host_create(&requested, options_.peer_slots, kChannels, 0, 0);
  if (host_ == nullptr) {
    const int code = errno;
    error = "cannot open UDP " + options_.bind_address + ":" + std::to_string(options_.port) + ": " +
            std::strerror(code);
    return false;
  }
  host_->maximumPacketSize = kMaxDatagram;
  host_->maximumWaitingData = kMaxWaitingData;
  host_->duplicatePeers = options_.peer_slots;

  ENetAddress bound{};
  if (enet_socket_get_address(host_->socket, &bound) != 0) bound = requested;
  if (bound.host == 0) bound.host = requested.host;
  bound_ = Endpoint{bound.host, bound.port};

  wake_socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in self{};
  self.sin_family = AF_INET;
  self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t self_size = sizeof self;
  if (wake_socket_ < 0 || ::bind(wake_socket_, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
      ::getsockname(wake_socket_, reinterpret_cast<sockaddr*>(&self), &self_size) != 0 ||
      ::connect(wake_socket_, reinterpret_cast<sockaddr*>(&self), sizeof self) != 0 ||
      ::fcntl(wake_socket_, F_SETFL, ::fcntl(wake_socket_, F_GETFL) | O_NONBLOCK) != 0) {
    // The text keeps the form of the Windows build; the number is errno.
    error = "cannot open the wake-up socket (WSA error " + std::to_string(errno) + ")";
    return false;
  }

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
    std::fprintf(stderr,
                 "qstl: net: impairment delay_us=%u jitter_us=%u loss_ppm=%u dup_ppm=%u seed=%u (test only)\n",
                 impair.delay_us, impair.jitter_us, impair.loss_ppm, impair.dup_ppm,
                 impair.seed == 0 ? 1u : impair.seed);
  }
  local_hosts_ = list_local_ipv4();
  return true;
}

std::vector<std::string> TransportImpl::local_addresses() {
  if (bound_.host != 0) return {local_address()};
  std::vector<std::string> list;
  for (const std::uint32_t host : local_hosts_) list.push_back(endpoint_text(Endpoint{host, bound_.port}));
  list.push_back("127.0.0.1:" + std::to_string(bound_.port));
  return list;
}

void TransportImpl::start_settings(ENetPeer* peer) const {
  enet_peer_timeout(peer, kTimeoutLimit, options_.peer_timeout_min_ms, options_.peer_timeout_max_ms);
  enet_peer_ping_interval(peer, kPingIntervalMs);
}

void TransportImpl::connected_settings(ENetPeer* peer) const {
  start_settings(peer);
  // A throttle that never moves: ENet never drops unreliable messages itself.
  enet_peer_throttle_configure(peer, 5000, 0, 0);
  peer->packetThrottle = ENET_PEER_PACKET_THROTTLE_SCALE;
}

std::uint32_t TransportImpl::connect(const std::string& address, std::int32_t tag) {
  const auto to = parse_endpoint(address);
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
  if (enet_peer_send(peer.enet_peer, channel, packet) != 0) {
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
    return false;
  }
  peer.bytes_sent += length;
  if (flush) enet_host_flush(host_);
  return true;
}

void TransportImpl::remove_peer(std::map<std::uint32_t, Peer>::iterator it) {
  if (it->second.enet_peer != nullptr) it->second.enet_peer->data = nullptr;
  peers_.erase(it);
}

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

void TransportImpl::drain_wake_socket() {
  std::uint8_t buffer[64];
  while (::recv(wake_socket_, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
  }
}

void TransportImpl::poll(std::uint32_t timeout_us, std::vector<Event>& out) {
  std::uint64_t now = now_ns();
  if (pending_.empty() && !layer_->has_injected() && timeout_us != 0) {
    std::uint64_t deadline = now + static_cast<std::uint64_t>(timeout_us) * 1000;
    deadline = std::min({deadline, layer_->next_due(), relay_.next_timer()});
    if (deadline > now) {
      const std::uint64_t wait_ms = (deadline - now + 999'999) / 1'000'000;
      pollfd fds[2] = {{host_->socket, POLLIN, 0}, {wake_socket_, POLLIN, 0}};
      ::poll(fds, 2, static_cast<int>(wait_ms));
    }
  }
  drain_wake_socket();

  now = now_ns();
  layer_->flush_due(now);
  relay_.timer_step(now, pending_);

  ENetEvent event;
  for (int i = 0; i < kMaxEventsPerPoll && enet_host_service(host_, &event, 0) > 0; ++i) handle(event);

  now = now_ns();
  Endpoint from;
  std::uint8_t control[64];
  while (const std::size_t size = layer_->read_control(from, control, sizeof control)) {
    relay_.answer(from, control, size, now, pending_);
  }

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
      if (peer_id_of(event.peer) != 0 && it != peers_.end() && length >= 1 && length <= kMaxDatagram) {
        Peer& peer = it->second;
        AddressStats stats;
        Event data;
        data.kind = Event::Kind::data;
        data.peer = peer.id;
        data.unreliable = event.channelID != 0;
        data.time = static_cast<std::int64_t>(
            layer_->address_stats(peer.address, stats) && stats.last_receive_ns != 0 ? stats.last_receive_ns
                                                                                      : now_ns());
        data.data.assign(event.packet->data, event.packet->data + length);
        peer.bytes_received += length;
        pending_.push_back(std::move(data));
      }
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

void TransportImpl::handle_connect(ENetPeer* enet_peer, std::uint32_t data) {
  const std::uint32_t known = peer_id_of(enet_peer);
  auto it = known != 0 ? peers_.find(known) : peers_.end();
  const Endpoint remote{enet_peer->address.host, enet_peer->address.port};
  if (it == peers_.end()) {
    // ICE links attach their ENet connection here once the ICE layer makes
    // them; a connection from an ICE address that no link waits for, or an
    // unasked one on a transport that does not listen, is reset unheard.
    if (is_ice_address(remote) || !options_.is_host) {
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

void TransportImpl::handle_disconnect(ENetPeer* enet_peer, std::uint32_t data) {
  const std::uint32_t id = peer_id_of(enet_peer);
  enet_peer->data = nullptr;
  const auto it = id != 0 ? peers_.find(id) : peers_.end();
  if (it == peers_.end()) return;
  Peer& peer = it->second;
  peer.enet_peer = nullptr;
  std::string text;
  if (peer.local_disconnect) {
    text = "local data=" + std::to_string(peer.local_reason);
  } else if (peer.connected && data != 0) {
    text = "remote data=" + std::to_string(data);
  } else if (peer.connected) {
    AddressStats stats;
    const std::uint64_t now = now_ns();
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
    info.description = "ice " + (peer.remote_text.empty() ? std::string("-") : peer.remote_text);
  } else if (peer.link == kRelay) {
    info.description = "relay " + endpoint_text(peer.address);
  } else {
    info.description = endpoint_text(peer.address);
  }
  if (peer.enet_peer != nullptr) {
    info.rtt_us = peer.enet_peer->roundTripTime * 1000;
    info.rtt_var_us = peer.enet_peer->roundTripTimeVariance * 1000;
    info.loss_ppm = static_cast<std::uint64_t>(peer.enet_peer->packetLoss) * 1'000'000 / ENET_PEER_PACKET_LOSS_SCALE;
  }
  info.bytes_sent = peer.bytes_sent;
  info.bytes_received = peer.bytes_received;
  AddressStats stats;
  layer_->address_stats(peer.address, stats);
  info.packets_sent = stats.sent;
  info.packets_received = stats.received;
  info.packets_lost = stats.dropped;
  return true;
}

}  // namespace

std::unique_ptr<Transport> create_udp_transport(const TransportOptions& options, std::string& error,
                                                TransportClock clock) {
  start_up_once();
  auto transport = std::make_unique<TransportImpl>(options, clock);
  if (!transport->open(error)) return nullptr;
  return transport;
}

}  // namespace qstl::net
