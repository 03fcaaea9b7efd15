// The kit's and the port's own calls behind System's hooks.
#include "sysVTU/SystemHooks.h"

#include <cstdio>

#include "Quarto/QUtility/QUTConsole.h"
#include "Quarto/QUtility/QUTException.h"
#include "TSSystem/SysIF.h"
#include "qstl/runtime/game_loop_hooks.h"
#include "qstl/os/retrace.h"
#include "sysVTU/CommonSaveData.h"
#include "vesper/os/time.h"

namespace {

// Supplies the normal calls behind System's hooks: retrace and timed waits, the crash screen's pad
// and console, deflicker and sound. SystemHooks::get hands out one shared, writable table, so a
// replaced hook serves all callers until restoreDefaults copies the defaults back over it.
void waitRetrace() { qstl::os::wait_for_retrace(); }

// The crash screen runs with the game stopped: a busy wait on console time.
void waitMs(std::uint32_t milliseconds) {
  // The count is widened to 64 bits before the multiplication, so long waits do not overflow; 100
  // ms becomes 4,050,000 ticks.
  const std::int64_t end = vesper::os::get_time() + std::int64_t{milliseconds} * 40'500;
  while (vesper::os::get_time() < end) {
  }
}

std::uint32_t readPress() {
  QUTException* exception = QUTException::get();
  std::uint32_t pressed = 0;
  std::uint32_t held = 0;
  // A missing exception object or a failed read counts as no press, which leaves the unlock
  // progress as it was.
  if (exception == nullptr || !exception->readPad(&pressed, &held)) return 0;
  return pressed & 0xFFFF;
}

void showConsole() {
  QUTConsole* console = QUTException::getConsole();
  if (console == nullptr) {
    std::fputs("コンソールがありません\n", stdout);
    return;
  }
  console->mVisible = true;
  console->mOutputFlags = 3;
  console->print("--- Game debug information ---\n");
  console->draw(0);
}

SystemHooks makeDefaults() {
  SystemHooks hooks;
  hooks.waitForRetrace = &waitRetrace;
  hooks.waitMilliseconds = &waitMs;
  hooks.readUnlockPress = &readPress;
  hooks.showDebugConsole = &showConsole;
  hooks.applyDeflicker = &CommonSaveData::reapplyDeflicker;
  hooks.soundSystemExists = [] { return TSSystem::SysIF::sInstance != nullptr; };
  hooks.audioStep = &qstl::frame::audio_step;
  return hooks;
}

}  // namespace

SystemHooks& SystemHooks::get() {
  static SystemHooks hooks = makeDefaults();
  return hooks;
}

void SystemHooks::restoreDefaults() { get() = makeDefaults(); }
