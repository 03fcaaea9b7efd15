// PNG replacement images from arbitrary bytes. The input is a heap copy
// of exactly the bytes given; a decoded image must hold exactly its rows
// of RGBA8 texels and never exceed the replacement side limit, so a
// header asking for a huge image is refused before it is allocated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gfx/texture/replace/png.h"
#include "vesper/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vesper::texture;
  vesper::set_log_level(kVesperLogFatal);
  const std::vector<uint8_t> file(data, data + size);
  const auto image = decode_png(file.empty() ? nullptr : file.data(), file.size());
  if (image) {
    if (image->width > kMaxReplacementSide || image->height > kMaxReplacementSide ||
        image->pixels.size() != uint64_t{image->width} * image->height * 4) {
      std::abort();
    }
  }
  return 0;
}
