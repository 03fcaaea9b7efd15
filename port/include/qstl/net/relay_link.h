// File: qstl/net/relay_link.h
//
// The transport's link to the lobby's UDP relay, and its hole-punch probes.
// Both use small control datagrams that begin with "QSRL", version 1, then a
// type byte and two reserved bytes (big-endian throughout):
//   1 registration (24 bytes: the 16-byte token at offset 8), client → relay
//   2 answer (18 bytes: role 0 host or 1 guest, the guest's forward port,
//     address family 4, the client's public IPv4 address and port)
//   3 error (9 bytes: a code), relay → client
//   4 probe (16 bytes: an 8-byte nonce), client → peer
//
// Registration goes out every 250 ms until the relay answers, for at most
// 5 s, then every 15 s as a keep-alive. Probes go out 20 ms apart. The
// relay's outcome reaches the session as `relay_address` (role text, public
// address) and `error` events. The token travels in the clear; it is never
// written to any log.
//
// Everything runs on the transport's owner thread with explicit times in
// steady-clock nanoseconds.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "qstl/net/endpoint.h"
#include "qstl/net/transport.h"

namespace qstl::net {

class RelayLink {
 public:
  using Token = std::array<std::uint8_t, 16>;
  using SendFn = std::function<void(const Endpoint& to, const std::uint8_t* data, std::size_t size)>;

  static constexpr std::uint64_t kAnswerWithinNs = 5'000'000'000;
  static constexpr std::uint64_t kRetryNs = 250'000'000;
  static constexpr std::uint64_t kKeepAliveNs = 15'000'000'000;
  static constexpr std::uint64_t kProbeGapNs = 20'000'000;

  explicit RelayLink(SendFn send);

  // Starts registration at `relay` (address text); a text that does not
  // parse queues an `error` event and leaves the state as it was.
  void set_relay(const std::string& relay, const Token& token, std::uint64_t now_ns, std::vector<Event>& pending);
  // Queues `count` probes to a real address; nothing for a count of 0 or
  // less, a text that does not parse or an ICE address. The first probe
  // leaves at once, with whatever else the timers have due.
  void probe(const std::string& address, std::int32_t count, std::uint64_t now_ns, std::vector<Event>& pending);
  // Sends what is due at `now_ns`.
  void timer_step(std::uint64_t now_ns, std::vector<Event>& pending);
  // The earliest time something is due; all ones when nothing is.
  std::uint64_t next_timer() const;
  // One set-aside control datagram from `from`.
  void answer(const Endpoint& from, const std::uint8_t* data, std::size_t size, std::uint64_t now_ns,
              std::vector<Event>& pending);
  // Whether a link to or from `address` runs through the relay.
  bool is_relay_link(const Endpoint& address, const std::vector<std::uint32_t>& local_hosts) const;

  bool active() const { return active_; }
  bool registered() const { return registered_; }

 private:
  struct Probe {
    Endpoint to;
    std::int32_t remaining;
    std::uint64_t next_ns;
  };

  void send_registration();

  SendFn send_;
  std::mt19937_64 random_;

  bool active_ = false;
  bool registered_ = false;
  Endpoint relay_;
  Token token_{};
  std::uint64_t deadline_ns_ = 0;
  std::uint64_t next_send_ns_ = 0;
  bool guest_ = false;
  std::string role_text_;
  std::string public_text_;
  Endpoint forward_;
  bool forward_valid_ = false;

  std::vector<Probe> probes_;
};

// The relay's error code as text ("unknown token", "session closed",
// "quota", "no free port", else "unknown error").
const char* relay_error_text(std::uint32_t code);

}  // namespace qstl::net
