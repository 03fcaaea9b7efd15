// Motion sensors: the gamepad's own, or for port 0 the host's gyroscope and
// accelerometer, turned to match the display's rotation.
#include <SDL3/SDL.h>

#include "input/input_state.h"
#include "vesper/input/controllers.h"

namespace vesper::input {
namespace {

// Answers whether a port has a motion sensor, switches it on and reads it. Each request tries the
// port's gamepad first and falls back to a host sensor, which is opened on first use and kept in
// the shared input state. Host readings are turned by the quarter turns between the display's
// natural and current orientation; gamepad readings pass through as they are.
bool fallback_type(int32_t port, int32_t type) {
  return port == 0 && (type == SDL_SENSOR_GYRO || type == SDL_SENSOR_ACCEL);
}

// The first host sensor of the type, opened once and kept.
SDL_Sensor* host_sensor(int32_t type) {
  InputState& s = state();
  // A reference, so the open below fills the shared state. Anything but a gyroscope lands in the
  // accelerometer slot, so callers must check fallback_type() first.
  SDL_Sensor*& slot = type == SDL_SENSOR_GYRO ? s.gyro : s.accel;
  if (slot != nullptr) return slot;
  int count = 0;
  SDL_SensorID* ids = SDL_GetSensors(&count);
  SDL_SensorID found = 0;
  for (int i = 0; ids != nullptr && i < count; ++i) {
    if (SDL_GetSensorTypeForID(ids[i]) == type) {
      found = ids[i];
      break;
    }
  }
  SDL_free(ids);
  // If nothing is found or the open fails, the slot stays null and the next call searches again.
  if (found != 0) slot = SDL_OpenSensor(found);
  return slot;
}

bool host_fallback(int32_t port, int32_t type) {
  return fallback_type(port, type) && host_sensor(type) != nullptr;
}

int quarter_turns(SDL_DisplayOrientation o) {
  switch (o) {
    case SDL_ORIENTATION_LANDSCAPE: return 1;
    case SDL_ORIENTATION_LANDSCAPE_FLIPPED: return 3;
    case SDL_ORIENTATION_PORTRAIT: return 0;
    case SDL_ORIENTATION_PORTRAIT_FLIPPED: return 2;
    // An unknown orientation gives -1, which makes rotate_by_orientation() leave the data alone.
    default: return -1;
  }
}

SDL_Gamepad* pad_with_sensor(int32_t port, int32_t type) {
  ControllerRecord* r = get_controller_for_player(port);
  if (r == nullptr || !SDL_GamepadHasSensor(r->gamepad, static_cast<SDL_SensorType>(type))) {
    return nullptr;
  }
  return r->gamepad;
}

}  // namespace

void rotate_by_orientation(int natural, int current, float* data) {
  if (natural < 0 || current < 0) return;
  // Adding 4 keeps the remainder positive: natural 1 and current 0 give -1, then 3, so (x, y)
  // becomes (y, -x).
  const int k = ((current - natural) % 4 + 4) % 4;
  const float x = data[0], y = data[1];
  switch (k) {
    case 1: data[0] = -y; data[1] = x; break;
    case 2: data[0] = -x; data[1] = -y; break;
    case 3: data[0] = y; data[1] = -x; break;
    default: break;
  }
}

void rotate_for_display(float* data) {
  const SDL_DisplayID display = SDL_GetPrimaryDisplay();
  if (display == 0) return;
  rotate_by_orientation(quarter_turns(SDL_GetNaturalDisplayOrientation(display)),
                        quarter_turns(SDL_GetCurrentDisplayOrientation(display)), data);
}

bool has_sensor(int32_t port, int32_t type) {
  return pad_with_sensor(port, type) != nullptr || host_fallback(port, type);
}

bool set_sensor_enabled(int32_t port, int32_t type, bool on) {
  if (SDL_Gamepad* pad = pad_with_sensor(port, type)) {
    return SDL_SetGamepadSensorEnabled(pad, static_cast<SDL_SensorType>(type), on);
  }
  return host_fallback(port, type);
}

bool get_sensor_data(int32_t port, int32_t type, float* data, int32_t count) {
  if (SDL_Gamepad* pad = pad_with_sensor(port, type)) {
    return SDL_GetGamepadSensorData(pad, static_cast<SDL_SensorType>(type), data, count);
  }
  if (!host_fallback(port, type) || data == nullptr || count <= 0) return false;
  SDL_UpdateSensors();
  if (!SDL_GetSensorData(host_sensor(type), data, count)) return false;
  // The rotation reads and writes the first two values, so a shorter buffer must skip it.
  if (count >= 2) rotate_for_display(data);
  return true;
}

}  // namespace vesper::input
