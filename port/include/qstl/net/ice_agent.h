// File: qstl/net/ice_agent.h
//
// What the datagram layer needs of an ICE agent: its connection state and a
// way to hand it one datagram. The ICE links implement it over their agent
// library; tests use fakes.
#pragma once

#include <cstddef>

namespace qstl::net {

class IceAgent {
 public:
  // Agent states, numbered as the agent library numbers them.
  enum State : int { disconnected = 0, gathering = 1, connecting = 2, connected = 3, completed = 4, failed = 5 };

  virtual ~IceAgent() = default;
  virtual State state() const = 0;
  // Sends one datagram over the selected pair; negative on failure.
  virtual int send(const char* data, std::size_t size) = 0;
};

}  // namespace qstl::net
