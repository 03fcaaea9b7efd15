// File: qstl/runtime/display_timing.h
//
// The display-timing record: from the frame-rate setting, vsync, smooth
// motion and the display's refresh rate it derives the present-rate cap and
// the sleep periods the frame pacer and the UI loops use. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qstl {

struct DisplayTiming {
  bool original_rate = false;   // "video.frameRate" is "original"
  bool smooth = false;          // not original and smooth motion on
  float refresh = 0.0f;         // Hz, 0 when unknown
  float cap = 0.0f;             // present-rate cap in Hz, 0 = no cap
  std::int64_t present_period_ns = 0;
  std::int64_t sleep_period_ns = 0;
  std::int64_t ui_sleep_period_ns = 0;  // never 0

  // Whether interpolated frames may be presented between ticks of `interval`
  // retraces: smooth, not original, settings not locked by a harness run,
  // the UI not holding the game, and the cap leaves room above the tick rate.
  bool allows_smooth(int interval) const;
  // Whether plain UI frames may be presented between ticks: not original, an
  // open document captures input, the UI not holding the game, same cap test.
  bool allows_ui_frames(int interval) const;
};

// 1e9 / hz rounded half up, in ns; 0 for hz <= 0.
std::int64_t period_ns(double hz);

// The record for one set of inputs; `refresh` 0 means unknown.
DisplayTiming compute_display_timing(std::string_view frame_rate, bool vsync, bool smooth_motion,
                                     float refresh);

// Whether a cap (0 = none) is more than 5 Hz above the tick rate of
// `interval` retraces per tick.
bool cap_allows_between_ticks(float cap, int interval);

// The "qstl: display ..." line (no newline) printed when the record changes.
std::string describe_display_timing(const DisplayTiming& timing, std::string_view frame_rate,
                                    bool vsync);

// The cached record for the current settings and display; recomputed (and
// described on standard error with "tools.logFps") when a key member changed.
const DisplayTiming& display_timing();

// Counter raised every time `display_timing` recomputed the record.
std::uint64_t display_timing_generation();

// Whether an open UI document captures input. The UI layer installs the
// query; without one the answer is false.
void set_ui_captures_input_query(bool (*query)());
bool ui_captures_input();

}  // namespace qstl
