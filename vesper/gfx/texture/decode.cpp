// The per-level decoders: each tile is decoded whole into a small local
// buffer, then the rows that lie inside the level are copied out, so
// texels of overhanging tiles are read and never written.
#include "gfx/texture/decode.h"

#include <bit>
#include <cstring>

#include "gfx/texture/texture_formats.h"

namespace vesper::gfx::decode {
namespace {

static_assert(std::endian::native == std::endian::little, "texels are stored as LE words");

uint32_t be16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }

// Walks the tiles of a level in storage order. `Tile` decodes one tile of
// TW x TH texels from TileBytes source bytes into `Out` words, row-major.
template <uint32_t TW, uint32_t TH, uint32_t TileBytes, typename Out, typename Tile>
void walk_tiles(uint32_t w, uint32_t h, const uint8_t* source, uint8_t* out, Tile tile) {
  const size_t stride = size_t{w} * sizeof(Out);
  const uint32_t tiles_x = (w + TW - 1) / TW;
  const uint32_t tiles_y = (h + TH - 1) / TH;
  Out texels[TW * TH];
  for (uint32_t ty = 0; ty < tiles_y; ++ty) {
    const uint32_t y0 = ty * TH;
    const uint32_t rows = h - y0 < TH ? h - y0 : TH;
    uint8_t* row_out = out + size_t{y0} * stride;
    for (uint32_t tx = 0; tx < tiles_x; ++tx, source += TileBytes) {
      const uint32_t x0 = tx * TW;
      const uint32_t columns = w - x0 < TW ? w - x0 : TW;
      tile(source, texels);
      uint8_t* dst = row_out + size_t{x0} * sizeof(Out);
      if (columns == TW) {
        for (uint32_t y = 0; y < rows; ++y) {
          std::memcpy(dst + y * stride, texels + y * TW, TW * sizeof(Out));
        }
      } else {
        for (uint32_t y = 0; y < rows; ++y) {
          std::memcpy(dst + y * stride, texels + y * TW, columns * sizeof(Out));
        }
      }
    }
  }
}

// The four colours of a compressed 4 x 4 block; `three_alpha` is the
// alpha of colour 3 in three-colour mode (CMPR keeps the average colour
// with alpha 0, BC1 gives transparent black).
void block_palette(uint32_t c0, uint32_t c1, bool cmpr, uint32_t palette[4]) {
  palette[0] = rgb565(c0);
  palette[1] = rgb565(c1);
  uint32_t p2 = 0, p3 = 0;
  for (uint32_t shift = 0; shift < 24; shift += 8) {
    const uint32_t a = palette[0] >> shift & 0xFF;
    const uint32_t b = palette[1] >> shift & 0xFF;
    if (c0 > c1) {
      p2 |= ((5 * a + 3 * b) >> 3) << shift;
      p3 |= ((3 * a + 5 * b) >> 3) << shift;
    } else {
      p2 |= ((a + b) >> 1) << shift;
    }
  }
  palette[2] = p2 | 0xFF000000u;
  if (c0 > c1) {
    palette[3] = p3 | 0xFF000000u;
  } else {
    palette[3] = cmpr ? p2 : 0;  // CMPR: the average colour with alpha 0
  }
}

// One CMPR sub-block into a tile of row stride `stride` texels.
void cmpr_block(const uint8_t* block, uint32_t* out, uint32_t stride) {
  uint32_t palette[4];
  block_palette(be16(block), be16(block + 2), true, palette);
  for (uint32_t y = 0; y < 4; ++y) {
    const uint32_t bits = block[4 + y];
    uint32_t* row = out + y * stride;
    row[0] = palette[bits >> 6 & 3];
    row[1] = palette[bits >> 4 & 3];
    row[2] = palette[bits >> 2 & 3];
    row[3] = palette[bits & 3];
  }
}

void bc1_block(const uint8_t* block, uint32_t* out) {
  uint32_t palette[4];
  const uint32_t c0 = uint32_t{block[0]} | uint32_t{block[1]} << 8;
  const uint32_t c1 = uint32_t{block[2]} | uint32_t{block[3]} << 8;
  block_palette(c0, c1, false, palette);
  uint32_t bits;
  std::memcpy(&bits, block + 4, 4);
  for (uint32_t i = 0; i < 16; ++i) out[i] = palette[bits >> (2 * i) & 3];
}

void decode_linear(uint32_t vx_format, uint64_t texels, const uint8_t* source, uint8_t* out) {
  for (uint64_t i = 0; i < texels; ++i) {
    uint32_t v;
    if (vx_format == kVxR8PC) {
      const uint32_t b = source[i];
      v = b * 0x01010101u;
    } else {
      const uint32_t a = source[2 * i], b = source[2 * i + 1];
      v = rgba(a, a, a, b);
    }
    std::memcpy(out + 4 * i, &v, 4);
  }
}

}  // namespace

