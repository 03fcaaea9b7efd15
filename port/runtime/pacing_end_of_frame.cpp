// The end of frame: present or skip, free-run pacing, the hold loop while a
// menu holds the game, presenting between ticks and the lockstep wait.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "pacing_state.h"
#include "qstl/exit.h"
#include "qstl/harness.h"
#include "qstl/launcher.h"
#include "qstl/online.h"
#include "qstl/os/retrace.h"
#include "qstl/os/thread.h"
#include "qstl/runtime/frame.h"
#include "qstl/runtime/frame_stats.h"
#include "qstl/runtime/game_loop_hooks.h"
#include "qstl/runtime/pacing_present.h"
#include "qstl/runtime/widescreen.h"
#include "qstl/settings/settings.h"
#include "vesper/vesper.h"

namespace qstl::frame {
namespace {

using detail::PacingState;
using detail::state;

constexpr std::int64_t kMs = 1'000'000;
// 200 us: the step of waits for presents in flight.
constexpr std::int64_t kInFlightPollNs = 200'000;
// 20 ms: the largest present-cost sample.
constexpr std::int64_t kMaxPresentCostNs = 20 * kMs;

int env_show_every() {
  static const int k = [] {
    const char* text = std::getenv("QSTL_HEADLESS_SHOW_EVERY");
    return text != nullptr ? std::atoi(text) : 0;
  }();
  return k;
}

// QSTL_DRAW_UNSEEN_FRAMES, a test aid: frames no window shows are drawn all
// the same, to compare a run with one that draws every frame.
bool env_draw_unseen() {
  static const bool on = std::getenv("QSTL_DRAW_UNSEEN_FRAMES") != nullptr;
  return on;
}

bool env_smooth_only() {
  static const bool on = std::getenv("QSTL_SMOOTH_ONLY") != nullptr;
  return on;
}

// The harness tick at which the run holds for inspection (QSTL_HOLD_AT_TICK),
// -1 when none.
long hold_at_tick() {
  static const long hold_tick = [] {
    const char* text = std::getenv("QSTL_HOLD_AT_TICK");
    return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : -1L;
  }();
  return hold_tick;
}

bool hold_tick_reached() { return hold_at_tick() >= 0 && qstl::harness::current_tick() == hold_at_tick(); }

// The two ticks before the hold tick are presented whenever the runtime can
// take them, so the held picture is current.
bool near_hold_tick() {
  const long tick = qstl::harness::current_tick();
  return hold_at_tick() >= 0 && tick < hold_at_tick() && tick + 2 >= hold_at_tick();
}

void count_frame(bool shown, std::int64_t now) {
  PacingState& s = state();
  stats().count_tick(shown, now, s.release_ns, qstl::frame::game_delta_time());
  s.release_ns = 0;
  const std::string line = stats().per_second(now, qstl::settings().tools.logFps.get(), s.mode);
  if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
}

void end_open_frame(bool present, bool draw) {
  PacingState& s = state();
  if (!s.frame_open) return;
  if (present || draw) {
    frame_runtime().end_frame(present);
  } else {
    frame_runtime().end_unseen_frame();
  }
  s.frame_open = false;
}

}  // namespace

bool pace_present(std::int64_t period, std::int64_t now, std::int64_t deadline_ns) {
  PacingState& s = state();
  if (s.ui_flag) {
    s.present_deadline = now + s.ui_present_period;
  } else if (period > 0 && !pace_deadline(s.present_deadline, period, now)) {
    return false;
  }
  while (frame_runtime().presents_in_flight() > 0 && now_ns() < deadline_ns) sleep_for(kInFlightPollNs);
  return frame_runtime().presents_in_flight() == 0;
}

int detail::present_between_ticks(int n, std::int64_t tick_time, bool& presented, std::int64_t wake) {
  PacingState& s = state();
  const DisplayTiming& t = timing();
  bool interp = false;
  std::int64_t d = 0;
  if (t.allows_smooth(n) && qstl::present::can_present()) {
    interp = true;
    d = t.present_period_ns;
  } else if (t.allows_ui_frames(n)) {
    d = std::max(t.present_period_ns, t.ui_sleep_period_ns);
  } else {
    return 1;
  }
  const std::int64_t w = (wake >= 0 && wake < tick_time) ? wake : tick_time;
  s.ui_present_period = d;
  std::int64_t now = now_ns();
  const std::int64_t left = tick_time - now;
  if (interp) {
    const std::int64_t margin = std::max(s.present_cost + kMs, d / 2);
    if (margin >= left && !presented) s.present_cost -= s.present_cost / 16;
    if (frame_runtime().presents_in_flight() > 0) {
      sleep_until(std::min(w, now + 500'000));
      return 0;
    }
    if (margin >= left) {
      sleep_until(std::min(w, s.present_deadline));
      return 0;
    }
  } else if (d / 2 >= left) {
    sleep_until(std::min(w, s.present_deadline));
    return 0;
  }
  if (d > 0) {
    if (now + d / 4 < s.present_deadline) {
      sleep_until(std::min(w, s.present_deadline));
      return 0;
    }
    s.present_deadline += d;
    if (s.present_deadline < now) s.present_deadline = now + d;
  }
  const std::int64_t start = now;
  if (interp) {
    if (!s.frame_open || !qstl::present::present_frame(smooth_alpha(now, n))) return 1;
  } else if (!s.frame_open || !frame_runtime().can_present()) {
    return 1;
  }
  // An interpolated frame draws its own picture; a plain one shows the
  // last tick's again.
  if (interp) {
    present_open_frame();
  } else {
    present_held_frame();
  }
  if (interp) {
    const std::int64_t sample = std::min(now_ns() - start, kMaxPresentCostNs);
    s.present_cost = s.present_cost == 0 ? sample : s.present_cost + (sample - s.present_cost) / 8;
    presented = true;
    stats().count_between(FrameKind::kInterp);
  } else {
    stats().count_between(FrameKind::kUi);
  }
  sleep_until(std::min(w, s.present_deadline));
  qstl::launcher::tick();
  return 0;
}

void detail::lockstep_wait(int n) {
  PacingState& s = state();
  const long long margin_us = late_sample_us();
  const std::int64_t tick_time = detail::retrace_host_time(s.next_target);
  const std::int64_t sample_at = margin_us > 0 ? tick_time - margin_us * 1000 : now_ns();
  bool may_present = margin_us > 0;
  bool presented = s.presented_between_ticks;
  while (!tick_arrived() && now_ns() < sample_at) {
    const DisplayTiming& t = timing();
    if (may_present && (t.allows_smooth(n) || t.allows_ui_frames(n))) {
      if (present_between_ticks(n, tick_time, presented, sample_at) != 0) may_present = false;
    } else {
      may_present = false;
      sleep_until(sample_at);
    }
  }
  if (qstl::harness::online_match_running()) {
    const auto tick = static_cast<std::uint32_t>(qstl::harness::current_tick() + 1);
    while (!qstl::harness::tick_inputs_ready(tick) && now_ns() < tick_time && !tick_arrived()) {
      qstl::online::poll(true);
      sleep_for(500'000);
    }
    if (!qstl::harness::tick_inputs_ready(tick) && !qstl::online::gives_up_tick(tick)) {
      const std::int64_t start = now_ns();
      qstl::online::note_stall(true, tick, start, 0);
      std::uint32_t wanted = tick;
      wait_while_presenting(
          [](void* arg) {
            const std::uint32_t t = *static_cast<std::uint32_t*>(arg);
            return qstl::harness::tick_inputs_ready(t) || qstl::online::gives_up_tick(t);
          },
          &wanted);
      const std::int64_t end = now_ns();
      qstl::online::note_stall(false, tick, end, 0);
      if (qstl::harness::tick_inputs_ready(tick)) {
        qstl::online::report_stall(tick, end - std::max(tick_time, start));
      }
    }
  }
  s.presented_between_ticks = presented;
  frame_runtime().pump_events();
}

void end_of_frame() {
  PacingState& s = state();
  if (s.skip_next_hook) {
    s.skip_next_hook = false;
    return;
  }
  const std::int64_t now = now_ns();
  s.end_stamp_ns = now;
  const DisplayTiming& t = timing();
  const bool free_run = s.free_run;
  const bool active = s.pacing_active;
  const bool headless = qstl::harness::headless();
  const int n = s.tick_interval;
  // 2 ms before the next retrace: the latest a present may still wait for.
  const auto next_retrace = static_cast<std::int32_t>(qstl::os::get_retrace_count() + 1);
  const std::int64_t wait_deadline = detail::retrace_host_time(next_retrace) - 2 * kMs;

  bool captured = false;
  if (active && t.allows_smooth(n)) {
    const bool capture = !update_before_draw();
    qstl::present::set_active(capture);
    if (capture) {
      qstl::present::capture_tick();
      captured = true;
    }
  } else {
    qstl::present::set_active(false);
  }

  qstl::os::leave_for_host_work();
  bool shown = false;
  bool hold_present = false;
  bool hidden_by_menu = false;
  if (s.frame_open) {
    bool h = true;
    if (headless) {
      static int headless_frames = 0;
      const int k = env_show_every();
      h = k >= 1 && ++headless_frames % k == 0 && frame_runtime().presents_in_flight() == 0;
    } else if (!free_run && !pace_present(t.present_period_ns, now, wait_deadline)) {
      h = false;
    } else if (env_smooth_only() && captured) {
      h = !qstl::present::can_present();
    }
    // Behind a start menu that covers the window the game is not seen: its
    // frame reaches the screen only when the menu's picture is new, or a
    // window event asks for it again. A frame it hides is not drawn either:
    // only the window would read its picture.
    const bool menu_hides =
        !headless && !s.screen_event && qstl::launcher::start_menu_hides_game_frame();
    if (menu_hides) h = false;
    hidden_by_menu = menu_hides;
    bool present = h;
    if (active) {
      if (hold_tick_reached()) {
        present = true;
        hold_present = true;
      } else if (!headless && near_hold_tick()) {
        present = h || frame_runtime().presents_in_flight() == 0;
      }
    }
    // A headless run shows only the frames it presents (nothing presents
    // one later), so the others are not drawn either.
    end_open_frame(present, !(menu_hides || headless) || env_draw_unseen());
    shown = present;
    if (present) s.screen_event = false;
  }
  count_frame(shown, now_ns());

  if (hold_present) {
    std::fprintf(stderr, "qstl: net: holding tick %u\n",
                 static_cast<unsigned>(qstl::harness::current_tick()));
    const std::int64_t until = now_ns() + 100 * kMs;
    while (frame_runtime().presents_in_flight() > 0 && now_ns() < until) {
      host_clock().sleep_until_ns(now_ns() + kInFlightPollNs);
    }
    host_clock().sleep_until_ns(now_ns() + 3000 * kMs);
  }

  begin_next_frame();
  qstl::widescreen::update();

  if (headless) {
    if (!active) host_clock().sleep_until_ns(now_ns() + kMs);
  } else if (free_run) {
    s.free_run_deadline = next_loop_deadline(s.free_run_deadline, t.sleep_period_ns, now_ns());
    if (t.sleep_period_ns <= 0) {
      host_clock().sleep_until_ns(now_ns() + 250'000);
    } else if (s.free_run_deadline > now_ns()) {
      host_clock().sleep_until_ns(s.free_run_deadline);
    }
  }
  qstl::os::return_from_host_work();

  s.pacing_active = false;
  s.update_before_draw_cached = false;
  s.free_run = false;
  s.sound_steps = 1;
  s.mode = free_run ? "freerun" : s.smooth_flag ? "smooth" : s.ui_flag ? "ui" : "game";
  s.ui_flag = false;
  s.smooth_flag = false;

  qstl::online::poll(true);
  qstl::launcher::tick();
  if (s.quit.pending() || qstl::harness::run_should_end()) qstl::exit_orderly();

  while (qstl::launcher::ui_holds_game()) {
    if (s.hold_deferred) {
      s.hold_deferred = false;
      return;
    }
    if (!frame_runtime().can_present() && s.deferral_count < 3) {
      ++s.deferral_count;
      s.hold_deferred = true;
      return;
    }
    s.deferral_count = 0;
    s.mode = "hold";
    stats().disturb();
    const std::int64_t held_now = now_ns();
    if (held_now - s.end_stamp_ns > 32 * kMs) {
      s.end_stamp_ns = held_now;
      held_sound_step();
    }
    detail::present_held_frame();
    s.ui_loop_deadline = paced_loop_sleep(s.ui_loop_deadline, timing().ui_sleep_period_ns);
    stats().count_between(FrameKind::kUi);
    qstl::launcher::tick();
  }
  s.hold_deferred = false;

  // Input is sampled late so that a shown frame answers it sooner; behind a
  // covering start menu nobody sees the game's answer, and the wait for the
  // retrace that releases the tick is enough.
  const bool online = qstl::harness::online_match_running();
  if (active && !free_run && !headless && s.lockstep_wait_pending && (late_sample_us() > 0 || online)) {
    s.lockstep_wait_pending = false;
    if (hidden_by_menu && !online) {
      frame_runtime().pump_events();
    } else {
      detail::lockstep_wait(n);
    }
  }
}

}  // namespace qstl::frame
