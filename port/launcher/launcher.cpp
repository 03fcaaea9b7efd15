// The start-menu layer: the UI layer's start, the start mode, the
// start-menu loop with the start-menu document, its per-frame tick and the
// routing of events to the UI. Without a UI context the program always
// boots directly and only the fullscreen keys are routed.
#include "qstl/launcher.h"

#include <SDL3/SDL_events.h>
#include <SDL3/SDL_keyboard.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/launcher_testing.h"
#include "qstl/harness.h"
#include "qstl/launcher/integration.h"
#include "qstl/launcher/live.h"
#include "qstl/launcher/runtime_bindings.h"
#include "qstl/launcher/scene.h"
#include "qstl/runtime/display_timing.h"
#include "qstl/runtime/frame.h"
#include "qstl/runtime/pacing.h"
#include "qstl/runtime/restart.h"
#include "qstl/runtime/startup_args.h"
#include "qstl/settings/config_file.h"
#include "qstl/settings/restart.h"
#include "qstl/test/input_script.h"
#include "qstl/ui/settings_window.h"
#include "qstl/test/test_drivers.h"
#include "qstl/ui/document.h"
#include "qstl/ui/gallery.h"
#include "qstl/ui/menu_bar.h"
#include "qstl/ui/overlay.h"
#include "qstl/ui/prelaunch.h"
#include "qstl/ui/ui.h"
#include "qstl/video/video.h"
#include "qstl/settings/settings.h"
#include "qstl/verify/disc_check.h"
#include "vesper/vesper.h"
#include "vesper/window.h"

