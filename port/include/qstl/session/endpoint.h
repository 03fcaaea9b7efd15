// File: qstl/session/endpoint.h
//
// The network-side core of one machine's lockstep session. It sits between
// the transport, the host or guest side of the match, the game thread (only
// through the shared block's rings and fields) and the online session (its
// hooks). It makes no match decisions: it splits long reliable messages
// into fragments and joins them again, routes transport events and game
// commands to the host (which takes every call when both exist) or else the
// guest, and runs their periodic step.
//
// Ownership: the endpoint owns its host and guest and an embedded shared
// block (about 1.9 MB: allocate endpoints on the heap); the transport is
// the caller's and must outlive it. Threads: network worker only; the game
// thread touches only the shared block. Lock order: see shared_state.h.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qstl/net/transport.h"
#include "qstl/session/core_env.h"

namespace qstl::session {

class alignas(kCacheLine) Endpoint final : public CoreEnv {
 public:
  // The online session's callbacks; each may be empty.
  struct Hooks {
    std::function<void(const std::string&)> log;
    std::function<std::int64_t()> clock_offset;
    std::function<void(std::int64_t)> set_clock_offset;
    std::function<void(std::int32_t)> phase_step;
    std::function<void(const CoreNote&)> note;
    std::function<void(const net::Event&)> event;  // every polled event, before it is handled
    std::function<std::int64_t()> now;             // empty: the monotonic clock
  };

  // 8,192 records: the overflow queue's size that is logged once.
  static constexpr std::size_t kOverflowHighWater = 8192;

  // `transport` may be null; `shared` null uses the embedded block.
  Endpoint(net::Transport* transport, Hooks hooks, SharedState* shared);
  ~Endpoint() override;
  Endpoint(const Endpoint&) = delete;
  Endpoint& operator=(const Endpoint&) = delete;

  // Installs the host or the guest side, destroying one set before.
  void set_host(std::unique_ptr<MatchSide> host);
  void set_guest(std::unique_ptr<MatchSide> guest);
  MatchSide* host() const { return host_.get(); }
  MatchSide* guest() const { return guest_.get(); }

  // One pass of the network worker: polls the transport for at most
  // `timeout_us` and handles its events, then `flush_commands`.
  void service(std::uint32_t timeout_us);
  // The rest of a pass: moves waiting events into the ring, hands every
  // game command and a pending leave request to the side, runs its step.
  void flush_commands();

  std::size_t overflow_size() const { return overflow_.size(); }

  // Opens a link through the transport and records it as this machine's
  // own attempt; the peer id, 0 when the transport gives none.
  std::uint32_t connect(const std::string& address, std::int32_t tag);
  // Records a link the peer links opened otherwise (an ICE agent, a relay
  // attempt) as this machine's own.
  void add_own_attempt(std::uint32_t peer);
  bool is_own_attempt(std::uint32_t peer) override;

  bool send_message(std::uint32_t peer, bool reliable, const std::vector<std::uint8_t>& bytes,
                    bool flush) override;
  void disconnect(std::uint32_t peer, std::uint32_t reason) override;
  void queue_event(const GameEvent& event) override;
  void note(const CoreNote& note) override;
  std::int64_t clock_offset() override;
  void set_clock_offset(std::int64_t ns) override;
  bool phase_step(std::int32_t ticks) override;
  void log(const std::string& line) override;
  SharedState& shared() override { return *shared_; }

 private:
  struct Partial {
    std::vector<std::uint8_t> bytes;
    std::size_t pieces = 0;
  };

  std::int64_t now();
  MatchSide* side() const { return host_ ? host_.get() : guest_.get(); }
  void handle(net::Event& event, std::int64_t now);
  void handle_data(net::Event& event, std::int64_t now);
  void hand_on(std::uint32_t peer, const std::uint8_t* data, std::size_t size, std::int64_t receive_time,
               std::int64_t now);
  void move_overflow();

  // Declared in creation order; destroyed in reverse (the reassembly table
  // first, the hooks last).
  net::Transport* transport_;
  Hooks hooks_;
  SharedState embedded_;
  SharedState* shared_;
  std::unique_ptr<MatchSide> host_;
  std::unique_ptr<MatchSide> guest_;
  std::vector<net::Event> scratch_;
  std::deque<GameEvent> overflow_;  // first in, first out; never dropped
  std::map<std::uint32_t, Partial> reassembly_;
  std::int64_t offset_ = 0;
  bool overflow_logged_ = false;
  std::set<std::uint32_t> own_attempts_;
};

}  // namespace qstl::session
