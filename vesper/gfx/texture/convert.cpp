// Whole-chain conversion, palettes, indexed images and the custom-mip check.
#include "gfx/texture/convert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "gfx/texture/decode.h"
#include "gfx/texture/decode_simd.h"
#include "gfx/texture/texture_formats.h"
#include "vesper/log.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::gfx {
namespace {

constexpr Module kLog{"vesper::gfx"};

uint32_t next_side(uint32_t side) { return side > 1 ? side >> 1 : side; }

// The formats uploaded unchanged on this device (empty conversion data).
bool passes_through(uint32_t vx_format, uint32_t width, uint32_t height) {
  switch (vx_format) {
    case kVxRGBA8PC: return true;
    case kVxR8PC:
    case kVxRG8PC:
    case kVxBC1PC:
      return upload_texture_format(vx_format, width, height) != WGPUTextureFormat_RGBA8Unorm;
    default: return false;
  }
}

bool decodes_to_rgba(uint32_t vx_format) { return vx_format <= kVxRGBA8 || vx_format == kVxCMPR; }

// Output bytes of the decoded chain, or nullopt past what memory can hold.
std::optional<uint64_t> output_size(uint32_t width, uint32_t height, uint32_t mip_count,
                                    uint32_t texel_bytes) {
  uint64_t total = 0;
  uint32_t w = width, h = height;
  for (uint32_t level = 0; level < mip_count; ++level) {
    const uint64_t level_bytes = uint64_t{w} * h * texel_bytes;
    if (level_bytes / texel_bytes / h != w) return std::nullopt;
    if (__builtin_add_overflow(total, level_bytes, &total)) return std::nullopt;
    w = next_side(w);
    h = next_side(h);
  }
  return total;
}

// One row of the box reduction of an RGBA8 level sw texels wide to dw:
// output texel x averages source columns min(2x, sw - 1) and the one
// after it (clamped) of source rows r0 and r1, rounding to nearest.
// Writes the texels from `x` on (those before it are written already).
void box_reduce_row(const uint8_t* r0, const uint8_t* r1, uint32_t sw, uint32_t dw, uint32_t x,
                    uint8_t* d) {
  // Columns whose pair lies inside the row need no clamping; their four
  // channels are summed at once in 16-bit lanes (at most 4 x 255 + 2).
  const uint32_t inside = std::min(dw, sw / 2);
  if (x < inside && decode::simd_available()) {
    x += decode::box_reduce_row_ssse3(r0 + size_t{x} * 8, r1 + size_t{x} * 8, inside - x,
                                      d + size_t{x} * 4);
  }
#ifdef __SSE2__
  // Four output texels at a time from eight source texels of each row.
  const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(2);
  const auto pair_sums = [&](__m128i texels) {
    // Lanes 0-3: texel 0 + texel 1; lanes 4-7: texel 2 + texel 3.
    const __m128i lo = _mm_unpacklo_epi8(texels, zero), hi = _mm_unpackhi_epi8(texels, zero);
    return _mm_unpacklo_epi64(_mm_add_epi16(lo, _mm_srli_si128(lo, 8)),
                              _mm_add_epi16(hi, _mm_srli_si128(hi, 8)));
  };
  for (; x + 4 <= inside; x += 4) {
    const auto load = [](const uint8_t* p) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    const __m128i a = _mm_add_epi16(
        _mm_add_epi16(pair_sums(load(r0 + x * 8)), pair_sums(load(r1 + x * 8))), round);
    const __m128i b = _mm_add_epi16(
        _mm_add_epi16(pair_sums(load(r0 + x * 8 + 16)), pair_sums(load(r1 + x * 8 + 16))), round);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x * 4),
                     _mm_packus_epi16(_mm_srli_epi16(a, 2), _mm_srli_epi16(b, 2)));
  }
#endif
  for (; x < inside; ++x) {
    uint32_t t[4];
    std::memcpy(&t[0], r0 + x * 8, 4);
    std::memcpy(&t[1], r0 + x * 8 + 4, 4);
    std::memcpy(&t[2], r1 + x * 8, 4);
    std::memcpy(&t[3], r1 + x * 8 + 4, 4);
    constexpr uint32_t kLanes = 0x00FF00FF, kRound = 0x00020002;
    const uint32_t even =
        (t[0] & kLanes) + (t[1] & kLanes) + (t[2] & kLanes) + (t[3] & kLanes) + kRound;
    const uint32_t odd = (t[0] >> 8 & kLanes) + (t[1] >> 8 & kLanes) + (t[2] >> 8 & kLanes) +
                         (t[3] >> 8 & kLanes) + kRound;
    const uint32_t texel = (even >> 2 & kLanes) | (odd >> 2 & kLanes) << 8;
    std::memcpy(d + x * 4, &texel, 4);
  }
  for (x = inside; x < dw; ++x) {
    const uint32_t x0 = std::min(2 * x, sw - 1), x1 = std::min(x0 + 1, sw - 1);
    for (uint32_t c = 0; c < 4; ++c) {
      d[x * 4 + c] = static_cast<uint8_t>(
          (r0[x0 * 4 + c] + r0[x1 * 4 + c] + r1[x0 * 4 + c] + r1[x1 * 4 + c] + 2) >> 2);
    }
  }
}

