// Whether the start menu is being used with the pointer: the body class
// "pointer-input" follows mouse movement and new mouse buttons, and goes
// away with a key press or when a gamepad becomes the active input.
#include <SDL3/SDL_keyboard.h>
#include <SDL3/SDL_mouse.h>

#include <cmath>
#include <utility>

#include "qstl/ui/prelaunch.h"

namespace qstl::ui {
namespace {

// Judges whether the pointer or the keyboard and gamepad were used last, by comparing a fresh
// input sample with the one kept from the previous call. The sample comes from the source that was
// set, or from SDL when that is empty.
std::function<InputSample()>& sample_source() {
  static std::function<InputSample()> source;
  return source;
}

InputSample sdl_sample() {
  InputSample sample;
  sample.buttons = SDL_GetMouseState(&sample.x, &sample.y);
  int count = 0;
  sample.keys = SDL_GetKeyboardState(&count);
  sample.key_count = sample.keys != nullptr ? count : 0;
  return sample;
}

}  // namespace

void set_input_sample_source(std::function<InputSample()> source) { sample_source() = std::move(source); }

void Prelaunch::detect_pointer_input() {
  const InputSample sample = sample_source() ? sample_source()() : sdl_sample();
  bool key_pressed = false;
  const size_t count = sample.key_count > 0 ? static_cast<size_t>(sample.key_count) : 0;
  key_snapshot_.resize(count, 0);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t down = sample.keys[i] ? 1 : 0;
    // Only a key going from up to down counts, so a held key doesn't keep switching the pointer
    // look off.
    if (down && !key_snapshot_[i]) key_pressed = true;
    key_snapshot_[i] = down;
  }
  const bool pad = input::using_gamepad();
  const bool pad_became_active = pad && !last_pad_;
  last_pad_ = pad;
  const bool keyboard_style = key_pressed || pad_became_active;
  if (mouse_tracking_ && intro_started_) {
    const float dx = sample.x - mouse_x_;
    const float dy = sample.y - mouse_y_;
    // Bits set now but not before: 0b101 after 0b001 leaves 0b100.
    const uint32_t new_buttons = sample.buttons & ~mouse_buttons_;
    mouse_x_ = sample.x;
    mouse_y_ = sample.y;
    mouse_buttons_ = sample.buttons;
    // Keys and gamepad win over mouse movement in the same sample. Movement is measured per call:
    // 1.5 across and 1.0 down gives 2.5 and passes the limit of 2.
    if (keyboard_style) {
      set_pointer_input(false);
    } else if (std::fabs(dx) + std::fabs(dy) > 2.0f || new_buttons != 0) {
      set_pointer_input(true);
    }
    return;
  }
  // Until the intro has started, and on the first call after it, the mouse is only recorded as a
  // baseline, so earlier movement doesn't count.
  mouse_x_ = sample.x;
  mouse_y_ = sample.y;
  mouse_buttons_ = sample.buttons;
  mouse_tracking_ = intro_started_;
  if (keyboard_style) set_pointer_input(false);
}

void Prelaunch::set_pointer_input(bool on) {
  if (pointer_input_ == on) return;
  pointer_input_ = on;
  set_body_class("pointer-input", on);
}

}  // namespace qstl::ui
