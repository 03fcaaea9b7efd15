// The frame wait: releasing ticks against the retrace clock, free run,
// holds and the online session's schedule hooks.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include "pacing_state.h"
#include "qstl/audio/output.h"
#include "qstl/harness.h"
#include "qstl/launcher.h"
#include "qstl/os/retrace.h"
#include "qstl/os/sync.h"
#include "qstl/os/thread.h"
#include "qstl/runtime/frame.h"

namespace qstl::frame {
namespace {

using detail::PacingState;
using detail::state;

// 59.94005994005994 Hz: the console's retrace rate.
constexpr double kRetraceHz = 60000.0 / 1001.0;

// The message is the retrace count itself, carried in the pointer's bits: it is never
// dereferenced, and the low 32 bits are kept.
std::int32_t as_retrace(void* message) {
  return static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(message));
}

void drain_queue(qstl::os::MessageQueue* queue) {
  if (queue == nullptr) return;
  while (qstl::os::receive_message(queue, nullptr, 0)) {
  }
}

// Puts back a plain tick: free_run_dt() then returns 0 and free_run_steps() returns 1 unless the
// wait ends in free run.
void reset_tick_flags(PacingState& s) {
  s.free_run = false;
  s.sound_steps = 1;
  s.ui_flag = false;
  s.smooth_flag = false;
}

void release_tick(PacingState& s, std::int32_t message, std::int32_t* target, int n, bool ui) {
  int& extra = s.extra_delay;
  // Taking and clearing in one atomic step counts a change from another thread exactly once, at
  // this tick or the next.
  const int adjustment = detail::input_delay_adjustment().exchange(0);
  // Must be read before hold_active is cleared below: the tick that ends a hold is not treated as
  // lockstep.
  const bool lockstep = qstl::harness::online_match_running() && !s.hold_active;
  *target = next_tick_target(message, *target, n, adjustment, lockstep, extra);
  s.next_target = *target;
  s.target_valid = true;
  s.lockstep_wait_pending = true;
  s.hold_active = false;
  s.tick_retrace = message;
  s.ui_flag = ui;
  s.release_ns = now_ns();
  s.free_run_release_ns = s.release_ns;
}

// The tick retrace hook and its count: kept apart from the pacing state,
// which a new boot resets while a movie may hold the hook.
TickRetraceHook g_tick_retrace_hook = nullptr;
std::uint32_t g_tick_retraces = 0;
bool g_force_tick_retraces = false;

// QSTL_TICK_DELAY_US, a test aid: every headless tick first sleeps that
// many microseconds on the host (whole numbers up to one second; anything
// else is ignored), as a slow or busy host would.
std::int64_t tick_delay_us_from_env() {
  const char* text = std::getenv("QSTL_TICK_DELAY_US");
  // strtoul would accept leading spaces and a minus sign, so the first character must be a digit.
  // "250" gives 250, "250us" stops at the u and gives 0, and a number too large for the type fails
  // the upper limit.
  if (text == nullptr || text[0] < '0' || text[0] > '9') return 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text, &end, 10);
  if (*end != '\0' || value > 1'000'000) return 0;
  return static_cast<std::int64_t>(value);
}

std::int64_t tick_delay_us() {
  static const std::int64_t delay_us = tick_delay_us_from_env();
  return delay_us;
}
std::int64_t g_delayed_ticks = 0;

void host_tick_delay() {
  const std::int64_t delay_us = tick_delay_us();
  if (delay_us == 0) return;
  // The sleep is bracketed as host work, like the blocking receive in wait_for_tick(); the two
  // calls must stay paired.
  qstl::os::leave_for_host_work();
  std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
  qstl::os::return_from_host_work();
  ++g_delayed_ticks;
}

}  // namespace

// Hands back the hook it replaces, so a caller can restore it afterwards.
TickRetraceHook set_tick_retrace_hook(TickRetraceHook hook) {
  const TickRetraceHook previous = g_tick_retrace_hook;
  g_tick_retrace_hook = hook;
  return previous;
}

bool ticks_step_retraces() { return g_force_tick_retraces || qstl::harness::headless(); }

void step_tick_retraces(int n) {
  for (int i = 0; i < n; ++i) {
    ++g_tick_retraces;
    // Read each time: the hook may take itself off at the movie's end.
    if (g_tick_retrace_hook != nullptr) g_tick_retrace_hook(g_tick_retraces);
  }
}

void force_tick_retraces_for_test(bool on) { g_force_tick_retraces = on; }

void print_tick_delay_count() {
  // A test sees that the delay took effect by this count, not by timing the run.
  if (tick_delay_us() == 0) return;
  std::fprintf(stderr, "qstl: test aid: %lld ticks waited %lld us each\n", static_cast<long long>(g_delayed_ticks),
               static_cast<long long>(tick_delay_us()));
}

std::int64_t detail::retrace_host_time(std::int32_t retrace) {
  return qstl::os::retrace_time(static_cast<std::uint32_t>(retrace));
}

