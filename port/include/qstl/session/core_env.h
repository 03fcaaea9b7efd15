// File: qstl/session/core_env.h
//
// What the host and guest sides of a match see of their machine: the
// environment `CoreEnv` they act through (send control messages, close
// links, queue events for the game thread, post notes to the online
// session, read and move the retrace-clock offset, log, reach the shared
// block), and `MatchSide`, the calls the endpoint makes on whichever side
// this machine plays. Everything here runs on the network worker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qstl/session/shared_state.h"

namespace qstl::session {

// A notice for the online session. Kinds: 0 roster changed, 1 match
// started, 2 match ended, 3 notice (value = level, title, text), 4 welcomed
// by the host, 5 member left (value = member id).
struct CoreNote {
  std::uint32_t kind = 0;
  std::uint32_t value = 0;
  std::string title;
  std::string text;
};

class CoreEnv {
 public:
  virtual ~CoreEnv();
  // Sends one control message; long reliable ones travel in fragments.
  // False when nothing or not every piece was accepted.
  virtual bool send_message(std::uint32_t peer, bool reliable, const std::vector<std::uint8_t>& bytes,
                            bool flush) = 0;
  virtual void disconnect(std::uint32_t peer, std::uint32_t reason) = 0;
  // Hands one record to the game thread; never drops one.
  virtual void queue_event(const GameEvent& event) = 0;
  virtual void note(const CoreNote& note) = 0;
  virtual std::int64_t clock_offset() = 0;
  virtual void set_clock_offset(std::int64_t ns) = 0;
  // Moves the frame phase by whole ticks; false when that cannot be done.
  virtual bool phase_step(std::int32_t ticks) = 0;
  virtual void log(const std::string& line) = 0;
  virtual SharedState& shared() = 0;
  // Whether `peer` is a link this machine opened itself (its own connect,
  // ICE agent or relay attempt). A guest takes only such a link as its
  // host; an environment that records no attempts owns none.
  virtual bool is_own_attempt(std::uint32_t peer) { return false; }
};

// The host or the guest side as the endpoint drives it. `description` is
// the transport's description of a new link for the host (its address
// key is made from it), empty for the guest.
class MatchSide {
 public:
  virtual ~MatchSide();
  virtual void on_connected(std::uint32_t peer, std::uint32_t tag, std::int64_t now,
                            const std::string& description) = 0;
  virtual void on_disconnected(std::uint32_t peer, const std::string& reason, std::int64_t now) = 0;
  // One control message, joined again when it came in fragments.
  virtual void on_datagram(std::uint32_t peer, const std::uint8_t* data, std::size_t size,
                           std::int64_t receive_time, std::int64_t now) = 0;
  virtual void on_command(const SessionCommand& command, std::int64_t now) = 0;
  // The periodic step of every worker pass.
  virtual void service(std::int64_t now) = 0;
};

}  // namespace qstl::session
