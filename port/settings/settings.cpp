// The settings table: every setting's key, default, range, sanitiser and
// alias, and the binding table beside it.
#include "qstl/settings/settings.h"

#include <array>
#include <cstring>
#include <initializer_list>

#include "settings/sanitizers.h"

namespace qstl {
namespace {

using namespace settings_detail;

// Sanitisers in the shape the variables take.
std::string frame_rate(std::string text) { return sanitize_frame_rate(text); }
// These wrappers take and return the variable's own value type, so that their addresses can be
// given as the sanitize option in the constructors below.
int window_size(int value) { return sanitize_window_size(value); }
int power_of_two(int value) { return sanitize_power_of_two(value); }
int sample_count(int value) { return sanitize_sample_count(value); }
int ui_scale(int value) { return sanitize_ui_scale(value); }
std::string server_url(std::string text) { return sanitize_server_url(text); }
std::string player_name(std::string text) { return sanitize_player_name(text); }
// "off" stays; every other value, "auto" and "short" included, is "full".
LaunchAnimation launch_animation(LaunchAnimation value) {
  return value == LaunchAnimation::off ? LaunchAnimation::off : LaunchAnimation::full;
}

// Builds one table row. The typed variable is stored beside four functions for its value type, so
// code that walks the table can handle a row without knowing T. The arguments are positional:
// restart and net are both small integers, and swapping them would still compile.
template <typename T>
SettingBinding row(Var<T>& var, uint8_t restart, uint8_t net, const char* env,
                   const char* host_value, uint8_t env_kind) {
  // Taken from the same T as the variable, so the functions fit the value it holds.
  const skellan::config::BindingOps& ops = Var<T>::binding_ops();
  return SettingBinding{&var,      restart,          net,     env,     host_value,
                        env_kind,  ops.set_override, ops.set_user, ops.pin, ops.check};
}

// Tells whether the row's key is one of the given ones. The keys must be spelled as in the
// constructors below: a misspelt one raises no error, it just never matches, and the row is then
// classed by its restart value.
bool named_in(const SettingBinding& binding, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    if (binding.var->key() == key) return true;
  }
  return false;
}

}  // namespace

// A key is the group's name, a dot and the member's name, here and in the other groups.
// setting_apply_class compares some of these strings, so a renamed key has to be changed there as
// well.
Settings::Backend::Backend()
    : discPath("backend.discPath", "")
    , discVerification("backend.discVerification", DiscVerification::unknown)
    , discFingerprint("backend.discFingerprint", "")
    , graphicsBackend("backend.graphicsBackend", "auto")
    , cardFileType("backend.cardFileType", CardFileType::vti_folder)
    , skipLauncher("backend.skipLauncher", false)
{}

// Range and sanitiser work together: the range alone would admit a width of 100, an anisotropy of
// 5 or an msaa of 8, which the sanitisers turn into 320, 4 and 4. The frame rate is text because
// it holds either a word or a number, so its limits lie in its sanitiser alone. smoothMotion also
// has a second key as an alias.
Settings::Video::Video()
    : fullscreen("video.fullscreen", false)
    , aspectRatio("video.aspectRatio", AspectRatio::automatic)
    , vsync("video.vsync", true)
    , frameRate("video.frameRate", "original", {.sanitize = &frame_rate})
    , windowWidth("video.windowWidth", 0, {.min = 0, .max = 16384, .sanitize = &window_size})
    , windowHeight("video.windowHeight", 0, {.min = 0, .max = 16384, .sanitize = &window_size})
    , internalResolution("video.internalResolution", 0, {.min = 0, .max = 8})
    , resampler("video.resampler", Resampler::bilinear)
    , anisotropy("video.anisotropy", 1, {.min = 1, .max = 16, .sanitize = &power_of_two})
    , fpsCounter("video.fpsCounter", FpsCounter::off)
    , allowCpuAdapter("video.allowCpuAdapter", false)
    , msaa("video.msaa", 1, {.min = 1, .max = 8, .sanitize = &sample_count})
    , smoothMotion("video.smoothMotion", false, {.aliases = {"video.gameplay60"}})
{}

Settings::Input::Input()
    : rumble("input.rumble", true)
    , playerLed("input.playerLed", true)
    , backgroundInput("input.backgroundInput", true)
{}

