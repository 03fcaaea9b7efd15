// The start-menu layer: whether the start-menu UI is up, how the program
// starts, the start-menu loop, its per-frame tick and event routing. Main
// thread only.
#pragma once

#include <functional>
#include <string>

struct VesperEvent;

namespace qstl::launcher {

// 0 boot directly, 1 boot behind the pre-launch screen, 2 run the start menu.
enum StartMode : int { kBootDirect = 0, kBootPrelaunch = 1, kStartMenu = 2 };

struct StartMenuResult {
  std::string disc_path;  // empty: the menu closed without a disc
  bool boot_in_place = false;
};

// Brings the UI layer up. Without a UI context prints
// "qstl: launcher UI unavailable", shows the window and returns false.
bool init_ui();
bool ui_up();
// Whether a disc image path is usable (not empty and its probe succeeds).
bool probe_disc_path(const std::string& path);
// Marks the pre-launch phase done (once) and takes the settings that apply
// only at boot as the values the game started with.
void mark_prelaunch_done();
// The command-line disc path, else a remembered disc that probes valid.
std::string disc_path();
int start_mode();
StartMenuResult run_start_menu(const std::function<bool()>& frame);
bool start_menu_frame();
void show_prelaunch_boot();
// Once per run and only before the first tick: shows the window, begins a
// frame, runs the tick and presents the frame (the cleared picture until
// something draws).
void present_first_frame();
void tick();
void route_sdl_event(const void* sdl_event);
void route_runtime_event(const VesperEvent& event);
bool ui_holds_game();
// Whether the game's coming frame would show nothing new: a start menu
// hides the game behind it (qstl::ui::Prelaunch::hides_game) and the UI's
// picture is the one last drawn.
bool start_menu_hides_game_frame();
bool prelaunch_interactive();
bool prelaunch_done();
// Saves the settings file when it was loaded and shuts the UI layer down.
void shutdown_ui();
bool log_fps_enabled();
// The soft reset of the menu bar and the console's reset call: prints
// "qstl: soft reset (start menu)" or "(title)" and restarts the program
// into the start menu or straight into the game. Never returns.
[[noreturn]] void soft_reset(bool to_start_menu);

// Whether a start-menu document exists (the UI layer creates it).
bool start_menu_document_exists();
// Feeds the start menu's drop routing with a drop of one file: drop begin,
// the file, drop complete.
void drop_file(const std::string& path);

// QSTL_FORCE_LAUNCHER is set, not empty and not exactly "0".
bool force_launcher_env();

}  // namespace qstl::launcher