bool detail::take_retrace(std::int32_t* message) {
  PacingState& s = state();
  // A peeked message left the queue earlier, so it is older than whatever is still queued and has
  // to go first.
  if (s.peeked) {
    s.peeked = false;
    *message = s.peeked_retrace;
    return true;
  }
  void* raw = nullptr;
  if (s.retrace_queue == nullptr || !qstl::os::receive_message(s.retrace_queue, &raw, 0)) return false;
  *message = as_retrace(raw);
  return true;
}

// True once `message` has reached the target and, during a hold, the hold's retrace as well. The
// difference is taken unsigned so that the count may wrap: message -2147483648 against target
// 2147483647 gives 1, one retrace later, where a plain comparison would call it far too early.
bool tick_released(std::int32_t message, std::int32_t target, bool hold_active, std::int32_t hold_target) {
  const auto diff = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
  };
  if (diff(message, target) < 0) return false;
  return !(hold_active && diff(message, hold_target) < 0);
}

// Returns true when a tick may run, with `*target` updated. The cases are tried in order:
// headless, pacing off, free run, then the retrace clock. False comes back only with pacing off
// and no peeked retrace that is due.
bool wait_for_tick(qstl::os::MessageQueue* queue, std::int32_t* target, int interval) {
  PacingState& s = state();
  const int n = interval < 1 ? 1 : interval;

  if (qstl::harness::headless()) {
    // A headless run never waits for retraces; the tick stands for them.
    host_tick_delay();
    step_tick_retraces(n);
    // The sound output keeps time with the ticks too, after the movie.
    qstl::audio::step_headless_output(n);
    drain_queue(queue);
    *target = static_cast<std::int32_t>(qstl::os::get_retrace_count());
    s.lockstep_wait_pending = false;
    s.presented_between_ticks = false;
    s.peeked = false;
    if (s.pacing_active) {
      reset_tick_flags(s);
      s.tick_interval = n;
      s.tick_retrace = *target;
      s.release_ns = now_ns();
      s.free_run_release_ns = s.release_ns;
    }
    return true;
  }

  s.retrace_queue = queue;
  s.lockstep_wait_pending = false;
  if (!s.pacing_active) {
    s.presented_between_ticks = false;
    s.target_valid = false;
    // tick_arrived() may already have taken the due retrace out of the queue, where nobody else
    // would find it. Use it up here: retrace 100 with n = 2 makes 102 the next target. One that is
    // not yet due stays peeked.
    if (s.peeked && tick_released(s.peeked_retrace, *target, false, 0)) {
      s.peeked = false;
      *target = s.peeked_retrace + n;
      return true;
    }
    return false;
  }

  const DisplayTiming& t = timing();
  reset_tick_flags(s);
  s.tick_interval = n;
  // A free-run request lasts for one wait: it is moved aside and cleared here, so
  // request_free_run(true) has to be repeated before every wait that should run free.
  s.previous_free_run_request = s.free_run_request;
  s.free_run_request = false;

  if (s.previous_free_run_request && !t.original_rate && !qstl::launcher::ui_holds_game()) {
    // Free run does not wait for retraces, so those that piled up are dropped and the target
    // restarts at the current count.
    drain_queue(queue);
    s.presented_between_ticks = false;
    s.peeked = false;
    *target = static_cast<std::int32_t>(qstl::os::get_retrace_count());
    s.tick_retrace = *target;
    const std::int64_t now = now_ns();
    const std::int64_t dt_ns =
        s.free_run_release_ns != 0 ? now - s.free_run_release_ns : qstl::os::kRetracePeriodNs;
    double dt = static_cast<double>(dt_ns) / 1e9;
    // The step stays between 1 and 50 ms: after a 200 ms stall the game still advances by only 50
    // ms.
    dt = dt < 0.001 ? 0.001 : (dt > 0.05 ? 0.05 : dt);
    // Turns elapsed time into whole sound steps and carries the fraction. At 144 frames a second
    // each frame adds about 0.416: two frames give 0 steps, the third reaches 1.249 and gives 1,
    // carrying 0.249. At the 50 ms limit a frame adds 2.997, so with a carry below 1 there are at
    // most 3.
    const double steps = dt * kRetraceHz + s.step_carry;
    const double whole = std::floor(steps);
    s.sound_steps = whole > 3.0 ? 3 : static_cast<int>(whole);
    s.step_carry = std::min(steps - whole, 3.0);
    s.free_run_dt = static_cast<float>(dt);
    s.free_run = true;
    s.release_ns = now;
    s.free_run_release_ns = now;
    return true;
  }

  // A fraction left from an earlier free run must not add a sound step to a later one.
  s.step_carry = 0.0;
  bool presented = s.presented_between_ticks;
  s.presented_between_ticks = false;
  // Polls instead of blocking, so that frames can be shown between ticks. Queued retraces are used
  // up before each present, which keeps a due tick from waiting behind another frame. A non-zero
  // answer from present_between_ticks() leaves the rest of the wait to the blocking loop.
  while (t.allows_smooth(n) || t.allows_ui_frames(n)) {
    std::int32_t message = 0;
    if (detail::take_retrace(&message)) {
      if (tick_released(message, *target, s.hold_active, s.hold_target)) {
        // The UI flag is set here even when no frame was presented in between; the blocking loop
        // sets it only if one was.
        release_tick(s, message, target, n, true);
        s.smooth_flag = presented;
        return true;
      }
      continue;
    }
    if (detail::present_between_ticks(n, detail::retrace_host_time(*target), presented, -1) != 0) break;
  }

  // Blocking wait for the retrace that releases the tick.
  for (;;) {
    std::int32_t message = 0;
    if (s.peeked) {
      s.peeked = false;
      message = s.peeked_retrace;
    } else {
      void* raw = nullptr;
      qstl::os::leave_for_host_work();
      const bool got = queue != nullptr && qstl::os::receive_message(queue, &raw, qstl::os::kMessageBlock);
      qstl::os::return_from_host_work();
      // A failed receive counts as retrace 0.
      message = got ? as_retrace(raw) : 0;
    }
    if (tick_released(message, *target, s.hold_active, s.hold_target)) {
      release_tick(s, message, target, n, presented);
      s.smooth_flag = presented;
      return true;
    }
  }
}

