// File: vesper/input/pad.h
//
// The console's controller library as the game and the kit call it: four
// ports read once a frame from the keyboard bindings and the SDL gamepad on
// each port, the two stick clamps, motor commands, the UI capture that
// keeps a button held in a menu from leaking into the game, and status
// overrides. Game thread only; nothing locks.
#pragma once

#include <cstdint>

#include "vesper/input/pad_types.h"

extern "C" {
// First call: unbound keyboard tables, then keyboard_bindings.dat. Always 1.
uint32_t PADInit();
// Fills four records; bit (0x80000000 >> port) is set for every port whose
// controller has a rumble motor. Fatal before PADInit.
uint32_t PADRead(PadStatus* status);
// Replaces a default mapping (type 1-9, 11, or 12 for the type 7 product
// 0x2073 table; the axes always). Fatal after PADInit.
void PADSetDefaultMapping(const vesper::input::PadMapping* mapping, uint32_t type);
}

namespace vesper::input {

// 0 stop, 1 rumble, 2 hard stop; other commands and ports without a
// controller do nothing.
void control_motor(int32_t port, uint32_t command);
void control_all_motors(const uint32_t* commands);
// Octagonal and circular stick clamps and the trigger clamp, for every
// port whose error byte is 0.
void clamp(PadStatus* status);
void clamp_circle(PadStatus* status);
void set_ui_capture(bool captured);
void set_status_override(uint32_t port, const PadStatus* status);
void clear_status_override(uint32_t port);
void clear_status_overrides();
// 8 no controller, 0x8B100000 wireless adapter pad, else 0x09000000.
uint32_t probe(int32_t port);
void set_spec(uint32_t spec);
void set_analog_mode(uint32_t mode);
uint32_t reset(uint32_t mask);
uint32_t reset_after_error(uint32_t mask);
uint32_t recalibrate(uint32_t mask);

// The pieces of PADRead, for tests and the reader itself.
struct KeyboardSnapshot {
  const bool* keys;       // SDL's key state array
  int32_t key_count;
  uint32_t mouse_buttons; // SDL_GetMouseState's button mask
};
// PADRead with the given keyboard and mouse state.
uint32_t read_pads(PadStatus* status, const KeyboardSnapshot& keys);
// Adds one port's keyboard part (buttons, sticks, triggers) to the record.
void read_keyboard_port(const KeyboardPortBindings& table, const KeyboardSnapshot& keys,
                        PadStatus& status);
// The stick and trigger bytes from the ten axis values of a controller.
void convert_controller_axes(const int16_t* a, const AnalogSettings& analog,
                             const ButtonBinding* buttons, PadStatus& status);
void suppress_held_input(uint32_t port, PadStatus& status, bool latch);
void merge_status(PadStatus& status, const PadStatus& override_status);
// Clears the module state (initialised flag, tables, controller table);
// tests only.
void reset_state_for_testing();

}  // namespace vesper::input
