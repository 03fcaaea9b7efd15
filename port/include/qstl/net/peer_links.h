// File: qstl/net/peer_links.h
//
// How a guest reaches the host and how the host answers: the host's local
// addresses tried one after another, hole punching towards the public
// addresses the relay reports, an ICE exchange whose descriptions and
// candidates travel as lobby signals, or the lobby's relay. The route is
// chosen once from the configured link mode (auto becomes ice when the
// lobby names ICE servers) and never changes; only auto falls back, from
// the direct candidates to the relay. A guest gives up 15 s after it
// started without a connection.
//
// A guest takes as its host only a link it opened itself (its own attempt,
// its ICE agent or its relay attempt); any other peer that connects is
// dropped. Addresses from signals must read "a.b.c.d:port" before anything
// is sent to them.
//
// Threads: the session's network worker only; no lock. The callbacks run
// inside the calls.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "qstl/net/lobby_protocol.h"
#include "qstl/net/transport.h"

namespace qstl::session {

class PeerLinks {
 public:
  struct Candidate {
    std::string addr;
    bool is_public = false;
  };
  using SignalFn = std::function<void(std::uint32_t member, const std::string& kind, const std::string& data)>;
  using LogFn = std::function<void(const std::string&)>;
  // Called with a link this guest opened itself (attempts, agent, relay).
  using OwnFn = std::function<void(std::uint32_t peer)>;

  PeerLinks(net::Transport& transport, std::uint8_t mode, bool is_host, std::uint32_t self_member,
            SignalFn send_signal, LogFn log, OwnFn own = {});

  void set_grants(const std::vector<net::IceServer>& ice, const net::RelayGrant& relay);
  void register_relay();
  void start(std::int64_t now);
  void offer_direct(std::uint32_t member);
  void forget_member(std::uint32_t member);
  void on_signal(std::uint32_t from, const std::string& kind, const std::string& data, std::int64_t now);
  void on_transport_event(const net::Event& event, std::int64_t now);
  void tick(std::int64_t now);

  bool timed_out() const { return timed_out_; }
  std::uint8_t link_kind(std::uint32_t peer) const;
  static const char* link_name(std::uint8_t kind);
  std::string link_name_of(std::uint32_t peer) const { return link_name(link_kind(peer)); }
  const std::string& current_link() const { return current_link_; }
  std::uint8_t route() const { return route_; }
  std::uint32_t connected_peer() const { return connected_peer_; }
  std::uint32_t attempt_peer() const { return attempt_peer_; }
  const std::vector<Candidate>& candidates() const { return candidates_; }

 private:
  void try_next(std::int64_t now);
  void connect_to(const std::string& address, std::int64_t now);
  bool owns(std::uint32_t peer) const;

  net::Transport& transport_;
  std::uint8_t mode_;
  std::uint8_t route_;
  bool is_host_;
  std::uint32_t self_member_;
  SignalFn send_signal_;
  LogFn log_;
  OwnFn own_;
  std::vector<net::IceServer> ice_servers_;
  net::RelayGrant relay_;
  bool relay_granted_ = false;
  std::string public_addr_;
  std::string relay_endpoint_;
  std::int64_t start_time_ = 0;
  bool started_ = false;
  std::vector<Candidate> candidates_;
  std::uint64_t next_candidate_ = 0;
  std::uint32_t attempt_peer_ = 0;
  std::int64_t attempt_time_ = 0;
  bool all_tried_ = false;
  bool relay_pending_ = false;
  bool got_direct_list_ = false;
  std::uint32_t connected_peer_ = 0;
  bool connected_once_ = false;
  bool timed_out_ = false;
  std::uint32_t own_agent_ = 0;
  std::set<std::uint32_t> own_peers_;  // every link this guest opened
  std::map<std::uint32_t, std::uint32_t> agent_members_;
  std::set<std::uint32_t> public_seen_;
  std::map<std::uint32_t, std::uint8_t> link_kinds_;
  std::string current_link_ = "direct";
};

}  // namespace qstl::session
