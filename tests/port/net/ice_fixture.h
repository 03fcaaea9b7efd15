// Transports for ICE tests on 127.0.0.1, and a pump that plays the lobby:
// it polls both sides and hands each side's candidates and end of
// gathering to the other as they appear.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "qstl/net/udp_transport.h"

namespace ice_test {

using qstl::net::Event;
using qstl::net::Transport;
using qstl::net::TransportOptions;

// The clock's starting point is arbitrary, so only the difference between two readings means
// anything.
inline std::int64_t steady_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The host gets 8 peer slots and the guest 2. The short timeouts let a lost peer show within a
// test's patience.
inline TransportOptions loopback(bool host) {
  TransportOptions options;
  options.is_host = host;
  options.peer_slots = host ? 8 : 2;
  options.bind_address = "127.0.0.1";
  options.peer_timeout_min_ms = 200;
  options.peer_timeout_max_ms = 400;
  return options;
}

// A failed creation is reported with the transport's own error text, but null is still returned,
// because ASSERT cannot be used in a function that returns a value.
inline std::unique_ptr<Transport> make(const TransportOptions& options, qstl::net::IceAgentMaker agents = {}) {
  std::string error;
  auto transport = qstl::net::create_udp_transport(options, error, {}, agents);
  EXPECT_NE(transport, nullptr) << error;
  return transport;
}

// One ICE link between a guest (initiator) and a host (responder).
struct IcePair {
  std::unique_ptr<Transport> guest;
  std::unique_ptr<Transport> host;
  // Each id belongs to its own transport: `guest_peer` is the link as the guest knows it,
  // `host_peer` the same link on the host. 0 means that none was created.
  std::uint32_t guest_peer = 0;
  std::uint32_t host_peer = 0;
  std::vector<Event> guest_events;  // everything seen, in order
  std::vector<Event> host_events;
  bool forward = true;              // hand candidates over as they appear

  // The session's calling order: the guest's description first, the
  // host's answer, then both gather.
  void start(std::uint32_t guest_data, std::uint32_t host_data) {
    guest_peer = guest->ice_create(true, guest_data);
    // A failed assertion leaves only this method, so the caller's test continues after it.
    ASSERT_NE(guest_peer, 0u);
    const std::string offer = guest->ice_local_description(guest_peer);
    ASSERT_FALSE(offer.empty());
    host_peer = host->ice_create(false, host_data);
    ASSERT_NE(host_peer, 0u);
    ASSERT_TRUE(host->ice_set_remote_description(host_peer, offer)) << offer;
    const std::string answer = host->ice_local_description(host_peer);
    ASSERT_TRUE(guest->ice_set_remote_description(guest_peer, answer)) << answer;
    // Gathering comes last, so that both peers exist and know each other's description before the
    // first candidate is handed over.
    ASSERT_TRUE(guest->ice_gather(guest_peer));
    ASSERT_TRUE(host->ice_gather(host_peer));
  }

  // The guest is polled first, and each side may wait up to `wait_us`, so one round can take twice
  // that long.
  void poll_once(std::uint32_t wait_us = 1000) {
    step(*guest, guest_events, *host, host_peer, wait_us);
    step(*host, host_events, *guest, guest_peer, wait_us);
  }

  bool until(const std::function<bool()>& done, int ms = 5000) {
    const std::int64_t end = steady_ms() + ms;
    // The condition is tested before the clock, so a result that arrives in the last round still
    // counts.
    while (!done()) {
      if (steady_ms() > end) return false;
      poll_once();
    }
    return true;
  }

  // Gives the first match, and peer 0 matches any peer. The pointer leads into the vector, so the
  // next poll that adds events may invalidate it.
  static const Event* find(const std::vector<Event>& events, Event::Kind kind, std::uint32_t peer = 0) {
    for (const Event& e : events) {
      if (e.kind == kind && (peer == 0 || e.peer == peer)) return &e;
    }
    return nullptr;
  }
  static std::size_t count(const std::vector<Event>& events, Event::Kind kind) {
    std::size_t n = 0;
    for (const Event& e : events) n += e.kind == kind ? 1 : 0;
    return n;
  }
  bool both_connected() const {
    return find(guest_events, Event::Kind::connected) != nullptr && find(host_events, Event::Kind::connected) != nullptr;
  }

 private:
  void step(Transport& side, std::vector<Event>& seen, Transport& other, std::uint32_t other_peer,
            std::uint32_t wait_us) {
    std::vector<Event> fresh;
    side.poll(wait_us, fresh);
    for (Event& e : fresh) {
      if (forward && e.kind == Event::Kind::ice_candidate) {
        EXPECT_TRUE(other.ice_add_remote_candidate(other_peer, e.text)) << e.text;
      } else if (forward && e.kind == Event::Kind::ice_gathering_done) {
        other.ice_remote_done(other_peer);
      }
      // The event is moved only after it was forwarded, since the move may empty its text.
      seen.push_back(std::move(e));
    }
  }
};

}  // namespace ice_test
