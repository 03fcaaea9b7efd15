// File: qstl/session/game_link.h
//
// The game thread's half of the lockstep session. It writes commands into
// the shared block's command ring and reads events from its event ring,
// keeps the tick inputs that arrived until the game takes them, and runs
// the tick barrier: after loading, or after a span without simulation,
// every machine stops, waits for the host's release and restarts its
// retrace clock so that all machines resume on the same instant. It also
// keeps the stall statistics of the game thread's waits. It reaches the
// frame pacer, the retrace clock and the session log through `GameHooks`.
//
// Threads: game thread only (no lock of its own). The shared block's end
// record is read under the block's lock; the waiting tick is an atomic
// store. Lock order: see shared_state.h (this class never takes the
// harness mutex).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

#include "qstl/session/shared_state.h"

namespace qstl::session {

// The game side's clock and log. No operation fails.
class GameHooks {
 public:
  virtual ~GameHooks();
  // The host's monotonic time in ns.
  virtual std::int64_t now() = 0;
  // Restarts the retrace clock so that its next retrace falls on the later
  // of `moment` and now, clears the clock offset, and gives that retrace's
  // number.
  virtual std::uint32_t rebase_clock(std::int64_t moment) = 0;
  // The frame pacer starts no tick on a retrace before `retrace`.
  virtual void hold_until(std::uint32_t retrace) = 0;
  virtual std::int64_t retrace_time(std::uint32_t retrace) = 0;
  // The time of the retrace after the current one.
  virtual std::int64_t next_retrace_time() = 0;
  // The late-input-sampling margin before a retrace, in ns.
  virtual std::int64_t late_sample_delay() = 0;
  virtual void log(const std::string& line) = 0;
};

class GameLink {
 public:
  // 4,096 commands: the backlog's size that is logged once.
  static constexpr std::size_t kBacklogHighWater = 4096;
  static constexpr std::size_t kMaxReleases = 64;

  struct Inputs {
    std::uint8_t mask = 0;  // bit n: seat n's pad is present
    std::array<PadRecord, 4> pads{};
  };
  struct WaitState {
    bool waiting = false;
    std::uint32_t tick = 0;
    std::int64_t since = 0;
    bool at_barrier = false;
  };
  struct StallTotals {
    std::uint64_t ticks = 0;
    std::uint64_t stalled = 0;
    double max_ms = 0;
    std::uint64_t barriers = 0;  // session totals only
    double barrier_ms = 0;
  };

  // Neither is owned; both outlive the link.
  GameLink(SharedState& shared, GameHooks& hooks);

  void post_input(std::uint32_t tick, const PadRecord& pad);
  void post_tick_info(std::uint32_t tick, std::int64_t due_ns, std::int64_t offset_ns);
  // `line` may be null; at most 300 bytes of it are kept.
  void post_checksum(std::uint32_t tick, std::uint32_t checksum, const char* line);
  // Sets up the barrier at `tick` and announces it.
  void post_barrier(std::uint32_t tick);
  void post_session_started();
  void post_leave(std::uint8_t reason);
  void post_end_match(std::uint32_t final_tick);

  // Reads every unread event.
  void drain();
  // Whether the game may run `tick` now: its inputs are there and, after a
  // barrier, the release arrived and its instant has come.
  bool ready(std::uint32_t tick);
  // Whether `tick` can never complete (the session ended without its inputs).
  bool halted(std::uint32_t tick);
  // Takes the inputs of `tick` (false without them). Every 256th tick also
  // forgets the entries of earlier ticks.
  bool take_input(std::uint32_t tick, Inputs& out);
  void note_stall(std::uint32_t tick, std::int64_t waited_ns, bool at_barrier);
  void set_wait_state(bool waiting, std::uint32_t tick, std::int64_t since, bool at_barrier);
  WaitState wait_state() const { return wait_; }
  // How long the frame wait for every seat's input blocked past its
  // deadline for `tick`.
  void set_prewait(std::uint32_t tick, std::int64_t ns);

  bool started() const { return started_; }
  bool ended() const { return ended_; }
  bool barrier_waiting() const { return barrier_.waiting; }
  // The sequence number of the latest barrier posted (0 before the first).
  std::uint16_t barrier_sequence() const { return barrier_.counter; }
  std::size_t backlog_size() const { return backlog_.size(); }
  const StallTotals& totals() const { return session_; }

 private:
  struct Release {
    std::uint32_t tick = 0;
    std::int64_t moment = 0;
  };
  struct BarrierState {
    bool waiting = false;
    std::uint32_t tick = 0;
    std::uint16_t awaited = 0;
    std::int64_t wait_start = 0;
    std::uint16_t counter = 0;
    std::uint32_t release_tick = 0;
    std::int64_t release_time = 0;
  };

  void post(const SessionCommand& command);
  // The release with the sequence number nearest at or after the awaited
  // one, comparing modulo 2^16 so that the order holds across the wrap of
  // the 16-bit counter; null when none has arrived.
  const Release* find_release() const;
  void pass_barrier(const Release& release);

  SharedState& shared_;
  GameHooks& hooks_;
  bool started_ = false;
  bool ended_ = false;
  std::map<std::uint32_t, Inputs> inputs_;
  std::map<std::uint16_t, Release> releases_;
  std::uint16_t latest_release_ = 0;  // the sequence number stored last
  BarrierState barrier_;
  StallTotals session_;
  StallTotals window_;
  WaitState wait_;
  std::uint32_t prewait_tick_ = 0;
  std::int64_t prewait_ns_ = 0;
  std::deque<SessionCommand> backlog_;  // oldest first; never dropped
  bool backlog_logged_ = false;
};

}  // namespace qstl::session
