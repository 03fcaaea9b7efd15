// File: qstl/bindings/game_config.h
//
// The game-side values that settings drive. Each binding applies its
// setting's effective value at once and again on every change; the game
// reads the values here, the audio settings go to the audio output
// (master gain, debug switches, dump path). Main thread only.
#pragma once

#include <cstdint>

#include "skellan/config/var_base.h"

namespace qstl {

struct GameConfig {
  float time_scale = 1.0f;         // cheat.daySpeed / 100
  bool sunset_on_day_one = false;  // cheat.sunsetOnDayOne
  bool unlock_challenge = false;   // cheat.unlockChallenge
  bool invincible_captains = false;
  bool infinite_sprays = false;
  bool idle_demo = true;           // game.idleDemo
  bool skip_boot_logos = true;     // game.skipBootLogos
  int32_t title_season = -1;       // game.titleSeason - 1 (-1: the original)
  bool hide_hud = false;           // interface.hideHud
  bool use_vti_folder = true;      // backend.cardFileType is not card-image
  bool audio_enabled = true;       // audio.enabled
  bool panic_screen = false;       // tools.panicScreen
};

GameConfig& game_config();

// The bindings, one per setting (the audio debug pair shares one body).
// Each applies the current value and returns the connection that keeps it
// applied; the caller keeps the connection until exit.
namespace bind {
skellan::config::Connection day_speed();
skellan::config::Connection sunset_on_day_one();
skellan::config::Connection unlock_challenge();
skellan::config::Connection invincible_captains();
skellan::config::Connection infinite_sprays();
skellan::config::Connection idle_demo();
skellan::config::Connection skip_boot_logos();
skellan::config::Connection title_season();
skellan::config::Connection hide_hud();
skellan::config::Connection card_file_type();
skellan::config::Connection audio_enabled();
skellan::config::Connection panic_screen();
skellan::config::Connection master_volume();
skellan::config::Connection audio_debug();       // tools.audioDebug
skellan::config::Connection audio_voice_log();   // tools.audioVoiceLog
skellan::config::Connection audio_dump_path();
skellan::config::Connection sched_debug();
}  // namespace bind

}  // namespace qstl
