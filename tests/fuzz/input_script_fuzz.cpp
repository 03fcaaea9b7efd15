// Feeds arbitrary bytes to the reader of the gamepad input script: it must
// stay inside the text, never loop, and give only steps it can play.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <SDL3/SDL_gamepad.h>

#include "qstl/test/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto steps = qstl::test::parse_input_script(text, "fuzz");
  uint32_t last = 0;
  for (const auto& step : steps) {
    if (step.frame < last || step.frame > 10'000'000) std::abort();
    last = step.frame;
    const int limit = step.kind == qstl::test::InputStep::Kind::axis ? static_cast<int>(SDL_GAMEPAD_AXIS_COUNT)
                                                                   : static_cast<int>(SDL_GAMEPAD_BUTTON_COUNT);
    if (step.control < 0 || step.control >= limit) std::abort();
    if (step.kind != qstl::test::InputStep::Kind::axis && step.value != 0) std::abort();
  }
  return 0;
}
