// File: qstl/runtime/frame_stats.h
//
// Frame statistics of the frame pacer: a one-second window and the totals of
// the run, with the per-second and totals lines. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qstl::frame {

enum class FrameKind { kShown, kSkipped, kUi, kInterp };

class FrameStats {
 public:
  struct Counters {
    int ticks = 0, shown = 0, skipped = 0, ui = 0, interp = 0;
    double work_ns = 0.0;
    int work_count = 0;
    double simulated_s = 0.0;
    std::int64_t first_tick_ns = 0, last_tick_ns = 0;
    bool has_tick = false;
  };

  // One ticked frame, shown or skipped, at `now`; `release_ns` (0: none) is
  // when its tick was released; `sim_dt` the game's frame time in seconds.
  void count_tick(bool shown, std::int64_t now, std::int64_t release_ns, double sim_dt);
  // A frame presented between ticks (kUi or kInterp): counted as shown too.
  void count_between(FrameKind kind);
  // Marks the window as disturbed by a hold: its present rate is not taken.
  void disturb() { disturbed_ = true; }

  // Once a second of window passed: measures the presents per second and,
  // when `log` is set, returns the per-second line, then starts a new window.
  // Returns an empty text otherwise.
  std::string per_second(std::int64_t now, bool log, std::string_view mode);
  // The totals line (no newline).
  std::string totals_line() const;

  // Presents per second of the last undisturbed window, negative until one.
  float presented_fps() const { return presented_fps_; }
  const Counters& window() const { return window_; }
  const Counters& totals() const { return totals_; }

 private:
  Counters window_, totals_;
  std::int64_t window_start_ns_ = -1;
  bool disturbed_ = false;
  float presented_fps_ = -1.0f;
};

// The pacer's process-wide statistics.
FrameStats& stats();

}  // namespace qstl::frame
