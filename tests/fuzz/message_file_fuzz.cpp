// Fuzz target: message and colour files come from the disc and from mods.
// The first input byte gives the parse flags; the rest is parsed as a
// message file (twice, the second time replacing its group) and as a
// colour file, and every message, identifier and colour is looked up.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Quarto/QMessage/QMessageResource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const std::uint32_t flags = data[0];
  const std::vector<std::uint8_t> file(data + 1, data + size);
  if (file.empty()) return 0;
  const auto n = static_cast<std::uint32_t>(file.size());
  QMessage::TResourceContainer container;
  QMessage::TParse(&container).parse(file.data(), n, flags);
  QMessage::TParse(&container).parse(file.data(), n, flags | QMessage::kReplaceGroup);
  QMessage::TParse_color(&container).parse(file.data(), n, flags);
  volatile std::uint32_t sink = 0;
  for (const QMessage::TResource* r = container.mResources.begin(); r != nullptr; r = r->mNext) {
    const std::uint32_t count = r->getMessageCount();
    for (std::uint32_t i = 0; i < count && i < 4096; ++i) {
      std::uint32_t available = 0;
      const char* text = r->getMessageText(i, &available);
      if (text != nullptr) sink = sink + static_cast<std::uint32_t>(strnlen(text, available));
    }
    for (std::uint32_t a = 0; a < 4; ++a) sink = sink + r->getMessageIndexFromID(a, a * 3, nullptr);
  }
  for (std::uint32_t c = 0; c < 64; ++c) {
    if (const std::uint8_t* colour = container.getColour(c)) sink = sink + colour[3];
  }
  return 0;
}
