// File: vesper/input/controllers.h
//
// The connected SDL gamepads: one ControllerRecord per gamepad, kept in the
// controller table from its added event to its removed event, the port each
// one serves (its SDL player index: 0-3 a port, -1 none), the stored port
// preferences that put known devices back on their ports, and the
// per-controller queries and settings. Game thread only; nothing locks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "vesper/input/pad_types.h"

struct SDL_Gamepad;

namespace vesper::input {

struct ControllerRecord {
  SDL_Gamepad* gamepad = nullptr;  // owned; closed on removal
  uint8_t adapter = 0;             // a port of the four-port adapter
  uint32_t instance_id = 0;
  uint8_t has_rumble = 1;
  AnalogSettings analog{};
  uint16_t vendor = 0;
  uint16_t product = 0;
  ButtonBinding buttons[kButtonCount]{};
  AxisBinding axes[kAxisCount]{};
  uint16_t low_strength = 32767;
  uint16_t high_strength = 32767;
  uint8_t aux_rumble = 0;
  uint8_t loaded = 0;
  uint8_t led_red = 255, led_green = 255, led_blue = 255;
  uint8_t led_changed = 1;
  uint8_t has_rgb_led = 0;
};

// Where a device belongs: mode 0 automatic, 1 no controller, 2 the device
// with this GUID text and normalised serial.
struct PortPreference {
  uint8_t mode = 0;
  std::string guid;
  std::string serial;
};

struct DeviceIdentity {
  std::string guid;
  std::string serial;
};

// SDL's joystick, haptic, gamepad and sensor subsystems; fatal on failure.
void init_input_subsystems();
// Opens and records the gamepad of an added event; its instance id, or -1
// when it cannot be opened or is a device never used as a controller.
int32_t add_controller(uint32_t instance_id);
// Closes and forgets the gamepad; unknown ids do nothing.
void remove_controller(uint32_t instance_id);
// Puts preferred devices on their ports; runs after every add and remove.
void apply_port_preferences();
void set_mouse_wheel(float x, float y);
void get_mouse_wheel(float* x, float* y);
// Stops every motor and closes the host sensors; gamepads stay open.
void shutdown();

// The controller on a port (the first whose player index equals it).
ControllerRecord* get_controller_for_player(int32_t port);
int32_t port_for_instance(uint32_t instance_id);
uint32_t instance_for_port(int32_t port);
uint32_t controller_count();
SDL_Gamepad* get_gamepad_by_index(uint32_t index);
std::optional<std::string> controller_name_by_index(uint32_t index);
int32_t controller_index_for_port(int32_t port);
std::optional<std::string> controller_name_for_port(int32_t port);
std::string name_for_instance(uint32_t instance_id);
uint8_t is_adapter_instance(uint32_t instance_id);
uint8_t has_rumble_for_instance(uint32_t instance_id);
void set_port_for_instance(uint32_t instance_id, int32_t port);
void rumble_instance(uint32_t instance_id, uint16_t low, uint16_t high, uint32_t duration_ms);
uint32_t get_vendor_product(int32_t port, uint32_t* vendor, uint32_t* product);
uint8_t is_adapter_port(int32_t port);
int32_t get_gamepad_type(int32_t port);
// 12 for a type 7 pad with product 0x2073.
int32_t get_gamepad_type_by_index(uint32_t index);

// Moves the controller at an enumeration position to a port; the port it
// leaves is marked "no controller".
void assign_controller_to_port(uint32_t index, int32_t port);
void clear_port(int32_t port);
// Ports above 3 are refused. A null gamepad marks the port "no controller".
void set_port_preference(uint32_t port, SDL_Gamepad* gamepad);
DeviceIdentity device_identity(SDL_Gamepad* gamepad);
// 2 exact match, 1 same serial, vendor and product under another GUID, 0.
int match_port_preference(const PortPreference& preference, const DeviceIdentity& device);
std::string normalize_serial(std::string_view serial);
bool serials_match(std::string_view a, std::string_view b);
void get_default_rumble_strength(uint16_t* low, uint16_t* high);
void set_default_rumble_strength(uint16_t low, uint16_t high);
// The port preference table as loaded (loads it when needed).
const PortPreference* port_preferences();

bool set_led_color(int32_t port, uint8_t red, uint8_t green, uint8_t blue);
bool get_led_color(int32_t port, uint8_t* red, uint8_t* green, uint8_t* blue);
bool has_rgb_led(int32_t port);
// SDL's power state and the charge fraction (-1.0 unknown); -1 without a
// controller, fraction untouched.
int32_t get_battery(int32_t port, float* fraction);
bool supports_rumble_strength(int32_t port);
bool set_rumble_strength(int32_t port, uint16_t low, uint16_t high);
bool get_rumble_strength(int32_t port, uint16_t* low, uint16_t* high);
// Whether the port's gamepad is built into a device that rumbles by itself.
// No device probe exists yet, so this is always false, the getter answers
// false and the setter stores nothing and returns false.
bool has_device_rumble(int32_t port);
bool get_use_device_rumble(int32_t port);
bool set_use_device_rumble(int32_t port, bool use);
bool has_sensor(int32_t port, int32_t type);
bool set_sensor_enabled(int32_t port, int32_t type, bool on);
bool get_sensor_data(int32_t port, int32_t type, float* data, int32_t count);
// Turns (x, y) by the primary display's rotation from its natural one.
void rotate_for_display(float* data);
// The rotation step alone: natural and current orientations as quarter
// turns (landscape 1, landscape flipped 3, portrait 0, portrait flipped 2,
// -1 unknown).
void rotate_by_orientation(int natural, int current, float* data);

}  // namespace vesper::input
