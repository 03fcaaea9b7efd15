// The controller layer's process-wide state, one instance, created on
// first use and never destroyed. Game thread only; nothing locks.
#pragma once

#include <unordered_map>

#include "vesper/input/controllers.h"
#include "vesper/input/pad_types.h"
#include "vesper/log.h"

struct SDL_Sensor;

namespace vesper::input {

inline constexpr vesper::Module kInputLog{"vesper::input"};

struct InputState {
  bool initialized = false;
  bool ui_capture = false;
  bool ui_just_released = false;
  uint16_t held[kPortCount] = {};
  uint8_t l_latch[kPortCount] = {};
  uint8_t r_latch[kPortCount] = {};
  PadStatus override_status[kPortCount] = {};
  bool override_active[kPortCount] = {};

  KeyboardPortBindings keyboard[kPortCount] = {};
  uint8_t keyboard_attached[kPortCount] = {};

  // Default button tables: index = SDL gamepad type 1-11; index 12 is the
  // type 7 product 0x2073 table. Index 0 and 10 are unused (type 1's).
  ButtonBinding default_buttons[13][kButtonCount] = {};
  AxisBinding default_axes[kAxisCount] = {};

  std::unordered_map<uint32_t, ControllerRecord> controllers;

  PortPreference preferences[kPortCount];
  bool preferences_loaded = false;
  uint16_t default_low = 32768;
  uint16_t default_high = 32768;

  SDL_Sensor* gyro = nullptr;
  SDL_Sensor* accel = nullptr;
  float wheel_x = 0, wheel_y = 0;

  InputState();
};

InputState& state();

}  // namespace vesper::input
