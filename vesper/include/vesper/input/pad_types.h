// File: vesper/input/pad_types.h
//
// The records of the controller layer: the 16-byte pad status the game
// reads, the keyboard and controller binding entries, the analog settings
// of a controller and the default mapping record. Layouts are fixed: the
// binding files and the lockstep session store these bytes.
#pragma once

#include <cstdint>

// One port's input as PADRead fills it. The first 12 bytes are the console's
// pad status record; bytes 12 to 15 hold extra host buttons.
struct PadStatus {
  uint16_t button;
  int8_t stickX;
  int8_t stickY;
  int8_t substickX;
  int8_t substickY;
  uint8_t triggerL;
  uint8_t triggerR;
  uint8_t analogA;
  uint8_t analogB;
  int8_t err;  // 0 input present, -1 no controller
  uint8_t spare;
  uint8_t extra[4];
};
static_assert(sizeof(PadStatus) == 16);

namespace vesper::input {

inline constexpr int kPortCount = 4;

// Console button bits.
inline constexpr uint16_t kButtonLeft = 0x0001;
inline constexpr uint16_t kButtonRight = 0x0002;
inline constexpr uint16_t kButtonDown = 0x0004;
inline constexpr uint16_t kButtonUp = 0x0008;
inline constexpr uint16_t kButtonZ = 0x0010;
inline constexpr uint16_t kButtonR = 0x0020;
inline constexpr uint16_t kButtonL = 0x0040;
inline constexpr uint16_t kButtonA = 0x0100;
inline constexpr uint16_t kButtonB = 0x0200;
inline constexpr uint16_t kButtonX = 0x0400;
inline constexpr uint16_t kButtonY = 0x0800;
inline constexpr uint16_t kButtonStart = 0x1000;

inline constexpr int kButtonCount = 12;
inline constexpr int kAxisCount = 10;
// The fixed order of the twelve button entries of every table.
inline constexpr uint16_t kButtonOrder[kButtonCount] = {
    kButtonA, kButtonB,  kButtonX,  kButtonY,    kButtonStart, kButtonZ,
    kButtonL, kButtonR,  kButtonUp, kButtonDown, kButtonLeft,  kButtonRight};

// Console axis ids 0-9: main stick X+, X-, Y+, Y-, C stick X+, X-, Y+, Y-,
// trigger L, trigger R.
enum AxisId : uint16_t {
  kAxisLeftXPos = 0, kAxisLeftXNeg, kAxisLeftYPos, kAxisLeftYNeg,
  kAxisRightXPos, kAxisRightXNeg, kAxisRightYPos, kAxisRightYNeg,
  kAxisTriggerL, kAxisTriggerR,
};

// A host button (keyboard code or SDL gamepad button, -1 none) feeding one
// console button bit.
struct ButtonBinding {
  int32_t host;
  uint16_t bit;
  uint16_t reserved;
};
static_assert(sizeof(ButtonBinding) == 8);

// A key feeding one console axis id.
struct KeyAxisBinding {
  int32_t key;
  uint16_t id;
  uint16_t reserved;
};
static_assert(sizeof(KeyAxisBinding) == 8);

// An SDL gamepad axis (times sign), or with axis -1 an SDL gamepad button,
// feeding one console axis id.
struct AxisBinding {
  int32_t axis;
  int32_t sign;
  int32_t button;
  uint16_t id;
  uint16_t reserved;
};
static_assert(sizeof(AxisBinding) == 16);

// One port's keyboard and mouse bindings. Key codes: SDL scancodes, -1
// unbound, -2 to -6 mouse buttons 1 to 5.
struct KeyboardPortBindings {
  ButtonBinding buttons[kButtonCount];
  KeyAxisBinding axes[kAxisCount];
  uint8_t enabled;
};

// A controller's stick and trigger handling, 10 bytes without padding.
struct AnalogSettings {
  uint8_t digital_triggers = 1;
  uint8_t dead_zones = 1;
  uint16_t main_dead_zone = 8000;
  uint16_t c_dead_zone = 8000;
  uint16_t l_threshold = 31150;
  uint16_t r_threshold = 31150;
};
static_assert(sizeof(AnalogSettings) == 10);

// The argument of PADSetDefaultMapping.
struct PadMapping {
  ButtonBinding buttons[kButtonCount];
  AxisBinding axes[kAxisCount];
};
static_assert(sizeof(PadMapping) == 256);

}  // namespace vesper::input