// Looks without consuming: the retrace moves to the peeked slot, where the next wait finds it, and
// no other is received until then. Only the tick target is checked, not an active hold.
bool tick_arrived() {
  PacingState& s = state();
  if (!s.peeked) {
    void* raw = nullptr;
    if (s.retrace_queue == nullptr || !qstl::os::receive_message(s.retrace_queue, &raw, 0)) return false;
    s.peeked = true;
    s.peeked_retrace = as_retrace(raw);
  }
  return tick_released(s.peeked_retrace, s.next_target, false, 0);
}

// Holds the next clocked tick back until `retrace`, on top of its normal target. Retraces that
// already arrived are discarded, and release_tick() ends the hold.
void hold_until(std::uint32_t retrace) {
  PacingState& s = state();
  s.hold_target = static_cast<std::int32_t>(retrace);
  s.hold_active = true;
  s.peeked = false;
  drain_queue(s.retrace_queue);
}

long long late_sample_us() {
  static const long long margin =
      parse_late_sample_us(std::getenv("QSTL_LATE_SAMPLE"), std::getenv("QSTL_LATE_SAMPLE_US"));
  return margin;
}

long long late_sample_ns() { return late_sample_us() * 1000; }

// Changes add up until a tick is released on the retrace clock: two calls with 1 act as one with
// 2. Headless and free-run ticks leave them pending.
void adjust_input_delay(int ticks) { detail::input_delay_adjustment().fetch_add(ticks); }

// Host time of the hold's end during a hold, otherwise of the next target; 0 while no target is
// known.
std::int64_t next_tick_time() {
  const PacingState& s = state();
  if (s.hold_active) return detail::retrace_host_time(s.hold_target);
  if (s.target_valid) return detail::retrace_host_time(s.next_target);
  return 0;
}

void set_pacing_active(bool active) { state().pacing_active = active; }
bool pacing_active() { return state().pacing_active; }

const DisplayTiming& timing() {
  PacingState& s = state();
  const DisplayTiming& t = display_timing();
  // Deadlines worked out under the previous display timing mean nothing under the new one, so a
  // new generation clears them.
  if (display_timing_generation() != s.timing_generation) {
    s.timing_generation = display_timing_generation();
    s.present_deadline = 0;
    s.free_run_deadline = 0;
    s.ui_loop_deadline = 0;
  }
  return t;
}

void request_free_run(bool on) { state().free_run_request = on; }
float free_run_dt() { return state().free_run ? state().free_run_dt : 0.0f; }
int free_run_steps() { return state().sound_steps; }

bool update_before_draw() {
  PacingState& s = state();
  if (!s.pacing_active) return false;
  // Decided at the first call with pacing active, then kept until reset_pacing_state(), so the
  // order cannot change midway. Calls made before pacing is active leave it undecided.
  if (!s.update_before_draw_cached) {
    s.update_before_draw_cached = true;
    s.update_before_draw = qstl::harness::tick_order() == 1 &&
                           !timing().allows_smooth(s.tick_interval);
  }
  return s.update_before_draw;
}

void skip_next_hook() { state().skip_next_hook = true; }
const char* pacing_mode() { return state().mode; }

double smooth_alpha(std::int64_t now, int interval) {
  // The override is read once. Text that does not start with a number gives 0, not "no override".
  static const std::optional<double> override_alpha = []() -> std::optional<double> {
    const char* text = std::getenv("QSTL_SMOOTH_ALPHA");
    if (text == nullptr || *text == '\0') return std::nullopt;
    return std::strtod(text, nullptr);
  }();
  return interpolation_alpha(now, detail::retrace_host_time(state().tick_retrace), interval, override_alpha);
}

// Also turns pacing off, so set_pacing_active(true) has to come after it. The delay change lives
// outside the struct and needs its own reset.
void reset_pacing_state() {
  state() = PacingState{};
  detail::input_delay_adjustment().store(0);
}

}  // namespace qstl::frame
