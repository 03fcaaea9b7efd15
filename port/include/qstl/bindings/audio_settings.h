// File: qstl/bindings/audio_settings.h
//
// The port's audio and rumble settings driving the game's own options: once
// bound, the game's receiver gets (stereo, music volume 0-1, effect volume
// 0-1, rumble) now and whenever one of those settings changes. Main thread.
#pragma once

namespace qstl {

using AudioSettingsReceiver = void (*)(bool stereo, float musicVolume, float effectVolume,
                                       bool rumble);

// The game's entry for the port's settings; null: none.
void set_audio_settings_receiver(AudioSettingsReceiver receiver);
// On the first call registers for changes of audio.outputMode,
// audio.musicVolume, audio.effectsVolume and input.rumble and marks them
// bound; then applies them.
void bind_audio_settings();
// When bound and not already applying: calls the receiver with the
// settings' values (volumes / 100, stereo unless the output is mono).
void apply_audio_settings();
bool audio_settings_bound();
// Drops the registration and the receiver. For tests.
void reset_audio_settings_binding();

}  // namespace qstl
