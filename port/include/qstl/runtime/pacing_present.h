// File: qstl/runtime/pacing_present.h
//
// What the frame pacer asks of smooth presentation: whether an interpolated
// frame can be drawn from the tick snapshots, drawing one, and switching
// snapshot capture. The game installs the presenter that answers; without
// one there is no interpolated frame and nothing is captured. Game thread.
#pragma once

namespace qstl::present {

// The game's presentation: each member may be null.
struct Presenter {
  bool (*can_present)() = nullptr;
  bool (*present_frame)(double alpha) = nullptr;
  void (*set_active)(bool active) = nullptr;
  void (*capture_tick)() = nullptr;
  // The snapshot no longer matches the live objects.
  void (*invalidate)() = nullptr;
};
// Null removes it.
void set_presenter(const Presenter* presenter);

bool can_present();
// Draws an interpolated frame at factor `alpha`; false when none could be
// drawn.
bool present_frame(double alpha);
void set_active(bool active);
void capture_tick();
void invalidate();

}  // namespace qstl::present

namespace qstl::frame {

// The game System's end-of-render sound step: runs `sound_frame` (null:
// no sound system) once, then marks the tick rendered (models entered from
// now on belong to its capture) and the snapshot invalid. `sound_frame` is
// the port's paced step (qstl::frame::audio_step()), which runs the game's
// sound frame free_run_steps() times, at most 3, itself.
void audio_step(void (*sound_frame)());

}  // namespace qstl::frame
