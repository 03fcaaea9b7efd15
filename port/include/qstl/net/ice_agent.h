// File: qstl/net/ice_agent.h
//
// ICE agents as the transport and its datagram layer see them.
//
// `IceAgent` is what the datagram layer needs: the agent's connection
// state and a way to hand it one datagram. `IceLinkAgent` adds what an ICE
// link of the transport does with it: gathering, descriptions and candidate
// lines exchanged through the lobby, and the selected pair. The libnice
// agents implement it (nice_agent.h); tests use fakes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "qstl/net/ice_config.h"

namespace qstl::net {

class IceAgent {
 public:
  // Agent states, numbered as the agent library numbers them.
  enum State : int { disconnected = 0, gathering = 1, connecting = 2, connected = 3, completed = 4, failed = 5 };

  virtual ~IceAgent() = default;
  virtual State state() const = 0;
  // Sends one datagram over the selected pair; negative on failure. Any
  // thread.
  virtual int send(const char* data, std::size_t size) = 0;
};

struct IceAgentConfig {
  IceServerSet servers;
  bool controlling = false;
  // A numeric IPv4 address the agent's candidates use; empty: every
  // interface of the machine.
  std::string bind_address;
  // One port for the agent's socket, chosen afresh from a scratch socket
  // (and once more when it turns out taken); otherwise any free port.
  bool single_port = false;
  // Every check and every datagram goes through the relay: the agent's own
  // host and reflexive candidates are never paired, not only never sent.
  bool relay_only = false;
};

// Called from the agent's threads; each must only record and wake.
struct IceAgentCallbacks {
  void (*state_changed)(void* user, IceAgent::State state) = nullptr;
  void (*candidate)(void* user, const std::string& line) = nullptr;
  void (*gathering_done)(void* user) = nullptr;
  void (*received)(void* user, const std::uint8_t* data, std::size_t size) = nullptr;
  void* user = nullptr;
};

class IceLinkAgent : public IceAgent {
 public:
  // Starts gathering local candidates; false when it could not start.
  virtual bool gather() = 0;
  // The description for the remote side; empty when it cannot be had.
  virtual std::string local_description() = 0;
  virtual bool set_remote_description(const std::string& text) = 0;
  virtual bool add_remote_candidate(const std::string& line) = 0;
  virtual void set_remote_gathering_done() = 0;
  // The selected pair's candidates as candidate lines, and its addresses
  // as "address:port"; false while no pair is selected.
  virtual bool selected_candidates(std::string& local, std::string& remote) = 0;
  virtual bool selected_addresses(std::string& local, std::string& remote) = 0;
};

// Makes an agent; null when it cannot be made. The destructor of what it
// returns is the agent's teardown: no callback runs once it has returned.
using IceAgentFactory = std::unique_ptr<IceLinkAgent> (*)(const IceAgentConfig& config,
                                                          const IceAgentCallbacks& callbacks, void* context);

}  // namespace qstl::net
