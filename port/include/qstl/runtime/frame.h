// File: qstl/runtime/frame.h
//
// The frame pacer: releases the game's ticks against the retrace clock,
// decides which frames are presented or skipped, presents UI frames between
// ticks, holds the game while a menu pauses it, paces the host loops and
// keeps the frame statistics. Everything runs on the thread that runs the
// game (an emulated console thread) and leaves the emulated scheduler around
// every blocking wait; only `adjust_input_delay` is called from another
// thread.
#pragma once

#include <cstdint>

#include "qstl/runtime/display_timing.h"

namespace qstl::os {
struct MessageQueue;
}

namespace qstl::frame {

// Whether a graphics frame has been begun and not yet ended.
bool frame_open();
void set_frame_open(bool open);

// Repeats { poll events; try to begin a frame } with 5 ms between tries
// until a frame is begun; sets frame open.
void begin_next_frame();

// Handles the runtime's event list: a quit request ends the program
// through the orderly exit (online: after the next frame end or 2 s).
void poll_events();

// One frame of the start-menu loop before its tick: pacing mode
// "launcher"; presents an open frame (counted as a UI frame) when it shows
// something new, sleeps to the UI-loop deadline, begins the next frame
// (polling events on the way) and polls the online session without its
// game step. An open frame that shows nothing new (the picture query says
// so and no window or display event came since the last present) stays
// open and unpresented: while something moves, or an online session runs,
// the loop keeps the UI rate and polls events; a still picture waits up
// to 250 ms for events instead.
void launcher_frame();

// What the start menu's open frame shows against the screen.
enum class MenuPicture : int {
  still = 0,    // the same picture, and nothing moving
  moving = 1,   // the same picture, but a transition or animation runs
  changed = 2,  // something the screen does not show yet
};
// The query telling it (the start-menu layer installs one); without a
// query every frame counts as changed.
void set_start_menu_picture_query(MenuPicture (*query)());

// Host time (ns) of the first quit request during an online match, 0 if none.
long long quit_request_time();

// Prints the frame-rate totals when "tools.logFps" is on.
void print_totals();
// With QSTL_TICK_DELAY_US on, prints how many ticks waited for it.
void print_tick_delay_count();

// Set by the game's section loop for each frame it runs; the end-of-frame
// hook clears it, so a section that stops setting it falls back to the
// kit's own retrace wait.
void set_pacing_active(bool active);
bool pacing_active();

// The kit's frame wait: releases the next tick. `target` is the retrace
// count at or after which the tick is due; it is advanced on release.
// Returns false when pacing is inactive and no retrace message was taken
// early: the kit's own blocking wait then runs.
bool wait_for_tick(qstl::os::MessageQueue* retrace_queue, std::int32_t* target, int interval);

// Ticks that stand for their retraces. A headless run does not wait for
// retraces, so whatever must keep time with the ticks (the movie player)
// registers a hook here: each tick wait hands it the tick's `interval`
// retraces one by one, on the game thread, numbered by a count of its own
// that starts at 1 and goes on over the whole process. Runs with a window
// never call the hook. Setting returns the hook it replaces.
using TickRetraceHook = void (*)(std::uint32_t count);
TickRetraceHook set_tick_retrace_hook(TickRetraceHook hook);
// Whether ticks hand their retraces to the hook (a headless run, or a test
// that asked for it).
bool ticks_step_retraces();
// Hands `n` retraces to the hook; the headless tick wait calls it.
void step_tick_retraces(int n);
// Tests: ticks step retraces (on) or follow the run's mode (off).
void force_tick_retraces_for_test(bool on);

// Whether retrace `message` releases the tick due at `target`: it is at or
// after the target (wrapping) and not before an active hold target.
bool tick_released(std::int32_t message, std::int32_t target, bool hold_active,
                   std::int32_t hold_target);

// The kit's end of frame: presents or skips the frame, paces free run,
// runs the hold loop while a menu holds the game and the lockstep wait.
void end_of_frame();

// Waits until `condition(argument)` holds while keeping the window alive;
// false when a quit request arrived first.
bool wait_while_presenting(bool (*condition)(void*), void* argument);

// The display-timing record; resets the present, free-run and UI-loop
// deadlines whenever the record changed since the last call.
const DisplayTiming& timing();

// Free run of the launcher scene: requested each tick; the frame time in
// seconds (0 outside free run) and the 59.94 Hz sound steps (0..3).
void request_free_run(bool on);
float free_run_dt();
int free_run_steps();

// Online session hooks: hold ticks at or after `retrace` (drops queued
// retrace messages), the late-sampling margin in ns, the input-delay
// change in ticks (any thread), and the host time of the next tick (0 when
// unknown).
void hold_until(std::uint32_t retrace);
long long late_sample_ns();
long long late_sample_us();
void adjust_input_delay(int ticks);
std::int64_t next_tick_time();

// Whether a retrace message at or after the target is waiting; a message
// taken from the queue is kept for the next frame wait.
bool tick_arrived();

// Presents per second of the last measured second; 0 while none is measured.
float presented_fps();

// Whether the section's update runs right after the frame wait.
bool update_before_draw();

// The next end-of-frame hook returns at once.
void skip_next_hook();

// "game", "smooth", "ui", "freerun", "launcher" or "hold".
const char* pacing_mode();

// Interpolation factor of the current tick at `now`.
double smooth_alpha(std::int64_t now, int interval);

// Present pacing of a ticked frame with period `period` and wait deadline
// `deadline_ns`; true when the frame is to be presented.
bool pace_present(std::int64_t period, std::int64_t now, std::int64_t deadline_ns);

// Puts the pacer back to its start state (tests and a new boot).
void reset_pacing_state();

}  // namespace qstl::frame
