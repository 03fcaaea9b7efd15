// The virtual gamepad of a program run, stepped by the test while the
// program runs: each step is appended to the program's input script
// (QSTL_TEST_INPUT) with frames counted from the frame that reads it, so a
// test sends the next step once it has seen the last one take effect.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

class LivePad {
 public:
  // Starts the script at `script` with no steps.
  explicit LivePad(std::filesystem::path script);

  // The value for QSTL_TEST_INPUT.
  const std::filesystem::path& path() const { return path_; }
  // Presses a button (south, east, dpad_down, ...) and releases it two
  // frames later.
  void tap(const std::string& button);
  // Appends script lines as they are ("+0 press south\n+2 release south\n").
  void send(const std::string& lines);

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
