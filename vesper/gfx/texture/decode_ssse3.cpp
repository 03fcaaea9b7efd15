// The vector decoders: one function per format decodes a whole tile from
// its source bytes into the level with 16-byte loads and stores, eight or
// sixteen texels at a time. Tiles that overhang the level's edge are
// decoded into a local tile and their inside rows copied out, as the
// scalar walker does.
//
// This file is compiled with SSSE3 enabled and is entered only after the
// processor check in decode.cpp. It uses no inline functions shared with
// other files (only intrinsics and its own file-local helpers), so no
// SSSE3 code can stand in for another file's copy at link time.
#include "gfx/texture/decode_simd.h"

#if defined(__x86_64__) && defined(__SSSE3__)

#include <tmmintrin.h>

#include <cstddef>
#include <cstring>

#include "gfx/texture/texture_formats.h"

namespace vesper::gfx::decode {
namespace {

using Tile = void (*)(const uint8_t* source, uint8_t* out, size_t stride);

__m128i load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
void store8(uint8_t* p, __m128i v) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v); }

// Big-endian 16-bit words to native ones.
__m128i swap16(__m128i v) {
  return _mm_shuffle_epi8(v, _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
}

// Bit widening in 16-bit lanes holding a 4-bit field.
__m128i widen4(__m128i x) { return _mm_or_si128(_mm_slli_epi16(x, 4), x); }

// Eight texels from 16-bit lanes of R | G << 8 and B | A << 8: texels 0-3
// to `row0`, 4-7 to `row1`.
void store_rgba(__m128i rg, __m128i ba, uint8_t* row0, uint8_t* row1) {
  store16(row0, _mm_unpacklo_epi16(rg, ba));
  store16(row1, _mm_unpackhi_epi16(rg, ba));
}

// Sixteen 8-bit intensities (bytes of `v`), texel k to row k / 8 at
// column k % 8, as I, I, I, I.
void store_intensity(__m128i v, uint8_t* row0, uint8_t* row1) {
  const __m128i lo = _mm_unpacklo_epi8(v, v), hi = _mm_unpackhi_epi8(v, v);
  store16(row0, _mm_unpacklo_epi16(lo, lo));
  store16(row0 + 16, _mm_unpackhi_epi16(lo, lo));
  store16(row1, _mm_unpacklo_epi16(hi, hi));
  store16(row1 + 16, _mm_unpackhi_epi16(hi, hi));
}

// Sixteen 4-bit values of 8 bytes, high nibble first, as sixteen bytes.
__m128i nibbles(__m128i bytes) {
  const __m128i mask = _mm_set1_epi8(0x0F);
  const __m128i hi = _mm_and_si128(_mm_srli_epi16(bytes, 4), mask);
  return _mm_unpacklo_epi8(hi, _mm_and_si128(bytes, mask));
}

// 8 x 8 texels, rows of 4 bytes.
[[gnu::always_inline]] inline void tile_i4(const uint8_t* t, uint8_t* o, size_t stride) {
  for (int half = 0; half < 2; ++half) {
    const __m128i x = load16(t + 16 * half);
    uint8_t* rows = o + 4 * half * stride;
    const __m128i a = nibbles(x), b = nibbles(_mm_srli_si128(x, 8));
    store_intensity(widen4(a), rows, rows + stride);
    store_intensity(widen4(b), rows + 2 * stride, rows + 3 * stride);
  }
}

// 8 x 4 texels, rows of 8 bytes.
[[gnu::always_inline]] inline void tile_i8(const uint8_t* t, uint8_t* o, size_t stride) {
  store_intensity(load16(t), o, o + stride);
  store_intensity(load16(t + 16), o + 2 * stride, o + 3 * stride);
}

// 8 x 4 texels, each byte alpha in the high nibble, intensity in the low.
[[gnu::always_inline]] inline void tile_ia4(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m128i mask = _mm_set1_epi8(0x0F);
  for (int half = 0; half < 2; ++half) {
    const __m128i x = load16(t + 16 * half);
    const __m128i i = widen4(_mm_and_si128(x, mask));
    const __m128i a = widen4(_mm_and_si128(_mm_srli_epi16(x, 4), mask));
    uint8_t* row = o + 2 * half * stride;
    store_rgba(_mm_unpacklo_epi8(i, i), _mm_unpacklo_epi8(i, a), row, row + 16);
    store_rgba(_mm_unpackhi_epi8(i, i), _mm_unpackhi_epi8(i, a), row + stride, row + stride + 16);
  }
}

// 4 x 4 texels of alpha byte, intensity byte.
[[gnu::always_inline]] inline void tile_ia8(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m128i high = _mm_set1_epi16(static_cast<int16_t>(0xFF00));
  for (int half = 0; half < 2; ++half) {
    const __m128i w = load16(t + 16 * half);  // alpha | intensity << 8
    const __m128i i = _mm_srli_epi16(w, 8);
    const __m128i ii = _mm_or_si128(_mm_and_si128(w, high), i);
    const __m128i ia = _mm_or_si128(i, _mm_slli_epi16(w, 8));
    uint8_t* row = o + 2 * half * stride;
    store_rgba(ii, ia, row, row + stride);
  }
}

// Fields of 16-bit lanes widened to 8 bits with one multiply each:
// widening a 5-bit x is floor(33x / 4), a 6-bit x floor(65x / 16), a
// 4-bit x 17x and a 3-bit x floor(73x / 2), so a field masked in place is
// multiplied by the constant that also shifts it down.
__m128i field(__m128i v, int mask, int multiplier) {
  return _mm_mulhi_epu16(_mm_and_si128(v, _mm_set1_epi16(static_cast<int16_t>(mask))),
                         _mm_set1_epi16(static_cast<int16_t>(multiplier)));
}
// A 5-bit field in bits 0-4: (33x << 6) >> 8.
__m128i low5(__m128i v) {
  return _mm_srli_epi16(
      _mm_mullo_epi16(_mm_and_si128(v, _mm_set1_epi16(0x1F)), _mm_set1_epi16(33 * 64)), 8);
}

[[gnu::always_inline]] inline void tile_rgb565(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m128i opaque = _mm_set1_epi16(static_cast<int16_t>(0xFF00));
  for (int half = 0; half < 2; ++half) {
    const __m128i v = swap16(load16(t + 16 * half));
    const __m128i r = field(v, 0xF800, 264);   // (x << 11) * 264 >> 16 = 33x / 4
    const __m128i g = field(v, 0x07E0, 8320);  // (x << 5) * 8320 >> 16 = 65x / 16
    const __m128i b = low5(v);
    uint8_t* row = o + 2 * half * stride;
    store_rgba(_mm_or_si128(r, _mm_slli_epi16(g, 8)), _mm_or_si128(b, opaque), row, row + stride);
  }
}

// RGB5A3 from the stored bytes u (per texel 1aaarrrr ggggbbbb when
// translucent, 1rrrrrgg gggbbbbb when opaque). The translucent fields are
// all nibbles, widened by table: the low nibbles give R and B, the high
// ones alpha and G. Both layouts are made as the byte pairs (R, B) and
// (A, G), bit 15 of each texel picks one, and a final shuffle puts the
// bytes in R, G, B, A order.
[[gnu::always_inline]] inline void tile_rgb5a3(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m128i times17 =
      _mm_setr_epi8(0, 17, 34, 51, 68, 85, 102, 119, -120, -103, -86, -69, -52, -35, -18, -1);
  // The 3-bit alpha widened: (a << 5) | (a << 2) | (a >> 1).
  const __m128i alpha3 =
      _mm_setr_epi8(0, 36, 73, 109, -110, -74, -37, -1, 0, 36, 73, 109, -110, -74, -37, -1);
  const __m128i nibble = _mm_set1_epi8(0x0F), first_byte = _mm_set1_epi16(0x00FF);
  const __m128i order = _mm_setr_epi8(0, 3, 1, 2, 4, 7, 5, 6, 8, 11, 9, 10, 12, 15, 13, 14);
  const auto pick = [](__m128i mask, __m128i when_set, __m128i otherwise) {
    return _mm_or_si128(_mm_and_si128(mask, when_set), _mm_andnot_si128(mask, otherwise));
  };
  for (int half = 0; half < 2; ++half) {
    const __m128i u = load16(t + 16 * half);
    const __m128i v = swap16(u);
    const __m128i opaque = _mm_srai_epi16(v, 15);
    const __m128i low = _mm_shuffle_epi8(times17, _mm_and_si128(u, nibble));
    const __m128i high_nibbles = _mm_and_si128(_mm_srli_epi16(u, 4), nibble);
    const __m128i high = pick(first_byte, _mm_shuffle_epi8(alpha3, high_nibbles),
                              _mm_shuffle_epi8(times17, high_nibbles));
    const __m128i r = field(v, 0x7C00, 528), g = field(v, 0x03E0, 16896);
    const __m128i b = _mm_mulhi_epu16(_mm_slli_epi16(v, 11), _mm_set1_epi16(264));
    const __m128i rb = pick(opaque, _mm_or_si128(r, _mm_slli_epi16(b, 8)), low);
    const __m128i ag = pick(opaque, _mm_or_si128(first_byte, _mm_slli_epi16(g, 8)), high);
    uint8_t* row = o + 2 * half * stride;
    store16(row, _mm_shuffle_epi8(_mm_unpacklo_epi16(rb, ag), order));
    store16(row + stride, _mm_shuffle_epi8(_mm_unpackhi_epi16(rb, ag), order));
  }
}

// 4 x 4 texels: 32 bytes of A, R pairs, then 32 bytes of G, B pairs.
[[gnu::always_inline]] inline void tile_rgba8(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m128i order = _mm_setr_epi8(1, 2, 3, 0, 5, 6, 7, 4, 9, 10, 11, 8, 13, 14, 15, 12);
  for (int half = 0; half < 2; ++half) {
    const __m128i ar = load16(t + 16 * half), gb = load16(t + 32 + 16 * half);
    uint8_t* row = o + 2 * half * stride;
    store16(row, _mm_shuffle_epi8(_mm_unpacklo_epi16(ar, gb), order));
    store16(row + stride, _mm_shuffle_epi8(_mm_unpackhi_epi16(ar, gb), order));
  }
}

// Colour-indexed formats: u16 indices.
[[gnu::always_inline]] inline void tile_c4(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m128i zero = _mm_setzero_si128();
  for (int half = 0; half < 2; ++half) {
    const __m128i x = load16(t + 16 * half);
    uint8_t* rows = o + 4 * half * stride;
    const __m128i a = nibbles(x), b = nibbles(_mm_srli_si128(x, 8));
    store16(rows, _mm_unpacklo_epi8(a, zero));
    store16(rows + stride, _mm_unpackhi_epi8(a, zero));
    store16(rows + 2 * stride, _mm_unpacklo_epi8(b, zero));
    store16(rows + 3 * stride, _mm_unpackhi_epi8(b, zero));
  }
}

[[gnu::always_inline]] inline void tile_c8(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m128i zero = _mm_setzero_si128();
  for (int half = 0; half < 2; ++half) {
    const __m128i x = load16(t + 16 * half);
    uint8_t* rows = o + 2 * half * stride;
    store16(rows, _mm_unpacklo_epi8(x, zero));
    store16(rows + stride, _mm_unpackhi_epi8(x, zero));
  }
}

[[gnu::always_inline]] inline void tile_c14x2(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m128i mask = _mm_set1_epi16(0x3FFF);
  for (int half = 0; half < 2; ++half) {
    const __m128i v = _mm_and_si128(swap16(load16(t + 16 * half)), mask);
    uint8_t* rows = o + 2 * half * stride;
    store8(rows, v);
    store8(rows + stride, _mm_srli_si128(v, 8));
  }
}

// Shuffle controls that spread one row byte of 2-bit indices over four
// RGBA texels of a 16-byte palette: `msb_first` for CMPR (texel 0 in bits
// 6-7), else BC1 (texel 0 in bits 0-1).
// Built at compile time, so no code of this file runs before the
// processor check.
struct RowShuffles {
  alignas(16) uint8_t control[256][16]{};
  constexpr explicit RowShuffles(bool msb_first) {
    for (int bits = 0; bits < 256; ++bits) {
      for (int x = 0; x < 4; ++x) {
        const int index = msb_first ? bits >> (6 - 2 * x) & 3 : bits >> (2 * x) & 3;
        for (int c = 0; c < 4; ++c) control[bits][4 * x + c] = static_cast<uint8_t>(4 * index + c);
      }
    }
  }
};

constexpr RowShuffles kCmprRows(true);
constexpr RowShuffles kBc1Rows(false);

// RGB565 as R, G, B, 255 in four 16-bit lanes of the low half.
__m128i colour_lanes(uint32_t v) {
  const uint32_t r = v >> 11 & 0x1F, g = v >> 5 & 0x3F, b = v & 0x1F;
  const uint32_t texel =
      (r << 3 | r >> 2) | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2) << 16 | 0xFF000000u;
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(texel)), _mm_setzero_si128());
}

