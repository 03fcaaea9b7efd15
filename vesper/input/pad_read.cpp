// PADInit and PADRead: one record per port from the port's keyboard
// bindings and its SDL gamepad, with the held-input suppression after the
// UI releases the controls and the status overrides.
#include <SDL3/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "input/input_state.h"
#include "vesper/input/binding_files.h"
#include "vesper/input/bindings.h"
#include "vesper/input/pad.h"

namespace vesper::input {
namespace {

// SDL gamepad buttons without a console counterpart, as bits of bytes 13-15.
struct ExtraButton {
  // Counted from 12, the number read_controller subtracts, so 13 to 15 land in extra[1] to
  // extra[3].
  uint8_t byte;
  uint8_t bit;
  int32_t sdl_button;
};
constexpr ExtraButton kExtraButtons[] = {
    {13, 0x20, 4},  {13, 0x40, 5},  {13, 0x80, 15}, {14, 0x01, 21}, {14, 0x02, 22},
    {14, 0x04, 23}, {14, 0x08, 24}, {14, 0x10, 25}, {14, 0x20, 16}, {14, 0x40, 17},
    {14, 0x80, 18}, {15, 0x01, 19}, {15, 0x02, 8},  {15, 0x04, 7},  {15, 0x08, 20}};

// Codes from 0 up index the SDL key array, -2 to -6 are mouse buttons 1 to 5, and everything else,
// such as -1 for unbound, reads as up. The bounds check matters because codes can come straight
// from the bindings file.
bool key_down(int32_t code, const KeyboardSnapshot& keys) {
  if (code >= 0) return code < keys.key_count && keys.keys != nullptr && keys.keys[code];
  if (code <= -2 && code >= -6) return (keys.mouse_buttons & SDL_BUTTON_MASK(-code - 1)) != 0;
  return false;
}

int8_t clamp_stick(int32_t v) { return static_cast<int8_t>(std::clamp(v, -127, 127)); }

bool pressed(SDL_Gamepad* pad, int32_t button) {
  return button >= 0 && SDL_GetGamepadButton(pad, static_cast<SDL_GamepadButton>(button));
}

// The first entry with this id decides and later ones are ignored; an id without an entry reads 0.
// An axis of -1 means that a button stands in for the axis and gives full scale or nothing.
int16_t axis_value(const ControllerRecord& r, uint16_t id) {
  for (const AxisBinding& b : r.axes) {
    if (b.id != id) continue;
    if (b.axis == -1) return pressed(r.gamepad, b.button) ? 32767 : 0;
    // The sign comes from the controller file and may be any value: widen
    // and clamp both ways so a large one neither overflows nor wraps.
    const int64_t v = int64_t{b.sign} *
                      SDL_GetGamepadAxis(r.gamepad, static_cast<SDL_GamepadAxis>(b.axis));
    return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767));
  }
  return 0;
}

// One stick from its four direction values (x+, x-, y+, y-).
void convert_stick(int32_t xp, int32_t xn, int32_t yp, int32_t yn, bool dead_zones,
                   uint16_t dead_zone, int8_t& out_x, int8_t& out_y) {
  // A physical axis usually feeds both directions with opposite signs, so the difference is twice
  // its value: 32767 and -32767 give 65534, and 65534 / 512 = 127.
  const int32_t dx = xp - xn;
  int32_t x = dx / 512;
  // Halving brings the difference back to the range of one axis. With yp 32767 and yn -32768, m is
  // -32767, the shift gives -128 and NOT turns that into 127.
  const int32_t m = (yn - yp) / 2;
  // The console's Y grows upwards: NOT of the scaled value, so a centred
  // stick without dead zones reads -1.
  int32_t y = static_cast<int8_t>(static_cast<uint8_t>(~(m >> 8)));
  if (dead_zones) {
    // The dead zone is in raw axis units, so it is compared with the halved difference. Each axis
    // is tested alone, and a value outside the zone is not rescaled.
    if (std::abs(dx / 2) <= dead_zone) x = 0;
    if (std::abs(m) <= dead_zone) y = 0;
  }
  out_x = static_cast<int8_t>(x);
  out_y = static_cast<int8_t>(y);
}

bool binds_host_to(const ButtonBinding* buttons, uint16_t bit) {
  for (int i = 0; i < kButtonCount; ++i) {
    if (buttons[i].bit == bit && buttons[i].host != -1) return true;
  }
  return false;
}

