// Fuzz target: 2D layout files come from the disc image and from mods. The
// first input byte picks the load flags (plain panes, material panes, text
// dropped), the rest is the layout file with its material table. The
// loader must refuse what is malformed without reading outside the file,
// looping or recursing without bound; the loaded tree is then searched,
// animated, drawn into the command FIFO (not decoded) and destroyed.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Quarto/Q2D/Q2DMaterial.h"
#include "Quarto/Q2D/Q2DScreen.h"
#include "Quarto/QKernel/QKRHeap.h"
#include "Quarto/support/QSUInputStream.h"
#include "vesper/vx/shadow.h"
#include "vx/fifo/fifo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  static const bool kReady = [] {
    vesper::vx::fifo::init();
    vesper::vx::init(nullptr, 0);
    return true;
  }();
  (void)kReady;
  static const std::uint32_t kFlags[4] = {0, 0x10000, 0x1100000, 0x02000000};
  const std::uint32_t flags = kFlags[data[0] & 3];
  // A copy of exactly the file's size, so any over-read is caught.
  std::vector<std::uint8_t> file(data + 1, data + size);
  QSUMemoryInputStream stream(file.data(), static_cast<std::int32_t>(file.size()));
  auto* screen = new (4) Q2DScreen();
  screen->setResource(&stream, flags, nullptr);
  Q2DPane* found[8];
  screen->gatherByTagRange(found, 0, ~std::uint64_t{0}, 8);
  screen->findByTag(0x726F6F74);
  for (std::uint16_t i = 0; i < screen->getMaterialCount(); ++i) {
    if (Q2DMaterial* m = screen->getMaterial(i)) m->animate();
  }
  screen->setClipFlag((data[0] & 4) != 0);
  screen->draw(0, 0, nullptr);
  vesper::vx::flush();
  vesper::vx::fifo::clear_buffer();
  QKRDelete(screen);
  return 0;
}