// The four colours of one BC1 block as 16 bytes (colour 0 first); in
// three-colour mode colour 3 is transparent black.
__m128i block_colours(uint32_t c0, uint32_t c1) {
  const __m128i a = colour_lanes(c0), b = colour_lanes(c1);
  const __m128i five = _mm_set1_epi16(5), three = _mm_set1_epi16(3);
  const __m128i p2 =
      _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, five), _mm_mullo_epi16(b, three)), 3);
  const __m128i p3 =
      _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, three), _mm_mullo_epi16(b, five)), 3);
  const __m128i four = _mm_packus_epi16(_mm_unpacklo_epi64(a, b), _mm_unpacklo_epi64(p2, p3));
  const __m128i average = _mm_srli_epi16(_mm_add_epi16(a, b), 1);
  const __m128i three_mode =
      _mm_packus_epi16(_mm_unpacklo_epi64(a, b), _mm_unpacklo_epi64(average, _mm_setzero_si128()));
  const __m128i four_mode = _mm_set1_epi32(-static_cast<int>(c0 > c1));
  return _mm_or_si128(_mm_and_si128(four_mode, four), _mm_andnot_si128(four_mode, three_mode));
}

// The colours of four blocks at once. `words` holds their colour pairs
// as native 16-bit lanes: block k's colour 0 in lane 2k, colour 1 in lane
// 2k + 1. Lane pairs give each block's colours 2 and 3 in one step: with
// X a channel and S the same with each pair swapped, (5X + 3S) >> 3 is
// colour 2 in the even lane and colour 3 in the odd one.
void four_block_colours(__m128i words, bool cmpr, __m128i colours[4]) {
  const __m128i r = field(words, 0xF800, 264), g = field(words, 0x07E0, 8320), b = low5(words);
  const auto swapped = [](__m128i x) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xB1), 0xB1);
  };
  const __m128i sign = _mm_set1_epi16(static_cast<int16_t>(0x8000));
  // Unsigned colour 0 > colour 1, from the even lane into both.
  const __m128i greater =
      _mm_cmpgt_epi16(_mm_xor_si128(words, sign), _mm_xor_si128(swapped(words), sign));
  const __m128i four_mode = _mm_shufflehi_epi16(_mm_shufflelo_epi16(greater, 0xA0), 0xA0);
  const __m128i even = _mm_setr_epi16(-1, 0, -1, 0, -1, 0, -1, 0);
  const __m128i five = _mm_set1_epi16(5), three = _mm_set1_epi16(3);
  const auto extra = [&](__m128i x) {
    const __m128i s = swapped(x);
    const __m128i mixed =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, five), _mm_mullo_epi16(s, three)), 3);
    __m128i average = _mm_srli_epi16(_mm_add_epi16(x, s), 1);
    // BC1's colour 3 in three-colour mode is black; CMPR's the average.
    if (!cmpr) average = _mm_and_si128(average, even);
    return _mm_or_si128(_mm_and_si128(four_mode, mixed), _mm_andnot_si128(four_mode, average));
  };
  const __m128i byte = _mm_set1_epi16(0xFF);
  const __m128i alpha = _mm_and_si128(_mm_or_si128(four_mode, even), byte);
  const __m128i base_rg = _mm_or_si128(r, _mm_slli_epi16(g, 8));
  const __m128i base_ba = _mm_or_si128(b, _mm_slli_epi16(byte, 8));
  const __m128i extra_rg = _mm_or_si128(extra(r), _mm_slli_epi16(extra(g), 8));
  const __m128i extra_ba = _mm_or_si128(extra(b), _mm_slli_epi16(alpha, 8));
  const __m128i base01 = _mm_unpacklo_epi16(base_rg, base_ba);
  const __m128i base23 = _mm_unpackhi_epi16(base_rg, base_ba);
  const __m128i extra01 = _mm_unpacklo_epi16(extra_rg, extra_ba);
  const __m128i extra23 = _mm_unpackhi_epi16(extra_rg, extra_ba);
  colours[0] = _mm_unpacklo_epi64(base01, extra01);
  colours[1] = _mm_unpackhi_epi64(base01, extra01);
  colours[2] = _mm_unpacklo_epi64(base23, extra23);
  colours[3] = _mm_unpackhi_epi64(base23, extra23);
}