// Button bits are added to those already in the record, while sticks and triggers are overwritten.
// A port with both sources therefore combines their buttons but takes its axes from the gamepad.
void read_controller(ControllerRecord& r, PadStatus& s) {
  ensure_bindings_loaded(r);
  for (const ButtonBinding& b : r.buttons) {
    if (pressed(r.gamepad, b.host)) s.button |= b.bit;
  }
  for (const ExtraButton& e : kExtraButtons) {
    if (pressed(r.gamepad, e.sdl_button)) s.extra[e.byte - 12] |= e.bit;
  }
  int16_t a[kAxisCount];
  for (uint16_t id = 0; id < kAxisCount; ++id) a[id] = axis_value(r, id);
  convert_controller_axes(a, r.analog, r.buttons, s);
}

}  // namespace

void read_keyboard_port(const KeyboardPortBindings& table, const KeyboardSnapshot& keys,
                        PadStatus& status) {
  for (const ButtonBinding& b : table.buttons) {
    if (key_down(b.host, keys)) status.button |= b.bit;
  }
  // Each key adds full scale; sums are clamped, so opposite keys cancel and
  // several keys on one direction still read full scale.
  int32_t stick[4] = {};   // main X, main Y, C X, C Y
  int32_t trigger[2] = {};  // L, R
  for (const KeyAxisBinding& a : table.axes) {
    if (a.id >= kAxisCount || !key_down(a.key, keys)) continue;
    if (a.id >= kAxisTriggerL) {
      trigger[a.id - kAxisTriggerL] += 255;
    } else {
      // Ids come in pairs of plus and minus: id 5 has index 5 / 2 = 2, the C stick's X, and being
      // odd it pulls by -127.
      stick[a.id / 2] += (a.id % 2 == 0) ? 127 : -127;
    }
  }
  status.stickX = clamp_stick(stick[0]);
  status.stickY = clamp_stick(stick[1]);
  status.substickX = clamp_stick(stick[2]);
  status.substickY = clamp_stick(stick[3]);
  // Without the limit, two keys on one trigger would sum to 510 and wrap to 254 in the byte.
  status.triggerL = static_cast<uint8_t>(std::min(trigger[0], 255));
  status.triggerR = static_cast<uint8_t>(std::min(trigger[1], 255));
}

void convert_controller_axes(const int16_t* a, const AnalogSettings& analog,
                             const ButtonBinding* buttons, PadStatus& s) {
  const bool dz = analog.dead_zones == 1;
  convert_stick(a[0], a[1], a[2], a[3], dz, analog.main_dead_zone, s.stickX, s.stickY);
  convert_stick(a[4], a[5], a[6], a[7], dz, analog.c_dead_zone, s.substickX, s.substickY);
  const int32_t l = std::max<int32_t>(a[8], 0);
  const int32_t r = std::max<int32_t>(a[9], 0);
  if (analog.digital_triggers == 1) {
    // The threshold presses L only when no host button is bound to it; a bound button alone
    // decides otherwise.
    if (!binds_host_to(buttons, kButtonL) && l > analog.l_threshold) s.button |= kButtonL;
    if (!binds_host_to(buttons, kButtonR) && r > analog.r_threshold) s.button |= kButtonR;
  }
  // Maps 0 to 32767 onto 0 to 255.
  s.triggerL = static_cast<uint8_t>(l >> 7);
  s.triggerR = static_cast<uint8_t>(r >> 7);
  // A pressed L or R sets the analog value to 180 whatever the axis reads, so a full 255 drops to
  // 180. That is also the upper limit used by clamp, so the digital press still gives the full
  // clamped value.
  if (s.button & kButtonL) s.triggerL = 180;
  if (s.button & kButtonR) s.triggerR = 180;
}

// Hides input that was already down when the UI let go, until it is released. The latch call
// records what is down; later calls drop each button from held once it is up, after which a new
// press gets through.
void suppress_held_input(uint32_t port, PadStatus& s, bool latch) {
  InputState& st = state();
  if (latch) {
    // 31 is the lowest trigger value that clamp does not turn into 0.
    st.l_latch[port] |= s.triggerL >= 31 ? 1 : 0;
    st.r_latch[port] |= s.triggerR >= 31 ? 1 : 0;
    st.held[port] = s.button;
    s.button = 0;
  } else {
    const uint16_t old = st.held[port];
    // With held 0x0003 and buttons 0x0006, held shrinks to 0x0002 and only the new 0x0004 is
    // reported.
    st.held[port] = old & s.button;
    s.button &= static_cast<uint16_t>(~old);
  }
  if (st.l_latch[port]) {
    // The latch opens at the first reading of 30 or less, and that reading is passed on unchanged.
    if (s.triggerL > 30) s.triggerL = 0; else st.l_latch[port] = 0;
  }
  if (st.r_latch[port]) {
    if (s.triggerR > 30) s.triggerR = 0; else st.r_latch[port] = 0;
  }
}

