// File: texture/image_size.h
//
// Sizes of console-format texture images: the tile each format is stored
// in and the bytes of one level or of a whole mip chain. Sizes and formats
// come from game data, so every size is computed with overflow checks and
// a size that does not fit in 64 bits is reported as absent instead of
// wrapping. Any thread; no state.
#pragma once

#include <cstdint>
#include <optional>

namespace vesper::texture {

// Texels per tile and bytes per tile.
struct TileShape {
  uint32_t width, height, bytes;
};
// Formats without a tiled layout (host formats, unknown codes) have 1 x 1
// tiles of 32 bytes.
TileShape tile_shape(uint32_t format);

// Bytes of one level; nullopt when the size overflows.
std::optional<uint64_t> level_size(uint32_t width, uint32_t height, uint32_t format);
// Bytes of at most max_levels levels (one level when not mipmapped;
// max_levels 0 gives 0). The chain ends after its 1 x 1 level; each side
// halves, 1 and 2 becoming 1. nullopt when the sum overflows.
std::optional<uint64_t> image_size(uint32_t width, uint32_t height, uint32_t format, bool mipmap,
                                   uint32_t max_levels);

}  // namespace vesper::texture
