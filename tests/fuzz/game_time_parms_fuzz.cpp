// Fuzz target: the day clock's time file over its defaults (cut files,
// values that are not numbers, a day of no length, hours out of order or
// coinciding, no "_eof"). The reader never reads past the text and never
// loops, and no derived value of the clock is left a NaN.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/TimeMgr.h"
#include "fuzz/game_input_heap.h"
#include "sysVTU/System.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_kit::InputHeap input(1u << 20);
  {
    auto* clock = new Game::TimeMgr();
    std::vector<uint8_t> bytes(data, data + size);
    clock->readSettings(bytes.data(), static_cast<int>(bytes.size()));
    clock->resetFlag(Game::TimeMgr::kStopped);
    for (int hour = 0; hour < 24; ++hour) {
      clock->setTime(static_cast<float>(hour) + 0.5f);
      if (sys != nullptr) clock->update();
      if (!std::isfinite(clock->mHour) || !std::isfinite(clock->mPeriodRatio) ||
          !std::isfinite(clock->getSunGaugeRatio()) || !std::isfinite(clock->mSeconds)) {
        std::abort();
      }
    }
    delete clock;
  }
  return 0;
}
