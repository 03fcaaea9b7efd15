// Fuzz target: the stream file table comes from the audio setup file. The
// input is the table, in an exact heap copy (a read past it is caught);
// the name of every data number the table could hold is looked up and read
// to its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Quarto/QAI/QAIStreamControl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  auto* copy = static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
  if (copy == nullptr) return 0;
  if (size != 0) std::memcpy(copy, data, size);
  {
    QAInter::StreamControl control;
    control.setStreamTable(size != 0 ? copy : nullptr, static_cast<std::uint32_t>(size));
    volatile std::size_t sink = 0;
    for (std::uint32_t n = 0; n <= size / 2 + 1 && n < 0x10000; ++n) {
      if (const char* name = control.getStreamName(static_cast<std::uint16_t>(n))) {
        sink = sink + std::strlen(name);
      }
    }
    (void)sink;
  }
  std::free(copy);
  return 0;
}
