// File: qstl/runtime/pacing.h
//
// The frame pacer's host clock and the small rules it paces by: precise
// sleep deadlines, present pacing, the next tick target of a lockstep
// schedule, the late-sampling margin, the interpolation factor and the quit
// request grace. The host clock sits behind an interface so that tests run
// the pacer on a fake clock.
#pragma once

#include <cstdint>
#include <optional>

struct VesperEvent;

namespace qstl::frame {

// Host time and sleeping. The installed clock is used by every pacing wait.
class HostClock {
 public:
  virtual ~HostClock();
  virtual std::int64_t now_ns() = 0;
  // Sleeps until host time `t` (returns at once when it has passed).
  virtual void sleep_until_ns(std::int64_t t) = 0;
};

// Installs `clock` (not owned); null restores the host clock, the steady
// clock that retrace times are given in.
void set_host_clock(HostClock* clock);
HostClock& host_clock();

// The graphics runtime's frame entry points as the pacer uses them; the
// default forwards to the runtime. Tests install a fake.
class FrameRuntime {
 public:
  virtual ~FrameRuntime();
  virtual bool begin_frame() = 0;
  virtual void end_frame(bool present) = 0;
  // Ends a frame the window will not show without drawing its picture
  // (what a later frame or the game reads is still made); a later
  // hold_frame cannot keep it.
  virtual void end_unseen_frame() = 0;
  // Keeps the last frame's picture in the open frame, which nothing has
  // drawn into yet; false when it cannot (the frame was drawn into, or the
  // targets are new) and the frame starts cleared.
  virtual bool hold_frame() = 0;
  virtual bool can_present() = 0;
  virtual int presents_in_flight() = 0;
  // Polls the runtime's events; an event of kind 0 ends the list.
  virtual const VesperEvent* update() = 0;
  // Lets the window system take in its events without consuming any.
  virtual void pump_events() = 0;
  // Waits until an event is waiting (left in the queue) or `timeout_ns`
  // has passed.
  virtual void wait_events(std::int64_t timeout_ns) = 0;
};

// Installs `runtime` (not owned); null restores the graphics runtime.
void set_frame_runtime(FrameRuntime* runtime);
FrameRuntime& frame_runtime();

// Host time in ns on the installed clock.
std::int64_t now_ns();

// High-resolution counter ticks to ns without overflow for counters that
// run for years: exact forms for 24 MHz and 10 MHz counters.
std::int64_t counter_to_ns(std::uint64_t ticks, std::uint64_t frequency);

// Sleeps until max(t, now + 200 us), leaving the emulated scheduler around
// the sleep.
void sleep_until(std::int64_t t);
// Sleeps for `ns`, leaving the emulated scheduler around the sleep.
void sleep_for(std::int64_t ns);

// The deadline rule of the precise-sleep loops (free run, hold loop, start
// menu): with period p > 0 the deadline is previous + p, restarting at now
// when that is more than a period behind; sleeps until it when ahead. With
// p <= 0 sleeps 250 us and the deadline becomes now. Returns the new
// deadline.
std::int64_t next_loop_deadline(std::int64_t previous, std::int64_t period, std::int64_t now);
std::int64_t paced_loop_sleep(std::int64_t previous, std::int64_t period);

// Present pacing of ticked frames with period p (0 = unpaced): returns
// false when the frame is more than a quarter period early (the deadline
// stays); otherwise advances `deadline` by p, or to now + p when it fell
// behind, and returns true.
bool pace_deadline(std::int64_t& deadline, std::int64_t period, std::int64_t now);

// The next tick target after retrace message `c` with old target `d` and
// `n` retraces per tick. `adjustment` is the input-delay change taken from
// the online session (ticks); `extra_delay` keeps the last positive one.
// Outside a lockstep schedule (not online, n <= 0 or holding) it is c + n.
std::int32_t next_tick_target(std::int32_t c, std::int32_t d, int n, int adjustment,
                              bool lockstep_schedule, int& extra_delay);

// The late-sampling margin in microseconds from QSTL_LATE_SAMPLE and
// QSTL_LATE_SAMPLE_US (null when unset): "0" switches it off (0); an unset
// or empty margin is 1000; otherwise the integer clamped to [100, 30000].
long long parse_late_sample_us(const char* late_sample, const char* late_sample_us);

// Interpolation factor at `now` for a tick released at retrace time
// `tick_time` with `n` retraces per tick, clamped to [0, 1]; an override
// (from QSTL_SMOOTH_ALPHA) is clamped to [-8, 1] instead.
double interpolation_alpha(std::int64_t now, std::int64_t tick_time, int n,
                           std::optional<double> override_alpha);

// Quit requests: outside an online match a request ends the program at
// once; inside one the first request is remembered and the program ends
// at the next end of frame, or after 2 s when no frame ends.
class QuitRequest {
 public:
  // Returns true when the program is to end now.
  bool on_request(std::int64_t now, bool online_match);
  // Whether a remembered request is older than the 2 s grace.
  bool expired(std::int64_t now) const;
  bool pending() const { return time_ns_ != 0; }
  std::int64_t time_ns() const { return time_ns_; }

 private:
  std::int64_t time_ns_ = 0;
};

}  // namespace qstl::frame