// Adds the squares of the differences of n bytes of `stored` and
// `generated` to *total (at most 255^2 per byte: no overflow below 2^47
// bytes).
void add_squared_error(const uint8_t* stored, const uint8_t* generated, size_t n, uint64_t* total) {
  uint64_t sum = 0;
  size_t i = decode::avx2_available() ? decode::squared_error_avx2(stored, generated, n, &sum) : 0;
#ifdef __SSE2__
  // Sixteen bytes at a time: differences in 16-bit lanes, squared and
  // summed in pairs into 32-bit lanes. A lane gains at most 4 x 255^2 per
  // step, so the lanes are added into `sum` every 2048 steps, long before
  // they could overflow; the total is the same integer.
  const __m128i zero = _mm_setzero_si128();
  while (i + 16 <= n) {
    __m128i lanes = zero;
    const size_t end = std::min(n - 15, i + size_t{16} * 2048);
    for (; i < end; i += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stored + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(generated + i));
      const __m128i lo = _mm_sub_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
      const __m128i hi = _mm_sub_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
      lanes = _mm_add_epi32(lanes, _mm_add_epi32(_mm_madd_epi16(lo, lo), _mm_madd_epi16(hi, hi)));
    }
    uint32_t parts[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(parts), lanes);
    sum += uint64_t{parts[0]} + parts[1] + parts[2] + parts[3];
  }
#endif
  for (; i < n; ++i) {
    const int32_t d = int32_t{stored[i]} - int32_t{generated[i]};
    sum += static_cast<uint32_t>(d * d);
  }
  *total += sum;
}

// Box reduction of the level before (sw x sh) into `generated` (w x h)
// and the root-mean-square difference of the stored level from it, as a
// percentage of full scale. Row by row, so that each generated row is
// compared while it is in the cache; where the processor has AVX2 one
// kernel reduces and compares.
float reduce_and_compare(const uint8_t* previous, uint32_t sw, uint32_t sh, const uint8_t* stored,
                         uint32_t w, uint32_t h, uint8_t* generated) {
  uint64_t sum = 0;
  const size_t row_bytes = size_t{w} * 4;
  const uint32_t inside = std::min(w, sw / 2);
  for (uint32_t y = 0; y < h; ++y) {
    const uint32_t y0 = std::min(2 * y, sh - 1), y1 = std::min(y0 + 1, sh - 1);
    const uint8_t* r0 = previous + size_t{y0} * sw * 4;
    const uint8_t* r1 = previous + size_t{y1} * sw * 4;
    const uint8_t* s = stored + y * row_bytes;
    uint8_t* d = generated + y * row_bytes;
    const uint32_t x = decode::avx2_available()
                           ? decode::box_reduce_compare_row_avx2(r0, r1, inside, s, d, &sum)
                           : 0;
    box_reduce_row(r0, r1, sw, w, x, d);
    add_squared_error(s + size_t{x} * 4, d + size_t{x} * 4, row_bytes - size_t{x} * 4, &sum);
  }
  const size_t n = row_bytes * h;
  return static_cast<float>(std::sqrt(double(sum) / double(n)) / 2.56);
}

// Whether the size and source can hold the chain; warns when not.
bool chain_readable(uint32_t vx_format, uint32_t width, uint32_t height, uint32_t mip_count,
                    ByteSpan source) {
  if (width == 0 || height == 0 || mip_count == 0) {
    kLog.warn("convert_texture: {} texture of {}x{} with {} levels has no texels",
              vx_texture_format_name(vx_format), width, height, mip_count);
    return false;
  }
  const uint64_t needed = texture_data_size(vx_format, width, height, mip_count);
  if (source.data == nullptr || source.size < needed) {
    kLog.warn("convert_texture: {} texture of {}x{} with {} levels needs {} bytes, given {}",
              vx_texture_format_name(vx_format), width, height, mip_count, needed,
              source.data == nullptr ? 0 : source.size);
    return false;
  }
  return true;
}

