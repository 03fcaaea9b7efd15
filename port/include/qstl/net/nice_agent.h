// File: qstl/net/nice_agent.h
//
// One ICE agent of a transport's ICE link, over libnice: full ICE (RFC
// 5245) for one UDP component, with trickled candidates, STUN and TURN (over
// UDP) servers, UPnP and ICE over TCP off.
//
// Every agent of the process runs on one GLib thread with a main context of
// its own; the agent's callbacks come from that thread, or from the calling
// thread inside `gather`, `set_remote_description`, `add_remote_candidate`
// and `set_remote_gathering_done`. They must only record and wake. No
// callback runs once the destructor has returned.
//
// Credentials: each agent's user fragment (16 characters) and password
// (32 characters) come from the system's secure random source.
//
// Server host names are resolved on the GLib thread without blocking the
// caller; a server whose name does not resolve is left out. libnice's own
// diagnostics stay off; its warnings and errors appear on standard error as
// "qstl: net: juice: <message>" lines.
//
// Descriptions are this program's own text: "a=ice-ufrag:", "a=ice-pwd:",
// the local candidates gathered so far as "a=candidate:... typ X" lines and
// "a=end-of-candidates" once gathering ended, each line ending "\r\n".
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "qstl/net/ice_agent.h"

namespace qstl::net {

class NiceIceAgent final : public IceLinkAgent {
 public:
  static constexpr std::size_t kMaxDescription = 4096;
  static constexpr std::size_t kUfragLength = 16;
  static constexpr std::size_t kPasswordLength = 32;

  // Null when the agent cannot be made.
  static std::unique_ptr<NiceIceAgent> create(const IceAgentConfig& config, const IceAgentCallbacks& callbacks);
  // The factory the transport uses by default.
  static std::unique_ptr<IceLinkAgent> make(const IceAgentConfig& config, const IceAgentCallbacks& callbacks,
                                            void* context);
  ~NiceIceAgent() override;

  bool gather() override;
  // Empty when the description would exceed kMaxDescription bytes.
  std::string local_description() override;
  bool set_remote_description(const std::string& text) override;
  bool add_remote_candidate(const std::string& line) override;
  void set_remote_gathering_done() override;
  bool selected_candidates(std::string& local, std::string& remote) override;
  bool selected_addresses(std::string& local, std::string& remote) override;
  // The local port of the agent's socket, 0 before gathering (tests).
  std::uint16_t local_port();

  State state() const override;
  int send(const char* data, std::size_t size) override;

  struct Shared;

 private:
  explicit NiceIceAgent(std::shared_ptr<Shared> shared);
  std::shared_ptr<Shared> shared_;
};

// Replaces the random source of agent credentials (tests); null restores
// the system's.
using CredentialSource = void (*)(std::uint8_t* out, std::size_t size);
void set_credential_source_for_test(CredentialSource source);

}  // namespace qstl::net