uint32_t output_texel_bytes(uint32_t vx_format) {
  return vx_format == kVxC4 || vx_format == kVxC8 || vx_format == kVxC14X2 ? 2 : 4;
}

bool has_decoder(uint32_t vx_format) {
  switch (vx_format) {
    case kVxI4: case kVxI8: case kVxIA4: case kVxIA8: case kVxRGB565: case kVxRGB5A3:
    case kVxRGBA8: case kVxC4: case kVxC8: case kVxC14X2: case kVxCMPR: case kVxR8PC:
    case kVxRG8PC: case kVxBC1PC:
      return true;
    default:
      return false;
  }
}

void decode_level(uint32_t vx_format, uint32_t w, uint32_t h, const uint8_t* source,
                  uint8_t* out) {
  switch (vx_format) {
    case kVxI4:
      walk_tiles<8, 8, 32, uint32_t>(w, h, source, out, [](const uint8_t* t, uint32_t* o) {
        for (uint32_t i = 0; i < 32; ++i) {
          o[2 * i] = expand4(t[i] >> 4) * 0x01010101u;
          o[2 * i + 1] = expand4(t[i] & 0xF) * 0x01010101u;
        }
      });
      break;
    case kVxI8:
      walk_tiles<8, 4, 32, uint32_t>(w, h, source, out, [](const uint8_t* t, uint32_t* o) {
        for (uint32_t i = 0; i < 32; ++i) o[i] = t[i] * 0x01010101u;
      });
      break;
    case kVxIA4:
      walk_tiles<8, 4, 32, uint32_t>(w, h, source, out, [](const uint8_t* t, uint32_t* o) {
        for (uint32_t i = 0; i < 32; ++i) {
          o[i] = (expand4(t[i] & 0xF) * 0x00010101u) | uint32_t{expand4(t[i] >> 4)} << 24;
        }
      });
      break;
    case kVxIA8:
      walk_tiles<4, 4, 32, uint32_t>(w, h, source, out, [](const uint8_t* t, uint32_t* o) {
        for (uint32_t i = 0; i < 16; ++i) o[i] = ia8(be16(t + 2 * i));
      });
      break;
    case kVxRGB565:
      walk_tiles<4, 4, 32, uint32_t>(w, h, source, out, [](const uint8_t* t, uint32_t* o) {
        for (uint32_t i = 0; i < 16; ++i) o[i] = rgb565(be16(t + 2 * i));
      });
      break;
    case kVxRGB5A3:
      walk_tiles<4, 4, 32, uint32_t>(w, h, source, out, [](const uint8_t* t, uint32_t* o) {
        for (uint32_t i = 0; i < 16; ++i) o[i] = rgb5a3(be16(t + 2 * i));
      });
      break;
    case kVxRGBA8:
      walk_tiles<4, 4, 64, uint32_t>(w, h, source, out, [](const uint8_t* t, uint32_t* o) {
        for (uint32_t i = 0; i < 16; ++i) {
          o[i] = rgba(t[2 * i + 1], t[32 + 2 * i], t[33 + 2 * i], t[2 * i]);
        }
      });
      break;
    case kVxC4:
      walk_tiles<8, 8, 32, uint16_t>(w, h, source, out, [](const uint8_t* t, uint16_t* o) {
        for (uint32_t i = 0; i < 32; ++i) {
          o[2 * i] = static_cast<uint16_t>(t[i] >> 4);
          o[2 * i + 1] = static_cast<uint16_t>(t[i] & 0xF);
        }
      });
      break;
    case kVxC8:
      walk_tiles<8, 4, 32, uint16_t>(w, h, source, out, [](const uint8_t* t, uint16_t* o) {
        for (uint32_t i = 0; i < 32; ++i) o[i] = t[i];
      });
      break;
    case kVxC14X2:
      walk_tiles<4, 4, 32, uint16_t>(w, h, source, out, [](const uint8_t* t, uint16_t* o) {
        for (uint32_t i = 0; i < 16; ++i) o[i] = static_cast<uint16_t>(be16(t + 2 * i) & 0x3FFF);
      });
      break;
    case kVxCMPR:
      walk_tiles<8, 8, 32, uint32_t>(w, h, source, out, [](const uint8_t* t, uint32_t* o) {
        cmpr_block(t, o, 8);
        cmpr_block(t + 8, o + 4, 8);
        cmpr_block(t + 16, o + 32, 8);
        cmpr_block(t + 24, o + 36, 8);
      });
      break;
    case kVxBC1PC:
      walk_tiles<4, 4, 8, uint32_t>(w, h, source, out, bc1_block);
      break;
    case kVxR8PC:
    case kVxRG8PC:
      decode_linear(vx_format, uint64_t{w} * h, source, out);
      break;
    default:
      break;
  }
}

}  // namespace vesper::gfx::decode
