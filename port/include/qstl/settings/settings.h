// The program's settings as start-up and the runtime core read them, and
// the start-up steps that load and override them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qstl {

// The process-wide settings, grouped by key prefix. Built on first use; main
// thread only. Values are the defaults until the settings file and the
// override sources are applied.
struct Settings {
  struct Backend {
    std::string discPath;             // "backend.discPath"
    std::string graphicsBackend = "auto";  // "backend.graphicsBackend"
    bool skipLauncher = false;        // "backend.skipLauncher"
  } backend;
  struct Video {
    bool fullscreen = false;          // "video.fullscreen"
    bool vsync = true;                // "video.vsync"
    int windowWidth = 0;              // "video.windowWidth"
    int windowHeight = 0;             // "video.windowHeight"
    int anisotropy = 1;               // "video.anisotropy"
    bool allowCpuAdapter = false;     // "video.allowCpuAdapter"
    int msaa = 1;                     // "video.msaa"
  } video;
  struct Input {
    bool backgroundInput = true;      // "input.backgroundInput"
  } input;
  struct Game {
    bool pauseInBackground = false;   // "game.pauseInBackground"
  } game;
  struct Interface {
    bool liveBackground = true;       // "interface.liveBackground"
  } interface;
  struct Tools {
    int logLevel = 1;                 // "tools.logLevel": qstl::LogLevel "info"
    bool logFps = false;              // "tools.logFps"
  } tools;
};

Settings& settings();

// Loads the settings file; returns the load status (0 loaded, 1 no file,
// above 1 an error described by message).
struct SettingsLoad {
  int status = 1;
  std::string message;
};
SettingsLoad load_settings_file(const std::string& path, int save_delay_ms);
// Saves the settings file when it was loaded and something changed.
void save_settings_file();

// Applies the KEY=VALUE texts of "--cvar" as a command-line layer.
void apply_cvars(const std::vector<std::string>& cvars);
// Applies the QSTL_* environment overrides.
void apply_env_overrides();
// Pins the host-controlled settings for a harness or online run; true when
// it locked anything.
bool apply_host_settings_lock();
// Connects the game's setting bindings.
void bind_game_config();
// Records the values a restart is judged against.
void record_restart_baseline();

}  // namespace qstl