// Four rows of four texels of one block: row y's index byte `rows[y]`
// picks colours through its shuffle control.
void block_rows(__m128i colours, const uint8_t* rows, const RowShuffles& shuffles, uint8_t* o,
                size_t stride) {
  for (int y = 0; y < 4; ++y) {
    const __m128i control =
        _mm_load_si128(reinterpret_cast<const __m128i*>(shuffles.control[rows[y]]));
    store16(o + y * stride, _mm_shuffle_epi8(colours, control));
  }
}

// 8 x 8 texels of four 4 x 4 blocks (top left, top right, bottom left,
// bottom right), colours big-endian.
[[gnu::always_inline]] inline void tile_cmpr(const uint8_t* t, uint8_t* o, size_t stride) {
  // Colour pairs of two blocks from each 16 bytes, byte-swapped.
  const __m128i pick = _mm_setr_epi8(1, 0, 3, 2, 9, 8, 11, 10, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i words =
      _mm_unpacklo_epi64(_mm_shuffle_epi8(load16(t), pick), _mm_shuffle_epi8(load16(t + 16), pick));
  __m128i colours[4];
  four_block_colours(words, true, colours);
  block_rows(colours[0], t + 4, kCmprRows, o, stride);
  block_rows(colours[1], t + 12, kCmprRows, o + 16, stride);
  block_rows(colours[2], t + 20, kCmprRows, o + 4 * stride, stride);
  block_rows(colours[3], t + 28, kCmprRows, o + 4 * stride + 16, stride);
}

[[gnu::always_inline]] inline void tile_bc1(const uint8_t* block, uint8_t* o, size_t stride) {
  const __m128i colours = block_colours(uint32_t{block[0]} | uint32_t{block[1]} << 8,
                                        uint32_t{block[2]} | uint32_t{block[3]} << 8);
  block_rows(colours, block + 4, kBc1Rows, o, stride);
}

// Four BC1 blocks side by side (16 x 4 texels), colours little-endian.
void four_bc1_blocks(const uint8_t* t, uint8_t* o, size_t stride) {
  const __m128i pick = _mm_setr_epi8(0, 1, 2, 3, 8, 9, 10, 11, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i words =
      _mm_unpacklo_epi64(_mm_shuffle_epi8(load16(t), pick), _mm_shuffle_epi8(load16(t + 16), pick));
  __m128i colours[4];
  four_block_colours(words, false, colours);
  for (int k = 0; k < 4; ++k) block_rows(colours[k], t + 8 * k + 4, kBc1Rows, o + 16 * k, stride);
}

// Walks a level's tiles in storage order (see the file comment). Tiles
// are at most 8 x 8 texels of 4 bytes.
template <Tile tile>
void walk(uint32_t w, uint32_t h, uint32_t tw, uint32_t th, uint32_t tile_bytes,
          uint32_t texel_bytes, const uint8_t* source, uint8_t* out) {
  const size_t stride = size_t{w} * texel_bytes;
  const size_t tile_row = size_t{tw} * texel_bytes;
  const uint32_t tiles_x = (w + tw - 1) / tw, tiles_y = (h + th - 1) / th;
  alignas(16) uint8_t local[8 * 8 * 4];
  for (uint32_t ty = 0; ty < tiles_y; ++ty) {
    const uint32_t y0 = ty * th;
    const uint32_t rows = h - y0 < th ? h - y0 : th;
    uint8_t* row_out = out + size_t{y0} * stride;
    for (uint32_t tx = 0; tx < tiles_x; ++tx, source += tile_bytes) {
      const uint32_t x0 = tx * tw;
      const uint32_t columns = w - x0 < tw ? w - x0 : tw;
      uint8_t* at = row_out + size_t{x0} * texel_bytes;
      if (columns == tw && rows == th) {
        tile(source, at, stride);
        continue;
      }
      tile(source, local, tile_row);
      for (uint32_t y = 0; y < rows; ++y) {
        std::memcpy(at + y * stride, local + y * tile_row, size_t{columns} * texel_bytes);
      }
    }
  }
}

// BC1 blocks in raster order: runs of four whole blocks at once, the
// rest (and blocks over the edge) one by one through the walker's rule.
void walk_bc1(uint32_t w, uint32_t h, const uint8_t* source, uint8_t* out) {
  const size_t stride = size_t{w} * 4;
  const uint32_t blocks_x = (w + 3) / 4, blocks_y = (h + 3) / 4;
  alignas(16) uint8_t local[4 * 4 * 4];
  for (uint32_t by = 0; by < blocks_y; ++by) {
    const uint32_t rows = h - by * 4 < 4 ? h - by * 4 : 4;
    uint8_t* row_out = out + size_t{by} * 4 * stride;
    uint32_t bx = 0;
    if (rows == 4) {
      for (; (bx + 4) * 4 <= w; bx += 4, source += 32)
        four_bc1_blocks(source, row_out + bx * 16, stride);
    }
    for (; bx < blocks_x; ++bx, source += 8) {
      const uint32_t columns = w - bx * 4 < 4 ? w - bx * 4 : 4;
      if (rows == 4 && columns == 4) {
        tile_bc1(source, row_out + bx * 16, stride);
        continue;
      }
      tile_bc1(source, local, 16);
      for (uint32_t y = 0; y < rows; ++y) {
        std::memcpy(row_out + y * stride + bx * 16, local + y * 16, size_t{columns} * 4);
      }
    }
  }
}

// Sixteen texels of a palette of up to 16 colours (channel planes) from
// 16 control bytes (index, or bit 7 set for transparent black): texels
// 0-3, 4-7, 8-11 and 12-15.
struct Planes {
  __m128i r, g, b, a;
};
void lookup(const Planes& p, __m128i control, __m128i texels[4]) {
  const __m128i rs = _mm_shuffle_epi8(p.r, control), gs = _mm_shuffle_epi8(p.g, control);
  const __m128i bs = _mm_shuffle_epi8(p.b, control), as = _mm_shuffle_epi8(p.a, control);
  const __m128i rg_lo = _mm_unpacklo_epi8(rs, gs), ba_lo = _mm_unpacklo_epi8(bs, as);
  const __m128i rg_hi = _mm_unpackhi_epi8(rs, gs), ba_hi = _mm_unpackhi_epi8(bs, as);
  texels[0] = _mm_unpacklo_epi16(rg_lo, ba_lo);
  texels[1] = _mm_unpackhi_epi16(rg_lo, ba_lo);
  texels[2] = _mm_unpacklo_epi16(rg_hi, ba_hi);
  texels[3] = _mm_unpackhi_epi16(rg_hi, ba_hi);
}

// Indices past 15, saturated to a byte, pass 127 and so pick nothing.
__m128i control_of(__m128i index_bytes) { return _mm_adds_epu8(index_bytes, _mm_set1_epi8(0x70)); }

// Two rows of eight RGBA texels from 16 indices in row order.
void store_row_pair(const Planes& p, __m128i control, uint8_t* row0, uint8_t* row1) {
  __m128i texels[4];
  lookup(p, control, texels);
  store16(row0, texels[0]);
  store16(row0 + 16, texels[1]);
  store16(row1, texels[2]);
  store16(row1 + 16, texels[3]);
}

// Walks a level's tiles like `walk`, with a tile function object.
template <typename TileFn>
void walk_with(uint32_t w, uint32_t h, uint32_t tw, uint32_t th, uint32_t tile_bytes,
               const uint8_t* source, uint8_t* out, const TileFn& tile) {
  const size_t stride = size_t{w} * 4, tile_row = size_t{tw} * 4;
  const uint32_t tiles_x = (w + tw - 1) / tw, tiles_y = (h + th - 1) / th;
  alignas(16) uint8_t local[8 * 8 * 4];
  for (uint32_t ty = 0; ty < tiles_y; ++ty) {
    const uint32_t y0 = ty * th;
    const uint32_t rows = h - y0 < th ? h - y0 : th;
    uint8_t* row_out = out + size_t{y0} * stride;
    for (uint32_t tx = 0; tx < tiles_x; ++tx, source += tile_bytes) {
      const uint32_t x0 = tx * tw;
      const uint32_t columns = w - x0 < tw ? w - x0 : tw;
      uint8_t* at = row_out + size_t{x0} * 4;
      if (columns == tw && rows == th) {
        tile(source, at, stride);
        continue;
      }
      tile(source, local, tile_row);
      for (uint32_t y = 0; y < rows; ++y) {
        std::memcpy(at + y * stride, local + y * tile_row, size_t{columns} * 4);
      }
    }
  }
}

}  // namespace

bool decode_indexed16_ssse3(uint32_t vx_format, uint32_t w, uint32_t h, const uint8_t* source,
                            const uint8_t planes[64], uint8_t* out) {
  const Planes p{load16(planes), load16(planes + 16), load16(planes + 32), load16(planes + 48)};
  switch (vx_format) {
    case kVxC4:
      walk_with(w, h, 8, 8, 32, source, out, [&p](const uint8_t* t, uint8_t* o, size_t stride) {
        for (int half = 0; half < 2; ++half) {
          const __m128i x = load16(t + 16 * half);
          uint8_t* rows = o + 4 * half * stride;
          store_row_pair(p, nibbles(x), rows, rows + stride);
          store_row_pair(p, nibbles(_mm_srli_si128(x, 8)), rows + 2 * stride, rows + 3 * stride);
        }
      });
      return true;
    case kVxC8:
      walk_with(w, h, 8, 4, 32, source, out, [&p](const uint8_t* t, uint8_t* o, size_t stride) {
        store_row_pair(p, control_of(load16(t)), o, o + stride);
        store_row_pair(p, control_of(load16(t + 16)), o + 2 * stride, o + 3 * stride);
      });
      return true;
    case kVxC14X2:
      walk_with(w, h, 4, 4, 32, source, out, [&p](const uint8_t* t, uint8_t* o, size_t stride) {
        const __m128i mask = _mm_set1_epi16(0x3FFF);
        const __m128i a = _mm_and_si128(swap16(load16(t)), mask);
        const __m128i b = _mm_and_si128(swap16(load16(t + 16)), mask);
        __m128i texels[4];
        lookup(p, control_of(_mm_packus_epi16(a, b)), texels);
        for (int y = 0; y < 4; ++y) store16(o + y * stride, texels[y]);
      });
      return true;
    default:
      return false;
  }
}

uint32_t box_reduce_row_ssse3(const uint8_t* r0, const uint8_t* r1, uint32_t count, uint8_t* out) {
  // Each source texel pair's channels side by side, so that one multiply-
  // add against ones sums a channel over the pair in a 16-bit lane.
  const __m128i pairs = _mm_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  const __m128i ones = _mm_set1_epi8(1), round = _mm_set1_epi16(2);
  const auto sums = [&](const uint8_t* p) {
    return _mm_maddubs_epi16(_mm_shuffle_epi8(load16(p), pairs), ones);
  };
  uint32_t x = 0;
  for (; x + 4 <= count; x += 4) {
    const uint8_t* a = r0 + size_t{x} * 8;
    const uint8_t* b = r1 + size_t{x} * 8;
    const __m128i lo = _mm_add_epi16(_mm_add_epi16(sums(a), sums(b)), round);
    const __m128i hi = _mm_add_epi16(_mm_add_epi16(sums(a + 16), sums(b + 16)), round);
    store16(out + size_t{x} * 4, _mm_packus_epi16(_mm_srli_epi16(lo, 2), _mm_srli_epi16(hi, 2)));
  }
  return x;
}

bool decode_level_ssse3(uint32_t vx_format, uint32_t w, uint32_t h, const uint8_t* source,
                        uint8_t* out) {
  switch (vx_format) {
    case kVxI4:
      walk<tile_i4>(w, h, 8, 8, 32, 4, source, out);
      return true;
    case kVxI8:
      walk<tile_i8>(w, h, 8, 4, 32, 4, source, out);
      return true;
    case kVxIA4:
      walk<tile_ia4>(w, h, 8, 4, 32, 4, source, out);
      return true;
    case kVxIA8:
      walk<tile_ia8>(w, h, 4, 4, 32, 4, source, out);
      return true;
    case kVxRGB565:
      walk<tile_rgb565>(w, h, 4, 4, 32, 4, source, out);
      return true;
    case kVxRGB5A3:
      walk<tile_rgb5a3>(w, h, 4, 4, 32, 4, source, out);
      return true;
    case kVxRGBA8:
      walk<tile_rgba8>(w, h, 4, 4, 64, 4, source, out);
      return true;
    case kVxC4:
      walk<tile_c4>(w, h, 8, 8, 32, 2, source, out);
      return true;
    case kVxC8:
      walk<tile_c8>(w, h, 8, 4, 32, 2, source, out);
      return true;
    case kVxC14X2:
      walk<tile_c14x2>(w, h, 4, 4, 32, 2, source, out);
      return true;
    case kVxCMPR:
      walk<tile_cmpr>(w, h, 8, 8, 32, 4, source, out);
      return true;
    case kVxBC1PC:
      walk_bc1(w, h, source, out);
      return true;
    default:
      return false;
  }
}

}  // namespace vesper::gfx::decode

#else

namespace vesper::gfx::decode {

uint32_t box_reduce_row_ssse3(const uint8_t*, const uint8_t*, uint32_t, uint8_t*) { return 0; }
bool decode_indexed16_ssse3(uint32_t, uint32_t, uint32_t, const uint8_t*, const uint8_t*,
                            uint8_t*) {
  return false;
}

bool decode_level_ssse3(uint32_t, uint32_t, uint32_t, const uint8_t*, uint8_t*) { return false; }

}  // namespace vesper::gfx::decode

#endif
