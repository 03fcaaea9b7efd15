// File: qstl/net/transport.h
//
// The datagram transport between the machines of an online match: the
// abstract `Transport`, the `Event` records it reports through `poll`, the
// per-peer figures of `peer_info`, and the records that configure a
// transport (impairment settings, ICE servers, factory options, link modes).
//
// Peers are named by identifiers the transport assigns (0 never names a
// peer and is the failure result of every operation that creates one).
// Datagrams are 1 to 1,200 bytes on a reliable channel (complete and in
// order while the link lives) or an unreliable one (may be lost, duplicated
// or reordered). Times are signed 64-bit ns of the host's monotonic clock.
//
// Threads: every operation but `wake` runs on the one network worker that
// owns the transport; `wake` may come from any thread. An implementation
// that shares state with other threads guards that state itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qstl::net {

// 1,200 bytes: the largest datagram a transport accepts.
inline constexpr std::size_t kMaxDatagram = 1200;

// One happening on a transport, moved into the caller's list by `poll`.
struct Event {
  enum class Kind : std::uint8_t {
    connected = 0,           // peer, tag: the link is open, sends may start
    disconnected = 1,        // peer, text: the link is gone, text is the reason
    data = 2,                // peer, unreliable, time, data: one datagram
    ice_candidate = 3,       // peer, text: a local candidate line to signal
    ice_gathering_done = 4,  // peer: local candidate gathering finished
    ice_state = 5,           // peer, text: "connected" or "failed"
    relay_address = 6,       // text, address: the relay allocation is ready
    error = 7,               // text: a transport-wide failure message
  };

  Kind kind = Kind::connected;
  std::uint32_t peer = 0;  // 0 for transport-wide events
  bool unreliable = false;
  std::uint32_t tag = 0;   // for `connected`: the connecting side's tag
  std::int64_t time = 0;   // for `data`: receive time; 0 when not stamped
  std::vector<std::uint8_t> data;
  std::string text;
  std::string address;
};

// What a transport knows of one link; a field it cannot measure is 0.
struct PeerInfo {
  std::uint8_t path = 0;  // 0 direct, 1 ICE, 2 relay
  std::string description;  // address text, "ice <pair>" or "relay <address>"
  std::uint32_t rtt_us = 0;
  std::uint32_t rtt_var_us = 0;
  std::uint64_t loss_ppm = 0;
  std::uint64_t bytes_sent = 0;
  std::uint64_t bytes_received = 0;
  // Packet counters: in-process, packets sent, received and lost to the
  // simulated loss; over UDP, the impairment layer's counters for the peer.
  std::uint64_t packets_sent = 0;
  std::uint64_t packets_received = 0;
  std::uint64_t packets_lost = 0;
};

// Simulated network trouble for tests ("--net-impair"): a base delay plus
// random jitter for every datagram, unreliable datagrams lost or duplicated
// in parts per million, and the seed of the transport's generator.
struct Impair {
  std::uint32_t delay_us = 0;
  std::uint32_t jitter_us = 0;
  std::uint32_t loss_ppm = 0;
  std::uint32_t dup_ppm = 0;
  std::uint32_t seed = 1;  // never 0: a 0 is taken as 1
};

// One STUN or TURN server named by the lobby; exactly one URL an entry.
struct IceServer {
  std::string url;
  std::string username;    // empty when absent
  std::string credential;  // empty when absent
};

// How links are made: chosen automatically, or only directly, through ICE
// or through the lobby's relay ("auto", "direct", "ice", "relay"). The values
// 1 to 3 also name the kind of an established link.
enum class LinkMode : std::uint8_t { automatic = 0, direct = 1, ice = 2, relay = 3 };
// How a transport reaches one peer, as `PeerInfo::path` reports it.
enum class LinkKind : std::uint8_t { direct = 0, ice = 1, relay = 2 };

// What the real transport's factory is given.
struct TransportOptions {
  bool is_host = false;
  std::uint16_t peer_slots = 8;          // the session gives 8 on the host, 2 on a guest
  std::string bind_address = "0.0.0.0";  // numeric IPv4
  std::uint16_t port = 0;                // 0: any free port
  Impair impair{0, 0, 0, 0, 1};
  std::vector<IceServer> ice_servers;
  bool ice_relay_only = false;
  std::uint32_t peer_timeout_min_ms = 5000;
  std::uint32_t peer_timeout_max_ms = 10000;
};

// The datagram transport. Operations never throw; failures are results.
class Transport {
 public:
  virtual ~Transport();

  // This transport's address as others would connect to it.
  virtual std::string local_address() = 0;
  // Every address under which this machine may be reached.
  virtual std::vector<std::string> local_addresses() = 0;
  // Starts a link and returns its identifier at once, 0 for an address that
  // cannot be used. The link is usable after its `connected` event; `tag`
  // reaches both sides' `connected` events.
  virtual std::uint32_t connect(const std::string& address, std::int32_t tag) = 0;
  // Sends up to `count` NAT-opening probes to `address`; nothing for a
  // count of 0 or less or an unusable address.
  virtual void punch(const std::string& address, std::int32_t count) = 0;
  // Switches to the lobby's relay; an unusable address gives an `error`.
  virtual void set_relay(const std::string& address, const std::array<std::uint8_t, 16>& token) = 0;
  // Creates an ICE agent; returns its peer identifier, 0 on failure.
  virtual std::uint32_t ice_create(bool controlling, std::int32_t tag) = 0;
  // The agent's local description for the remote side; empty when none.
  virtual std::string ice_local_description(std::uint32_t peer) = 0;
  virtual bool ice_set_remote_description(std::uint32_t peer, const std::string& text) = 0;
  virtual bool ice_add_remote_candidate(std::uint32_t peer, const std::string& text) = 0;
  // The remote side finished gathering its candidates.
  virtual void ice_remote_done(std::uint32_t peer) = 0;
  // Starts gathering local candidates (`ice_candidate` events, then
  // `ice_gathering_done`); false when gathering did not start.
  virtual bool ice_gather(std::uint32_t peer) = 0;
  // Queues one datagram of 1 to 1,200 bytes; false, with nothing sent, for
  // another length, a null payload, an unknown peer or a link not open.
  // `flush` puts everything queued on the wire now.
  virtual bool send(std::uint32_t peer, bool unreliable, const std::uint8_t* data, std::size_t length,
                    bool flush) = 0;
  // Closes the link in order; both sides get `disconnected`. The reason
  // travels to the remote side where the transport can carry it.
  virtual void disconnect(std::uint32_t peer, std::uint32_t reason) = 0;
  // Forgets the peer without telling it and without a local event.
  virtual void drop(std::uint32_t peer) = 0;
  // Waits at most `timeout_us` (0: no wait) for something to happen, then
  // appends every pending event in the order they became due. A `wake`
  // ends the wait early.
  virtual void poll(std::uint32_t timeout_us, std::vector<Event>& out) = 0;
  // Makes a waiting `poll`, or the next one, return promptly. Any thread.
  virtual void wake() = 0;
  // Fills `info` for a known peer; false for an unknown one.
  virtual bool peer_info(std::uint32_t peer, PeerInfo& info) = 0;
};

}  // namespace qstl::net
