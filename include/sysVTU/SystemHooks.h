// File: sysVTU/SystemHooks.h
//
// The few places where System reaches beyond the game's own objects at a
// frame boundary or on the crash screen: the retrace wait of a render-mode
// change, the sound system's frame, the crash screen's pad polls and its
// debug console. The defaults call the kit and the port; tests replace them
// to run System without a console. Game thread.
#pragma once

#include <cstdint>

struct SystemHooks {
  // Called after each step of System::initialize with the step's name.
  void (*trace)(const char* step) = [](const char*) {};
  void (*waitForRetrace)() = nullptr;
  // Null: no sound system yet.
  bool (*soundSystemExists)() = nullptr;
  void (*audioStep)() = nullptr;
  // The common save data's deflicker setting, re-applied after a render
  // mode change; null without save data.
  void (*applyDeflicker)() = nullptr;
  void (*waitMilliseconds)(std::uint32_t milliseconds) = nullptr;
  // The pad buttons newly pressed on any controller since the last poll.
  std::uint32_t (*readUnlockPress)() = nullptr;
  void (*showDebugConsole)() = nullptr;

  static SystemHooks& get();
  // Back to the kit's and the port's own calls.
  static void restoreDefaults();
};
