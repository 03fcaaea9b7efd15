// The start menu's live mode: change classification and logging, the
// pending relaunch settings and the relaunch behind the veil.
#include "qstl/launcher/live.h"

#include <SDL3/SDL_timer.h>
#include <SDL3/SDL_video.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "qstl/audio/output.h"
#include "qstl/launcher.h"
#include "qstl/launcher/scene.h"
#include "qstl/settings/overrides.h"
#include "qstl/settings/restart.h"
#include "qstl/settings/settings.h"
#include "qstl/ui/prelaunch.h"
#include "qstl/ui/settings_window.h"
#include "qstl/video/video.h"
#include "vesper/window.h"

namespace qstl::launcher::live {
namespace {

// Drives the pre-launch screen's settings changes from tick(), which is meant to be called
// repeatedly. While that screen is interactive, each tick logs changed values, rebuilds the list
// of variables that call for a relaunch and, once the list has stood for 350 ms, hands over to
// begin_relaunch(). That stores the window and settings position in the environment, raises the
// veil and mutes the sound; later ticks wait out the fade and restart. On the way back, init()
// places the window, resume_settings_window() reopens the page under a veil, and tick() fades it
// away. One LiveState holds all of this without a lock.
constexpr uint64_t kPendingDelayMs = 350;
constexpr uint64_t kFadeOutMs = 170;
constexpr uint64_t kFadeInMs = 230;

// The state field is kIdle, kFadingOut or kFadingIn, and frames and state_start belong to the
// running fade. The pending list is rebuilt by tick(), while seen keeps the last value noted per
// variable for the log. The veil pointer does not own its document, since push_document() took the
// unique_ptr.
struct LiveState {
  int state = kIdle;
  uint64_t state_start = 0;
  int frames = 0;
  std::vector<const skellan::config::VarBase*> pending;
  uint64_t pending_since = 0;
  bool pending_seen = false;
  bool started = false;
  std::map<const skellan::config::VarBase*, nlohmann::json> seen;
  Veil* veil = nullptr;
  bool initialised = false;
  std::vector<skellan::config::Connection> connections;
  std::map<std::string, bool> disc_usable;
  std::function<void(int)> restart;
  std::function<uint64_t()> clock;
  std::function<uint64_t()> wall_clock;
  std::function<testing::WindowPlacement()> placement;
};

LiveState& live() {
  static LiveState* state = new LiveState();  // lives until exit
  return *state;
}

// SDL ticks count from SDL's own start, so they suit delays and fades within one run. The stamp
// that has to be compared across a restart comes from wall_ms() instead.
uint64_t now_ms() {
  const LiveState& s = live();
  return s.clock ? s.clock() : SDL_GetTicks();
}

uint64_t wall_ms() {
  const LiveState& s = live();
  if (s.wall_clock) return s.wall_clock();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count());
}

// The known flag stays false without a window or when SDL cannot tell the position, and
// format_resume_text() then leaves x and y out.
testing::WindowPlacement window_placement() {
  const LiveState& s = live();
  if (s.placement) return s.placement();
  testing::WindowPlacement placement;
  if (SDL_Window* window = vesper::window::get_sdl_window(); window != nullptr) {
    placement.maximised = (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
    placement.known = SDL_GetWindowPosition(window, &placement.x, &placement.y);
  }
  return placement;
}

void do_restart(int mode) {
  const LiveState& s = live();
  if (s.restart) {
    s.restart(mode);
    return;
  }
  qstl::restart(mode);
}

// Classification runs on each interactive tick, so the probe result is cached per path. The first
// answer stands until testing::reset() clears the cache; an empty path is refused without a probe.
bool disc_usable(const std::string& path) {
  if (path.empty()) return false;
  auto& cache = live().disc_usable;
  const auto found = cache.find(path);
  if (found != cache.end()) return found->second;
  const bool usable = probe_disc_path(path);
  cache.emplace(path, usable);
  return usable;
}

// JSON gives variables of different types one comparable form, which log_changes() relies on.
nlohmann::json value_of(const skellan::config::VarBase& var) {
  nlohmann::json value;
  var.to_json(value);
  return value;
}

// The start menu is idle and in front: a relaunch now loses nothing.
bool can_relaunch_now() {
  qstl::ui::Prelaunch* menu = qstl::ui::Prelaunch::instance();
  if (menu == nullptr || !start_menu_document_exists()) return false;
  if (menu->phase() != qstl::ui::Prelaunch::kIdle || menu->picking() || menu->play_requested()) return false;
  qstl::ui::Document* top = qstl::ui::top_interactive_document();
  // The settings window may lie over the menu, but another interactive document on top holds the
  // relaunch back. The null check matters because find_settings_window() can return null too, and
  // two nulls would compare equal.
  return top == menu || (top != nullptr && top == find_settings_window());
}

// Also called before a new veil is pushed, so that the pointer never moves on while an older veil
// is still showing.
void remove_veil() {
  LiveState& s = live();
  if (s.veil != nullptr) s.veil->hide(true);
  s.veil = nullptr;
}

}  // namespace

const char* change_kind_name(int kind) {
  switch (kind) {
    case kChangeNothing: return "nothing";
    case kChangeLive: return "live";
    case kChangeRelaunch: return "relaunch";
    default: return "";
  }
}

void init() {
  LiveState& s = live();
  (void)launch_backend();
  // The callbacks are registered once per process, but the window placement below runs on every
  // call that finds a resume state.
  if (!s.initialised) {
    s.initialised = true;
    Settings& settings = qstl::settings();
    s.connections.push_back(settings.video.msaa.on_change([](const int32_t& count) {
      // Sample counts are reduced to the two values passed on: 2 becomes 1, and 4 or 8 becomes 4.
      if (prelaunch_interactive()) qstl::video::apply_msaa_live(count < 4 ? 1 : 4);
    }));
    s.connections.push_back(settings.backend.graphicsBackend.on_change([](const std::string& text) {
      if (qstl::ui::backend_in_effect(text)) rebaseline_restart_var(&qstl::settings().backend.graphicsBackend);
    }));
  }
  const ResumeState& resume = resume_state();
  if (!resume.present) return;
  if (SDL_Window* window = vesper::window::get_sdl_window(); window != nullptr) {
    // format_resume_text() writes either max=1 or a position, never both, so a state that came
    // from its text needs just one of these two steps.
    if (resume.position_valid) SDL_SetWindowPosition(window, resume.x, resume.y);
    if (resume.maximised) SDL_MaximizeWindow(window);
  }
}

// Modes other than "live" and "relaunch" count as nothing. A "relaunch" setting gets a second look
// in two cases: a backend choice that is already in effect needs no relaunch, and a disc path that
// fails the probe must not cause one.
int classify_change(const SettingBinding& binding) {
  const std::string mode = setting_apply_mode(binding, prelaunch_done());
  if (mode == "live") return kChangeLive;
  if (mode != "relaunch") return kChangeNothing;
  const Settings& settings = qstl::settings();
  if (binding.var == &settings.backend.graphicsBackend) {
    return qstl::ui::backend_in_effect(settings.backend.graphicsBackend.get()) ? kChangeNothing : kChangeRelaunch;
  }
  if (binding.var == &settings.backend.discPath) {
    return disc_usable(settings.backend.discPath.get()) ? kChangeRelaunch : kChangeNothing;
  }
  return kChangeRelaunch;
}

void log_changes() {
  LiveState& s = live();
  for (const SettingBinding& binding : settings_env_overrides()) {
    nlohmann::json value = value_of(*binding.var);
    auto found = s.seen.find(binding.var);
    // The first sight of a variable only records its value, so opening the menu does not log every
    // setting. tick() clears this map while the menu is not interactive, which makes the next
    // visit start from fresh values.
    if (found == s.seen.end()) {
      s.seen.emplace(binding.var, std::move(value));
      continue;
    }
    if (found->second == value) continue;
    found->second = std::move(value);
    std::fprintf(stderr, "qstl: live: %s -> %s\n", binding.var->key().c_str(),
                 change_kind_name(classify_change(binding)));
  }
}

// Builds semicolon-separated pairs ending in the time stamp. With settings open on tab "a", key
// "b", scroll 120 and a plain window at 40,60, the text is
// "tab=a;key=b;scroll=120;x=40;y=60;max=0;t=5000". A missing tab tells resume_settings_window()
// not to reopen the settings window.
std::string format_resume_text(const ResumeState& state, bool settings_open, bool fullscreen) {
  std::string text;
  if (settings_open && !state.tab.empty()) text += "tab=" + state.tab + ";";
  if (!state.key.empty()) text += "key=" + state.key + ";";
  if (settings_open) text += "scroll=" + std::to_string(static_cast<long long>(state.scroll)) + ";";
  if (state.maximised) {
    text += "max=1;";
  } else {
    // A fullscreen or maximised window has no position worth restoring, so x and y are left out
    // for both.
    if (!fullscreen && state.position_valid) {
      text += "x=" + std::to_string(state.x) + ";y=" + std::to_string(state.y) + ";";
    }
    text += "max=0;";
  }
  text += "t=" + std::to_string(state.time_ms);
  return text;
}

// Needs a non-empty pending list to name a cause in the log. The settings position and window
// placement are collected before the veil is pushed.
void begin_relaunch() {
  LiveState& s = live();
  std::string keys;
  for (const auto* var : s.pending) {
    if (!keys.empty()) keys += ",";
    keys += var->key();
  }
  std::fprintf(stderr, "qstl: relaunch: for %s\n", keys.c_str());

  ResumeState state;
  qstl::ui::SettingsWindow* window = find_settings_window();
  if (window != nullptr) {
    const qstl::ui::SettingsWindow::Position position = window->save_position();
    state.tab = position.tab;
    state.key = position.key;
    state.scroll = position.scroll;
  }
  const testing::WindowPlacement placement = window_placement();
  state.maximised = placement.maximised;
  state.position_valid = placement.known;
  state.x = placement.x;
  state.y = placement.y;
  state.time_ms = wall_ms();
  const std::string text = format_resume_text(state, window != nullptr, qstl::settings().video.fullscreen.get());
  // The environment carries the state over the restart, and the final 1 replaces a value left by
  // an earlier relaunch.
  setenv("QSTL_RESUME", text.c_str(), 1);

  remove_veil();
  s.veil = static_cast<Veil*>(qstl::ui::push_document(std::make_unique<Veil>(), true, false));
  s.veil->set_class("on", true);
  qstl::audio::set_output_gain(0.0f);
  s.state = kFadingOut;
  s.state_start = now_ms();
  s.frames = 0;
  s.started = true;
}

// Does nothing without a resume state or while a fade is running. The veil is pushed after the
// settings window, and its classes are set before the push so that it has them from the start.
void resume_settings_window() {
  LiveState& s = live();
  const ResumeState& resume = resume_state();
  if (!resume.present || s.state != kIdle) return;
  if (!resume.tab.empty()) {
    qstl::ui::Document* parent = qstl::ui::Prelaunch::instance();
    qstl::ui::SettingsWindow* window = qstl::ui::open_settings_window(true, parent);
    window->restore_position(resume.tab, resume.key, resume.scroll);
  }
  remove_veil();
  auto veil = std::make_unique<Veil>();
  veil->set_class("instant", true);
  veil->set_class("on", true);
  s.veil = static_cast<Veil*>(qstl::ui::push_document(std::move(veil), true, false));
  // state_start is not set here because tick() starts the fade clock itself on the third frame.
  s.state = kFadingIn;
  s.frames = 0;
}

// A fade-in does not return early, so changes are still logged and collected during it, but
// begin_relaunch() waits for kIdle. A fade-out returns before any of that work.
void tick() {
  LiveState& s = live();
  if (s.state == kFadingIn) {
    ++s.frames;
    // The veil keeps its "instant" and "on" classes for two ticks, and the third begins the
    // opening. It is removed on the first later tick that comes at least 230 ms after that.
    if (s.frames == 3 && s.veil != nullptr) {
      s.veil->set_class("instant", false);
      s.veil->set_class("opening", true);
      s.veil->set_class("on", false);
      s.state_start = now_ms();
      const ResumeState& resume = resume_state();
      if (resume.time_ms != 0) {
        const uint64_t wall = wall_ms();
        // The wall clock can be set back between the two runs. A stamp of 5000 and a present time
        // of 4200 print 0 rather than a wrapped unsigned number.
        std::fprintf(stderr, "qstl: relaunch: resumed in %llu ms\n",
                     static_cast<unsigned long long>(wall > resume.time_ms ? wall - resume.time_ms : 0));
      } else {
        std::fprintf(stderr, "qstl: relaunch: resumed\n");
      }
    } else if (s.frames > 3 && now_ms() - s.state_start >= kFadeInMs) {
      remove_veil();
      if (qstl::ui::SettingsWindow* window = find_settings_window(); window != nullptr) {
        const qstl::ui::SettingsWindow::Position position = window->save_position();
        std::fprintf(stderr, "qstl: relaunch: settings on %s / %s\n", position.tab.c_str(),
                     position.key.empty() ? "(no row)" : position.key.c_str());
      }
      // Clearing the record makes a later resume_settings_window() return at once.
      resume_state() = ResumeState();
      s.state = kIdle;
    }
  }
  if (s.state == kFadingOut) {
    ++s.frames;
    // Time alone is not enough: if the fade began at 1000 and the first tick comes at 1300, 170 ms
    // have passed but only one frame has been counted, so the restart waits for the second tick.
    if (now_ms() - s.state_start < kFadeOutMs || s.frames < 2) return;
    setenv("QSTL_SEAMLESS_RESTART", "1", 1);
    do_restart(0);
    return;
  }
  if (prelaunch_interactive()) {
    log_changes();
    // Rebuilt from nothing each tick, so a setting that no longer needs a relaunch drops out by
    // itself.
    s.pending.clear();
    const Settings& settings = qstl::settings();
    for (skellan::config::VarBase* var : restart_required_vars(prelaunch_done())) {
      const SettingBinding* binding = find_setting_binding(var);
      if (binding == nullptr) continue;
      if (classify_change(*binding) == kChangeRelaunch) {
        s.pending.push_back(var);
      } else if (var != &settings.backend.discPath ||
                 std::string(setting_apply_mode(*binding, prelaunch_done())) != "relaunch") {
        // A change that leads to no relaunch is rebaselined. The exception is a disc path in
        // relaunch mode that fails the probe, which is left as it is.
        rebaseline_restart_var(var);
      }
    }
    if (!s.pending.empty()) {
      const uint64_t now = now_ms();
      // The delay runs from the first pending change and later ones do not extend it: with changes
      // at 1000 and 1200, the relaunch may begin from 1350. If the menu is busy then, it begins on
      // the first tick that finds the menu free.
      if (!s.pending_seen) {
        s.pending_seen = true;
        s.pending_since = now;
      }
      if (s.state == kIdle && now - s.pending_since >= kPendingDelayMs && can_relaunch_now()) begin_relaunch();
      return;
    }
  } else {
    s.seen.clear();
    s.pending.clear();
  }
  // Reached only with nothing pending or the menu not interactive, so the next pending change
  // waits its full delay.
  s.pending_seen = false;
  s.pending_since = 0;
}

bool relaunch_started() { return live().started; }
bool relaunch_pending() { return !live().pending.empty(); }
int relaunch_state() { return live().state; }
Veil* veil() { return live().veil; }

bool is_pending_var(const skellan::config::VarBase& var) {
  const LiveState& s = live();
  for (const auto* pending : s.pending) {
    if (pending == &var) return true;
  }
  // The live background never needs to be in the list to show as pending; it counts as such while
  // the scene is still settling.
  return &var == &qstl::settings().interface.liveBackground && scene::live_background_pending();
}

namespace testing {

void set_restart(std::function<void(int)> restart) { live().restart = std::move(restart); }
void set_clock_ms(std::function<uint64_t()> clock) { live().clock = std::move(clock); }
void set_wall_clock_ms(std::function<uint64_t()> clock) { live().wall_clock = std::move(clock); }
void set_window_placement(std::function<WindowPlacement()> placement) { live().placement = std::move(placement); }
void set_resume_state(const ResumeState& state) { resume_state() = state; }
void set_pending(std::vector<const skellan::config::VarBase*> pending) { live().pending = std::move(pending); }

// Leaves the injected restart, clocks and placement in place, as well as the registered callbacks;
// a test removes its hooks by setting empty functions. The veil pointer is dropped without hiding
// the document.
void reset() {
  LiveState& s = live();
  s.state = kIdle;
  s.state_start = 0;
  s.frames = 0;
  s.pending.clear();
  s.pending_seen = false;
  s.pending_since = 0;
  s.started = false;
  s.seen.clear();
  s.veil = nullptr;
  s.disc_usable.clear();
  resume_state() = ResumeState();
}

}  // namespace testing

}  // namespace qstl::launcher::live
