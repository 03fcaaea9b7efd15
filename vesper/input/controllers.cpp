// The controller table: gamepads opened on hot-plug, their records, the
// lookups by port, index and instance id, and the per-controller settings.
#include "vesper/input/controllers.h"

#include <SDL3/SDL.h>

#include "input/input_state.h"
#include "vesper/input/binding_files.h"
#include "vesper/input/bindings.h"

namespace vesper::input {
namespace {

// Tracks the connected gamepads in a table keyed by SDL joystick instance id and answers questions
// about them. add_controller opens a pad, fills its record and stores it; remove_controller closes
// the pad and erases the record; both then reapply the port preferences. A port is not stored in
// the record: it is SDL's player index, asked for at each lookup, so port functions scan the
// table. Most settings here only change the record, and the strengths reach disk through
// save_bindings.
constexpr uint16_t kAdapterVendor = 0x057E, kAdapterProduct = 0x0337;
constexpr uint16_t kExcludedVendor = 0x05AC, kExcludedProduct = 0x0003;

// The pointer is good only until the entry is erased, so it should not be kept across an add or a
// remove.
ControllerRecord* by_instance(uint32_t id) {
  auto& table = state().controllers;
  auto it = table.find(id);
  return it != table.end() ? &it->second : nullptr;
}

// The index is a position in the table's iteration order, so the same number can mean another
// controller after one is added or removed.
ControllerRecord* by_index(uint32_t index) {
  auto& table = state().controllers;
  if (index >= table.size()) return nullptr;
  auto it = table.begin();
  std::advance(it, index);
  return &it->second;
}

}  // namespace

void init_input_subsystems() {
  if (!SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC | SDL_INIT_GAMEPAD | SDL_INIT_SENSOR)) {
    kInputLog.fatal("Failed to initialize SDL subsystems: {}", SDL_GetError());
  }
}

// Returns the table key of the new record, or -1 when the pad cannot be opened or is the excluded
// one.
int32_t add_controller(uint32_t instance_id) {
  SDL_Gamepad* pad = SDL_OpenGamepad(instance_id);
  if (pad == nullptr) return -1;
  ControllerRecord r;
  r.gamepad = pad;
  r.instance_id = instance_id;
  r.vendor = SDL_GetGamepadVendor(pad);
  r.product = SDL_GetGamepadProduct(pad);
  // The ids are read from the opened pad, so a refused one has to be closed again here.
  if (r.vendor == kExcludedVendor && r.product == kExcludedProduct) {
    SDL_CloseGamepad(pad);
    return -1;
  }
  const int type = SDL_GetGamepadType(pad);
  r.adapter = (r.vendor == kAdapterVendor && r.product == kAdapterProduct) ? 1 : 0;
  if (r.adapter || (type == 7 && r.product == 0x2073)) r.analog.digital_triggers = 0;
  const SDL_PropertiesID props = SDL_GetGamepadProperties(pad);
  // The fallbacks differ: a pad that does not report the property counts as having rumble but not
  // as having a colour LED.
  r.has_rumble = SDL_GetBooleanProperty(props, SDL_PROP_GAMEPAD_CAP_RUMBLE_BOOLEAN, true) ? 1 : 0;
  r.has_rgb_led = SDL_GetBooleanProperty(props, SDL_PROP_GAMEPAD_CAP_RGB_LED_BOOLEAN, false) ? 1 : 0;
  const uint32_t key = SDL_GetJoystickID(SDL_GetGamepadJoystick(pad));
  const char* name = SDL_GetGamepadName(pad);
  kInputLog.info("Added controller '{}' (instance {}, vid {:04x}, pid {:04x}, type {})",
                 name != nullptr ? name : "unknown", key, r.vendor, r.product, type);
  auto& table = state().controllers;
  // A pad announced twice is already in the table. The new open came first, so closing the old one
  // leaves the gamepad alive with a single open, which remove_controller later balances. The fresh
  // record replaces the old one, including any mapping changes held there.
  if (auto it = table.find(key); it != table.end()) {
    SDL_CloseGamepad(it->second.gamepad);  // SDL counts opens of one gamepad
    table.erase(it);
  }
  table.emplace(key, r);
  // Runs after the insertion so that the new controller is already in the table.
  apply_port_preferences();
  return static_cast<int32_t>(key);
}

void remove_controller(uint32_t instance_id) {
  auto& table = state().controllers;
  auto it = table.find(instance_id);
  if (it == table.end()) return;
  // Fetched before the close, because the string belongs to the gamepad.
  const char* name = SDL_GetGamepadName(it->second.gamepad);
  kInputLog.info("Removed controller '{}' (instance {})", name != nullptr ? name : "unknown",
                 instance_id);
  SDL_CloseGamepad(it->second.gamepad);
  table.erase(it);
  apply_port_preferences();
}

