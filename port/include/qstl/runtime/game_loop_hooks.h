// File: qstl/runtime/game_loop_hooks.h
//
// Small hooks the port places into the game's own flow: the menu's game
// reset, the game System's frame time, the sound step while a menu holds the
// game, and the automatic answer of the title menu in automated runs. The
// game and kit sit above this library, so they install the functions these
// hooks reach them by (`set_game_loop_bindings`). Main thread only.
#pragma once

namespace qstl {

struct GameLoopBindings {
  // Sets the kit pad code's reset port, then raises its reset flag (the
  // pad code's reset callback is not called).
  void (*raise_pad_reset)(int port) = nullptr;
  // The game System's per-tick time step; null or unset before it exists.
  float (*game_delta_time)() = nullptr;
  // Whether the game's sound system exists, and one frame of the kit's
  // audio system.
  bool (*sound_system_exists)() = nullptr;
  void (*run_sound_frame)() = nullptr;
};

// Replaces the bindings; the defaults reach nothing.
void set_game_loop_bindings(const GameLoopBindings& bindings);

// The in-game menu's "Reset Game". In a harness run prints a notice once per
// process and does nothing else; otherwise requests the reset from port 0.
void request_game_reset();

// Decides one reset request; `notice` receives the line to print (empty
// for none). Returns whether the reset is to be raised.
class ResetGuard {
 public:
  bool request(bool harness_run, const char** notice);

 private:
  bool noticed_ = false;
};

// Counts title frames for an automated stage start; at most once per
// process.
class TitleAdvance {
 public:
  // One title frame: true from the 30th call on while a stage start is
  // configured and the advance has not happened.
  bool due(bool stage_configured);
  // The title menu's answer: with the advance due, marks it done and
  // answers 1 (challenge) or 2 (versus); otherwise `choice`.
  int choice(int choice, bool stage_configured, bool challenge);

 private:
  int calls_ = 0;
  bool done_ = false;
};

}  // namespace qstl

namespace qstl::frame {

// The game System's frame time in seconds, 0 before the System exists.
float game_delta_time();

// One frame of the kit's audio system when audio output is enabled and the
// game's sound system exists; nothing otherwise.
void held_sound_step();

// The audio step of a game tick (the section's end of rendering): the
// game's sound step once per paced tick, or as many times as 59.94 Hz
// steps have elapsed when frames are not paced to ticks (at most 3);
// nothing while the game's sound system does not exist.
void audio_step();

}  // namespace qstl::frame

namespace qstl::harness {

// Called by the title section once per frame; see `TitleAdvance`.
bool title_advance_due();
// Called with the title menu's answer (0 story, 1 challenge, 2 versus).
int title_choice(int choice);

}  // namespace qstl::harness
