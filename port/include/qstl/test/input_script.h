// File: qstl/test/input_script.h
//
// The gamepad input script: when QSTL_TEST_INPUT names a text file, the
// program attaches an SDL virtual gamepad and presses its buttons and moves
// its axes at the start-menu frames the file gives, so tests on a display
// can send gamepad input. Without the variable nothing happens.
//
// The file holds one step a line: "<frame> press <button>",
// "<frame> release <button>" or "<frame> axis <axis> <value>", where the
// frame counts start-menu frames from 0, the frame after the one that
// attaches the gamepad (steps of one frame run in file order), a button is one of south, east, west, north, back, guide, start,
// left_stick, right_stick, left_shoulder, right_shoulder, dpad_up,
// dpad_down, dpad_left, dpad_right, an axis one of left_x, left_y, right_x,
// right_y, left_trigger, right_trigger, and a value a whole number from
// -32768 to 32767. Blank lines and lines starting with "#" are skipped. A
// malformed line is refused with a message naming it; the other steps run.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qstl::test {

struct InputStep {
  enum class Kind : uint8_t { press, release, axis };
  uint32_t frame = 0;
  Kind kind = Kind::press;
  // An SDL_GamepadButton or SDL_GamepadAxis.
  int control = 0;
  int16_t value = 0;
};

// The steps of a script in frame order; each malformed line is reported on
// standard error as "qstl: test input: <name> line <n> refused: <reason>".
std::vector<InputStep> parse_input_script(std::string_view text, std::string_view name);

// Called once per start-menu frame: on the first call reads QSTL_TEST_INPUT
// and attaches the gamepad; afterwards runs the steps of the frame.
void drive_input_script();

}  // namespace qstl::test
