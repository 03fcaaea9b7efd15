// Keyboard tables, controller bindings, the keyboard rule for port 0 and
// the display names of the controller window.
#include "vesper/input/bindings.h"

#include <SDL3/SDL.h>

#include <cstring>
#include <system_error>

#include "input/input_state.h"
#include "vesper/input.h"
#include "vesper/input/binding_files.h"

namespace vesper::input {
namespace {

// Keeps the mapping from host input to console buttons and axes: keyboard tables per port in the
// shared state, controller tables in the record of whichever gamepad holds the port. Getters
// return pointers into those live tables, and setters find their entry by button bit or axis id,
// so the tables never grow or change order. Controller functions have the record loaded before
// they touch its mapping. Changes stay in memory until save_bindings, which reset_all_bindings
// calls at its end. The remaining functions detect a pressed host input and turn bits, ids and
// host numbers into display names.
constexpr const char* kButtonNames[] = {"Left", "Right", "Down", "Up", "Z", "R", "L", nullptr,
                                        "A",    "B",     "X",    "Y",  "Start"};
constexpr const char* kAxisNames[kAxisCount] = {"Left X+",  "Left X-",  "Left Y+",  "Left Y-",
                                                "Right X+", "Right X-", "Right Y+", "Right Y-",
                                                "Trigger L", "Trigger R"};
constexpr const char* kAxisDirections[kAxisCount] = {"Right", "Left", "Up",  "Down", "Right",
                                                     "Left",  "Up",   "Down", "N/A", "N/A"};

}  // namespace

// Host -1 means no key. Each entry still gets its button bit or axis id, because the setters
// search for those and would find nothing to change in a table without them.
KeyboardPortBindings unbound_keyboard_table() {
  KeyboardPortBindings t{};
  for (int i = 0; i < kButtonCount; ++i) t.buttons[i] = {-1, kButtonOrder[i], 0};
  for (uint16_t i = 0; i < kAxisCount; ++i) t.axes[i] = {-1, i, 0};
  t.enabled = 0;
  return t;
}

// The port is used as an index unchecked, so the caller must pass a value below kPortCount.
KeyboardPortBindings& keyboard_table(uint32_t port) { return state().keyboard[port]; }

// A disabled port answers null just like an invalid one, and count is then left unwritten.
const ButtonBinding* get_key_button_bindings(uint32_t port, uint32_t* count) {
  if (port >= kPortCount || state().keyboard[port].enabled == 0) return nullptr;
  if (count != nullptr) *count = kButtonCount;
  return state().keyboard[port].buttons;
}

const KeyAxisBinding* get_key_axis_bindings(uint32_t port, uint32_t* count) {
  if (port >= kPortCount || state().keyboard[port].enabled == 0) return nullptr;
  if (count != nullptr) *count = kAxisCount;
  return state().keyboard[port].axes;
}

// Only the key is copied; the entry's bit and position stay. A bit that no entry carries gives
// false.
bool set_key_button_binding(uint32_t port, ButtonBinding binding) {
  if (port >= kPortCount) return false;
  for (ButtonBinding& b : state().keyboard[port].buttons) {
    if (b.bit == binding.bit) {
      b.host = binding.host;
      return true;
    }
  }
  return false;
}

// Stops at the first entry that fails and keeps the ones before it: if entry 3 has an unknown bit,
// entries 0 to 2 are already changed when false comes back.
bool set_key_button_bindings(uint32_t port, const ButtonBinding* bindings) {
  if (bindings == nullptr) return false;
  for (int i = 0; i < kButtonCount; ++i) {
    if (!set_key_button_binding(port, bindings[i])) return false;
  }
  return true;
}

bool set_key_axis_binding(uint32_t port, KeyAxisBinding binding) {
  if (port >= kPortCount) return false;
  for (KeyAxisBinding& a : state().keyboard[port].axes) {
    if (a.id == binding.id) {
      a.key = binding.key;
      return true;
    }
  }
  return false;
}

bool set_key_axis_bindings(uint32_t port, const KeyAxisBinding* bindings) {
  if (bindings == nullptr) return false;
  for (int i = 0; i < kAxisCount; ++i) {
    if (!set_key_axis_binding(port, bindings[i])) return false;
  }
  return true;
}

// Switches the port without touching its keys, so they are still there when it is enabled again.
void set_keyboard_enabled(uint32_t port, bool enabled) {
  if (port < kPortCount) state().keyboard[port].enabled = enabled ? 1 : 0;
}

// This also disables the port, since the unbound table has enabled at 0; a caller that wants the
// port on must set the flag afterwards.
void reset_keyboard_bindings(uint32_t port) {
  if (port < kPortCount) state().keyboard[port] = unbound_keyboard_table();
}

// The status is taken without following links, so a symbolic link counts as no file. The error
// code keeps a missing file from throwing.
bool keyboard_bindings_file_exists() {
  const std::filesystem::path dir = config_directory();
  if (dir.empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(
      std::filesystem::symlink_status(dir / "keyboard_bindings.dat", ec));
}

// Returns true when it has reset or filled the table. Without force it acts at most once per port
// and gives default keys to port 0 alone; with force it starts the table afresh, and a port other
// than 0 ends up without keys.
bool ensure_keyboard_port(int port, bool force) {
  if (port < 0 || port >= kPortCount) return false;
  PADInit();
  InputState& s = state();
  const auto p = static_cast<uint32_t>(port);
  if (force) {
    s.keyboard_attached[p] = 1;
    // Read before the reset, which clears the flag.
    const bool was_enabled = s.keyboard[p].enabled != 0;
    reset_keyboard_bindings(p);
    if (p == 0) apply_default_keys(0);
    if (p == 0 || was_enabled) s.keyboard[p].enabled = 1;
    return true;
  }
  if (s.keyboard_attached[p] != 0) return false;
  // Set before the remaining tests, so a call that goes on to return false still uses up the
  // port's one unforced attempt.
  s.keyboard_attached[p] = 1;
  if (s.keyboard[p].enabled != 0) return false;
  // An existing bindings file holds the defaults back even while port 0 is disabled.
  if (keyboard_bindings_file_exists() || p != 0) return false;
  apply_default_keys(0);
  s.keyboard[0].enabled = 1;
  return true;
}

// Port 0 always ends up with an enabled default keyboard; other ports have their keyboard cleared
// only if it was in use. The save comes last so that it writes the finished tables.
void reset_all_bindings() {
  PADInit();
  reset_controller_bindings(0);
  ensure_keyboard_port(0, true);
  for (int port = 1; port < kPortCount; ++port) {
    reset_controller_bindings(port);
    if (state().keyboard[port].enabled != 0) ensure_keyboard_port(port, true);
  }
  save_bindings();
}

// The pointer leads into the controller's record and dies with it when remove_controller erases
// the entry.
const ButtonBinding* get_controller_button_bindings(int32_t port, uint32_t* count) {
  ControllerRecord* r = get_controller_for_player(port);
  if (r == nullptr) return nullptr;
  ensure_bindings_loaded(*r);
  if (count != nullptr) *count = kButtonCount;
  return r->buttons;
}

const AxisBinding* get_controller_axis_bindings(int32_t port, uint32_t* count) {
  ControllerRecord* r = get_controller_for_player(port);
  if (r == nullptr) return nullptr;
  ensure_bindings_loaded(*r);
  if (count != nullptr) *count = kAxisCount;
  return r->axes;
}

// The setters load the record's bindings first: a later lazy load would
// otherwise overwrite the change with the defaults and the file.
void set_controller_button_binding(int32_t port, ButtonBinding binding) {
  ControllerRecord* r = get_controller_for_player(port);
  if (r == nullptr) return;
  ensure_bindings_loaded(*r);
  for (ButtonBinding& b : r->buttons) {
    if (b.bit == binding.bit) {
      // The whole entry is replaced, whereas the keyboard setters copy only the key.
      b = binding;
      return;
    }
  }
}

void set_controller_button_bindings(int32_t port, const ButtonBinding* bindings) {
  if (bindings == nullptr) return;
  for (int i = 0; i < kButtonCount; ++i) set_controller_button_binding(port, bindings[i]);
}

void set_controller_axis_binding(int32_t port, AxisBinding binding) {
  ControllerRecord* r = get_controller_for_player(port);
  if (r == nullptr) return;
  ensure_bindings_loaded(*r);
  for (AxisBinding& a : r->axes) {
    if (a.id == binding.id) {
      a = binding;
      return;
    }
  }
}

void set_controller_axis_bindings(int32_t port, const AxisBinding* bindings) {
  if (bindings == nullptr) return;
  for (int i = 0; i < kAxisCount; ++i) set_controller_axis_binding(port, bindings[i]);
}

// Only the two mapping tables return to their defaults; analog settings and rumble strengths keep
// their values.
void reset_controller_bindings(int32_t port) {
  ControllerRecord* r = get_controller_for_player(port);
  if (r == nullptr) return;
  ensure_bindings_loaded(*r);
  apply_default_buttons(*r);
  apply_default_axes(*r);
}

AnalogSettings* get_analog_settings(int32_t port) {
  ControllerRecord* r = get_controller_for_player(port);
  if (r == nullptr) return nullptr;
  ensure_bindings_loaded(*r);  // so the caller's changes survive the load
  return &r->analog;
}

// The lowest pressed button number wins; -1 stands for none pressed or no controller on the port.
int32_t first_pressed_host_button(int32_t port) {
  ControllerRecord* r = get_controller_for_player(port);
  if (r == nullptr) return -1;
  for (int32_t b = 0; b <= 25; ++b) {
    if (SDL_GetGamepadButton(r->gamepad, static_cast<SDL_GamepadButton>(b))) return b;
  }
  return -1;
}

// Returns the axis and the sign of its movement, with {-1, 1} for no movement. A stick must pass
// about half its range: -20000 on axis 1 gives {1, -1}, while 12000 is ignored. Lower axis numbers
// win.
std::pair<int32_t, int32_t> first_moved_host_axis(int32_t port) {
  ControllerRecord* r = get_controller_for_player(port);
  if (r == nullptr) return {-1, 1};
  for (int32_t a = 0; a < 4; ++a) {
    const int16_t v = SDL_GetGamepadAxis(r->gamepad, static_cast<SDL_GamepadAxis>(a));
    if (v > 16383) return {a, 1};
    if (v < -16383) return {a, -1};
  }
  // Axes 4 and 5 are the triggers, which SDL reports from 0 upwards, so only the positive side is
  // tested.
  for (int32_t a = 4; a < 6; ++a) {
    if (SDL_GetGamepadAxis(r->gamepad, static_cast<SDL_GamepadAxis>(a)) >= 16384) return {a, 1};
  }
  return {-1, 1};
}

std::optional<std::string> button_name(uint32_t bit) {
  // Accepts exactly one set bit: 0x0300 & 0x02FF leaves 0x0200 and is refused. Zero must go too,
  // because __builtin_ctz is undefined for it.
  if (bit == 0 || (bit & (bit - 1)) != 0) return std::nullopt;
  // The bit's position is the name's index: 0x0100 gives 8, which is "A", and 0x0080 gives 7, the
  // null gap in the table.
  const int index = __builtin_ctz(bit);
  if (index >= static_cast<int>(std::size(kButtonNames)) || kButtonNames[index] == nullptr) {
    return std::nullopt;
  }
  return std::string(kButtonNames[index]);
}

std::optional<std::string> axis_name(uint16_t id) {
  if (id >= kAxisCount) return std::nullopt;
  return std::string(kAxisNames[id]);
}

std::optional<std::string> axis_direction_name(uint16_t id) {
  if (id >= kAxisCount) return std::nullopt;
  return std::string(kAxisDirections[id]);
}

std::string host_button_name(int32_t button) {
  const char* name = SDL_GetGamepadStringForButton(static_cast<SDL_GamepadButton>(button));
  return name != nullptr ? name : "";
}

std::string host_axis_name(int32_t axis) {
  const char* name = SDL_GetGamepadStringForAxis(static_cast<SDL_GamepadAxis>(axis));
  return name != nullptr ? name : "";
}

}  // namespace vesper::input
