// The launcher scene's shared record: what the drawing side reports (state,
// frames, cues, bloom point), what the menu side asks of it (take-off,
// configuration), the queued cues and their listeners, and the input watch
// that tells a fresh press from a key held since the take-off began.
#include "qstl/launcher/scene.h"

#include <SDL3/SDL_events.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "qstl/settings/settings.h"
#include "qstl/ui/prelaunch.h"
#include "qstl/ui/ui.h"

namespace qstl::launcher::scene {
namespace {

struct Listener {
  int token;
  std::function<void(Cue)> callback;
};

struct Record {
  std::mutex mutex;
  bool drawing_side = false;
  int state = kNone;
  bool configured = false;
  Config config;
  std::optional<Config> reconfiguration;  // waiting for the drawing side
  bool reconfiguring = false;
  uint64_t frames = 0;
  uint64_t last_frame_ns = 0;
  bool cue_seen[kCueCount] = {};
  std::vector<int> queued_cues;
  Takeoff takeoff = Takeoff::none;
  float bloom_x = 0.5f;
  float bloom_y = 0.5f;
  bool bloom_visible = false;
  uint64_t armed_at_ns = 0;
  bool autoplayed = false;
};

Record& record() {
  static Record r;
  return r;
}

// What one run of the scene leaves behind: frames, cues, take-off, bloom and
// the autoplay mark. The caller holds the record's mutex.
void clear_run(Record& r) {
  r.reconfiguration.reset();
  r.reconfiguring = false;
  r.frames = 0;
  r.last_frame_ns = 0;
  for (bool& seen : r.cue_seen) seen = false;
  r.queued_cues.clear();
  r.takeoff = Takeoff::none;
  r.bloom_visible = false;
  r.autoplayed = false;
}

// Main thread only: listeners and the input watch.
std::vector<Listener> g_listeners;
int g_next_token = 1;
std::set<uint64_t> g_held;        // inputs held now
std::set<uint64_t> g_unreleased;  // inputs of the snapshot still held
bool g_watching = false;
bool g_fresh_press = false;

Config config_from_settings() {
  const auto& s = qstl::settings().interface;
  return Config{s.sceneArea.get(), s.sceneTime.get(), s.sceneMusic.get(), s.liveBackground.get()};
}

// QSTL_SCENE_AUTOPLAY as seconds; negative when unset or not a number.
double autoplay_seconds() {
  const char* value = std::getenv("QSTL_SCENE_AUTOPLAY");
  if (value == nullptr || value[0] == '\0') return -1;
  char* end = nullptr;
  const double seconds = std::strtod(value, &end);
  if (end == value || *end != '\0' || !(seconds >= 0)) return -1;
  return seconds;
}

// Presses Play on the pre-launch screen, or starts the take-off when no
// such screen waits.
void autoplay() {
  std::fprintf(stderr, "qstl: scene: autoplay\n");
  qstl::ui::Prelaunch* menu = qstl::ui::Prelaunch::instance();
  if (menu != nullptr && menu->in_place() && menu->phase() == qstl::ui::Prelaunch::kIdle && menu->is_interactive()) {
    menu->start_launch();
  } else {
    request_takeoff(false);
  }
}

// Identities of held inputs: the kind in the top byte.
constexpr uint64_t kKey = 1ull << 56;
constexpr uint64_t kMouse = 2ull << 56;
constexpr uint64_t kPad = 3ull << 56;

void input_down(uint64_t id) {
  g_held.insert(id);
  if (g_watching && g_unreleased.empty()) g_fresh_press = true;
}

void input_up(uint64_t id) {
  g_held.erase(id);
  g_unreleased.erase(id);
}

}  // namespace

void arm() {
  Record& r = record();
  const Config config = config_from_settings();
  {
    std::lock_guard lock(r.mutex);
    r.state = r.drawing_side ? kArmed : kFailed;
    r.configured = true;
    r.config = config;
    clear_run(r);
    r.armed_at_ns = qstl::ui::now_ns();
  }
  std::fprintf(stderr, "qstl: scene: armed (live %d)\n", config.live ? 1 : 0);
}

void update() {
  Record& r = record();
  std::vector<int> cues;
  bool play = false;
  {
    std::lock_guard lock(r.mutex);
    cues.swap(r.queued_cues);
    if (r.configured) {
      const Config now = config_from_settings();
      // The live flag only decides whether the scene shows; a changed area,
      // time of day or music has to be applied by the drawing side.
      r.config.live = now.live;
      const bool showing = r.state != kNone && r.state != kFailed && r.state != kEnded;
      if (showing && r.drawing_side && !(now == r.config)) {
        r.config = now;
        r.reconfiguration = now;
        r.reconfiguring = true;
      }
    }
    const double seconds = autoplay_seconds();
    if (r.configured && !r.autoplayed && seconds >= 0 &&
        static_cast<double>(qstl::ui::now_ns() - r.armed_at_ns) >= seconds * 1e9) {
      r.autoplayed = true;
      play = true;
    }
  }
  for (const int cue : cues) {
    // A listener may subscribe or leave while the cue is delivered.
    const std::vector<Listener> listeners = g_listeners;
    for (const Listener& listener : listeners) {
      if (listener.callback) listener.callback(static_cast<Cue>(cue));
    }
  }
  if (play) autoplay();
}

int state() {
  std::lock_guard lock(record().mutex);
  return record().state;
}

bool live_active() {
  std::lock_guard lock(record().mutex);
  const Record& r = record();
  return r.state != kNone && r.configured && r.config.live;
}

bool reconfiguring() {
  std::lock_guard lock(record().mutex);
  return record().reconfiguring;
}

bool settling() {
  std::lock_guard lock(record().mutex);
  return record().state == kArmed || record().reconfiguring;
}

bool live_background_pending() { return settling(); }

int on_cue(std::function<void(Cue)> listener) {
  const int token = g_next_token++;
  g_listeners.push_back({token, std::move(listener)});
  return token;
}

void remove_cue_listener(int token) {
  std::erase_if(g_listeners, [token](const Listener& l) { return l.token == token; });
}

void request_takeoff(bool skip) {
  std::lock_guard lock(record().mutex);
  Record& r = record();
  if (skip) {
    r.takeoff = Takeoff::skip;
  } else if (r.takeoff == Takeoff::none) {
    r.takeoff = Takeoff::start;
  }
}

bool bloom_point(float& x, float& y) {
  std::lock_guard lock(record().mutex);
  const Record& r = record();
  x = r.bloom_x;
  y = r.bloom_y;
  return r.bloom_visible;
}

uint64_t frame_count() {
  std::lock_guard lock(record().mutex);
  return record().frames;
}

double ms_since_frame() {
  std::lock_guard lock(record().mutex);
  const Record& r = record();
  if (r.frames == 0) return -1;
  return static_cast<double>(qstl::ui::now_ns() - r.last_frame_ns) / 1e6;
}

void snapshot_held_inputs() {
  g_unreleased = g_held;
  g_watching = true;
  g_fresh_press = false;
}

bool held_inputs_released() { return g_unreleased.empty(); }

bool take_fresh_press() { return std::exchange(g_fresh_press, false); }

void watch_sdl_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_EVENT_KEY_DOWN:
      if (!event.key.repeat) input_down(kKey | event.key.key);
      break;
    case SDL_EVENT_KEY_UP: input_up(kKey | event.key.key); break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN: input_down(kMouse | event.button.button); break;
    case SDL_EVENT_MOUSE_BUTTON_UP: input_up(kMouse | event.button.button); break;
    case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
      input_down(kPad | (static_cast<uint64_t>(event.gbutton.which) << 8) | event.gbutton.button);
      break;
    case SDL_EVENT_GAMEPAD_BUTTON_UP:
      input_up(kPad | (static_cast<uint64_t>(event.gbutton.which) << 8) | event.gbutton.button);
      break;
    default: break;
  }
}

