// The start-menu layer. The start-menu documents come with the UI layer;
// until a UI context exists the program always boots directly and only the
// fullscreen keys are routed.
#include "qstl/launcher.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keyboard.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/launcher_testing.h"
#include "qstl/runtime/frame.h"
#include "qstl/runtime/restart.h"
#include "qstl/runtime/startup_args.h"
#include "qstl/settings/config_file.h"
#include "qstl/settings/restart.h"
#include "qstl/test/test_drivers.h"
#include "qstl/video/video.h"
#include "qstl/settings/settings.h"
#include "qstl/verify/disc_check.h"
#include "vesper/vesper.h"
#include "vesper/window.h"

namespace qstl::launcher {
namespace {


// Main-thread state of the start-menu layer.
bool g_ui_up = false;
bool g_window_shown = false;
bool g_tick_ran = false;
bool g_prelaunch_done = false;
bool g_first_frame_presented = false;

// Whether the UI back end offers a context to draw documents in. The UI
// layer provides one once it exists.
bool ui_context_available() { return false; }

void show_window_once() {
  if (g_window_shown) return;
  g_window_shown = true;
  vesper::window::show();
  if (SDL_Window* window = vesper::window::get_sdl_window(); window != nullptr) {
    SDL_SyncWindow(window);
  }
}

// Whether a remembered disc image is a readable image of the supported
// release.
bool probe_valid(const std::string& path) {
  return qstl::disc::probe_image(path).status == qstl::disc::kProbeReady;
}

}  // namespace

bool init_ui() {
  qstl::video::init(vesper::window::get_sdl_window());
  if (!ui_context_available()) {
    std::fprintf(stderr, "qstl: launcher UI unavailable\n");
    show_window_once();
    return false;
  }
  g_ui_up = true;
  if (start_mode() == kBootDirect) {
    show_window_once();
  }
  return true;
}

bool ui_up() { return g_ui_up; }

bool probe_disc_path(const std::string& path) { return !path.empty() && probe_valid(path); }

void mark_prelaunch_done() {
  if (g_prelaunch_done) return;
  g_prelaunch_done = true;
  // Choices made before the game started count as the values it started with.
  for (const SettingBinding& binding : settings_env_overrides()) {
    if (setting_apply_class(binding) == 1) rebaseline_restart_var(binding.var);
  }
}

std::string disc_path() {
  const auto& args = qstl::startup::args();
  if (!args.disc_path.empty()) {
    return args.disc_path;
  }
  const std::string& remembered = qstl::settings().backend.discPath.get();
  if (!remembered.empty() && probe_valid(remembered)) {
    return remembered;
  }
  return {};
}

bool force_launcher_env() {
  const char* value = std::getenv("QSTL_FORCE_LAUNCHER");
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

int start_mode() {
  if (!g_ui_up) {
    return kBootDirect;
  }
  const auto& args = qstl::startup::args();
  const bool live = qstl::settings().interface.liveBackground.get();
  const bool forced = force_launcher_env();
  const bool has_disc = !disc_path().empty();
  if (!forced && !args.launcher && has_disc &&
      (args.play || qstl::settings().backend.skipLauncher.get())) {
    return kBootDirect;
  }
  if (args.disc_from_command_line) {
    return kBootPrelaunch;
  }
  return live && has_disc ? kBootPrelaunch : kStartMenu;
}

StartMenuResult run_start_menu(const std::function<bool()>& frame) {
  if (!g_ui_up) {
    return {};
  }
  StartMenuResult result;
  while (frame()) {
  }
  return result;
}

bool start_menu_frame() {
  tick();
  return true;
}

void show_prelaunch_boot() {
  if (!g_ui_up) return;
  mark_prelaunch_done();
}

void present_first_frame() {
  if (g_first_frame_presented || g_tick_ran) return;
  g_first_frame_presented = true;
  show_window_once();
  if (qstl::frame::frame_open()) {
    vesper::end_frame(true);
    qstl::frame::set_frame_open(false);
  }
  qstl::frame::begin_next_frame();
  tick();
  vesper::end_frame(true);
  qstl::frame::set_frame_open(false);
}

void tick() {
  if (!g_ui_up) return;
  g_tick_ran = true;
  show_window_once();
  qstl::test::drive_drop();
  qstl::test::drive_set();
  qstl::poll_settings_autosave();
}

// The start-menu document comes with the UI layer; until then there is none
// and a drop has nowhere to go.
bool start_menu_document_exists() { return false; }

void drop_file(const std::string& path) {
  SDL_Event event{};
  for (const SDL_EventType type : {SDL_EVENT_DROP_BEGIN, SDL_EVENT_DROP_FILE, SDL_EVENT_DROP_COMPLETE}) {
    event = SDL_Event{};
    event.type = type;
    event.drop.data = type == SDL_EVENT_DROP_FILE ? path.c_str() : nullptr;
    route_sdl_event(&event);
  }
}

void route_sdl_event(const void* sdl_event) {
  const auto& event = *static_cast<const SDL_Event*>(sdl_event);
  if (event.type == SDL_EVENT_WINDOW_DISPLAY_CHANGED ||
      event.type == SDL_EVENT_DISPLAY_CURRENT_MODE_CHANGED) {
    qstl::video::refresh_display();
  }
  if (event.type == SDL_EVENT_KEY_DOWN && !event.key.repeat &&
      (event.key.scancode == SDL_SCANCODE_F11 ||
       (event.key.scancode == SDL_SCANCODE_RETURN && (event.key.mod & SDL_KMOD_ALT) != 0))) {
    qstl::video::toggle_fullscreen();
    return;
  }
}

void route_runtime_event(const VesperEvent& event) {
  if (event.kind == kVesperEventWindowResized) qstl::video::window_resized(event);
}

bool ui_holds_game() { return false; }
bool prelaunch_interactive() { return false; }
// Before the phase is marked done, the game counts as started once the start
// menu no longer takes input (with no start menu: from the start).
bool prelaunch_done() { return g_prelaunch_done || !prelaunch_interactive(); }

void shutdown_ui() {
  qstl::save_settings_if_loaded();
  g_ui_up = false;
}

bool log_fps_enabled() { return qstl::settings().tools.logFps.get(); }

void soft_reset(bool to_start_menu) {
  std::fprintf(stderr, "qstl: soft reset (%s)\n", to_start_menu ? "start menu" : "title");
  qstl::restart(to_start_menu ? 0 : 1);
}

namespace testing {
void set_ui_up(bool up) { g_ui_up = up; }
void reset_prelaunch_done() { g_prelaunch_done = false; }
}  // namespace testing

}  // namespace qstl::launcher