// Decodes a checked chain into `out`, which holds output_size bytes.
void decode_chain(uint32_t vx_format, uint32_t width, uint32_t height, uint32_t mip_count,
                  const uint8_t* in, uint8_t* out) {
  const uint32_t texel_bytes = decode::output_texel_bytes(vx_format);
  uint32_t w = width, h = height;
  for (uint32_t level = 0; level < mip_count; ++level) {
    decode::decode_level(vx_format, w, h, in, out);
    in += texture_data_size(vx_format, w, h, 1);
    out += size_t{w} * h * texel_bytes;
    w = next_side(w);
    h = next_side(h);
  }
}

}  // namespace

std::optional<ConvertedTexture> convert_texture(uint32_t vx_format, uint32_t width, uint32_t height,
                                                uint32_t mip_count, ByteSpan source) {
  const bool through = passes_through(vx_format, width, height);
  if (!through && !decode::has_decoder(vx_format)) {
    kLog.fatal("convert_texture: unknown texture format {}", vx_format);
  }
  if (!chain_readable(vx_format, width, height, mip_count, source)) return std::nullopt;

  ConvertedTexture result;
  result.width = width;
  result.height = height;
  result.mip_count = mip_count;
  result.format = upload_texture_format(vx_format, width, height);
  if (through) return result;

  const uint32_t texel_bytes = decode::output_texel_bytes(vx_format);
  const std::optional<uint64_t> out_size = output_size(width, height, mip_count, texel_bytes);
  // The source covers every level, so the output is a small multiple of
  // it; this only guards the arithmetic.
  if (!out_size || *out_size > SIZE_MAX / 2) return std::nullopt;
  result.data.resize(static_cast<size_t>(*out_size));  // every byte decoded below
  decode_chain(vx_format, width, height, mip_count, source.data, result.data.data());
  if (decodes_to_rgba(vx_format) && mip_count >= 2) {
    result.has_custom_mips =
        detect_custom_mips(width, height, mip_count, result.data.data(), result.data.size());
  }
  return result;
}

std::optional<ConvertedTexture> convert_tlut(uint32_t vx_format, uint32_t entries,
                                             ByteSpan source) {
  if (vx_format < kVxIA8 || vx_format > kVxRGB5A3) {
    kLog.fatal("convert_tlut: unsupported tlut format {}", vx_texture_format_name(vx_format));
  }
  if (entries == 0 || source.data == nullptr || source.size / 2 < entries) {
    kLog.warn("convert_tlut: {} entries need {} bytes, given {}", entries, uint64_t{entries} * 2,
              source.data == nullptr ? 0 : source.size);
    return std::nullopt;
  }
  ConvertedTexture result;
  result.format = WGPUTextureFormat_RGBA8Unorm;
  result.width = entries;
  result.height = 1;
  result.mip_count = 1;
  result.data.resize(size_t{entries} * 4);
  for (uint32_t i = 0; i < entries; ++i) {
    const uint32_t v = uint32_t{source.data[2 * i]} << 8 | source.data[2 * i + 1];
    const uint32_t texel = vx_format == kVxIA8      ? decode::ia8(v)
                           : vx_format == kVxRGB565 ? decode::rgb565(v)
                                                    : decode::rgb5a3(v);
    std::memcpy(&result.data[size_t{i} * 4], &texel, 4);
  }
  return result;
}

