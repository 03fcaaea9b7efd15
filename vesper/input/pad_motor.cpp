// Motor commands, the controller type probe, and the console calls that
// have nothing to do on a host.
#include <SDL3/SDL.h>

#include "vesper/input/controllers.h"
#include "vesper/input/pad.h"

namespace vesper::input {

void control_motor(int32_t port, uint32_t command) {
  ControllerRecord* r = get_controller_for_player(port);
  if (r == nullptr || command > 2) return;
  // Adapter pads brake through SDL: low 0 with high set is a normal stop,
  // both 0 a hard stop, both set rumble.
  struct Rumble { uint16_t low, high; uint32_t ms; };
  Rumble rumble{0, 0, 0};
  if (r->adapter) {
    constexpr Rumble kAdapter[3] = {{0, 1, 0}, {1, 1, 0}, {0, 0, 0}};
    rumble = kAdapter[command];
  } else if (command == 0) {
    rumble = {0, 0, 1};
  } else if (command == 1) {
    rumble = {r->low_strength, r->high_strength, 0};  // runs until the next call
  }
  rumble_instance(r->instance_id, rumble.low, rumble.high, rumble.ms);
}

void control_all_motors(const uint32_t* commands) {
  if (commands == nullptr) return;
  for (int32_t p = 0; p < kPortCount; ++p) control_motor(p, commands[p]);
}

uint32_t probe(int32_t port) {
  ControllerRecord* r = get_controller_for_player(port);
  if (r == nullptr) return 8;
  if (r->adapter) {
    SDL_Joystick* joystick = SDL_GetGamepadJoystick(r->gamepad);
    if (SDL_GetJoystickPowerInfo(joystick, nullptr) == 0) return 0x8B100000u;
  }
  return 0x09000000u;
}

void set_spec(uint32_t) {}
void set_analog_mode(uint32_t) {}
uint32_t reset(uint32_t) { return 1; }
uint32_t reset_after_error(uint32_t) { return 1; }
uint32_t recalibrate(uint32_t) { return 1; }

}  // namespace vesper::input
