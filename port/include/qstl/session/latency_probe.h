// File: qstl/session/latency_probe.h
//
// The latency probe: measures the time from a key or button press to the
// picture that first shows its effect, prints each measurement and a
// summary on standard error, and shows a white marker in the top-left
// corner from the picture that is due until the hold frames have passed.
// On only with the latency-probe option in a run with a window.
//
// Times are nanoseconds of the platform's tick counter, the clock of the
// event timestamps. Threads: the game thread.
#pragma once

#include <cstdint>

namespace qstl::probe {

// What the game side provides: the local pad's bits (`local_buttons`),
// whether the tick's update ran early in this frame, the marker drawing,
// and the count of presented frames still in flight.
struct Hooks {
  std::uint32_t (*pad_bits)() = nullptr;
  bool (*ran_early)() = nullptr;
  void (*draw_marker)() = nullptr;
  int (*presents_in_flight)() = nullptr;
  // The clock and the 0.1 ms sleep of the in-flight wait (tests: fakes).
  std::int64_t (*now_ns)() = nullptr;
  void (*sleep_ns)(std::int64_t ns) = nullptr;
};
void set_hooks(const Hooks& hooks);

// A key or gamepad-button event as the probe sees it.
struct PressEvent {
  enum Kind { kOther, kKeyDown, kButtonDown } kind = kOther;
  bool repeat = false;
  std::uint64_t timestamp_ns = 0;
};

// Turns the probe on when the latency-probe option is set and the run is
// not headless, and prints its start line (late-sampling margin in us;
// 0 or less: off).
void init(long long late_sample_us);
bool enabled();

void note_pump();
void note_read();
void on_press(const PressEvent& event, bool peeked);
// Looks at (without removing) queued key and button downs.
void peek_presses();
void frame_end();
void before_tick_present();
void before_inbetween_present();
void skip_inbetween();
void presented(bool was_presented);
void summary();

// The local pad's status as 32 bits: its buttons, then stick directions
// beyond +-36 (main) and +-30 (C stick).
std::uint32_t pad_bits(std::uint16_t buttons, std::int8_t stick_x, std::int8_t stick_y, std::int8_t c_x,
                       std::int8_t c_y);

// Everything back to off (tests).
void reset_for_test();

}  // namespace qstl::probe
