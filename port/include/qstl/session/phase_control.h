// File: qstl/session/phase_control.h
//
// The guest's frame-phase control: it keeps the local moments at which the
// game's ticks fall due, compares them on every TICKS with the moments the
// host reported for its own ticks, and steers the local retrace clock
// (whole ticks through a phase step, the rest through the clock offset) so
// that the guest's ticks fall due with the host's. The guest owns one and
// runs it from its TICKS handler. Network worker only.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "qstl/session/clock_estimator.h"
#include "qstl/session/core_env.h"
#include "qstl/session/messages.h"

namespace qstl::session {

class PhaseControl {
 public:
  static constexpr std::size_t kMaxTickTimes = 64;
  // 2,000,000 samples: the longest the phase statistics grow.
  static constexpr std::size_t kMaxPhaseStats = 2'000'000;

  // A `tick_info` command of the game: ticks with a due time are kept.
  void add_tick_info(std::uint32_t tick, std::int64_t due, std::int64_t offset);
  // The local due time of `tick` and the offset in force then; up to 16
  // ticks past the newest known one it is extrapolated. 0 (offset 0) when
  // unknown.
  std::int64_t due_of_tick(std::uint32_t tick, std::int64_t& offset) const;
  // A barrier was released at `tick` (the moment `now`): restarts the
  // sampler and the statistics' settling time.
  void on_barrier_release(std::uint32_t tick, std::int64_t now);
  // One TICKS while the match runs and phase sync is on.
  void on_ticks(std::int64_t now, const TicksMsg& ticks, const ClockEstimator& clock, CoreEnv& env);

  // The latest phase error in ns (for the once-a-second sync line).
  std::int64_t latest_phase() const { return latest_phase_; }
  // The |phase| samples in µs since the barrier settled. Up to 8 MB: copy
  // it once into the end statistics, never into a periodic snapshot.
  const std::vector<std::int32_t>& phase_stats() const { return stats_; }

 private:
  struct TickTime {
    std::uint32_t tick;
    std::int64_t due;
    std::int64_t offset;
  };
  std::deque<TickTime> times_;
  PhaseSampler sampler_;
  bool released_ = false;
  std::uint32_t release_tick_ = 0;
  std::int64_t release_time_ = 0;
  std::int64_t hold_off_until_ = 0;
  std::int64_t latest_phase_ = 0;
  std::vector<std::int32_t> stats_;
};

}  // namespace qstl::session
