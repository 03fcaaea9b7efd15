// Beginning frames, polling events and quit requests for the host loops.
#include "qstl/runtime/frame.h"

#include <SDL3/SDL_events.h>

#include <algorithm>
#include <cstdio>

#include "pacing_state.h"
#include "qstl/exit.h"
#include "qstl/harness.h"
#include "qstl/launcher.h"
#include "qstl/online.h"
#include "qstl/os/thread.h"
#include "qstl/runtime/frame_stats.h"
#include "qstl/runtime/widescreen.h"
#include "qstl/settings/settings.h"
#include "vesper/gfx/present_rate.h"
#include "vesper/vesper.h"

namespace qstl::frame {
namespace {

// 5 ms between tries to begin a frame.
constexpr std::int64_t kBeginRetryNs = 5'000'000;
// 500 us: the step of input waits.
constexpr std::int64_t kInputPollNs = 500'000;
// 250 ms: the longest wait for events while the start menu's picture
// stands still; timed changes of the menu start at most this late.
constexpr std::int64_t kIdleWaitNs = 250'000'000;

MenuPicture (*g_start_menu_picture_query)() = nullptr;

// Events after which the window's picture has to be presented again.
bool touches_screen(const SDL_Event& event) {
  return (event.type >= SDL_EVENT_WINDOW_FIRST && event.type <= SDL_EVENT_WINDOW_LAST) ||
         (event.type >= SDL_EVENT_DISPLAY_FIRST && event.type <= SDL_EVENT_DISPLAY_LAST) ||
         event.type == SDL_EVENT_RENDER_TARGETS_RESET || event.type == SDL_EVENT_RENDER_DEVICE_RESET;
}

// The blocking wait is bracketed like the pacer's sleeps; leave and return must stay paired around
// it.
void wait_for_events(std::int64_t timeout_ns) {
  qstl::os::leave_for_host_work();
  frame_runtime().wait_events(timeout_ns);
  qstl::os::return_from_host_work();
}

}  // namespace

namespace detail {

// The one pacing record that the host loops here and the end-of-frame code share, built on first
// use.
PacingState& state() {
  static PacingState s;
  return s;
}

std::atomic<int>& input_delay_adjustment() {
  static std::atomic<int> adjustment{0};
  return adjustment;
}

// Closes the open frame with a present and opens the next one, so the caller has an open frame
// again on return. With no frame open it only begins one.
void present_open_frame() {
  PacingState& s = state();
  if (s.frame_open) {
    frame_runtime().end_frame(true);
    s.frame_open = false;
  }
  begin_next_frame();
  qstl::widescreen::update();
}

void present_held_frame() {
  // The hold has to come before end_frame, while the frame that shows the last picture again is
  // still open.
  if (state().frame_open) frame_runtime().hold_frame();
  present_open_frame();
}

}  // namespace detail

bool frame_open() { return detail::state().frame_open; }
void set_frame_open(bool open) { detail::state().frame_open = open; }

// Returns only once a frame is open. Events are polled before each try, so quit requests are still
// handled while the runtime refuses to begin a frame.
void begin_next_frame() {
  for (;;) {
    poll_events();
    if (frame_runtime().begin_frame()) {
      detail::state().frame_open = true;
      return;
    }
    sleep_for(kBeginRetryNs);
  }
}

void poll_events() {
  detail::PacingState& s = detail::state();
  // Checked on every poll, not just on an exit event: a quit deferred for an online match has to
  // take effect after its grace time even when no further event arrives.
  if (s.quit.expired(now_ns())) qstl::exit_orderly();
  for (const VesperEvent* event = frame_runtime().update(); event->kind != kVesperEventNone; ++event) {
    if (event->kind == kVesperEventExit) {
      if (s.quit.on_request(now_ns(), qstl::harness::online_match_running())) qstl::exit_orderly();
    } else if (event->kind == kVesperEventSdlEvent) {
      // The flag stays set until a frame is presented for it, so a window change is not lost when
      // the current frame cannot be shown.
      if (touches_screen(*reinterpret_cast<const SDL_Event*>(event->payload))) s.screen_event = true;
      qstl::launcher::route_sdl_event(event->payload);
    } else {
      s.screen_event = true;
      qstl::launcher::route_runtime_event(*event);
    }
  }
}

// One pass of the menu loop: a changed picture is presented, a still one lets the loop sleep until
// an event, and anything else keeps the frame open and goes on at the UI pace. A still picture
// during online activity takes the paced path too, so that online polling goes on without the long
// wait.
void launcher_frame() {
  detail::PacingState& s = detail::state();
  s.mode = "launcher";
  const DisplayTiming& t = timing();
  if (s.frame_open) {
    // Without a query, or after an event that touched the screen, the picture counts as changed
    // and is presented.
    const MenuPicture picture = s.screen_event || g_start_menu_picture_query == nullptr
                                    ? MenuPicture::changed
                                    : g_start_menu_picture_query();
    if (picture == MenuPicture::changed) {
      frame_runtime().end_frame(true);
      s.frame_open = false;
      s.screen_event = false;
      stats().count_between(FrameKind::kUi);
    } else if (picture == MenuPicture::still && !qstl::online::active()) {
      // The picture on screen stands: the frame stays open until something
      // changes, and the loop sleeps until an event comes.
      wait_for_events(kIdleWaitNs);
      poll_events();
      qstl::online::poll(false);
      return;
    }
  }
  // The deadline advances by whole periods, which keeps the rate even; a loop more than one period
  // late restarts from now instead of catching up.
  s.ui_loop_deadline = paced_loop_sleep(s.ui_loop_deadline, t.ui_sleep_period_ns);
  if (s.frame_open) {
    poll_events();
  } else {
    begin_next_frame();
  }
  qstl::online::poll(false);
}

void set_start_menu_picture_query(MenuPicture (*query)()) { g_start_menu_picture_query = query; }

long long quit_request_time() { return detail::state().quit.time_ns(); }

// Returns true once the condition holds. Outside headless runs it gives up with false when a quit
// is pending, so callers must not take a return as success.
bool wait_while_presenting(bool (*condition)(void*), void* argument) {
  if (condition(argument)) return true;
  detail::PacingState& s = detail::state();
  if (qstl::harness::headless()) {
    while (!condition(argument)) {
      poll_events();
      sleep_for(16'000'000);
    }
    return true;
  }
  std::int64_t last_present = now_ns();
  for (;;) {
    qstl::online::poll(true);
    if (condition(argument)) return true;
    if (s.quit.pending()) return false;
    const std::int64_t now = now_ns();
    // At least 8 ms lie between two presents here, even if the UI period is shorter: at 240 Hz the
    // period of about 4.2 ms is raised to 8.
    const std::int64_t min_gap = std::max<std::int64_t>(timing().ui_sleep_period_ns, 8'000'000);
    const std::int64_t next_tick = next_tick_time();
    // Presenting could run into a tick, so none is started from 20 ms before it until 5 ms after
    // it. A tick 10 ms ahead blocks, one 30 ms ahead does not; a time of 0 means no tick is known.
    const bool tick_near = next_tick != 0 && next_tick - now > -5'000'000 && next_tick - now < 20'000'000;
    if (now - last_present < min_gap || tick_near) {
      sleep_for(kInputPollNs);
      continue;
    }
    if (s.frame_open && frame_runtime().can_present()) {
      detail::present_held_frame();
      stats().count_between(FrameKind::kUi);
    } else {
      poll_events();
    }
    qstl::launcher::tick();
    // Also set when nothing could be presented, so the next try waits out the gap again.
    last_present = now_ns();
  }
}

void print_totals() {
  if (!qstl::settings().tools.logFps.get()) return;
  std::fprintf(stderr, "%s\n", stats().totals_line().c_str());
}

float presented_fps() {
  // Until a second has been measured here, the graphics runtime's own rate.
  const float fps = stats().presented_fps();
  return fps >= 0.0f ? fps : vesper::gfx::now_seconds();
}

}  // namespace qstl::frame
