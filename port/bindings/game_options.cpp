// The game's sound and rumble options and the port's settings in step.
#include "qstl/bindings/game_options.h"

#include <cmath>
#include <vector>

#include "qstl/settings/settings.h"

namespace qstl::game_options {
namespace {

// Keeps the game's options and the port's settings equal in both directions. Setting changes go
// out through apply_to_game to the receiver, and values the game reports come in through
// take_from_game. Both directions share one guard flag, so a change made by one does not bounce
// back through the other. Nothing is sent until attach has been called.
struct Binding {
  Receiver receiver = nullptr;
  bool attached = false;
  bool guard = false;
  std::vector<skellan::config::Connection> connections;
};

Binding& binding() {
  static Binding* state = new Binding();  // lives until exit
  return *state;
}

// The percent a game volume byte stands for, halves away from zero.
int byte_to_percent(uint8_t value) {
  const long percent = std::lround(static_cast<double>(value) * 100.0 / 255.0);
  return static_cast<int>(percent < 0 ? 0 : (percent > 100 ? 100 : percent));
}

void take_volume(skellan::config::Var<int>& setting, uint8_t value) {
  // The game's volume is coarser than a percentage, so a byte that matches the present setting
  // must not overwrite it. At 55 percent the game gets 128 back from volume_to_byte; converting
  // that would turn the setting into 50.
  if (setting.is_locked() || value == volume_to_byte(setting.get())) return;
  const int percent = byte_to_percent(value);
  if (percent != setting.get()) setting.set(percent);
}

}  // namespace

void set_receiver(Receiver receiver) { binding().receiver = receiver; }

void attach() {
  bind_settings();
  // Must be set before the call below, which returns at once while unattached.
  binding().attached = true;
  apply_to_game();
}

bool attached() { return binding().attached; }

void apply_to_game() {
  Binding& b = binding();
  if (!b.attached || b.guard) return;
  b.guard = true;
  if (b.receiver != nullptr) {
    const Settings& s = settings();
    b.receiver(s.audio.outputMode.get() != SoundOutput::mono,
               static_cast<float>(s.audio.musicVolume.get()) / 100.0f,
               static_cast<float>(s.audio.effectsVolume.get()) / 100.0f, s.input.rumble.get());
  }
  b.guard = false;
}

void take_from_game(uint8_t sound_mode, uint8_t music_volume, uint8_t effects_volume, bool rumble) {
  Binding& b = binding();
  // A report that comes from inside the receiver is dropped, as it would only echo values being
  // sent.
  if (b.guard) return;
  b.guard = true;
  Settings& s = settings();
  const SoundOutput output = sound_mode == 0 ? SoundOutput::mono : SoundOutput::stereo;
  if (!s.audio.outputMode.is_locked() && s.audio.outputMode.get() != output) s.audio.outputMode.set(output);
  take_volume(s.audio.musicVolume, music_volume);
  take_volume(s.audio.effectsVolume, effects_volume);
  if (!s.input.rumble.is_locked() && s.input.rumble.get() != rumble) s.input.rumble.set(rumble);
  // Released before the final apply, which would otherwise do nothing. That one call replaces
  // those held back above, and returns the port's values to the game where a setting was locked.
  b.guard = false;
  apply_to_game();
}

// Rounds down to one of the game's ten volume steps, then scales to a byte: 55 percent gives 140,
// step 5, and so 128.
int volume_to_byte(int percent) {
  const double scaled = std::floor(static_cast<double>(percent) / 100.0 * 255.0 + 0.5);
  const double step = std::floor(scaled / 255.0 * 10.0);
  return static_cast<int>(std::floor(step / 10.0 * 255.0 + 0.5));
}

namespace testing {

void reset() {
  Binding& b = binding();
  b.connections.clear();
  b.receiver = nullptr;
  b.attached = false;
  b.guard = false;
}

}  // namespace testing

}  // namespace qstl::game_options

namespace qstl {

void bind_settings() {
  auto& connections = game_options::binding().connections;
  // A filled list marks the settings as bound, so repeated calls do not double the callbacks.
  // Binding alone sends nothing: apply_to_game still waits for attach.
  if (!connections.empty()) return;
  Settings& s = settings();
  connections.push_back(s.audio.outputMode.on_change([] { game_options::apply_to_game(); }));
  connections.push_back(s.audio.musicVolume.on_change([] { game_options::apply_to_game(); }));
  connections.push_back(s.audio.effectsVolume.on_change([] { game_options::apply_to_game(); }));
  connections.push_back(s.input.rumble.on_change([] { game_options::apply_to_game(); }));
}

}  // namespace qstl