// The volumes are percentages from 0 to 100, with the master volume alone starting below full. A
// change to enabled or outputDevice needs a relaunch once the game has started; the other audio
// settings apply live.
Settings::Audio::Audio()
    : masterVolume("audio.masterVolume", 80, {.min = 0, .max = 100})
    , musicVolume("audio.musicVolume", 100, {.min = 0, .max = 100})
    , effectsVolume("audio.effectsVolume", 100, {.min = 0, .max = 100})
    , outputMode("audio.outputMode", SoundOutput::stereo)
    , muteInBackground("audio.muteInBackground", false)
    , menuSounds("audio.menuSounds", true)
    , enabled("audio.enabled", true)
    , outputDevice("audio.outputDevice", "")
{}

// pauseInMenu, pauseInBackground and fastForward carry net 2 and the host value "false" in the
// table, as video.smoothMotion does. The remaining three have neither.
Settings::Game::Game()
    : pauseInMenu("game.pauseInMenu", true)
    , pauseInBackground("game.pauseInBackground", false)
    , skipBootLogos("game.skipBootLogos", true)
    , idleDemo("game.idleDemo", true)
    , titleSeason("game.titleSeason", TitleSeason::original)
    , fastForward("game.fastForward", false)
{}

// All six cheats carry net 1 in the table, and no other setting does, so
// count_settings_with_net(1) gives 6. The default of tuffletLimit is also its minimum, so it can
// only be raised, up to 200.
Settings::Cheat::Cheat()
    : unlockChallenge("cheat.unlockChallenge", false)
    , daySpeed("cheat.daySpeed", 100, {.min = 0, .max = 10000})
    , sunsetOnDayOne("cheat.sunsetOnDayOne", false)
    , invincibleCaptains("cheat.invincibleCaptains", false)
    , infiniteSprays("cheat.infiniteSprays", false)
    , tuffletLimit("cheat.tuffletLimit", 100, {.min = 100, .max = 200})
{}

// The range of uiScale starts at 0, not 75, because its sanitiser keeps 0 as a value of its own; 1
// to 74 become 75. The live background and the three scene settings are marked 2 in the table, yet
// setting_apply_class names them as live.
Settings::Interface::Interface()
    : uiScale("interface.uiScale", 100, {.min = 0, .max = 200, .sanitize = &ui_scale})
    , reduceMotion("interface.reduceMotion", false)
    , highContrast("interface.highContrast", false)
    , glassEffects("interface.glassEffects", GlassEffects::blur)
    , liveBackground("interface.liveBackground", true)
    , sceneArea("interface.sceneArea", SceneArea::forest)
    , sceneTime("interface.sceneTime", SceneTime::morning)
    , sceneMusic("interface.sceneMusic", SceneMusic::tuffopedia)
    , launchAnimation("interface.launchAnimation", LaunchAnimation::full, {.sanitize = &launch_animation})
    , checkForUpdates("interface.checkForUpdates", true)
    , controllerToasts("interface.controllerToasts", true)
    , menuHint("interface.menuHint", true)
    , shaderIndicator("interface.shaderIndicator", true)
    , hideHud("interface.hideHud", false)
    , hudLayout("interface.hudLayout", HudLayout::edges)
    , hudMaxAspect("interface.hudMaxAspect", HudMaxAspect::wide_16_9)
    , advancedSettings("interface.advancedSettings", false)
    , presetChosen("interface.presetChosen", false)
    , lastSeenVersion("interface.lastSeenVersion", "")
{}

// audioDumpPath is the one setting marked as not persistent. Its row names an environment variable
// through which it can be given for a run.
Settings::Tools::Tools()
    : perfOverlay("tools.perfOverlay", false)
    , logLevel("tools.logLevel", LogLevel::info)
    , panicScreen("tools.panicScreen", false)
    , logFps("tools.logFps", false)
    , schedDebug("tools.schedDebug", false)
    , audioDebug("tools.audioDebug", false)
    , audioVoiceLog("tools.audioVoiceLog", false)
    , audioDumpPath("tools.audioDumpPath", "", {.persist = false})
{}

// Both texts start empty and pass through a sanitiser that trims their ends. The server address
// can also be found under the alias, which differs from the key only in its spelling.
Settings::Online::Online()
    : serverUrl("online.serverUrl", "", {.sanitize = &server_url, .aliases = {"online.server_url"}})
    , playerName("online.playerName", "", {.sanitize = &player_name})
{}

Settings& settings() {
  // Built once (thread-safe static initialisation) and destroyed at exit.
  static Settings instance;
  return instance;
}

