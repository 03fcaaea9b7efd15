// Gamepads opened and closed on hot-plug events, and the frame's mouse wheel.
#include "window/controller_hooks.h"

#include <SDL3/SDL.h>

#include <map>

#include "core/core_log.h"

namespace vesper::window::controller_hooks {
namespace {

constexpr core::LogModule kInputLog{"vesper::input"};

struct Controllers {
  std::map<uint32_t, SDL_Gamepad*> open;
  float wheel_x = 0, wheel_y = 0;
};

Controllers& controllers() {
  static Controllers* c = new Controllers();  // never destroyed
  return *c;
}

}  // namespace

void init_input_subsystems() {
  if (!SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC | SDL_INIT_GAMEPAD |
                         SDL_INIT_SENSOR)) {
    kInputLog.fatal("Failed to initialize SDL subsystems: {}", SDL_GetError());
  }
}

int32_t add_controller(uint32_t instance_id) {
  SDL_Gamepad* pad = SDL_OpenGamepad(instance_id);
  if (pad == nullptr) {
    kInputLog.warn("Failed to open gamepad {}: {}", instance_id, SDL_GetError());
    return -1;
  }
  controllers().open[instance_id] = pad;
  return static_cast<int32_t>(instance_id);
}

void remove_controller(uint32_t instance_id) {
  auto& open = controllers().open;
  if (auto it = open.find(instance_id); it != open.end()) {
    SDL_CloseGamepad(it->second);
    open.erase(it);
  }
}

void set_mouse_wheel(float x, float y) {
  controllers().wheel_x = x;
  controllers().wheel_y = y;
}

void shutdown() {
  for (auto& [id, pad] : controllers().open) {
    SDL_RumbleGamepad(pad, 0, 0, 0);
    SDL_CloseGamepad(pad);
  }
  controllers().open.clear();
}

}  // namespace vesper::window::controller_hooks
