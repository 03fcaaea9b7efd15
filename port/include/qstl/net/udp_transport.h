// File: qstl/net/udp_transport.h
//
// The real transport: ENet over one UDP socket with two channels per peer
// (0 reliable, 1 unsequenced), a datagram layer under ENet's socket, the
// relay link and punch probes, and a wake-up socket that lets any thread end
// a wait in `poll`.
//
// With `is_host` set the transport accepts any ENet connection that arrives;
// the session authenticates its peers itself. Peer traffic is plain UDP.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "qstl/net/ice_agent.h"
#include "qstl/net/transport.h"

namespace qstl::net {

// The clock a transport reads, steady-clock nanoseconds by default; tests
// drive the relay and probe timers and the silence check with their own.
struct TransportClock {
  std::uint64_t (*now_ns)(void* context) = nullptr;
  void* context = nullptr;
};

// What makes the agents of ICE links: libnice agents by default; tests
// script their own.
struct IceAgentMaker {
  IceAgentFactory make = nullptr;
  void* context = nullptr;
};

// Creates a transport bound as `options` say; null with `error` set when it
// cannot be made.
std::unique_ptr<Transport> create_udp_transport(const TransportOptions& options, std::string& error,
                                                TransportClock clock = {}, IceAgentMaker agents = {});

}  // namespace qstl::net
