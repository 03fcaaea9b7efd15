// The display-timing record and its cache.
#include "qstl/runtime/display_timing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "qstl/harness.h"
#include "qstl/launcher.h"
#include "qstl/settings/services.h"
#include "qstl/settings/settings.h"
#include "qstl/video/video.h"

namespace qstl {
namespace {

// 59.94005994005994 Hz: the console's retrace rate (60000 / 1001).
constexpr double kRetraceHz = 60000.0 / 1001.0;

// While no query is installed this is null, ui_captures_input answers false and allows_ui_frames
// refuses.
bool (*g_ui_captures_input)() = nullptr;

// The inputs of the last computation beside its result. A new input of compute_display_timing
// needs a field and a comparison here too, or display_timing returns a stale record.
struct TimingCache {
  bool valid = false;
  std::string frame_rate;
  bool vsync = false;
  bool smooth = false;
  float refresh = 0.0f;
  std::uint32_t display_generation = 0;
  DisplayTiming timing;
  std::uint64_t generation = 0;
};

TimingCache& cache() {
  static TimingCache c;
  return c;
}

}  // namespace

// Rounds to the nearest nanosecond: 60 Hz gives 16666667. The negated test also catches NaN, and 0
// stands for no period.
std::int64_t period_ns(double hz) {
  if (!(hz > 0.0)) return 0;
  return static_cast<std::int64_t>(std::floor(1e9 / hz + 0.5));
}

// The cap must lie more than 5 Hz above the tick rate to leave room for extra frames; a cap of 0
// means none. At interval 1 the bound is 64.94 Hz, so 60 is refused and 120 passes; at interval 2
// it is 34.97 Hz and 60 passes.
bool cap_allows_between_ticks(float cap, int interval) {
  const int n = std::max(interval, 1);
  return cap == 0.0f || static_cast<double>(cap) > kRetraceHz / n + 5.0;
}

DisplayTiming compute_display_timing(std::string_view frame_rate, bool vsync, bool smooth_motion,
                                     float refresh) {
  DisplayTiming t;
  const double r = refresh > 0.0f ? refresh : 0.0;
  const bool known_vsync = r > 0.0 && vsync;
  t.original_rate = frame_rate == "original";
  t.smooth = !t.original_rate && smooth_motion;
  t.refresh = refresh > 0.0f ? refresh : 0.0f;

  // With vsync and a known refresh the sleep is a little shorter than one refresh: 60 Hz gives
  // 15873016 ns, the period of 63 Hz. With vsync on and the refresh unknown this stays 0.
  std::int64_t ui = 0;
  if (known_vsync) {
    ui = period_ns(1.05 * r);
  } else if (!vsync) {
    ui = period_ns(r > 0.0 ? r : 60.0);
  }

  double cap = 0.0;
  if (frame_rate == "original") {
    cap = known_vsync ? r : 0.0;
    t.sleep_period_ns = 0;
    t.ui_sleep_period_ns = ui;
  } else if (frame_rate == "unlimited") {
    cap = known_vsync ? r : 0.0;
    t.sleep_period_ns = known_vsync ? period_ns(1.05 * r) : 0;
    t.ui_sleep_period_ns = period_ns(std::max(240.0, r));
  } else if (frame_rate == "display") {
    cap = known_vsync ? r : (!vsync ? (r > 0.0 ? r : 60.0) : 0.0);
    t.sleep_period_ns = ui;
    t.ui_sleep_period_ns = ui;
  } else {
    // A limit below the refresh paces the loop itself: 60 on a 144 Hz display sleeps 16666667 ns.
    // Otherwise the refresh is the cap: 120 on 60 Hz gives cap 60 and a sleep of 15873016 ns,
    // while the UI sleeps 8333333 ns.
    const double n = std::max(30u, qstl::frame_rate_number(frame_rate));
    if (known_vsync) {
      cap = std::min(r, n);
      t.sleep_period_ns = r > n ? period_ns(n) : period_ns(1.05 * r);
      t.ui_sleep_period_ns = period_ns(n);
    } else {
      cap = n;
      t.sleep_period_ns = period_ns(n);
      t.ui_sleep_period_ns = period_ns(n);
    }
  }
  t.cap = static_cast<float>(cap);
  t.present_period_ns = period_ns(cap);
  // Menu loops must not run unpaced, so a UI period still at 0 becomes that of 60 Hz.
  if (t.ui_sleep_period_ns == 0) t.ui_sleep_period_ns = period_ns(60.0);
  return t;
}

bool DisplayTiming::allows_smooth(int interval) const {
  return smooth && !original_rate && !qstl::harness::settings_locked() &&
         !qstl::launcher::ui_holds_game() && cap_allows_between_ticks(cap, interval);
}

bool DisplayTiming::allows_ui_frames(int interval) const {
  return !original_rate && ui_captures_input() && !qstl::launcher::ui_holds_game() &&
         cap_allows_between_ticks(cap, interval);
}

std::string describe_display_timing(const DisplayTiming& t, std::string_view frame_rate, bool vsync) {
  const std::string refresh = t.refresh > 0.0f ? fmt::format("{:.2f} Hz", t.refresh) : "unknown";
  const std::string cap = t.cap > 0.0f ? fmt::format("{:.1f} Hz", t.cap) : "none";
  return fmt::format("qstl: display {}, vsync {}, frame rate {} -> cap {}, sleep {:.2f} ms, ui sleep {:.2f} ms{}",
                     refresh, vsync ? "on" : "off", frame_rate, cap, t.sleep_period_ns / 1e6,
                     t.ui_sleep_period_ns / 1e6, t.smooth ? ", smooth motion" : "");
}

// The reference points into the one cached record, so a later call that recomputes also changes
// what an earlier caller still holds.
const DisplayTiming& display_timing() {
  TimingCache& c = cache();
  auto& video = qstl::settings().video;
  const std::string& frame_rate = video.frameRate.get();
  const bool vsync = video.vsync.get();
  const bool smooth = video.smoothMotion.get();
  const float refresh = qstl::video::refresh_rate();
  const std::uint32_t display_generation = qstl::video::display_generation();
  if (c.valid && c.frame_rate == frame_rate && c.vsync == vsync && c.smooth == smooth &&
      c.refresh == refresh && c.display_generation == display_generation) {
    return c.timing;
  }
  c.valid = true;
  c.frame_rate = frame_rate;
  c.vsync = vsync;
  c.smooth = smooth;
  c.refresh = refresh;
  c.display_generation = display_generation;
  c.timing = compute_display_timing(frame_rate, vsync, smooth, refresh);
  ++c.generation;
  if (qstl::settings().tools.logFps.get()) {
    std::fprintf(stderr, "%s\n", describe_display_timing(c.timing, frame_rate, vsync).c_str());
  }
  return c.timing;
}

// Rises by one with each recomputation. It does not check the settings itself, so a change shows
// here only after display_timing has run.
std::uint64_t display_timing_generation() { return cache().generation; }

void set_ui_captures_input_query(bool (*query)()) { g_ui_captures_input = query; }
bool ui_captures_input() { return g_ui_captures_input != nullptr && g_ui_captures_input(); }

}  // namespace qstl