void merge_status(PadStatus& s, const PadStatus& o) {
  s.button |= o.button;
  for (int i = 0; i < 4; ++i) s.extra[i] |= o.extra[i];
  auto stick = [](int8_t& v, int8_t w) {
    // The larger deflection wins and a tie keeps the value already in s. The int cast lets -128
    // count as 128.
    if (std::abs(static_cast<int>(w)) > std::abs(static_cast<int>(v))) v = w;
    if (v == -128) v = -127;
  };
  stick(s.stickX, o.stickX);
  stick(s.stickY, o.stickY);
  stick(s.substickX, o.substickX);
  stick(s.substickY, o.substickY);
  s.triggerL = std::max(s.triggerL, o.triggerL);
  s.triggerR = std::max(s.triggerR, o.triggerR);
  s.analogA = std::max(s.analogA, o.analogA);
  s.analogB = std::max(s.analogB, o.analogB);
}

void set_ui_capture(bool captured) {
  InputState& s = state();
  // Only the change from captured to free raises the flag; the next read_pads consumes it.
  if (!captured && s.ui_capture) s.ui_just_released = true;
  s.ui_capture = captured;
}

void set_status_override(uint32_t port, const PadStatus* status) {
  if (port >= kPortCount || status == nullptr) return;
  state().override_status[port] = *status;
  // An override makes its port count as connected, so an error code in the caller's record must
  // not be kept.
  state().override_status[port].err = 0;
  state().override_active[port] = true;
}

void clear_status_override(uint32_t port) {
  if (port >= kPortCount) return;
  state().override_active[port] = false;
  state().override_status[port] = PadStatus{};
}

void clear_status_overrides() {
  for (uint32_t p = 0; p < kPortCount; ++p) clear_status_override(p);
}

}  // namespace vesper::input

extern "C" uint32_t PADInit() {
  using namespace vesper::input;
  InputState& s = state();
  if (s.initialized) return 1;
  s.initialized = true;
  for (KeyboardPortBindings& table : s.keyboard) {
    // The enabled flag outlives the reset, so a port enabled before PADInit stays enabled unless a
    // valid bindings file says otherwise. The file must be loaded after this loop, or the reset
    // would wipe its bindings.
    const uint8_t enabled = table.enabled;
    table = unbound_keyboard_table();
    table.enabled = enabled;
  }
  load_keyboard_bindings();
  return 1;
}

extern "C" uint32_t PADRead(PadStatus* status) {
  using namespace vesper::input;
  if (!state().initialized) kInputLog.fatal("PADRead called before PADInit()!");
  int key_count = 0;
  const bool* keys = SDL_GetKeyboardState(&key_count);
  return read_pads(status, {keys, key_count, SDL_GetMouseState(nullptr, nullptr)});
}

namespace vesper::input {

uint32_t read_pads(PadStatus* status, const KeyboardSnapshot& snapshot) {
  InputState& s = state();
  // A release followed by a new capture before this read does not latch. The flag is cleared
  // either way, so a latch lasts for one call.
  const bool latch = s.ui_just_released && !s.ui_capture;
  s.ui_just_released = false;
  uint32_t result = 0;
  for (uint32_t port = 0; port < kPortCount; ++port) {
    PadStatus& out = status[port];
    out = PadStatus{};
    ControllerRecord* pad = get_controller_for_player(static_cast<int32_t>(port));
    const bool keyboard = s.keyboard[port].enabled == 1;
    if (pad == nullptr && !keyboard && !s.override_active[port]) {
      out.err = -1;
      // With no gamepad, keyboard or override, the suppression state is forgotten, so a controller
      // that connects later starts with nothing hidden.
      s.held[port] = 0;
      s.l_latch[port] = s.r_latch[port] = 0;
      continue;
    }
    out.err = 0;
    // Must run before the gamepad, which adds to the buttons and replaces the axes.
    if (keyboard) read_keyboard_port(s.keyboard[port], snapshot, out);
    if (pad != nullptr) {
      read_controller(*pad, out);
      // Port 0 is the top bit, 0x80000000, and port 3 is 0x10000000.
      if (pad->has_rumble) result |= 0x80000000u >> port;
      if (pad->has_rgb_led && pad->led_changed) {
        SDL_SetGamepadLED(pad->gamepad, pad->led_red, pad->led_green, pad->led_blue);
        pad->led_changed = 0;
      }
    }
    if (s.ui_capture) {
      std::memset(&out, 0, 10);
    } else {
      suppress_held_input(port, out, latch);
      // Merged after the suppression, so override input is never hidden by the held state. During
      // UI capture overrides are not applied at all.
      if (s.override_active[port]) merge_status(out, s.override_status[port]);
    }
  }
  return result;
}

}  // namespace vesper::input
