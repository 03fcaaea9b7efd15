// Frame statistics: the per-second window and the run's totals.
#include "qstl/runtime/frame_stats.h"

#include <fmt/format.h>

namespace qstl::frame {
namespace {

// Counts game ticks and the frames shown between them, once for a window of about a second and
// once for the whole run. count_tick and count_between feed both sets of counters; per_second
// closes the window and starts a new one, while the totals keep growing. Speed is simulated time
// divided by the time from first to last tick, so 1.0 means real time and a span of 0 gives 0.
double speed_of(const FrameStats::Counters& c) {
  const double span_s = static_cast<double>(c.last_tick_ns - c.first_tick_ns) / 1e9;
  return span_s > 0.0 ? c.simulated_s / span_s : 0.0;
}

double work_ms_of(const FrameStats::Counters& c) {
  return c.work_count > 0 ? c.work_ns / c.work_count / 1e6 : 0.0;
}

void add_tick(FrameStats::Counters& c, bool shown, std::int64_t now, std::int64_t release_ns,
              double sim_dt) {
  ++c.ticks;
  ++(shown ? c.shown : c.skipped);
  // A release time of 0 means none was recorded; such a tick is left out of the average work time
  // instead of distorting it.
  if (release_ns != 0) {
    c.work_ns += static_cast<double>(now - release_ns);
    ++c.work_count;
  }
  // The first tick opens the measured span; its time step lies before it.
  if (c.has_tick) c.simulated_s += sim_dt;
  // Three ticks at 0, 16 and 32 ms span two intervals, so just two time steps are counted against
  // the 32 ms.
  if (!c.has_tick) c.first_tick_ns = now;
  c.has_tick = true;
  c.last_tick_ns = now;
}

}  // namespace

void FrameStats::count_tick(bool shown, std::int64_t now, std::int64_t release_ns, double sim_dt) {
  if (window_start_ns_ < 0) window_start_ns_ = now;
  add_tick(window_, shown, now, release_ns, sim_dt);
  add_tick(totals_, shown, now, release_ns, sim_dt);
}

// Every such frame counts as shown, and ui or interp marks its kind, so neither can exceed shown.
void FrameStats::count_between(FrameKind kind) {
  for (Counters* c : {&window_, &totals_}) {
    ++c->shown;
    if (kind == FrameKind::kUi) ++c->ui;
    if (kind == FrameKind::kInterp) ++c->interp;
  }
}

std::string FrameStats::per_second(std::int64_t now, bool log, std::string_view mode) {
  if (window_start_ns_ < 0) window_start_ns_ = now;
  const std::int64_t elapsed = now - window_start_ns_;
  // The window stays untouched until a full second has passed; the empty string tells the caller
  // that there is nothing to print.
  if (elapsed < 1'000'000'000) return {};
  const double seconds = static_cast<double>(elapsed) / 1e9;
  // Menu frames do not count: 70 shown with 10 of them ui in one second give 60. A disturbed
  // window keeps the previous rate.
  if (!disturbed_) presented_fps_ = static_cast<float>((window_.shown - window_.ui) / seconds);
  std::string line;
  if (log) {
    line = fmt::format(
        "qstl: {} fps (ticks {}, shown {}, skipped {}, ui {}, interp {}, speed {:.3f}, work {:.1f} ms, mode {})",
        window_.ticks, window_.ticks, window_.shown, window_.skipped, window_.ui, window_.interp,
        speed_of(window_), work_ms_of(window_), mode);
  }
  // The next window's span starts where this one's ended.
  const std::int64_t last = window_.last_tick_ns;
  // Read before the reset. Carrying the last tick over lets the next window count its first tick's
  // time step, so no interval between windows is lost.
  const bool had_tick = window_.has_tick;
  window_ = Counters{};
  if (had_tick) {
    window_.first_tick_ns = last;
    window_.last_tick_ns = last;
    window_.has_tick = true;
  }
  window_start_ns_ = now;
  disturbed_ = false;
  return line;
}

std::string FrameStats::totals_line() const {
  const double span_s = static_cast<double>(totals_.last_tick_ns - totals_.first_tick_ns) / 1e9;
  return fmt::format(
      "qstl: totals (ticks {}, shown {}, skipped {}, ui {}, interp {}, speed {:.4f} over {:.1f} s, work {:.1f} ms)",
      totals_.ticks, totals_.shown, totals_.skipped, totals_.ui, totals_.interp, speed_of(totals_),
      span_s > 0.0 ? span_s : 0.0, work_ms_of(totals_));
}

FrameStats& stats() {
  static FrameStats s;
  return s;
}

}  // namespace qstl::frame
