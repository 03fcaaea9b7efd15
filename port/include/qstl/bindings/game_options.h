// File: qstl/bindings/game_options.h
//
// The game's own sound and rumble options (kept in its common save data)
// and the port's settings "audio.outputMode", "audio.musicVolume",
// "audio.effectsVolume" and "input.rumble" kept in step both ways: the
// settings win when the save data is loaded, and a choice on the game's
// options screen is written back into the settings. A re-entry guard keeps
// either direction from feeding the other. Main thread.
#pragma once

#include <cstdint>

namespace qstl::game_options {

// The game's entry for the settings: (stereo, music volume 0-1, effects
// volume 0-1, rumble). The game clamps the volumes.
using Receiver = void (*)(bool stereo, float musicVolume, float effectVolume, bool rumble);
// Null: none.
void set_receiver(Receiver receiver);

// Called by the game's common save data each time it applies loaded
// options: connects the four change handlers once (`qstl::bind_settings`),
// marks the game attached and applies the settings to it.
void attach();
bool attached();
// When attached and no direction is already being applied: hands the
// settings to the game (volumes / 100, stereo unless the output is mono).
void apply_to_game();
// Called by the game's options screen once it stored the player's choice:
// sound mode (0 mono, 1 stereo, 2 the third mode), the two volume bytes
// (0-255) and rumble. Each unlocked setting that differs takes the game's
// value (a volume only when the byte is not the one the setting already
// gives on the game's eleven steps); then the settings are applied back.
void take_from_game(uint8_t sound_mode, uint8_t music_volume, uint8_t effects_volume, bool rumble);
// The byte a percent becomes on the game's scale of eleven steps:
// b = P / 100 x 255 rounded half up, step = floor(b / 255 x 10), then
// step / 10 x 255 rounded half up.
int volume_to_byte(int percent);

namespace testing {
// Drops the connections, the receiver and the attached mark.
void reset();
}  // namespace testing

}  // namespace qstl::game_options

namespace qstl {

// Connects the change handlers of the four settings once; each applies the
// settings to the game.
void bind_settings();

}  // namespace qstl
