// The launcher scene: the live scene the game draws behind the start menu
// while it boots, and its take-off when the player presses Play.
//
// Two sides meet here. The menu side (main thread) arms the scene, steps it
// once per frame, asks for the take-off and reads the scene's state, frame
// counter, bloom point and cues. The drawing side (the game's scene section,
// on whichever thread draws) announces itself, reports its state changes,
// every frame it draws, its cues and its bloom point, and picks up the
// take-off requests and configuration changes. The drawing side's calls may
// come from any thread; everything else runs on the main thread.
//
// Without a drawing side an armed scene never starts: it reports "failed"
// from the arming on, and the start menu runs on its own times.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "qstl/settings_enums.h"

union SDL_Event;

namespace qstl::launcher::scene {

enum State : int {
  kNone = 0,
  kArmed = 1,        // configured, nothing drawn yet (also after a reload)
  kRunning = 2,      // the first frame was drawn
  kTakingOff = 3,
  kTakeoffDone = 4,
  kEnded = 5,        // the scene's game section was left
  kFailed = 6,       // the scene did not start
  kParked = 7,
};

// The take-off cues, 0 to 5, each reported at most once per take-off. The
// earlier ones (0 to 2) only mark the take-off's progress; 5 comes when the
// take-off has finished, just before the state becomes take-off done.
enum class Cue : int { ignite = 3, liftoff = 4, finished = 5 };
constexpr int kCueCount = 6;

// What the scene shows: taken from the settings when it is armed and
// whenever they change.
struct Config {
  SceneArea area = SceneArea::forest;
  SceneTime time = SceneTime::morning;
  SceneMusic music = SceneMusic::tuffopedia;
  bool live = false;  // "interface.liveBackground"
  bool operator==(const Config&) const = default;
};

// ---- Menu side (main thread) ----

// Prints "qstl: scene: armed (live %d)", forgets the previous scene (state,
// counters, cues, requests) and takes the configuration from the settings.
// The state becomes armed when a drawing side is present, else failed.
void arm();
// The per-frame step: delivers the queued cues to the listeners, notices a
// changed configuration, and with QSTL_SCENE_AUTOPLAY set to a number of
// seconds presses Play that long after arming ("qstl: scene: autoplay").
void update();

int state();
// The state is not none, the scene has a configuration and its live flag is
// set.
bool live_active();
// A changed configuration is being applied by the drawing side.
bool reconfiguring();
// Armed, or reconfiguring.
bool settling();
// While this holds, "interface.liveBackground" counts as not yet applied.
bool live_background_pending();

// Cue listeners, called on the main thread in `update`.
int on_cue(std::function<void(Cue)> listener);
void remove_cue_listener(int token);

// false: start the take-off at the scene's next update; true: skip to the
// take-off's end.
void request_takeoff(bool skip);
// The bloom point in fractions 0..1 of the window; returns whether it is
// visible.
bool bloom_point(float& x, float& y);
uint64_t frame_count();
// Milliseconds since the scene's last frame; -1 when it has drawn none.
double ms_since_frame();

// The input watch: the keys, mouse buttons and gamepad buttons held now
// (as the routed SDL events say), whether they have all been let go since,
// and a fresh press after that (true once; reading clears it).
void snapshot_held_inputs();
bool held_inputs_released();
bool take_fresh_press();
// Feeds the input watch; the program routes every SDL event here.
void watch_sdl_event(const SDL_Event& event);

// ---- Drawing side (any thread) ----

enum class Takeoff : int { none = 0, start = 1, skip = 2 };

// The drawing side exists and can start the scene.
void set_drawing_side_present(bool present);
void report_state(State state);
// One frame drawn: counts it and notes its time; an armed scene is running.
void report_frame();
// Queues a cue for the listeners; a cue already reported in this take-off,
// or one outside 0..5, is dropped.
void report_cue(int cue);
void report_bloom_point(float x, float y, bool visible);
// The take-off request since the last call (a skip outranks a start).
Takeoff take_takeoff_request();
// A configuration that differs from the one the scene shows, once; the
// scene is then reconfiguring until `report_reconfigured`.
std::optional<Config> take_reconfiguration();
void report_reconfigured();

namespace testing {
// Back to the state of a fresh process (no drawing side, nothing armed).
void reset();
}  // namespace testing

}  // namespace qstl::launcher::scene
