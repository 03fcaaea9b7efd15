// Console texture encoders for fixtures; see texture_encoder.h.
#include "support/texture_encoder.h"

#include <algorithm>
#include <stdexcept>

namespace test_support {
namespace {

// Tile sides in texels and the bytes one tile takes.
struct Layout {
  uint32_t tile_w, tile_h, tile_bytes;
};

// The cases group by texel size: 4 bits fill 32 bytes with 8 x 8 texels, 8 bits with 8 x 4 and 16
// bits with 4 x 4, while the 32-bit format 6 needs 64 bytes. An unlisted format throws here,
// before anything is encoded.
Layout layout_of(uint32_t format) {
  switch (format) {
    case 0:
    case 8:
    case 14: return {8, 8, 32};
    case 1:
    case 2:
    case 9: return {8, 4, 32};
    case 3:
    case 4:
    case 5:
    case 10: return {4, 4, 32};
    case 6: return {4, 4, 64};
    default: throw std::invalid_argument("no tiled layout for this format");
  }
}

uint32_t r_of(uint32_t c) { return c & 0xFF; }
uint32_t g_of(uint32_t c) { return c >> 8 & 0xFF; }
uint32_t b_of(uint32_t c) { return c >> 16 & 0xFF; }
uint32_t a_of(uint32_t c) { return c >> 24; }

uint16_t to_rgb565(uint32_t c) {
  return static_cast<uint16_t>((r_of(c) >> 3) << 11 | (g_of(c) >> 2) << 5 | b_of(c) >> 3);
}

// Bit 15 tells the two forms apart. Full alpha sets it and leaves 5 bits per colour; an alpha of
// 254 or less becomes 3 bits below a clear bit 15, with 4 bits per colour.
uint16_t to_rgb5a3(uint32_t c) {
  if (a_of(c) == 255) {
    return static_cast<uint16_t>(0x8000 | (r_of(c) >> 3) << 10 | (g_of(c) >> 3) << 5 |
                                 b_of(c) >> 3);
  }
  return static_cast<uint16_t>((a_of(c) >> 5) << 12 | (r_of(c) >> 4) << 8 | (g_of(c) >> 4) << 4 |
                               b_of(c) >> 4);
}

// Red stands for the intensity; green and blue are ignored.
uint16_t to_ia8(uint32_t c) { return static_cast<uint16_t>(a_of(c) << 8 | r_of(c)); }

void put_be16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

// Alpha does not count. The values are unsigned, so the smaller is taken from the larger to avoid
// wrapping.
uint32_t colour_distance(uint32_t a, uint32_t b) {
  const auto d = [](uint32_t x, uint32_t y) { return x > y ? x - y : y - x; };
  return d(r_of(a), r_of(b)) + d(g_of(a), g_of(b)) + d(b_of(a), b_of(b));
}

// The top bits are repeated in the low ones so that a full field widens to 255: 31 gives 248 | 7.
uint32_t from_rgb565(uint16_t v) {
  const uint32_t r = v >> 11, g = v >> 5 & 0x3F, b = v & 0x1F;
  return rgba((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2), 255);
}

// One CMPR 4 x 4 block from the texels at (x0, y0): the largest and the
// smallest RGB565 value as colours 0 and 1, each texel the nearer one.
void encode_cmpr_block(const std::vector<uint32_t>& texels, uint32_t width, uint32_t height,
                       uint32_t x0, uint32_t y0, uint8_t* out) {
  // The start values are the wrong way round on purpose: the first texel inside the image replaces
  // both.
  uint16_t c0 = 0, c1 = 0xFFFF;
  for (uint32_t y = y0; y < std::min(y0 + 4, height); ++y) {
    for (uint32_t x = x0; x < std::min(x0 + 4, width); ++x) {
      const uint16_t v = to_rgb565(texels[size_t{y} * width + x]);
      c0 = std::max(c0, v);
      c1 = std::min(c1, v);
    }
  }
  // In a 4 x 4 image three of the tile's four blocks are like this, and both colours become 0.
  if (c1 > c0) c1 = c0;  // the block lies outside the image
  put_be16(out, c0);
  put_be16(out + 2, c1);
  for (uint32_t row = 0; row < 4; ++row) {
    uint8_t bits = 0;
    for (uint32_t column = 0; column < 4; ++column) {
      const uint32_t x = x0 + column, y = y0 + row;
      uint32_t index = 0;
      if (x < width && y < height) {
        const uint32_t t = texels[size_t{y} * width + x];
        // Distances are measured to the colours as stored, after truncation. A tie takes index 0,
        // so a block of one colour has only zero indices. Indices 0 and 1 name the stored colours
        // in both CMPR modes, whichever the order of c0 and c1 selects.
        index = colour_distance(t, from_rgb565(c1)) < colour_distance(t, from_rgb565(c0)) ? 1 : 0;
      }
      // The leftmost texel takes the top two bits: indices 0, 1, 1, 0 give 0x14.
      bits = static_cast<uint8_t>(bits | index << (6 - 2 * column));
    }
    out[4 + row] = bits;
  }
}

}  // namespace

std::vector<uint8_t> encode_texture(uint32_t format, uint32_t width, uint32_t height,
                                    const std::vector<uint32_t>& texels) {
  if (texels.size() != size_t{width} * height) throw std::invalid_argument("texel count");
  const Layout l = layout_of(format);
  // Partial tiles count as whole ones: a width of 10 needs two tiles of 8.
  const uint32_t tiles_x = (width + l.tile_w - 1) / l.tile_w;
  const uint32_t tiles_y = (height + l.tile_h - 1) / l.tile_h;
  // The zero fill is needed: nibbles are ORed into it, and padding texels beyond the image are
  // never written.
  std::vector<uint8_t> out(size_t{tiles_x} * tiles_y * l.tile_bytes, 0);

  if (format == 14) {
    // Four sub-blocks per tile: top-left, top-right, bottom-left, bottom-right.
    for (uint32_t ty = 0; ty < tiles_y; ++ty) {
      for (uint32_t tx = 0; tx < tiles_x; ++tx) {
        uint8_t* tile = &out[(size_t{ty} * tiles_x + tx) * 32];
        for (uint32_t sub = 0; sub < 4; ++sub) {
          // Bit 0 of `sub` picks the column and bit 1 the row.
          encode_cmpr_block(texels, width, height, tx * 8 + (sub & 1) * 4, ty * 8 + (sub >> 1) * 4,
                            tile + sub * 8);
        }
      }
    }
    return out;
  }

  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t t = texels[size_t{y} * width + x];
      // With format 4 and width 10 there are three tiles in a row, so texel (5, 6) falls in tile 4
      // as its texel 9, at byte 4 * 32 + 18 = 146.
      const size_t tile = size_t{y / l.tile_h} * tiles_x + x / l.tile_w;
      const uint32_t n = (y % l.tile_h) * l.tile_w + x % l.tile_w;  // texel in the tile
      uint8_t* base = &out[tile * l.tile_bytes];
      switch (format) {
        case 0:  // I4: the even texel in the high nibble
        case 8: {
          // Intensity keeps the top four bits of red, whereas an index keeps its low four.
          const uint32_t v = format == 0 ? r_of(t) >> 4 : t & 0xF;
          base[n / 2] = static_cast<uint8_t>(base[n / 2] | (n % 2 == 0 ? v << 4 : v));
          break;
        }
        case 1: base[n] = static_cast<uint8_t>(r_of(t)); break;
        case 9: base[n] = static_cast<uint8_t>(t); break;
        case 2: base[n] = static_cast<uint8_t>((a_of(t) >> 4) << 4 | r_of(t) >> 4); break;
        case 3: put_be16(base + 2 * n, to_ia8(t)); break;
        case 4: put_be16(base + 2 * n, to_rgb565(t)); break;
        case 5: put_be16(base + 2 * n, to_rgb5a3(t)); break;
        case 10: put_be16(base + 2 * n, static_cast<uint16_t>(t & 0x3FFF)); break;
        case 6:  // (A, R) pairs, then (G, B) pairs
          // The tile's first 32 bytes hold A and R, the last 32 G and B: texel 5 uses bytes 10,
          // 11, 42 and 43.
          base[2 * n] = static_cast<uint8_t>(a_of(t));
          base[2 * n + 1] = static_cast<uint8_t>(r_of(t));
          base[32 + 2 * n] = static_cast<uint8_t>(g_of(t));
          base[33 + 2 * n] = static_cast<uint8_t>(b_of(t));
          break;
        default: break;
      }
    }
  }
  return out;
}

// Each level must hold exactly the texels of its halved size, or encode_texture throws. Levels are
// padded to whole tiles separately, so a 1 x 1 level still takes a full tile.
std::vector<uint8_t> encode_mip_chain(uint32_t format, uint32_t width, uint32_t height,
                                      const std::vector<std::vector<uint32_t>>& levels) {
  std::vector<uint8_t> out;
  uint32_t w = width, h = height;
  for (const auto& level : levels) {
    const std::vector<uint8_t> bytes = encode_texture(format, w, h, level);
    out.insert(out.end(), bytes.begin(), bytes.end());
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
  return out;
}

// Any format other than 0 and 1 is written as RGB5A3.
std::vector<uint8_t> encode_tlut(uint32_t tlut_format, const std::vector<uint32_t>& colours) {
  std::vector<uint8_t> out(colours.size() * 2);
  for (size_t i = 0; i < colours.size(); ++i) {
    const uint32_t c = colours[i];
    const uint16_t v = tlut_format == 0   ? to_ia8(c)
                       : tlut_format == 1 ? to_rgb565(c)
                                          : to_rgb5a3(c);
    put_be16(&out[2 * i], v);
  }
  return out;
}

}  // namespace test_support
