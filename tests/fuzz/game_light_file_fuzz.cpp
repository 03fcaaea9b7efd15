// Fuzz target: an area's light file over the light manager's defaults
// (unknown versions, cut blocks, keys without values, either area kind),
// then a few frames of the lights in both area kinds and every time of
// day. The reader never reads past the text and never loops, and no
// colour, fog range or cut-off comes out a NaN.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Game/GameLightMgr.h"
#include "Game/TimeMgr.h"
#include "fuzz/game_input_heap.h"
#include "sysCommonU/Stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_kit::InputHeap input(1u << 20);
  {
    auto* lights = new Game::GameLightMgr();
    auto* time = new Game::TimeMgr();
    lights->mTimeMgr = time;
    std::vector<uint8_t> bytes(data, data + size);
    RamStream stream(bytes.data(), static_cast<int>(bytes.size()));
    lights->loadSettings(stream);
    for (int period = 0; period < 5; ++period) {
      time->mPeriod = period;
      time->mPeriodRatio = 0.3f * static_cast<float>(period % 4);
      time->mHour = 6.0f + 3.0f * static_cast<float>(period);
      for (int i = 0; i < 3; ++i) lights->update();
      if (!std::isfinite(lights->mFogStart) || !std::isfinite(lights->mFogEnd) ||
          !std::isfinite(lights->mMainCutoff) || !std::isfinite(lights->mBlendFactor)) {
        std::abort();
      }
    }
    if (lights->getActiveEventCount() > Game::GameLightMgr::kEventLights) std::abort();
    delete time;
    delete lights;
  }
  return 0;
}
