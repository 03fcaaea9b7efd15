// Fuzz target: the sound info table, read in place from the setup file's
// copy. The input is a whole table in an exact heap copy; every kind,
// category and a spread of numbers are looked up and their fields read.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Quarto/QAI/QAISoundInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const std::vector<uint8_t> block(data, data + size);
  QAInter::SoundInfoTable table;
  if (!table.load(block.empty() ? nullptr : block.data(), static_cast<std::uint32_t>(size))) {
    return 0;
  }
  volatile std::uint32_t sink = table.getCategoryCount();
  for (std::uint32_t kind = 0; kind < 4; ++kind) {
    for (std::uint32_t category = 0; category < 20; ++category) {
      for (std::uint32_t number = 0; number < 1024; ++number) {
        const std::uint32_t id = (kind << 30) | (category << 12) | number;
        if (const QAInter::SoundInfo* e = table.find(id)) {
          sink = sink + e->flags() + e->priority() + e->dataNumber() + e->fx() +
                 static_cast<std::uint32_t>(e->pitch() != 0.0f);
        }
      }
    }
  }
  return 0;
}
