// The frame pacer's process-wide state, shared by its source files. Touched
// only by the thread that runs the game, except the input-delay change.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "qstl/runtime/pacing.h"

namespace qstl::os {
struct MessageQueue;
}

namespace qstl::frame::detail {

struct PacingState {
  bool pacing_active = false;
  int tick_interval = 1;
  bool frame_open = false;
  qstl::os::MessageQueue* retrace_queue = nullptr;
  std::int32_t next_target = 0;
  bool target_valid = false;
  std::int32_t tick_retrace = 0;
  std::int64_t release_ns = 0;           // cleared when the frame is counted
  std::int64_t free_run_release_ns = 0;  // kept for free run
  bool peeked = false;
  std::int32_t peeked_retrace = 0;
  bool lockstep_wait_pending = false;
  bool presented_between_ticks = false;
  bool ui_flag = false, smooth_flag = false;
  bool free_run_request = false, previous_free_run_request = false;
  bool free_run = false;
  float free_run_dt = 0.0f;
  int sound_steps = 1;
  double step_carry = 0.0;
  std::int32_t hold_target = 0;
  bool hold_active = false;
  int extra_delay = 0;
  std::int64_t present_deadline = 0;
  std::int64_t ui_present_period = 0;
  std::int64_t present_cost = 0;
  std::int64_t free_run_deadline = 0, ui_loop_deadline = 0;
  QuitRequest quit;
  bool skip_next_hook = false;
  bool hold_deferred = false;
  int deferral_count = 0;
  std::int64_t end_stamp_ns = 0;
  bool update_before_draw_cached = false, update_before_draw = false;
  std::uint64_t timing_generation = 0;
  // A window or display event came since the start menu's last present.
  bool screen_event = true;
  const char* mode = "game";
};

PacingState& state();
std::atomic<int>& input_delay_adjustment();

// Host time of retrace `retrace` on the retrace clock.
std::int64_t retrace_host_time(std::int32_t retrace);

// Takes a retrace message without blocking (a peeked one first).
bool take_retrace(std::int32_t* message);

// 1 = nothing more to present before the tick, 0 = keep looping.
int present_between_ticks(int interval, std::int64_t tick_time, bool& presented, std::int64_t wake);

// Ends the open frame with a present and begins the next one.
void present_open_frame();
// The same for an open frame the game has not drawn into (a frame between
// ticks or while the game is held): it shows the last frame's picture
// again under the UI, not a cleared screen.
void present_held_frame();

void lockstep_wait(int interval);

}  // namespace qstl::frame::detail