// Stores the latest values without adding them up; reading them does not clear them.
void set_mouse_wheel(float x, float y) {
  state().wheel_x = x;
  state().wheel_y = y;
}

void get_mouse_wheel(float* x, float* y) {
  if (x != nullptr) *x = state().wheel_x;
  if (y != nullptr) *y = state().wheel_y;
}

void shutdown() {
  InputState& s = state();
  for (auto& [id, r] : s.controllers) {
    // Strengths of 0 stop an effect that is still running.
    if (r.has_rumble == 1) SDL_RumbleGamepad(r.gamepad, 0, 0, 0);
  }
  if (s.gyro != nullptr) SDL_CloseSensor(s.gyro);
  if (s.accel != nullptr) SDL_CloseSensor(s.accel);
  // Cleared so that a second call does not close the sensors again.
  s.gyro = s.accel = nullptr;
}

ControllerRecord* get_controller_for_player(int32_t port) {
  // SDL reports -1 for a pad without a player index, so a search for -1 would otherwise return an
  // unassigned pad.
  if (port < 0) return nullptr;
  for (auto& [id, r] : state().controllers) {
    if (SDL_GetGamepadPlayerIndex(r.gamepad) == port) return &r;
  }
  return nullptr;
}

// -1 means either an unknown instance or a known controller that has no port.
int32_t port_for_instance(uint32_t instance_id) {
  ControllerRecord* r = by_instance(instance_id);
  return r != nullptr ? SDL_GetGamepadPlayerIndex(r->gamepad) : -1;
}

// 0 is free to mean no controller, since SDL does not use it as a valid instance id.
uint32_t instance_for_port(int32_t port) {
  ControllerRecord* r = get_controller_for_player(port);
  return r != nullptr ? r->instance_id : 0;
}

uint32_t controller_count() { return static_cast<uint32_t>(state().controllers.size()); }

SDL_Gamepad* get_gamepad_by_index(uint32_t index) {
  ControllerRecord* r = by_index(index);
  return r != nullptr ? r->gamepad : nullptr;
}

std::optional<std::string> controller_name_by_index(uint32_t index) {
  ControllerRecord* r = by_index(index);
  const char* name = r != nullptr ? SDL_GetGamepadName(r->gamepad) : nullptr;
  if (name == nullptr) return std::nullopt;
  return std::string(name);
}

// Counts in the same table order as by_index, so the result can be passed to the functions that
// take an index.
int32_t controller_index_for_port(int32_t port) {
  if (port < 0) return -1;
  int32_t i = 0;
  for (auto& [id, r] : state().controllers) {
    if (SDL_GetGamepadPlayerIndex(r.gamepad) == port) return i;
    ++i;
  }
  return -1;
}

std::optional<std::string> controller_name_for_port(int32_t port) {
  ControllerRecord* r = get_controller_for_player(port);
  const char* name = r != nullptr ? SDL_GetGamepadName(r->gamepad) : nullptr;
  if (name == nullptr) return std::nullopt;
  return std::string(name);
}

std::string name_for_instance(uint32_t instance_id) {
  ControllerRecord* r = by_instance(instance_id);
  const char* name = r != nullptr ? SDL_GetGamepadName(r->gamepad) : nullptr;
  return name != nullptr ? name : "";
}

uint8_t is_adapter_instance(uint32_t instance_id) {
  ControllerRecord* r = by_instance(instance_id);
  return r != nullptr ? r->adapter : 0;
}

uint8_t has_rumble_for_instance(uint32_t instance_id) {
  ControllerRecord* r = by_instance(instance_id);
  return r != nullptr ? r->has_rumble : 0;
}

// Does not move another pad off the port; if two share it, get_controller_for_player returns the
// first in table order.
void set_port_for_instance(uint32_t instance_id, int32_t port) {
  if (ControllerRecord* r = by_instance(instance_id)) SDL_SetGamepadPlayerIndex(r->gamepad, port);
}

// The strengths go to SDL as given; the record's own low and high strengths are not applied here.
void rumble_instance(uint32_t instance_id, uint16_t low, uint16_t high, uint32_t duration_ms) {
  if (ControllerRecord* r = by_instance(instance_id)) SDL_RumbleGamepad(r->gamepad, low, high, duration_ms);
}

