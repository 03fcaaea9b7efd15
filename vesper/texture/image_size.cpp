// Tile shapes and image sizes of the console's texture formats.
#include "texture/image_size.h"

namespace vesper::texture {

TileShape tile_shape(uint32_t format) {
  switch (format) {
    case 0x00:  // I4
    case 0x08:  // C4
    case 0x0E:  // CMPR
    case 0x20:  // copy R4
    case 0x30:  // copy Z4
      return {8, 8, 32};
    case 0x01:  // I8
    case 0x02:  // IA4
    case 0x09:  // C8
    case 0x11:  // Z8
    case 0x22:  // copy RA4
    case 0x27:  // copy A8
    case 0x28:  // copy R8
    case 0x29:  // copy G8
    case 0x2A:  // copy B8
    case 0x39:  // copy Z8M
    case 0x3A:  // copy Z8L
      return {8, 4, 32};
    case 0x03:  // IA8
    case 0x04:  // RGB565
    case 0x05:  // RGB5A3
    case 0x0A:  // C14X2
    case 0x13:  // Z16
    case 0x23:  // copy RA8
    case 0x2B:  // copy RG8
    case 0x2C:  // copy GB8
    case 0x3C:  // copy Z16L
      return {4, 4, 32};
    case 0x06:  // RGBA8
    case 0x16:  // Z24X8
      return {4, 4, 64};
    default:
      return {1, 1, 32};
  }
}

std::optional<uint64_t> level_size(uint32_t width, uint32_t height, uint32_t format) {
  const TileShape tile = tile_shape(format);
  const uint64_t across = (static_cast<uint64_t>(width) + tile.width - 1) / tile.width;
  const uint64_t down = (static_cast<uint64_t>(height) + tile.height - 1) / tile.height;
  uint64_t tiles, bytes;
  if (__builtin_mul_overflow(across, down, &tiles)) return std::nullopt;
  if (__builtin_mul_overflow(tiles, static_cast<uint64_t>(tile.bytes), &bytes)) return std::nullopt;
  return bytes;
}

std::optional<uint64_t> image_size(uint32_t width, uint32_t height, uint32_t format, bool mipmap,
                                   uint32_t max_levels) {
  if (!mipmap) return level_size(width, height, format);
  uint64_t total = 0;
  for (uint32_t level = 0; level < max_levels; ++level) {
    const std::optional<uint64_t> bytes = level_size(width, height, format);
    if (!bytes || __builtin_add_overflow(total, *bytes, &total)) return std::nullopt;
    if (width <= 1 && height <= 1) break;
    // A side of 0 stays 0; the chain still ends once both sides are at
    // most 1, so it never takes more than 33 levels.
    width = width == 1 || width == 2 ? 1 : width / 2;
    height = height == 1 || height == 2 ? 1 : height / 2;
  }
  return total;
}

}  // namespace vesper::texture