// Despite the name, the table has a row for every setting built above, with a null env where no
// environment variable exists. The restart baseline and the net count walk it, so a new setting
// without a row here would be missed by both. The returned span refers to a static array and stays
// valid until exit.
std::span<const SettingBinding> settings_env_overrides() {
  // The lambda runs once, on the first call, and the array takes its length from the number of
  // rows, so there is no count to keep in step.
  static const auto table = [] {
    // This call finishes building the settings before the table exists. The rows store the
    // addresses of members of that single static object, which does not move.
    Settings& s = settings();
    return std::array{
      row(s.backend.discPath, 1, 0, nullptr, nullptr, 0),
      row(s.backend.discVerification, 0, 0, nullptr, nullptr, 0),
      row(s.backend.discFingerprint, 0, 0, nullptr, nullptr, 0),
      row(s.backend.graphicsBackend, 1, 0, nullptr, nullptr, 0),
      row(s.backend.cardFileType, 1, 0, nullptr, nullptr, 0),
      row(s.backend.skipLauncher, 2, 0, "QSTL_SKIP_LAUNCHER", nullptr, 1),
      row(s.video.fullscreen, 0, 0, nullptr, nullptr, 0),
      row(s.video.aspectRatio, 0, 0, nullptr, nullptr, 0),
      row(s.video.vsync, 0, 0, "QSTL_VSYNC", nullptr, 1),
      row(s.video.frameRate, 0, 0, "QSTL_FRAME_RATE", nullptr, 0),
      row(s.video.windowWidth, 2, 0, "QSTL_WINDOW", nullptr, 3),
      row(s.video.windowHeight, 2, 0, "QSTL_WINDOW", nullptr, 4),
      row(s.video.internalResolution, 0, 0, nullptr, nullptr, 0),
      row(s.video.resampler, 0, 0, nullptr, nullptr, 0),
      row(s.video.anisotropy, 0, 0, nullptr, nullptr, 0),
      row(s.video.fpsCounter, 0, 0, nullptr, nullptr, 0),
      row(s.video.allowCpuAdapter, 1, 0, "QSTL_ALLOW_CPU_ADAPTER", nullptr, 1),
      row(s.video.msaa, 1, 0, nullptr, nullptr, 0),
      row(s.video.smoothMotion, 0, 2, "QSTL_SMOOTH_MOTION", "false", 1),
      row(s.input.rumble, 0, 0, nullptr, nullptr, 0),
      row(s.input.playerLed, 0, 0, nullptr, nullptr, 0),
      row(s.input.backgroundInput, 0, 0, nullptr, nullptr, 0),
      row(s.audio.masterVolume, 0, 0, nullptr, nullptr, 0),
      row(s.audio.musicVolume, 0, 0, nullptr, nullptr, 0),
      row(s.audio.effectsVolume, 0, 0, nullptr, nullptr, 0),
      row(s.audio.outputMode, 0, 0, nullptr, nullptr, 0),
      row(s.audio.muteInBackground, 0, 0, nullptr, nullptr, 0),
      row(s.audio.menuSounds, 0, 0, nullptr, nullptr, 0),
      row(s.audio.enabled, 1, 0, "QSTL_AUDIO", nullptr, 1),
      row(s.audio.outputDevice, 1, 0, nullptr, nullptr, 0),
      row(s.game.pauseInMenu, 0, 2, nullptr, "false", 0),
      row(s.game.pauseInBackground, 0, 2, nullptr, "false", 0),
      row(s.game.skipBootLogos, 2, 0, nullptr, nullptr, 0),
      row(s.game.idleDemo, 0, 0, nullptr, nullptr, 0),
      row(s.game.titleSeason, 0, 0, nullptr, nullptr, 0),
      row(s.game.fastForward, 0, 2, nullptr, "false", 0),
      row(s.cheat.unlockChallenge, 0, 1, "QSTL_UNLOCK_CHALLENGE", nullptr, 1),
      row(s.cheat.daySpeed, 0, 1, "QSTL_TIME_SCALE", nullptr, 2),
      row(s.cheat.sunsetOnDayOne, 0, 1, "QSTL_ALLOW_SUNSET", nullptr, 1),
      row(s.cheat.invincibleCaptains, 0, 1, nullptr, nullptr, 0),
      row(s.cheat.infiniteSprays, 0, 1, nullptr, nullptr, 0),
      row(s.cheat.tuffletLimit, 0, 1, nullptr, nullptr, 0),
      row(s.interface.uiScale, 0, 0, nullptr, nullptr, 0),
      row(s.interface.reduceMotion, 0, 0, nullptr, nullptr, 0),
      row(s.interface.highContrast, 0, 0, nullptr, nullptr, 0),
      row(s.interface.glassEffects, 0, 0, nullptr, nullptr, 0),
      row(s.interface.liveBackground, 2, 0, nullptr, nullptr, 0),
      row(s.interface.sceneArea, 2, 0, "QSTL_SCENE_AREA", nullptr, 0),
      row(s.interface.sceneTime, 2, 0, "QSTL_SCENE_TIME", nullptr, 0),
      row(s.interface.sceneMusic, 2, 0, nullptr, nullptr, 0),
      row(s.interface.launchAnimation, 0, 0, nullptr, nullptr, 0),
      row(s.interface.checkForUpdates, 0, 0, nullptr, nullptr, 0),
      row(s.interface.controllerToasts, 0, 0, nullptr, nullptr, 0),
      row(s.interface.menuHint, 0, 0, nullptr, nullptr, 0),
      row(s.interface.shaderIndicator, 0, 0, nullptr, nullptr, 0),
      row(s.interface.hideHud, 0, 0, nullptr, nullptr, 0),
      row(s.interface.hudLayout, 0, 0, nullptr, nullptr, 0),
      row(s.interface.hudMaxAspect, 0, 0, nullptr, nullptr, 0),
      row(s.interface.advancedSettings, 0, 0, nullptr, nullptr, 0),
      row(s.interface.presetChosen, 0, 0, nullptr, nullptr, 0),
      row(s.interface.lastSeenVersion, 0, 0, nullptr, nullptr, 0),
      row(s.tools.perfOverlay, 0, 0, nullptr, nullptr, 0),
      row(s.tools.logLevel, 0, 0, nullptr, nullptr, 0),
      row(s.tools.panicScreen, 0, 0, "QSTL_PANIC_SCREEN", nullptr, 1),
      row(s.tools.logFps, 0, 0, "QSTL_FPS", nullptr, 1),
      row(s.tools.schedDebug, 0, 0, "QSTL_SCHED_DEBUG", nullptr, 1),
      row(s.tools.audioDebug, 0, 0, "QSTL_AUDIO_DEBUG", nullptr, 1),
      row(s.tools.audioVoiceLog, 0, 0, "QSTL_AUDIO_VLOG", nullptr, 1),
      row(s.tools.audioDumpPath, 1, 0, "QSTL_AUDIO_DUMP", nullptr, 0),
      row(s.online.serverUrl, 0, 0, "QSTL_SERVER_URL", nullptr, 0),
      row(s.online.playerName, 0, 0, nullptr, nullptr, 0),
    };
  }();
  return table;
}

