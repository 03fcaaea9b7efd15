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
// attaches the gamepad (steps of one frame run in file order), or, written
// "+<n>", n frames after the frame that read the line. Lines appended to
// the file while the program runs are read at the next frame (a last line
// without its newline waits for it), so a test can send each step once it
// has seen the previous one take effect. A button is one of south, east, west, north, back, guide, start,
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
  // "+<n>": `frame` counts from the frame that read the line.
  bool relative = false;
  Kind kind = Kind::press;
  // An SDL_GamepadButton or SDL_GamepadAxis.
  int control = 0;
  int16_t value = 0;
};

// The steps of a script in frame order; each malformed line is reported on
// standard error as "qstl: test input: <name> line <n> refused: <reason>".
std::vector<InputStep> parse_input_script(std::string_view text, std::string_view name);

// The steps of a script that grows while it plays, in the order they come
// due.
class InputScriptQueue {
 public:
  // Takes the lines of `text` read at frame `now`; a last line without its
  // newline is kept until the rest of it comes, unless `whole`.
  void add(std::string_view text, uint32_t now, std::string_view name, bool whole = false);
  // Removes and gives the steps due at frame `now`, in order.
  std::vector<InputStep> take_due(uint32_t now);
  bool empty() const { return pending_.empty() && partial_.empty(); }

 private:
  std::string partial_;
  std::vector<InputStep> pending_;
  size_t line_base_ = 0;
};

// Called once per start-menu frame: on the first call reads QSTL_TEST_INPUT
// and attaches the gamepad; afterwards runs the steps of the frame.
void drive_input_script();
// Whether a script drives the virtual gamepad: its frames then count at the
// start menu's full frame rate, also while the picture stands still.
bool input_script_running();

}  // namespace qstl::test
