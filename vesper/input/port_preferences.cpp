// Which gamepad serves which console port: the stored preferences, their
// matching against connected devices, and moving controllers between ports.
#include <SDL3/SDL.h>

#include <algorithm>
#include <vector>

#include "input/input_state.h"
#include "vesper/input/binding_files.h"
#include "vesper/input/controllers.h"

namespace vesper::input {
namespace {

// The stored preferences are loaded on first use, and the functions here turn them into SDL player
// indices, which decide the port a gamepad serves. Mode 0 leaves a port to automatic assignment, 1
// keeps it empty and 2 ties it to a device by GUID and serial. Each change rewrites the whole file
// at once, so loading must come before any edit; otherwise the other ports would be saved with
// their initial values.
void ensure_preferences_loaded() {
  if (!state().preferences_loaded) load_port_preferences();
}

}  // namespace

const PortPreference* port_preferences() {
  ensure_preferences_loaded();
  return state().preferences;
}

// Drops dashes and colons and lowers ASCII letters, so "AA-BB:0c" and "aabb0C" both become
// "aabb0c".
std::string normalize_serial(std::string_view serial) {
  size_t start = 0;
  while (start < serial.size() && serial[start] == '-') ++start;
  std::string out;
  for (char c : serial.substr(start)) {
    if (c == '-' || c == ':') continue;
    out.push_back((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

// An empty serial matches nothing, so two devices that report none are not taken for the same one.
bool serials_match(std::string_view a, std::string_view b) {
  return !a.empty() && !b.empty() && normalize_serial(a) == normalize_serial(b);
}

DeviceIdentity device_identity(SDL_Gamepad* gamepad) {
  DeviceIdentity id;
  if (gamepad == nullptr) return id;
  // A GUID is printed as 32 hex digits, plus the terminating null.
  char text[33] = {};
  SDL_GUIDToString(SDL_GetGamepadGUIDForID(SDL_GetGamepadID(gamepad)), text, sizeof text);
  id.guid = text;
  const char* serial = SDL_GetGamepadSerial(gamepad);
  if (serial != nullptr) id.serial = normalize_serial(serial);
  return id;
}

// Scores 2 for a sure match, 1 for the same serial, vendor and product under another GUID, and 0
// for none. The weaker match helps because SDL's GUID also encodes the bus, so one pad can have
// different GUIDs over USB and Bluetooth.
int match_port_preference(const PortPreference& p, const DeviceIdentity& d) {
  if (p.guid.empty()) return 0;
  if (p.guid == d.guid) {
    // Without a stored serial, any device with this GUID will do.
    if (p.serial.empty()) return 2;
    return serials_match(p.serial, d.serial) ? 2 : 0;
  }
  if (!serials_match(p.serial, d.serial)) return 0;
  Uint16 pv = 0, pp = 0, dv = 0, dp = 0;
  SDL_GetJoystickGUIDInfo(SDL_StringToGUID(p.guid.c_str()), &pv, &pp, nullptr, nullptr);
  SDL_GetJoystickGUIDInfo(SDL_StringToGUID(d.guid.c_str()), &dv, &dp, nullptr, nullptr);
  // Zero means that SDL found no vendor or product in the GUID, so two zeros do not count as
  // equal.
  return (pv != 0 && pv == dv && pp != 0 && pp == dp) ? 1 : 0;
}

void apply_port_preferences() {
  ensure_preferences_loaded();
  InputState& s = state();
  bool all_automatic = true;
  for (const PortPreference& p : s.preferences) all_automatic &= p.mode == 0;
  if (all_automatic) return;
  for (auto& [id, r] : s.controllers) {
    const int port = SDL_GetGamepadPlayerIndex(r.gamepad);
    // Every port with a preference is emptied first. Mode 1 ports then stay empty, and a mode 2
    // port does not keep a controller that fails to match.
    if (port >= 0 && port < kPortCount && s.preferences[port].mode != 0) {
      SDL_SetGamepadPlayerIndex(r.gamepad, -1);
    }
  }
  std::vector<uint32_t> taken;
  for (int port = 0; port < kPortCount; ++port) {
    if (s.preferences[port].mode != 2) continue;
    ControllerRecord* best = nullptr;
    ControllerRecord* fallback = nullptr;
    for (auto& [id, r] : s.controllers) {
      // Keeps one controller from filling two ports: with two alike pads stored without serials,
      // the lower port takes one and the next port the other.
      if (std::find(taken.begin(), taken.end(), id) != taken.end()) continue;
      const int score = match_port_preference(s.preferences[port], device_identity(r.gamepad));
      if (score == 2) {
        best = &r;
        break;
      }
      if (score == 1 && fallback == nullptr) fallback = &r;
    }
    if (best == nullptr) best = fallback;
    if (best != nullptr) {
      SDL_SetGamepadPlayerIndex(best->gamepad, port);
      taken.push_back(best->instance_id);
    }
  }
}

void set_port_preference(uint32_t port, SDL_Gamepad* gamepad) {
  if (port >= kPortCount) return;
  ensure_preferences_loaded();
  PortPreference& p = state().preferences[port];
  if (gamepad != nullptr) {
    const DeviceIdentity id = device_identity(gamepad);
    p = {2, id.guid, id.serial};
  } else {
    p = {1, "", ""};
  }
  save_port_preferences();
}

void clear_port(int32_t port) {
  if (port < 0 || port >= kPortCount) return;
  // Looked up before the preference is saved, while the controller still holds the port.
  ControllerRecord* r = get_controller_for_player(port);
  set_port_preference(static_cast<uint32_t>(port), nullptr);
  if (r != nullptr) SDL_SetGamepadPlayerIndex(r->gamepad, -1);
}

void assign_controller_to_port(uint32_t index, int32_t port) {
  SDL_Gamepad* pad = get_gamepad_by_index(index);
  if (pad == nullptr || port < 0 || port >= kPortCount) return;
  // The old port has to be read before the index changes. Moving a pad from port 0 to port 2 takes
  // the index from the holder of port 2, stores port 0 as empty and ties port 2 to the pad.
  const int old = SDL_GetGamepadPlayerIndex(pad);
  ControllerRecord* other = get_controller_for_player(port);
  if (other != nullptr && other->gamepad != pad) SDL_SetGamepadPlayerIndex(other->gamepad, -1);
  if (old >= 0 && old != port) set_port_preference(static_cast<uint32_t>(old), nullptr);
  SDL_SetGamepadPlayerIndex(pad, port);
  set_port_preference(static_cast<uint32_t>(port), pad);
}

void get_default_rumble_strength(uint16_t* low, uint16_t* high) {
  ensure_preferences_loaded();
  if (low != nullptr) *low = state().default_low;
  if (high != nullptr) *high = state().default_high;
}

void set_default_rumble_strength(uint16_t low, uint16_t high) {
  // Loading first keeps a later first load from replacing the new strengths with those in the
  // file.
  ensure_preferences_loaded();
  state().default_low = low;
  state().default_high = high;
  save_port_preferences();
}

}  // namespace vesper::input