ConvertedTexture convert_indexed_to_rgba8(uint32_t index_format, uint32_t width, uint32_t height,
                                          uint32_t mip_count, ByteSpan indices,
                                          uint32_t tlut_format, uint16_t entries,
                                          ByteSpan palette) {
  if (!decode::has_decoder(index_format)) {
    kLog.fatal("convert_texture: unknown texture format {}", index_format);
  }
  // The largest index of each format plus one: the lookup table holds
  // that many colours, those past the palette's entries transparent black.
  // A format that holds no indices gives the empty result.
  const uint32_t index_range = index_format == kVxC4      ? 16
                               : index_format == kVxC8    ? 256
                               : index_format == kVxC14X2 ? 16384
                                                          : 0;
  if (index_range == 0) return ConvertedTexture{};
  if (!chain_readable(index_format, width, height, mip_count, indices)) return ConvertedTexture{};
  const std::optional<uint64_t> index_bytes = output_size(width, height, mip_count, 2);
  if (!index_bytes || *index_bytes > SIZE_MAX / 4) return ConvertedTexture{};
  const std::optional<ConvertedTexture> colours =
      convert_tlut(tlut_texture_format(tlut_format), entries, palette);
  if (!colours || colours->data.empty()) return ConvertedTexture{};

  ConvertedTexture result;
  result.format = WGPUTextureFormat_RGBA8Unorm;
  result.width = width;
  result.height = height;
  result.mip_count = mip_count;
  const size_t texels = static_cast<size_t>(*index_bytes / 2);
  result.data.resize(texels * 4);  // every texel looked up below
  // The table of every index's colour: those past the palette's entries
  // are transparent black.
  const std::unique_ptr<uint32_t[]> table(new uint32_t[index_range]());
  std::memcpy(table.get(), colours->data.data(),
              size_t{std::min<uint32_t>(entries, index_range)} * 4);
  if (entries <= 16 && decode::simd_available()) {
    // Small palettes (every C4 one): the tiles decode straight to colours
    // through the channel planes of the table's first 16 entries.
    uint8_t planes[64];
    for (uint32_t e = 0; e < 16; ++e) {
      for (uint32_t c = 0; c < 4; ++c)
        planes[16 * c + e] = static_cast<uint8_t>(table[e] >> (8 * c));
    }
    const uint8_t* in = indices.data;
    uint8_t* out = result.data.data();
    uint32_t w = width, h = height;
    for (uint32_t level = 0; level < mip_count; ++level) {
      decode::decode_indexed16_ssse3(index_format, w, h, in, planes, out);
      in += texture_data_size(index_format, w, h, 1);
      out += size_t{w} * h * 4;
      w = next_side(w);
      h = next_side(h);
    }
  } else if (index_format == kVxC8) {
    // Every byte is an index of the 256-colour table: the tiles decode
    // straight to colours.
    const uint8_t* in = indices.data;
    uint8_t* out = result.data.data();
    uint32_t w = width, h = height;
    for (uint32_t level = 0; level < mip_count; ++level) {
      if (decode::avx2_available()) {
        decode::decode_c8_rgba_avx2(w, h, in, table.get(), out);
      } else {
        decode::decode_c8_rgba(w, h, in, table.get(), out);
      }
      in += texture_data_size(index_format, w, h, 1);
      out += size_t{w} * h * 4;
      w = next_side(w);
      h = next_side(h);
    }
  } else {
    // Indices of the whole chain, then each looked up: the decoders give
    // only indices below the format's range.
    const std::unique_ptr<uint16_t[]> index_data(new uint16_t[texels]);
    decode_chain(index_format, width, height, mip_count, indices.data,
                 reinterpret_cast<uint8_t*>(index_data.get()));
    const uint16_t* in = index_data.get();
    const uint32_t* colour = table.get();
    const uint32_t mask = index_range - 1;
    uint8_t* out = result.data.data();
    for (size_t i = 0; i < texels; ++i) std::memcpy(out + 4 * i, &colour[in[i] & mask], 4);
  }
  result.has_custom_mips =
      detect_custom_mips(width, height, mip_count, result.data.data(), result.data.size());
  return result;
}

bool detect_custom_mips(uint32_t width, uint32_t height, uint32_t mip_count, const uint8_t* rgba,
                        uint64_t size) {
  if (mip_count < 2 || width == 0 || height == 0) return false;
  struct Level {
    uint64_t offset;
    uint32_t w, h;
  };
  std::vector<Level> levels;
  uint64_t offset = 0;
  uint32_t w = width, h = height;
  for (uint32_t i = 0; i < mip_count; ++i) {
    levels.push_back({offset, w, h});
    offset += uint64_t{w} * h * 4;
    if (offset > size) return false;
    w = std::max(1u, w / 2);
    h = std::max(1u, h / 2);
  }
  double total = 0;
  // Generated levels alternate between two parts of one buffer, each
  // written before it is read: odd levels in the first part (level 1 is
  // the largest of them), even ones in the second (level 2 the largest).
  const size_t odd_bytes = size_t{levels[1].w} * levels[1].h * 4;
  const size_t even_bytes = mip_count > 2 ? size_t{levels[2].w} * levels[2].h * 4 : 0;
  const std::unique_ptr<uint8_t[]> buffer(new uint8_t[odd_bytes + even_bytes]);
  uint8_t* const parts[2] = {buffer.get() + odd_bytes, buffer.get()};
  const uint8_t* previous = rgba;
  for (uint32_t i = 1; i < mip_count; ++i) {
    const Level& from = levels[i - 1];
    const Level& to = levels[i];
    uint8_t* generated = parts[i & 1];
    total += reduce_and_compare(previous, from.w, from.h, rgba + to.offset, to.w, to.h, generated);
    previous = generated;
  }
  return total / (mip_count - 1) > 15.0;
}

}  // namespace vesper::gfx