namespace qstl::launcher {
namespace {

bool probe_valid(const std::string& path);


// Main-thread state of the start-menu layer.
bool g_ui_up = false;
bool g_window_shown = false;
bool g_tick_ran = false;
bool g_prelaunch_done = false;
bool g_first_frame_presented = false;
// The current start-menu document, owned by the main document stack.
qstl::ui::Prelaunch* g_start_menu = nullptr;
bool g_start_menu_active = false;
// The start menu's picture behind which the game's frames stay hidden:
// when and for which menu it was last found unchanged, and the UI's input
// count then.
constexpr std::int64_t kStillPictureCheckNs = 250'000'000;
std::int64_t g_still_picture_checked_ns = 0;
const qstl::ui::Prelaunch* g_still_picture_menu = nullptr;  // null: none found still
std::uint64_t g_still_picture_input = 0;

// Saves the settings when the program is asked to quit; SDL may call this
// from the thread that queues the event.
bool save_on_quit_watch(void*, SDL_Event* event) {
  if (event->type == SDL_EVENT_QUIT || event->type == SDL_EVENT_WINDOW_CLOSE_REQUESTED) {
    qstl::save_settings_if_loaded();
  }
  return true;
}

void note_prelaunch_active() {
  g_start_menu_active = prelaunch_interactive();
}

// Forgets the start-menu document once it is closing or gone.
void forget_closed_start_menu() {
  if (g_start_menu != nullptr && (qstl::ui::Prelaunch::instance() != g_start_menu || g_start_menu->is_closed())) {
    g_start_menu = nullptr;
  }
}

void route_drop_event(const SDL_Event& event) {
  if (g_start_menu == nullptr) return;
  switch (event.type) {
    case SDL_EVENT_DROP_BEGIN:
    case SDL_EVENT_DROP_POSITION:
      if (g_start_menu->is_interactive() && qstl::ui::top_interactive_document() == g_start_menu) {
        g_start_menu->set_drop_hover(true);
      }
      break;
    case SDL_EVENT_DROP_COMPLETE:
      g_start_menu->set_drop_hover(false);
      break;
    case SDL_EVENT_DROP_FILE:
      if (g_start_menu->is_interactive() && event.drop.data != nullptr) g_start_menu->drop_file(event.drop.data);
      break;
    default:
      break;
  }
}

void show_window_once() {
  if (g_window_shown) return;
  g_window_shown = true;
  vesper::window::show();
  if (SDL_Window* window = vesper::window::get_sdl_window(); window != nullptr) {
    SDL_SyncWindow(window);
  }
}

// What the start menu's coming frame shows against the screen: the live
// scene keeps its frame rate; otherwise the UI picture tells. A gamepad
// script counts its steps in frames, so it keeps the frame rate too.
qstl::frame::MenuPicture start_menu_picture() {
  using qstl::frame::MenuPicture;
  const int scene_state = scene::state();
  if (scene_state == scene::kRunning || scene_state == scene::kTakingOff) return MenuPicture::changed;
  if (qstl::ui::picture_changed()) return MenuPicture::changed;
  return qstl::ui::picture_in_motion() || qstl::test::input_script_running() ? MenuPicture::moving
                                                                               : MenuPicture::still;
}

// Whether a remembered disc image is a readable image of the supported
// release.
bool probe_valid(const std::string& path) {
  return qstl::disc::probe_image(path).status == qstl::disc::kProbeReady;
}

}  // namespace

bool init_ui() {
  qstl::video::init(vesper::window::get_sdl_window());
  if (!qstl::ui::context_available() || !qstl::ui::init()) {
    std::fprintf(stderr, "qstl: launcher UI unavailable\n");
    show_window_once();
    return false;
  }
  const VesperWindowSize size = vesper::window::get_window_size();
  if (size.width > 0 && size.height > 0) qstl::ui::set_window_size(size.width, size.height, size.scale);
  qstl::ui::update_scale();
  bind_runtime_settings();
  live::init();
  SDL_AddEventWatch(save_on_quit_watch, nullptr);
  qstl::ui::install_in_game_ui();
  qstl::ui::install_gallery_opener();
  integration::init();
  qstl::ui::set_fps_source([] { return qstl::frame::presented_fps(); });
  qstl::frame::set_start_menu_picture_query(&start_menu_picture);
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
  g_start_menu = static_cast<qstl::ui::Prelaunch*>(
      qstl::ui::push_document(std::make_unique<qstl::ui::Prelaunch>(false), true, false));
  note_prelaunch_active();
  live::resume_settings_window();
  present_first_frame();
  std::string seen_path;
  bool seen_any = false;
  bool seen_valid = false;
  int in_place_count = 0;
  while (true) {
    if (!frame() || g_start_menu == nullptr || g_start_menu->quit_requested()) break;
    const std::string& remembered = qstl::settings().backend.discPath.get();
    if (!seen_any || remembered != seen_path) {
      seen_any = true;
      seen_path = remembered;
      seen_valid = probe_disc_path(remembered);
    }
    // With the live background a usable disc boots the game behind the
    // menu once the menu has been idle for three frames, the settings
    // window open over it too (the disc chosen there boots behind both).
    const qstl::ui::Document* top = qstl::ui::top_interactive_document();
    const bool menu_on_top = top != nullptr && (top == g_start_menu || top == live::find_settings_window());
    const bool idle = qstl::settings().interface.liveBackground.get() && seen_valid &&
                      g_start_menu->phase() == qstl::ui::Prelaunch::kIdle && !g_start_menu->picking() &&
                      g_start_menu->is_interactive() && menu_on_top && !g_start_menu->play_requested() &&
                      !live::relaunch_started() && !live::relaunch_pending();
    in_place_count = idle ? in_place_count + 1 : 0;
    if (in_place_count >= 3) {
      std::fprintf(stderr, "qstl: start menu: booting the game in place\n");
      result.disc_path = remembered;
      result.boot_in_place = true;
      break;
    }
    if (g_start_menu->play_requested()) {
      const auto& args = qstl::startup::args();
      result.disc_path = !args.disc_path.empty() ? args.disc_path : remembered;
      break;
    }
  }
  if (!result.disc_path.empty() && result.disc_path == qstl::settings().backend.discPath.get()) {
    rebaseline_restart_var(&qstl::settings().backend.discPath);
  }
  if (!result.boot_in_place) {
    qstl::ui::hide_all_documents();
    if (g_start_menu != nullptr) g_start_menu->hide(true);
    g_start_menu = nullptr;
  }
  qstl::save_settings_if_loaded();
  note_prelaunch_active();
  return result;
}

bool start_menu_frame() {
  qstl::frame::launcher_frame();
  tick();
  return true;
}

void show_prelaunch_boot() {
  if (!g_ui_up) return;
  mark_prelaunch_done();
  scene::arm();
  if (g_start_menu != nullptr) {
    g_start_menu->set_boot_form();
  } else {
    g_start_menu = static_cast<qstl::ui::Prelaunch*>(
        qstl::ui::push_document(std::make_unique<qstl::ui::Prelaunch>(true), true, false));
    note_prelaunch_active();
    live::resume_settings_window();
    present_first_frame();
  }
  note_prelaunch_active();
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
  qstl::test::drive_input_script();
  qstl::ui::update_documents();
  // The update destroys the documents that closed, the start menu among
  // them once its launch has finished: nothing below may reach it then.
  forget_closed_start_menu();
  integration::update();
  scene::update();
  live::tick();
  qstl::poll_settings_autosave();
  // A changed frame rate, vsync or display takes effect (and is reported
  // with the frame rate log) in the frame it was made in.
  (void)qstl::display_timing();
  forget_closed_start_menu();
  note_prelaunch_active();
}

bool start_menu_document_exists() { return g_start_menu != nullptr; }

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
  if (!g_ui_up) return;
  if (event.type >= SDL_EVENT_DROP_FILE && event.type <= SDL_EVENT_DROP_POSITION) route_drop_event(event);
  // The scene's input watch sees a press before the menu acts on it, so a
  // key that starts the launch counts as held at its start.
  scene::watch_sdl_event(event);
  integration::handle_sdl_event(&event);
  qstl::ui::handle_sdl_event(&event);
}