// The return value repeats the product id; all results are 0 without a controller.
uint32_t get_vendor_product(int32_t port, uint32_t* vendor, uint32_t* product) {
  ControllerRecord* r = get_controller_for_player(port);
  const uint32_t v = r != nullptr ? r->vendor : 0, p = r != nullptr ? r->product : 0;
  if (vendor != nullptr) *vendor = v;
  if (product != nullptr) *product = p;
  return p;
}

uint8_t is_adapter_port(int32_t port) {
  ControllerRecord* r = get_controller_for_player(port);
  return r != nullptr ? r->adapter : 0;
}

int32_t get_gamepad_type(int32_t port) {
  ControllerRecord* r = get_controller_for_player(port);
  return r != nullptr ? SDL_GetGamepadType(r->gamepad) : 0;
}

int32_t get_gamepad_type_by_index(uint32_t index) {
  ControllerRecord* r = by_index(index);
  if (r == nullptr) return 0;
  const int32_t type = SDL_GetGamepadType(r->gamepad);
  // Reports 12 for this product, the number of its own default table, whereas get_gamepad_type
  // returns SDL's type unchanged.
  return (type == 7 && r->product == 0x2073) ? 12 : type;
}

// Only records the colour and raises led_changed; no SDL call is made here. True means that the
// port has a controller, not that it has an LED.
bool set_led_color(int32_t port, uint8_t red, uint8_t green, uint8_t blue) {
  ControllerRecord* r = get_controller_for_player(port);
  if (r == nullptr) return false;
  r->led_red = red;
  r->led_green = green;
  r->led_blue = blue;
  r->led_changed = 1;
  return true;
}

bool get_led_color(int32_t port, uint8_t* red, uint8_t* green, uint8_t* blue) {
  ControllerRecord* r = get_controller_for_player(port);
  if (r == nullptr) return false;
  if (red != nullptr) *red = r->led_red;
  if (green != nullptr) *green = r->led_green;
  if (blue != nullptr) *blue = r->led_blue;
  return true;
}

bool has_rgb_led(int32_t port) {
  ControllerRecord* r = get_controller_for_player(port);
  return r != nullptr && r->has_rgb_led != 0;
}

// Returns SDL's power state, or -1 without a controller, in which case fraction is not written.
int32_t get_battery(int32_t port, float* fraction) {
  ControllerRecord* r = get_controller_for_player(port);
  if (r == nullptr) return -1;
  int percent = 0;
  const int32_t power = SDL_GetGamepadPowerInfo(r->gamepad, &percent);
  // SDL gives -1 for an unknown charge, which is passed on as -1.0 instead of becoming -0.01; 85
  // becomes 0.85.
  if (fraction != nullptr) *fraction = percent == -1 ? -1.0f : static_cast<float>(percent) / 100.0f;
  return power;
}

// Adapter pads are left out, in line with their file format, which has no place for strengths.
bool supports_rumble_strength(int32_t port) {
  ControllerRecord* r = get_controller_for_player(port);
  return r != nullptr && r->adapter == 0 && r->has_rumble != 0;
}

bool set_rumble_strength(int32_t port, uint16_t low, uint16_t high) {
  if (!supports_rumble_strength(port)) return false;
  ControllerRecord* r = get_controller_for_player(port);
  // Loading first matters: a later lazy load would replace the new strengths with those in the
  // file.
  ensure_bindings_loaded(*r);
  r->low_strength = low;
  r->high_strength = high;
  return true;
}

// With this fixed answer, the two functions below return false before they look at a record.
bool has_device_rumble(int32_t) { return false; }

bool get_use_device_rumble(int32_t port) {
  if (!has_device_rumble(port)) return false;
  const ControllerRecord* r = get_controller_for_player(port);
  return r != nullptr && r->aux_rumble != 0;
}

bool set_use_device_rumble(int32_t port, bool use) {
  if (!has_device_rumble(port)) return false;
  ControllerRecord* r = get_controller_for_player(port);
  if (r == nullptr) return false;
  r->aux_rumble = use ? 1 : 0;
  return true;
}

// Without support both outputs are still written, as 0, so the caller never reads stale values.
bool get_rumble_strength(int32_t port, uint16_t* low, uint16_t* high) {
  uint16_t l = 0, h = 0;
  const bool ok = supports_rumble_strength(port);
  if (ok) {
    ControllerRecord* r = get_controller_for_player(port);
    ensure_bindings_loaded(*r);
    l = r->low_strength;
    h = r->high_strength;
  }
  if (low != nullptr) *low = l;
  if (high != nullptr) *high = h;
  return ok;
}

}  // namespace vesper::input