// Sorts a row into one of four classes, which setting_apply_mode turns into words. Named keys are
// tested first and override the restart value; the rows left over follow that value alone.
int setting_apply_class(const SettingBinding& binding) {
  // Without this test video.msaa, marked 1, would fall to class 2 and the four interface settings,
  // marked 2, to class 3. Only the class changes: the restart field keeps its value for the
  // baseline to read.
  if (named_in(binding, {"video.msaa", "interface.liveBackground", "interface.sceneArea",
                         "interface.sceneTime", "interface.sceneMusic"})) {
    return 0;
  }
  // These five are marked 1 and would otherwise land in class 2, which asks for a relaunch even
  // before the game has started.
  if (named_in(binding, {"backend.discPath", "backend.cardFileType", "audio.enabled",
                         "audio.outputDevice", "tools.audioDumpPath"})) {
    return 1;
  }
  switch (binding.restart) {
    case 0: return 0;
    // Reached by backend.graphicsBackend and video.allowCpuAdapter, the rows marked 1 that neither
    // list names.
    case 1: return 2;
    // Takes 2 and any other value; in this table that leaves skipLauncher, the two window sizes
    // and skipBootLogos.
    default: return 3;
  }
}

// Gives the word for how a change takes effect. The results are string literals, so the caller
// must not free them.
const char* setting_apply_mode(const SettingBinding& binding, bool game_started) {
  switch (setting_apply_class(binding)) {
    case 0: return "live";
    // The only class that depends on the game: audio.enabled gives "nothing" before the start and
    // "relaunch" after it, while video.msaa gives "live" both times.
    case 1: return game_started ? "relaunch" : "nothing";
    case 2: return "relaunch";
    // A changed window width ends here: class 3 asks for no action in either state.
    default: return "nothing";
  }
}

// Folds the value on reading just as the sanitiser does, so a caller has only off and full to
// handle, even if the variable were to hold one of the other two.
LaunchAnimation effective_launch_animation() {
  return settings().interface.launchAnimation.get() == LaunchAnimation::off ? LaunchAnimation::off
                                                                             : LaunchAnimation::full;
}

}  // namespace qstl