void route_runtime_event(const VesperEvent& event) {
  const bool resized = event.kind == kVesperEventWindowResized;
  if (resized) qstl::video::window_resized(event);
  if (!g_ui_up) return;
  if (resized) {
    // The next UI update applies the menu scale for the new size.
    const VesperWindowSize size = vesper::window::get_window_size();
    if (size.width > 0 && size.height > 0) qstl::ui::set_window_size(size.width, size.height, size.scale);
  }
  integration::handle_runtime_event(event);
}

namespace {

bool holds_game_now() {
  if (qstl::harness::settings_locked() || !g_ui_up || !qstl::settings().game.pauseInMenu.get() ||
      !prelaunch_done()) {
    return false;
  }
  if ((g_start_menu != nullptr && g_start_menu->is_interactive()) || qstl::ui::any_prelaunch_interactive()) return false;
  return qstl::ui::any_document_captures_input();
}

}  // namespace

bool ui_holds_game() {
  const bool hold = holds_game_now();
  integration::set_ui_hold(hold);
  return hold;
}

bool start_menu_hides_game_frame() {
  if (!g_ui_up || g_start_menu == nullptr || !g_start_menu->hides_game()) return false;
  // A still picture with no input since and nothing in motion is compared
  // again at most every 250 ms, as the start menu alone waits for events:
  // a timed change of it shows at most that late. Building and comparing
  // the picture costs more than the game's own tick.
  const std::int64_t now = qstl::frame::now_ns();
  if (g_still_picture_menu == g_start_menu && g_still_picture_input == qstl::ui::input_events_seen() &&
      !qstl::ui::picture_in_motion() && now >= g_still_picture_checked_ns &&
      now - g_still_picture_checked_ns < kStillPictureCheckNs) {
    return true;
  }
  const bool still = !qstl::ui::picture_changed();
  g_still_picture_menu = still ? g_start_menu : nullptr;
  g_still_picture_input = qstl::ui::input_events_seen();
  if (still) g_still_picture_checked_ns = now;
  return still;
}

bool prelaunch_interactive() { return g_start_menu != nullptr && g_start_menu->is_interactive(); }
// Before the phase is marked done, the game counts as started once the start
// menu no longer takes input (with no start menu: from the start).
bool prelaunch_done() { return g_prelaunch_done || !prelaunch_interactive(); }

void shutdown_ui() {
  qstl::save_settings_if_loaded();
  if (!g_ui_up) return;
  SDL_RemoveEventWatch(save_on_quit_watch, nullptr);
  qstl::frame::set_start_menu_picture_query(nullptr);
  g_start_menu = nullptr;
  qstl::ui::shutdown();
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
void set_start_menu(qstl::ui::Prelaunch* menu) {
  g_start_menu = menu;
  // A menu made where an earlier one was is not the one found still.
  g_still_picture_menu = nullptr;
}
}  // namespace testing

}  // namespace qstl::launcher
