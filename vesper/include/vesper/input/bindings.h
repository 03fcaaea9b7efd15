// File: vesper/input/bindings.h
//
// What maps host input to the console's buttons and axis ids: the keyboard
// table of each port, the bindings inside each controller record, the
// default mappings that fill them, the rule that gives port 0 the keyboard,
// and the small operations the controller window uses to show and change
// bindings. Ports above 3 and ports without a controller are refused
// without side effects. Game thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "vesper/input/controllers.h"
#include "vesper/input/pad_types.h"

namespace vesper::input {

// Keyboard tables. The getters give the entries only while the port's
// keyboard is enabled.
const ButtonBinding* get_key_button_bindings(uint32_t port, uint32_t* count);
const KeyAxisBinding* get_key_axis_bindings(uint32_t port, uint32_t* count);
// Sets the key of the entry with the binding's bit (or id); false when no
// entry carries it. The list forms stop at the first false.
bool set_key_button_binding(uint32_t port, ButtonBinding binding);
bool set_key_button_bindings(uint32_t port, const ButtonBinding* bindings);
bool set_key_axis_binding(uint32_t port, KeyAxisBinding binding);
bool set_key_axis_bindings(uint32_t port, const KeyAxisBinding* bindings);
void set_keyboard_enabled(uint32_t port, bool enabled);
void reset_keyboard_bindings(uint32_t port);
// Binds the default keys to port 0; other ports have none.
void apply_default_keys(uint32_t port);
// Port 0's default key of one button bit or axis id; -1 otherwise.
int32_t default_key_for(uint32_t port, bool is_axis, uint16_t bit_or_id);
// keyboard_bindings.dat is a regular file in the configuration folder.
bool keyboard_bindings_file_exists();
// The unbound table: every key -1, the fixed bits and ids, disabled.
KeyboardPortBindings unbound_keyboard_table();
// The process-wide keyboard table of a port (0-3), for the pad reader and
// the binding file.
KeyboardPortBindings& keyboard_table(uint32_t port);

// Every port's bindings back to their defaults: port 0's controller and
// keyboard (the keyboard then plays on port 0), on ports 1-3 the controller
// and, where the keyboard plays, an unbound keyboard; then saved.
void reset_all_bindings();

// Controller bindings of the controller on a port.
const ButtonBinding* get_controller_button_bindings(int32_t port, uint32_t* count);
const AxisBinding* get_controller_axis_bindings(int32_t port, uint32_t* count);
void set_controller_button_binding(int32_t port, ButtonBinding binding);
void set_controller_button_bindings(int32_t port, const ButtonBinding* bindings);
void set_controller_axis_binding(int32_t port, AxisBinding binding);
void set_controller_axis_bindings(int32_t port, const AxisBinding* bindings);
// Default buttons of its type and the default axes; analog settings and
// rumble strengths stay.
void reset_controller_bindings(int32_t port);
void apply_default_buttons(ControllerRecord& record);
void apply_default_axes(ControllerRecord& record);
AnalogSettings* get_analog_settings(int32_t port);
// The lowest held SDL gamepad button (0-25), -1 when none.
int32_t first_pressed_host_button(int32_t port);
// (axis, sign) of the first moved axis, (-1, +1) when none.
std::pair<int32_t, int32_t> first_moved_host_axis(int32_t port);

// The default button table for an SDL gamepad type (and, for type 7, the
// product id), and the shared default axis table.
const ButtonBinding* default_buttons_for(int32_t type, uint16_t product);
const AxisBinding* default_axes();

// Display names; none for anything but one of the twelve bits or ids 0-9.
std::optional<std::string> button_name(uint32_t bit);
std::optional<std::string> axis_name(uint16_t id);
std::optional<std::string> axis_direction_name(uint16_t id);
std::string host_button_name(int32_t button);
std::string host_axis_name(int32_t axis);

}  // namespace vesper::input
