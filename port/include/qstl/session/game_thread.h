// File: qstl/session/game_thread.h
//
// The online session as the harness and the game thread see it: whether a
// match runs, its configuration, the per-tick input exchange and the end of
// the run. The calls forward to the installed session; with none installed
// (the online layer not built, or no online configuration) every call gives
// the answer of "no session": no match, inputs always ready, nothing to
// wait for.
//
// Threads: game thread only, except `install`, which runs before the game
// starts (and in tests).
//
// Lock order: the harness may take the session's lock under its own mutex,
// never the other way: nothing that holds the session lock or the shared
// block's lock calls back into the harness (see shared_state.h).
#pragma once

#include <cstdint>
#include <string>

#include "qstl/session/records.h"

namespace qstl::session {

// Four seats' inputs of one tick and which of them exist (bit i: seat i).
struct TickInputs {
  PadRecord pads[4];
  std::uint8_t mask = 0;
};

// One online session's game-thread interface. The base class answers as
// if no session existed; a session overrides what it serves.
class GameThread {
 public:
  virtual ~GameThread();
  virtual bool match_started();
  virtual bool ended();
  virtual bool exists();
  virtual bool from_command_line();
  virtual bool online_configured();
  virtual MatchConfig match_config();
  virtual int local_seat();
  virtual std::string code_text();
  virtual void put_input(std::uint32_t tick, std::int64_t due_ns, std::int64_t offset_ns, bool has_seat,
                         const PadRecord& input);
  virtual bool inputs_ready(std::uint32_t tick);
  virtual bool halted(std::uint32_t tick);
  virtual bool barrier_waiting();
  virtual void set_wait(bool waiting, std::uint32_t tick, std::int64_t start_ns, bool at_barrier);
  virtual void note_stall(std::uint32_t tick, std::int64_t waited_ns, bool at_barrier);
  // How long the frame wait for every seat's input blocked for `tick`.
  virtual void set_prewait(std::uint32_t tick, std::int64_t ns);
  virtual TickInputs take_inputs(std::uint32_t tick);
  virtual void tick_advanced(std::uint32_t tick);
  virtual void leave(int reason);
  virtual void harness_started();
  virtual void barrier(std::uint32_t tick);
  virtual void report_checksum(std::uint32_t tick, std::uint32_t value, const std::string& line);
  virtual void set_tick_limit(std::uint32_t ticks);
  virtual void end_of_run(bool limit_reached, std::uint32_t tick);
  virtual bool crashed();
  virtual int exit_code();
  virtual void poll(bool booted);
};

// Installs the session the calls below forward to; null restores "no
// session". The caller keeps it alive while installed.
void install(GameThread* session);

// Reads the online options of the command line and the environment and
// starts a session the command line asks for (see online_options.h). The
// harness passes whether a replay or headless run is set and the raw VS
// stage and Challenge course options, which online sessions refuse.
void read_options(int argc, char** argv, bool replay_or_headless, int vs_stage, int ch_stage);

bool match_started();
bool ended();
bool exists();
bool from_command_line();
// Whether the command line asked for a session that passed its checks;
// true even once that session is gone.
bool online_configured();
void set_online_configured(bool value);
MatchConfig match_config();
int local_seat();
std::string code_text();
void put_input(std::uint32_t tick, std::int64_t due_ns, std::int64_t offset_ns, bool has_seat,
               const PadRecord& input);
bool inputs_ready(std::uint32_t tick);
bool halted(std::uint32_t tick);
bool barrier_waiting();
void set_wait(bool waiting, std::uint32_t tick, std::int64_t start_ns, bool at_barrier);
void note_stall(std::uint32_t tick, std::int64_t waited_ns, bool at_barrier);
void set_prewait(std::uint32_t tick, std::int64_t ns);
TickInputs take_inputs(std::uint32_t tick);
void tick_advanced(std::uint32_t tick);
void leave(int reason);
void harness_started();
void barrier(std::uint32_t tick);
void report_checksum(std::uint32_t tick, std::uint32_t value, const std::string& line);
void set_tick_limit(std::uint32_t ticks);
// The limit stored last, 0 for none; kept without a session too.
std::uint32_t tick_limit();
void end_of_run(bool limit_reached, std::uint32_t tick);
bool crashed();
int exit_code();
void poll(bool booted);

// Whether the game has booted: the frame loop's first booted poll marks it,
// with or without a session.
bool game_booted();
void mark_game_booted();
// Test seam: forget that the game booted.
void reset_game_booted();

}  // namespace qstl::session
