// DDS replacement files from arbitrary bytes: the header reader, the whole
// chain and the limited read. The input is a heap copy of exactly the
// bytes given, so a read past it is caught by AddressSanitizer; sides
// above the replacement limit must be refused before any size arithmetic.
//
// Input: u8 limit for the limited read, then the file bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gfx/texture/replace/dds.h"
#include "gfx/texture/texture_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vesper::texture;
  if (size == 0) return 0;
  const uint32_t limit = data[0];
  const std::vector<uint8_t> file(data + 1, data + size);
  const uint8_t* bytes = file.empty() ? nullptr : file.data();
  if (const auto header = read_dds_header(bytes, file.size())) {
    if (header->width > kMaxReplacementSide || header->height > kMaxReplacementSide) std::abort();
  }
  if (const auto image = parse_dds_image(bytes, file.size())) {
    if (image->pixels.size() != vesper::gfx::gpu_mip_chain_size(image->format, image->width,
                                                                image->height, image->mip_count)) {
      std::abort();
    }
  }
  if (const auto preview = parse_dds_image_limited(bytes, file.size(), limit)) {
    if (preview->first.width > limit || preview->first.height > limit) std::abort();
  }
  return 0;
}