void set_drawing_side_present(bool present) {
  std::lock_guard lock(record().mutex);
  record().drawing_side = present;
}

void report_state(State state) {
  std::lock_guard lock(record().mutex);
  Record& r = record();
  // Every take-off reports its cues afresh.
  if (state == kTakingOff && r.state != kTakingOff) {
    for (bool& seen : r.cue_seen) seen = false;
  }
  r.state = state;
}

void report_frame() {
  std::lock_guard lock(record().mutex);
  Record& r = record();
  ++r.frames;
  r.last_frame_ns = qstl::ui::now_ns();
  if (r.state == kArmed) r.state = kRunning;
}

void report_cue(int cue) {
  std::lock_guard lock(record().mutex);
  Record& r = record();
  if (cue < 0 || cue >= kCueCount || r.cue_seen[cue]) return;
  r.cue_seen[cue] = true;
  r.queued_cues.push_back(cue);
}

void report_bloom_point(float x, float y, bool visible) {
  std::lock_guard lock(record().mutex);
  Record& r = record();
  r.bloom_x = x;
  r.bloom_y = y;
  r.bloom_visible = visible;
}

Takeoff take_takeoff_request() {
  std::lock_guard lock(record().mutex);
  return std::exchange(record().takeoff, Takeoff::none);
}

std::optional<Config> take_reconfiguration() {
  std::lock_guard lock(record().mutex);
  return std::exchange(record().reconfiguration, std::nullopt);
}

void report_reconfigured() {
  std::lock_guard lock(record().mutex);
  record().reconfiguring = false;
}

namespace testing {
void reset() {
  {
    std::lock_guard lock(record().mutex);
    Record& r = record();
    r.drawing_side = false;
    r.state = kNone;
    r.configured = false;
    r.config = Config{};
    clear_run(r);
    r.armed_at_ns = 0;
  }
  g_listeners.clear();
  g_held.clear();
  g_unreleased.clear();
  g_watching = false;
  g_fresh_press = false;
}
}  // namespace testing

}  // namespace qstl::launcher::scene
