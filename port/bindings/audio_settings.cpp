// The audio and rumble settings given to the game's options.
#include "qstl/bindings/audio_settings.h"

#include <vector>

#include "qstl/settings/settings.h"

namespace qstl {
namespace {

// Passes the output mode, both volumes and the rumble switch to one registered receiver.
// bind_audio_settings subscribes to the four settings, and a change to one of them sends all four
// values again through apply_audio_settings. The shared Binding holds the receiver, the
// subscriptions and the flags that decide whether a call goes through.
struct Binding {
  AudioSettingsReceiver receiver = nullptr;
  bool bound = false;
  bool applying = false;
  std::vector<skellan::config::Connection> connections;
};

Binding& binding() {
  static Binding* state = new Binding();  // lives until exit
  return *state;
}

}  // namespace

// Storing a receiver does not call it; the values arrive with the next bind or change.
void set_audio_settings_receiver(AudioSettingsReceiver receiver) { binding().receiver = receiver; }

void bind_audio_settings() {
  Binding& b = binding();
  // Binding again adds no second set of subscriptions, but still sends the current values.
  if (!b.bound) {
    Settings& s = settings();
    b.connections.push_back(s.audio.outputMode.on_change([] { apply_audio_settings(); }));
    b.connections.push_back(s.audio.musicVolume.on_change([] { apply_audio_settings(); }));
    b.connections.push_back(s.audio.effectsVolume.on_change([] { apply_audio_settings(); }));
    b.connections.push_back(s.input.rumble.on_change([] { apply_audio_settings(); }));
    b.bound = true;
  }
  apply_audio_settings();
}

void apply_audio_settings() {
  Binding& b = binding();
  // The applying flag stops recursion when the receiver itself changes a setting.
  if (!b.bound || b.applying || b.receiver == nullptr) return;
  b.applying = true;
  const Settings& s = settings();
  b.receiver(s.audio.outputMode.get() != SoundOutput::mono,
             static_cast<float>(s.audio.musicVolume.get()) / 100.0f,
             static_cast<float>(s.audio.effectsVolume.get()) / 100.0f, s.input.rumble.get());
  b.applying = false;
}

bool audio_settings_bound() { return binding().bound; }

void reset_audio_settings_binding() {
  Binding& b = binding();
  b.connections.clear();
  b.receiver = nullptr;
  b.bound = false;
  b.applying = false;
}

}  // namespace qstl
