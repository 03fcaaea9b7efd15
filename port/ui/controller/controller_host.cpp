// The controller window's host side and its test stand-ins.
#include "ui/controller/controller_host.h"

#include <SDL3/SDL_gamepad.h>
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_mouse.h>

#include <cstdlib>
#include <functional>
#include <utility>

#include "qstl/ui/controller_testing.h"
#include "vesper/input/binding_files.h"
#include "vesper/input/controllers.h"
#include "vesper/input/pad.h"

namespace qstl::ui {
namespace {

struct Hooks {
  std::function<bool(int)> key;
  std::function<uint32_t()> mouse;
  std::function<void(int, uint32_t)> motor;
  std::function<void()> saver;
};

Hooks& hooks() {
  static Hooks* h = new Hooks();  // lives for the whole run
  return *h;
}

}  // namespace

namespace controller_testing {
// Passing an empty function to one of these setters brings the real source back.
void set_key_state(std::function<bool(int)> held) { hooks().key = std::move(held); }
void set_mouse_state(std::function<uint32_t()> buttons) { hooks().mouse = std::move(buttons); }
void set_motor(std::function<void(int, uint32_t)> motor) { hooks().motor = std::move(motor); }
void set_saver(std::function<void()> saver) { hooks().saver = std::move(saver); }
}  // namespace controller_testing

namespace controller_host {

bool key_held(int scancode) {
  if (hooks().key) return hooks().key(scancode);
  int count = 0;
  const bool* state = SDL_GetKeyboardState(&count);
  // The scancode is checked against SDL's own count before the array is read, so an out-of-range
  // code reads as not held.
  return state != nullptr && scancode >= 0 && scancode < count && state[scancode];
}

bool any_key_held() {
  for (int sc = 1; sc < SDL_SCANCODE_COUNT; ++sc) {
    if (key_held(sc)) return true;
  }
  return false;
}

uint32_t mouse_buttons() {
  if (hooks().mouse) return hooks().mouse();
  return SDL_GetMouseState(nullptr, nullptr);
}

SDL_Gamepad* port_pad(int port) {
  const int32_t index = vesper::input::controller_index_for_port(port);
  return index < 0 ? nullptr : vesper::input::get_gamepad_by_index(static_cast<uint32_t>(index));
}

bool pad_active(SDL_Gamepad* pad) {
  // A missing pad counts as idle, which lets the release wait in update_capture end after a pad is
  // unplugged.
  if (pad == nullptr) return false;
  for (int b = 0; b < SDL_GAMEPAD_BUTTON_COUNT; ++b) {
    if (b == SDL_GAMEPAD_BUTTON_BACK || b == SDL_GAMEPAD_BUTTON_GUIDE) continue;
    if (SDL_GetGamepadButton(pad, static_cast<SDL_GamepadButton>(b))) return true;
  }
  for (int a = 0; a < SDL_GAMEPAD_AXIS_COUNT; ++a) {
    // Widened to int before abs, so a full push of -32768 becomes 32768 and counts.
    if (std::abs(static_cast<int>(SDL_GetGamepadAxis(pad, static_cast<SDL_GamepadAxis>(a)))) >= 16384) return true;
  }
  return false;
}

void motor(int port, uint32_t command) {
  if (hooks().motor) {
    hooks().motor(port, command);
    return;
  }
  vesper::input::control_motor(port, command);
}

void save_bindings() {
  if (hooks().saver) {
    hooks().saver();
    return;
  }
  vesper::input::save_bindings();
}

int pad_type(int port) {
  // The order sets the result: no controller gives 0, an adapter port gives 11, and only then is
  // the type asked for. axis_name and button_name choose their words by this number.
  if (vesper::input::controller_index_for_port(port) < 0) return 0;
  if (vesper::input::is_adapter_port(port) != 0) return 11;
  return vesper::input::get_gamepad_type(port);
}

}  // namespace controller_host
}  // namespace qstl::ui
