// Encodes images into the console's texture formats, written from the
// storage layouts alone (tile sizes, texel order inside a tile, field bit
// positions), so decoder tests and benchmarks can build fixtures in code:
//
//   std::vector<uint32_t> texels = ...;  // R in the low byte, A in the high
//   auto bytes = test_support::encode_texture(4 /* RGB565 */, 64, 32, texels);
//
// Texels are RGBA words for the colour formats and plain indices for the
// colour-indexed ones (8 C4, 9 C8, 10 C14X2). Colours a format cannot hold
// are truncated to its fields; CMPR blocks keep the two extreme colours of
// each 4 x 4 block and pick the nearer of the two for every texel.
#pragma once

#include <cstdint>
#include <vector>

namespace test_support {

// One level of w x h texels, row-major.
std::vector<uint8_t> encode_texture(uint32_t format, uint32_t width, uint32_t height,
                                    const std::vector<uint32_t>& texels);
// Several levels back to back; level l is levels[l] with the sides halved
// l times (down to 1).
std::vector<uint8_t> encode_mip_chain(uint32_t format, uint32_t width, uint32_t height,
                                      const std::vector<std::vector<uint32_t>>& levels);
// Palette entries as big-endian u16 in TLUT format 0 IA8, 1 RGB565 or
// 2 RGB5A3.
std::vector<uint8_t> encode_tlut(uint32_t tlut_format, const std::vector<uint32_t>& colours);

inline uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return r | g << 8 | b << 16 | a << 24;
}

}  // namespace test_support
