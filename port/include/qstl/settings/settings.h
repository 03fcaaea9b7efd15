// File: qstl/settings/settings.h
//
// The program's settings: one process-wide object of nine groups named
// after the key prefixes, one typed configuration variable per setting, and
// the binding table that records per setting when a change takes effect,
// how online play treats it and which environment variable overrides it.
//
// Threads: the object and the binding table are each built once, safely
// under concurrent first calls; reading and changing the settings follows
// the configuration variables' rule (one thread at a time, the main thread).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "qstl/settings_enums.h"
#include "skellan/config/var.h"

namespace qstl {

using skellan::config::Var;

struct Settings {
  Settings() = default;
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;

  struct Backend {
    Backend();
    Var<std::string> discPath;
    Var<DiscVerification> discVerification;
    Var<std::string> discFingerprint;
    Var<std::string> graphicsBackend;
    Var<CardFileType> cardFileType;
    Var<bool> skipLauncher;
  } backend;
  struct Video {
    Video();
    Var<bool> fullscreen;
    Var<AspectRatio> aspectRatio;
    Var<bool> vsync;
    Var<std::string> frameRate;
    Var<int> windowWidth;
    Var<int> windowHeight;
    Var<int> internalResolution;
    Var<Resampler> resampler;
    Var<int> anisotropy;
    Var<FpsCounter> fpsCounter;
    Var<bool> allowCpuAdapter;
    Var<int> msaa;
    Var<bool> smoothMotion;
  } video;
  struct Input {
    Input();
    Var<bool> rumble;
    Var<bool> playerLed;
    Var<bool> backgroundInput;
  } input;
  struct Audio {
    Audio();
    Var<int> masterVolume;
    Var<int> musicVolume;
    Var<int> effectsVolume;
    Var<SoundOutput> outputMode;
    Var<bool> muteInBackground;
    Var<bool> menuSounds;
    Var<bool> enabled;
    Var<std::string> outputDevice;
  } audio;
  struct Game {
    Game();
    Var<bool> pauseInMenu;
    Var<bool> pauseInBackground;
    Var<bool> skipBootLogos;
    Var<bool> idleDemo;
    Var<TitleSeason> titleSeason;
    Var<bool> fastForward;
  } game;
  struct Cheat {
    Cheat();
    Var<bool> unlockChallenge;
    Var<int> daySpeed;
    Var<bool> sunsetOnDayOne;
    Var<bool> invincibleCaptains;
    Var<bool> infiniteSprays;
    Var<int> tuffletLimit;
  } cheat;
  struct Interface {
    Interface();
    Var<int> uiScale;
    Var<bool> reduceMotion;
    Var<bool> highContrast;
    Var<GlassEffects> glassEffects;
    Var<bool> liveBackground;
    Var<SceneArea> sceneArea;
    Var<SceneTime> sceneTime;
    Var<SceneMusic> sceneMusic;
    Var<LaunchAnimation> launchAnimation;
    Var<bool> checkForUpdates;
    Var<bool> controllerToasts;
    Var<bool> menuHint;
    Var<bool> shaderIndicator;
    Var<bool> hideHud;
    Var<HudLayout> hudLayout;
    Var<HudMaxAspect> hudMaxAspect;
    Var<bool> advancedSettings;
    Var<bool> presetChosen;
    Var<std::string> lastSeenVersion;
  } interface;
  struct Tools {
    Tools();
    Var<bool> perfOverlay;
    Var<LogLevel> logLevel;
    Var<bool> panicScreen;
    Var<bool> logFps;
    Var<bool> schedDebug;
    Var<bool> audioDebug;
    Var<bool> audioVoiceLog;
    Var<std::string> audioDumpPath;
  } tools;
  struct Online {
    Online();
    Var<std::string> serverUrl;
    Var<std::string> playerName;
  } online;
};

// The settings, built on first use; lives until exit.
Settings& settings();

// One row of the binding table, in the members' order.
struct SettingBinding {
  skellan::config::VarBase* var;
  // 0 takes effect at once, 1 after a restart, 2 at the next start.
  uint8_t restart;
  // 0 local, 1 synced (the host's value), 2 forced (host_value).
  uint8_t net;
  const char* env;         // overriding environment variable, or null
  const char* host_value;  // fixed value of a forced setting, or null
  uint8_t env_kind;        // how the environment text becomes a value
  // Typed text operations; each refuses another value type with "type
  // mismatch" (InvalidValueError).
  void (*set_override)(skellan::config::Layer& layer, skellan::config::VarBase& var,
                       std::string_view text);
  void (*set_user)(skellan::config::VarBase& var, std::string_view text);
  void (*pin)(skellan::config::Layer& layer, skellan::config::VarBase& var);
  void (*check)(const skellan::config::VarBase& var, std::string_view text);
};

// The binding table: 71 rows, built on first use (after the settings).
std::span<const SettingBinding> settings_env_overrides();

// How a change is applied in the running program: 0 live, 1 at a relaunch
// once the game has started, 2 at a relaunch, 3 not until the next start.
int setting_apply_class(const SettingBinding& binding);
// "live", "relaunch" or "nothing".
const char* setting_apply_mode(const SettingBinding& binding, bool game_started);

// "interface.launchAnimation" as the game uses it: off, else full.
LaunchAnimation effective_launch_animation();

}  // namespace qstl
