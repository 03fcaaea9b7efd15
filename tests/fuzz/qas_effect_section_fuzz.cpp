// Fuzz target: the effect section of the audio setup file comes from the
// disc and from mods. The input is the section, in an exact heap copy (a
// read past it is caught); the lines it sets up must hold buffers of the
// length they record, which are then cleared and written to their last
// sample.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Quarto/QAS/QASEffectLine.h"
#include "qas_fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  QKRHeap* heap = qas_fuzz::freshKit(false);
  if (heap == nullptr) return 0;
  auto* copy = static_cast<std::uint8_t*>(std::malloc(size == 0 ? 1 : size));
  if (copy == nullptr) return 0;
  if (size != 0) std::memcpy(copy, data, size);
  QASEffectLine::resetAll();
  const bool ok = QASEffectLine::setUpFromSection(size != 0 ? copy : nullptr,
                                                  static_cast<std::uint32_t>(size), heap);
  for (int i = 0; i < 4; ++i) {
    QASEffectLine* line = QASEffectLine::get(i);
    if (line->mBuffer == nullptr) {
      if (line->mEnable != 0 || line->mLength != 0) std::abort();
      continue;
    }
    if (!ok && line->mEnable != 0) std::abort();  // a refused section leaves every line off
    if (line->mLength == 0 || line->mLength % 2 != 0) std::abort();
    line->mBuffer[line->mLength / 2 - 1] = 1;
  }
  QASEffectLine::clearBuffers();
  QASEffectLine::resetAll();
  std::free(copy);
  return 0;
}
