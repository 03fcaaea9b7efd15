// The console inputs the controller window binds, their groups, and the
// display names of keys, gamepad buttons and gamepad axes.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "qstl/ui/controller_window.h"

struct SDL_Gamepad;

namespace qstl::ui::controller_inputs {

using Input = ControllerConfigWindow::Input;

struct InputInfo {
  Input input;
  const char* label;
  const char* title;
  const char* description;
  const char* glyph_class;
  const char* glyph;
  bool icon;
  const char* part;
  const char* direction;
};

// The 22 bindable inputs in table order (also the order conflicts are
// searched in).
std::span<const InputInfo> input_table();
const InputInfo* find_input(Input input);

struct Group {
  const char* title;
  std::span<const Input> inputs;
};
Group group(const char* name);

std::string key_name(int32_t code);
std::string axis_name(int pad_type, int32_t axis, int32_t sign);
std::string button_name(SDL_Gamepad* pad, int pad_type, int32_t button);

}  // namespace qstl::ui::controller_inputs
