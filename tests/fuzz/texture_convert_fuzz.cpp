// Texture conversion from arbitrary game data: any format the decoders
// know, any size and level count, any palette. The source and palette
// spans are heap copies of exactly the bytes given, so a decoder that
// reads past a short span is caught by AddressSanitizer; a short span must
// be refused instead.
//
// Input: u8 entry point (0 texture, 1 palette, 2 indexed image), u8 format
// selector, u16 width, u16 height, u8 level count, u8 flags (bit 0 BC
// compression, bit 1 component swizzle), u8 TLUT format selector, u16
// palette entry count, u16 palette byte count; the palette bytes, then the
// image bytes (all that is left).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "gfx/texture/convert.h"
#include "gfx/texture/texture_formats.h"
#include "gpu/gpu_state.h"

namespace {

using fuzz_support::Input;

constexpr uint32_t kFormats[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 14, 65, 67, 70, 78};
constexpr uint32_t kIndexed[] = {8, 9, 10};

vesper::gfx::ByteSpan span_of(const std::vector<uint8_t>& v) {
  // An empty vector has no storage: pass a non-null pointer to nothing.
  static const uint8_t kNothing = 0;
  return {v.empty() ? &kNothing : v.data(), v.size()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vesper::gfx;
  Input in{data, size};
  const auto entry = in.take<uint8_t>();
  const auto selector = in.take<uint8_t>();
  const auto width = in.take<uint16_t>();
  const auto height = in.take<uint16_t>();
  const auto levels = in.take<uint8_t>();
  const auto flags = in.take<uint8_t>();
  const auto tlut_selector = in.take<uint8_t>();
  const auto entries = in.take<uint16_t>();
  const auto palette_size = in.take<uint16_t>();
  const std::vector<uint8_t> palette = in.bytes(palette_size);
  const std::vector<uint8_t> image = in.bytes(size);

  vesper::gpu::state().caps.bc_compression = (flags & 1) != 0;
  vesper::gpu::state().caps.texture_component_swizzle = (flags & 2) != 0;
  const uint32_t tlut_format = tlut_selector % 3;

  switch (entry % 3) {
    case 0: {
      const uint32_t format = kFormats[selector % std::size(kFormats)];
      const auto t = convert_texture(format, width, height, levels, span_of(image));
      if (t && !t->data.empty()) {
        (void)detect_custom_mips(width, height, levels, t->data.data(), t->data.size());
      }
      break;
    }
    case 1: (void)convert_tlut(tlut_texture_format(tlut_format), entries, span_of(palette)); break;
    default:
      (void)convert_indexed_to_rgba8(kIndexed[selector % 3], width, height, levels, span_of(image),
                                     tlut_format, entries, span_of(palette));
      break;
  }
  return 0;
}
