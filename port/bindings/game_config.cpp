// Bindings from settings to the game-side values and switches.
#include "qstl/bindings/game_config.h"

#include <string>

#include "qstl/audio/output.h"
#include "qstl/os/retrace.h"
#include "qstl/settings/settings.h"

namespace qstl {
namespace {

using skellan::config::Connection;

// Applies `apply` to the variable's value now and on every change.
template <typename T, typename Apply>
Connection bind_var(Var<T>& var, Apply apply) {
  // Applying first means the game side holds the setting's value as soon as the binding returns,
  // without waiting for a change. The callback carries its own copy of apply, so it does not
  // depend on this call's locals.
  apply(var.get());
  return var.on_change([apply](const T& value) { apply(value); });
}

// tools.audioDebug and tools.audioVoiceLog share one body: both switches go
// to the audio layer together (the statistics switch also drives the
// interrupt raiser's trace).
void apply_audio_debug() {
  // Reads both switches afresh, so a change to one passes on the other's current value instead of
  // resetting it.
  const Settings& s = settings();
  qstl::audio::set_debug_flags(s.tools.audioDebug.get(), s.tools.audioVoiceLog.get());
}

}  // namespace

GameConfig& game_config() {
  static GameConfig* config = new GameConfig();  // lives until exit
  return *config;
}

namespace bind {

// Stores the percentage as a factor, so 150 becomes 1.5. As with the other bindings here, the
// Connection goes to the caller and nothing in this namespace keeps it.
Connection day_speed() {
  return bind_var(settings().cheat.daySpeed,
                  [](int v) { game_config().time_scale = static_cast<float>(v) / 100.0f; });
}
Connection sunset_on_day_one() {
  return bind_var(settings().cheat.sunsetOnDayOne, [](bool v) { game_config().sunset_on_day_one = v; });
}
Connection unlock_challenge() {
  return bind_var(settings().cheat.unlockChallenge, [](bool v) { game_config().unlock_challenge = v; });
}
Connection invincible_captains() {
  return bind_var(settings().cheat.invincibleCaptains,
                  [](bool v) { game_config().invincible_captains = v; });
}
Connection infinite_sprays() {
  return bind_var(settings().cheat.infiniteSprays, [](bool v) { game_config().infinite_sprays = v; });
}
Connection idle_demo() {
  return bind_var(settings().game.idleDemo, [](bool v) { game_config().idle_demo = v; });
}
Connection skip_boot_logos() {
  return bind_var(settings().game.skipBootLogos, [](bool v) { game_config().skip_boot_logos = v; });
}
Connection title_season() {
  return bind_var(settings().game.titleSeason, [](TitleSeason v) {
    // Shifts the enum down by one, so its value 0 becomes -1 and value 1 becomes 0. Reordering
    // TitleSeason would change what the game receives.
    game_config().title_season = static_cast<int32_t>(v) - 1;
  });
}
Connection hide_hud() {
  return bind_var(settings().interface.hideHud, [](bool v) { game_config().hide_hud = v; });
}
Connection card_file_type() {
  return bind_var(settings().backend.cardFileType, [](CardFileType v) {
    // Tests for the one value that turns the folder off, so a new CardFileType would count as a
    // folder.
    game_config().use_vti_folder = v != CardFileType::card_image;
  });
}
Connection audio_enabled() {
  return bind_var(settings().audio.enabled, [](bool v) { game_config().audio_enabled = v; });
}
Connection panic_screen() {
  return bind_var(settings().tools.panicScreen, [](bool v) { game_config().panic_screen = v; });
}
Connection master_volume() {
  return bind_var(settings().audio.masterVolume, [](int v) {
    const float fraction = static_cast<float>(v) / 100.0f;
    // Squaring the fraction gives finer control at the quiet end: 50 percent becomes a gain of
    // 0.25, while 0 and 100 percent stay at 0 and 1.
    qstl::audio::set_master_volume(fraction * fraction);
  });
}
Connection audio_debug() {
  // The new value is ignored because apply_audio_debug reads it back from the settings. This
  // relies on get() already returning the new value when callbacks run.
  return bind_var(settings().tools.audioDebug, [](bool) { apply_audio_debug(); });
}
Connection audio_voice_log() {
  return bind_var(settings().tools.audioVoiceLog, [](bool) { apply_audio_debug(); });
}
Connection audio_dump_path() {
  return bind_var(settings().tools.audioDumpPath,
                  [](const std::string& v) { qstl::audio::set_dump_path(v.c_str()); });
}
Connection sched_debug() {
  return bind_var(settings().tools.schedDebug, [](bool v) { qstl::os::set_sched_debug(v); });
}

}  // namespace bind
}  // namespace qstl
