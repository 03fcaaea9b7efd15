// Fuzz target: cut-scene sequence files come from scene archives on the
// disc and from mods. The first input byte gives the parse flags (low 7
// bits), the second how many frames each of eight advances passes; the rest
// is the file. Every block becomes a plain sequence object, and the scene
// is advanced and then re-parsed with rewinding.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Quarto/QStudio/QStudioStb.h"

namespace {

class EveryBlock : public QStudio::stb::TFactory {
 public:
  QStudio::stb::TObject* create(const QStudio::stb::TBlock& block) override {
    return new QStudio::stb::TObject(block);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 16)) return 0;
  const std::uint32_t flags = data[0] & 0x7F;
  const std::uint32_t frames = data[1];
  const std::vector<std::uint8_t> file(data + 2, data + size);
  if (file.empty()) return 0;
  EveryBlock factory;
  QStudio::stb::TControl control;
  control.setFactory(&factory);
  QStudio::stb::TParse parser(&control);
  const auto n = static_cast<std::uint32_t>(file.size());
  parser.parse(file.data(), n, flags);
  for (int i = 0; i < 8; ++i) control.advance(frames);
  parser.parse(file.data(), n, 0x30);
  for (int i = 0; i < 8; ++i) control.advance(frames + 1);
  control.destroyObjects();
  return 0;
}
