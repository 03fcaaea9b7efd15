// Texture format conversion: decoded texels of every console format
// against known values, fixtures from the test encoder that round-trip,
// mip chains, palettes, refusal of short sources and the format tables.
#include "gfx/texture/convert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <utility>

#include "gfx/texture/texture_formats.h"
#include "gpu/gpu_state.h"
#include "support/texture_encoder.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::gfx {
namespace {

using test_support::rgba;

std::vector<uint32_t> texels_of(const ConvertedTexture& t) {
  // Any bytes beyond the last whole texel are dropped. The copy puts the bytes into words in
  // memory order, the form the tests compare with rgba().
  std::vector<uint32_t> out(t.data.size() / 4);
  std::memcpy(out.data(), t.data.data(), out.size() * 4);
  return out;
}

std::vector<uint32_t> indices_of(const ConvertedTexture& t) {
  std::vector<uint32_t> out(t.data.size() / 2);
  // R16Sint data is read low byte first: the bytes 0x34, 0x12 give 0x1234.
  for (size_t i = 0; i < out.size(); ++i) out[i] = t.data[2 * i] | t.data[2 * i + 1] << 8;
  return out;
}

ConvertedTexture convert(uint32_t format, uint32_t w, uint32_t h, uint32_t levels,
                         const std::vector<uint8_t>& bytes) {
  auto result = convert_texture(format, w, h, levels, {bytes.data(), bytes.size()});
  // A failed conversion is recorded here without ending the test. The caller then gets an empty
  // texture, so a caller that indexes texels must check the data size first or be sure of success.
  EXPECT_TRUE(result.has_value());
  return result.value_or(ConvertedTexture{});
}

// A tile of one repeated big-endian u16 (4 x 4 formats) or byte.
std::vector<uint8_t> filled(size_t size, std::initializer_list<uint8_t> pattern) {
  std::vector<uint8_t> out(size);
  // The pattern starts again whenever it runs out: {0x80, 0x40} fills even offsets with 0x80 and
  // odd ones with 0x40, which is how big-endian 16-bit texels are written out.
  for (size_t i = 0; i < size; ++i) out[i] = pattern.begin()[i % pattern.size()];
  return out;
}

struct GoldenRow {
  const char* what;
  uint32_t format;
  std::vector<uint8_t> tile;
  uint32_t texel;  // expected texel 0
};

TEST(TextureConvert, GoldenTexelsOfEveryFormat) {
  // Two big-endian RGB565 colours, red 0xF800 and blue 0x001F, then one index byte per row. 0x1B
  // is 00 01 10 11 in binary, read from the high bits.
  const uint8_t cmpr4[] = {0xF8, 0x00, 0x00, 0x1F, 0x1B, 0x1B, 0x1B, 0x1B};  // indices 0,1,2,3
  std::vector<uint8_t> cmpr(32);
  // A CMPR tile is 8 x 8 texels, made of four 8-byte sub-blocks of 4 x 4, so the block is needed
  // four times to fill 32 bytes.
  for (int b = 0; b < 4; ++b) std::memcpy(&cmpr[b * 8], cmpr4, 8);
  std::vector<uint8_t> rgba8(64);
  // An RGBA8 tile keeps its alpha-red pairs in the first 32 bytes and its green-blue pairs in the
  // next 32. Texel 0 is therefore split over bytes 0, 1, 32 and 33: A 0x11, R 0x22, G 0x33, B
  // 0x44.
  rgba8[0] = 0x11, rgba8[1] = 0x22, rgba8[32] = 0x33, rgba8[33] = 0x44;
  // Narrow channels widen by repeating their high bits. 0x8410 is 16, 32, 16 in 5, 6 and 5 bits:
  // 16 becomes 128 + 4 = 132 and 32 becomes 128 + 2 = 130. 0x3ABC has its top bit clear, so it is
  // 3 bits of alpha and three nibbles: alpha 3 becomes 96 + 12 + 1 = 109, and A, B, C become 170,
  // 187, 204.
  const GoldenRow rows[] = {
      {"I4 nibble 7", kVxI4, filled(32, {0x7C}), rgba(0x77, 0x77, 0x77, 0x77)},
      {"I8 byte", kVxI8, filled(32, {0x5A}), rgba(0x5A, 0x5A, 0x5A, 0x5A)},
      {"IA4 0xA3", kVxIA4, filled(32, {0xA3}), rgba(0x33, 0x33, 0x33, 0xAA)},
      {"IA8 alpha then intensity", kVxIA8, filled(32, {0x80, 0x40}), rgba(0x40, 0x40, 0x40, 0x80)},
      {"RGB565 0x8410", kVxRGB565, filled(32, {0x84, 0x10}), rgba(132, 130, 132, 255)},
      {"RGB5A3 0x3ABC", kVxRGB5A3, filled(32, {0x3A, 0xBC}), rgba(170, 187, 204, 109)},
      {"RGB5A3 0x0000", kVxRGB5A3, filled(32, {0x00, 0x00}), rgba(0, 0, 0, 0)},
      {"RGB5A3 0x8000", kVxRGB5A3, filled(32, {0x80, 0x00}), rgba(0, 0, 0, 255)},
      {"RGB5A3 0xFFFF", kVxRGB5A3, filled(32, {0xFF, 0xFF}), rgba(255, 255, 255, 255)},
      {"RGBA8 AR then GB", kVxRGBA8, rgba8, rgba(0x22, 0x33, 0x44, 0x11)},
      {"CMPR colour 0", kVxCMPR, cmpr, rgba(255, 0, 0, 255)},
  };
  for (const GoldenRow& row : rows) {
    // Width and height are those of exactly one tile of the format, so the row's bytes are neither
    // too few nor partly unused. The range test relies on RGB565, RGB5A3 and RGBA8 having
    // neighbouring numbers.
    const uint32_t w =
        row.format == kVxIA8 || (row.format >= kVxRGB565 && row.format <= kVxRGBA8) ? 4 : 8;
    const uint32_t h = row.format == kVxI4 || row.format == kVxCMPR ? 8 : 4;
    const ConvertedTexture t = convert(row.format, w, h, 1, row.tile);
    // These two checks end the test on failure, because texel 0 is read right after them and an
    // empty result has none.
    ASSERT_EQ(t.format, uint32_t{WGPUTextureFormat_RGBA8Unorm}) << row.what;
    ASSERT_EQ(t.data.size(), size_t{w} * h * 4) << row.what;
    EXPECT_EQ(texels_of(t)[0], row.texel) << row.what;
  }
}

TEST(TextureConvert, CmprPalettesAndThreeColourModeDifferFromBc1) {
  // Colour 0 red > colour 1 blue: four colours; row 0 holds indices 0-3.
  std::vector<uint8_t> tile(32);
  const uint8_t four[] = {0xF8, 0x00, 0x00, 0x1F, 0x1B, 0, 0, 0};
  // Colour 0 is not greater than colour 1 here, which selects the three-colour mode. The sub-block
  // covers columns 4 to 7, so its indices 2 and 3 show up as t[6] and t[7].
  const uint8_t three[] = {0x07, 0xE0, 0x07, 0xE0, 0x1B, 0, 0, 0};  // equal colours
  std::memcpy(&tile[0], four, 8);                                   // top-left sub-block
  std::memcpy(&tile[8], three, 8);                                  // top-right sub-block
  const auto t = texels_of(convert(kVxCMPR, 8, 8, 1, tile));
  EXPECT_EQ(t[0], rgba(255, 0, 0, 255));
  EXPECT_EQ(t[1], rgba(0, 0, 255, 255));
  // CMPR mixes the colours 5 to 3, not 2 to 1 as BC1 does: 255 * 5 / 8 is 159 and 255 * 3 / 8 is
  // 95, where BC1 would give 170 and 85.
  EXPECT_EQ(t[2], rgba(159, 0, 95, 255));
  EXPECT_EQ(t[3], rgba(95, 0, 159, 255));
  EXPECT_EQ(t[6], rgba(0, 255, 0, 255)) << "three-colour c2: the average";
  // The colour stays green and only the alpha drops to 0. The BC1 block below gives black for the
  // same index.
  EXPECT_EQ(t[7], rgba(0, 255, 0, 0)) << "CMPR c3: the average with alpha 0";

  // The same three-colour block as BC1 (little-endian, 2-bit indices from
  // the low bits): index 3 is transparent black.
  const std::vector<uint8_t> bc1 = {0xE0, 0x07, 0xE0, 0x07, 0xE4, 0, 0, 0};  // 0,1,2,3
  // A 4 x 4 image is block aligned, so it is decoded only while bc_compression is off. With the
  // feature on, the result holds no data, as DeviceFeaturesDecideThePcFormats shows, and the texel
  // reads below would have nothing to read.
  const auto b = texels_of(convert(kVxBC1PC, 4, 4, 1, bc1));
  EXPECT_EQ(b[2], rgba(0, 255, 0, 255));
  EXPECT_EQ(b[3], rgba(0, 0, 0, 0));
}

TEST(TextureConvert, SixByThreeI4ReadsOneTileAndRefusesAShortSource) {
  std::vector<uint8_t> tile(32);
  // The largest value is 31 * 7 = 217, so nothing wraps and no two bytes of the tile are equal.
  for (int i = 0; i < 32; ++i) tile[i] = static_cast<uint8_t>(i * 7);
  const ConvertedTexture t = convert(kVxI4, 6, 3, 1, tile);
  // Only the 18 texels asked for come out; the rest of the 8 x 8 tile is dropped.
  ASSERT_EQ(t.data.size(), 18u * 4);
  const auto texels = texels_of(t);
  // Texel (x, y) is nibble y * 8 + x of the tile.
  for (uint32_t y = 0; y < 3; ++y) {
    for (uint32_t x = 0; x < 6; ++x) {
      const uint32_t n = y * 8 + x;
      // Even nibbles are the high half of their byte. Texel (1, 1) is nibble 9, the low half of
      // tile[4] = 0x1C, so 0xC, which widens to 0xCC.
      const uint32_t v = (n % 2 == 0 ? tile[n / 2] >> 4 : tile[n / 2] & 0xF) * 0x11;
      EXPECT_EQ(texels[y * 6 + x], rgba(v, v, v, v)) << x << "," << y;
    }
  }
  // The 18 texels lie in the first 11 bytes of the tile, yet 31 bytes are refused: the source has
  // to hold whole tiles, not just the texels used.
  EXPECT_FALSE(convert_texture(kVxI4, 6, 3, 1, {tile.data(), 31}).has_value());
  EXPECT_FALSE(convert_texture(kVxI4, 6, 3, 1, {nullptr, 32}).has_value());
  EXPECT_FALSE(convert_texture(kVxI4, 0, 3, 1, {tile.data(), 32}).has_value());
  // A 1 x 1 CMPR level still needs a whole tile.
  EXPECT_FALSE(convert_texture(kVxCMPR, 1, 1, 1, {tile.data(), 31}).has_value());
  EXPECT_TRUE(convert_texture(kVxCMPR, 1, 1, 1, {tile.data(), 32}).has_value());
}

TEST(TextureConvert, MipChainOfRgba8HalvesDownToOne) {
  // Levels 16x8, 8x4, 4x2, 2x1, 1x1: 512 + 128 + 64 + 64 + 64 source bytes.
  EXPECT_EQ(texture_data_size(kVxRGBA8, 16, 8, 5), 832u);
  std::vector<std::vector<uint32_t>> levels;
  uint32_t w = 16, h = 8;
  for (int l = 0; l < 5; ++l) {
    // Red is 10 times the level number, so a texel read from the wrong level shows which one it
    // came from.
    levels.emplace_back(size_t{w} * h, rgba(10 * l, 20, 30, 255));
    // Each side stops at 1 by itself: the height reaches 1 at level 3, while the width is still 2.
    w = std::max(1u, w / 2), h = std::max(1u, h / 2);
  }
  const auto bytes = test_support::encode_mip_chain(kVxRGBA8, 16, 8, levels);
  ASSERT_EQ(bytes.size(), 832u);
  const ConvertedTexture t = convert(kVxRGBA8, 16, 8, 5, bytes);
  // The output is packed without tile padding: 171 texels, though the 2 x 1 and 1 x 1 levels each
  // take a full 64-byte tile in the source.
  ASSERT_EQ(t.data.size(), (128u + 32 + 8 + 2 + 1) * 4);
  const auto texels = texels_of(t);
  EXPECT_EQ(texels[128], rgba(10, 20, 30, 255)) << "level 1 starts after 16x8 texels";
  EXPECT_EQ(texels[170], rgba(40, 20, 30, 255)) << "level 4 is the last texel";
}

// Random texels each format holds exactly, for the round trip.
uint32_t representable(uint32_t format, std::mt19937& rng) {
  // These widen 4, 5, 6 and 3 bits to 8 by repeating the high bits, so the largest value gives
  // 255: e5(31) is 248 | 7. A value made this way can be narrowed again without loss.
  const auto e4 = [](uint32_t x) { return x * 0x11; };
  const auto e5 = [](uint32_t x) { return (x << 3) | (x >> 2); };
  const auto e6 = [](uint32_t x) { return (x << 2) | (x >> 4); };
  const auto e3 = [](uint32_t x) { return (x << 5) | (x << 2) | (x >> 1); };
  const uint32_t r = rng();
  switch (format) {
    case kVxI4: {
      const uint32_t i = e4(r & 15);
      return rgba(i, i, i, i);
    }
    case kVxI8: {
      const uint32_t i = r & 255;
      return rgba(i, i, i, i);
    }
    case kVxIA4: {
      const uint32_t i = e4(r & 15);
      return rgba(i, i, i, e4(r >> 4 & 15));
    }
    case kVxIA8: {
      const uint32_t i = r & 255;
      return rgba(i, i, i, r >> 8 & 255);
    }
    case kVxRGB565: return rgba(e5(r & 31), e6(r >> 5 & 63), e5(r >> 11 & 31), 255);
    case kVxRGB5A3:
      // A random top bit picks one of the two RGB5A3 layouts: 5 bits per colour and opaque, or 4
      // bits per colour with 3 bits of alpha.
      if (r & 0x80000000u) return rgba(e5(r & 31), e5(r >> 5 & 31), e5(r >> 10 & 31), 255);
      // The remainder keeps alpha at 0 to 6. Alpha 7 would widen to 255, the same as in the opaque
      // layout above, and the texel alone would no longer tell which layout it belongs to.
      return rgba(e4(r & 15), e4(r >> 4 & 15), e4(r >> 8 & 15), e3((r >> 12) % 7));
    case kVxRGBA8: return r;
    // For the palette formats the value is a bare index, masked to the 4, 8 or 14 bits the format
    // stores.
    case kVxC4: return r & 15;
    case kVxC8: return r & 255;
    case kVxC14X2: return r & 0x3FFF;
    default: return 0;
  }
}

TEST(TextureConvert, EncoderFixturesRoundTripForEveryFormat) {
  // The seed is fixed, so each run tests the same texels and a failure can be repeated.
  std::mt19937 rng(17);
  // Odd sizes so every format has overhanging tiles.
  for (uint32_t format :
       {kVxI4, kVxI8, kVxIA4, kVxIA8, kVxRGB565, kVxRGB5A3, kVxRGBA8, kVxC4, kVxC8, kVxC14X2}) {
    const uint32_t w = 13, h = 7;
    std::vector<uint32_t> texels(w * h);
    for (uint32_t& t : texels) t = representable(format, rng);
    const auto bytes = test_support::encode_texture(format, w, h, texels);
    // The encoder and the size function must agree on padding: 13 x 7 in RGB565 takes 4 x 2 tiles
    // of 32 bytes, 256 bytes in all.
    ASSERT_EQ(bytes.size(), texture_data_size(format, w, h, 1)) << format;
    const ConvertedTexture t = convert(format, w, h, 1, bytes);
    // Converted without a palette, these formats keep their raw indices in a 16-bit integer
    // texture, hence the other reader below.
    const bool indexed = format >= kVxC4 && format <= kVxC14X2;
    EXPECT_EQ(t.format, indexed ? uint32_t{WGPUTextureFormat_R16Sint}
                                : uint32_t{WGPUTextureFormat_RGBA8Unorm});
    EXPECT_EQ(indexed ? indices_of(t) : texels_of(t), texels) << vx_texture_format_name(format);
  }

  // CMPR: two RGB565 colours per 4 x 4 block.
  const uint32_t w = 12, h = 12;
  std::vector<uint32_t> texels(w * h);
  for (uint32_t by = 0; by < h; by += 4) {
    for (uint32_t bx = 0; bx < w; bx += 4) {
      const uint32_t a = representable(kVxRGB565, rng), b = representable(kVxRGB565, rng);
      for (uint32_t y = by; y < by + 4; ++y) {
        // Each block mixes only two colours that RGB565 holds exactly, so it can be stored with
        // those two as its endpoints and no blended colour is needed.
        for (uint32_t x = bx; x < bx + 4; ++x) texels[y * w + x] = rng() & 1 ? a : b;
      }
    }
  }
  const auto bytes = test_support::encode_texture(kVxCMPR, w, h, texels);
  const ConvertedTexture t = convert(kVxCMPR, w, h, 1, bytes);
  EXPECT_EQ(texels_of(t), texels);
  EXPECT_EQ(test_support::encode_texture(kVxCMPR, w, h, texels_of(t)), bytes);
}

TEST(TextureConvert, PaletteFormatsAndIndexedImages) {
  // Each channel is 0 or 255 and alpha is full, values that RGB565 and RGB5A3 both hold exactly.
  // IA8 has no room for colour and is checked apart.
  const std::vector<uint32_t> colours = {rgba(255, 0, 0, 255), rgba(0, 255, 0, 255),
                                         rgba(0, 0, 255, 255), rgba(255, 255, 255, 255)};
  for (uint32_t tlut : {kVxTlutIA8, kVxTlutRGB565, kVxTlutRGB5A3}) {
    const auto bytes = test_support::encode_tlut(tlut, colours);
    // Palette formats are numbered apart from texture formats, and convert_tlut expects the
    // texture number, so the value is mapped first. The entries come out as a single row of
    // texels.
    const auto t = convert_tlut(tlut_texture_format(tlut), 4, {bytes.data(), bytes.size()});
    ASSERT_TRUE(t.has_value());
    EXPECT_EQ(t->width, 4u);
    EXPECT_EQ(t->height, 1u);
    const auto texels = texels_of(*t);
    if (tlut == kVxTlutIA8) {
      EXPECT_EQ(texels[0], rgba(255, 255, 255, 255)) << "IA8 entries take intensity from red";
      EXPECT_EQ(texels[1], rgba(0, 0, 0, 255));
    } else {
      EXPECT_EQ(texels, colours) << vx_tlut_format_name(tlut);
    }
  }
  const std::vector<uint8_t> seven(7);
  EXPECT_FALSE(convert_tlut(kVxRGB565, 4, {seven.data(), seven.size()}))
      << "4 entries need 8 bytes";

  // C4, C8 and C14X2 through 16 RGB565 entries: indices 16 and up are
  // transparent black.
  std::mt19937 rng(5);
  std::vector<uint32_t> palette(16);
  for (uint32_t& c : palette) c = representable(kVxRGB565, rng);
  const auto pal = test_support::encode_tlut(kVxTlutRGB565, palette);
  std::vector<uint32_t> indices(8 * 4);
  // 9 and 40 share no factor, so the 32 indices are all different and lie between 0 and 39, some
  // inside the 16-entry palette and some past its end.
  for (uint32_t i = 0; i < indices.size(); ++i) indices[i] = i * 9 % 40;
  for (uint32_t format : {kVxC4, kVxC8, kVxC14X2}) {
    std::vector<uint32_t> idx = indices;
    // A C4 index has only 4 bits and can't go past 16 entries, so the out-of-range case is covered
    // by C8 and C14X2 alone.
    if (format == kVxC4) {
      for (uint32_t& v : idx) v &= 15;
    }
    const auto image = test_support::encode_texture(format, 8, 4, idx);
    const ConvertedTexture t = convert_indexed_to_rgba8(
        format, 8, 4, 1, {image.data(), image.size()}, kVxTlutRGB565, 16, {pal.data(), pal.size()});
    ASSERT_EQ(t.format, uint32_t{WGPUTextureFormat_RGBA8Unorm});
    const auto texels = texels_of(t);
    for (size_t i = 0; i < idx.size(); ++i) {
      EXPECT_EQ(texels[i], idx[i] < 16 ? palette[idx[i]] : 0u)
          << vx_texture_format_name(format) << " index " << idx[i];
    }
  }
  // A palette shorter than its entry count gives the empty result.
  const auto image = test_support::encode_texture(kVxC8, 8, 4, indices);
  // Sixteen 2-byte entries need 32 bytes and the palette is given as 31. The image itself is
  // complete, so only the palette can be the cause.
  const ConvertedTexture none = convert_indexed_to_rgba8(
      kVxC8, 8, 4, 1, {image.data(), image.size()}, kVxTlutRGB565, 16, {pal.data(), 31});
  EXPECT_TRUE(none.data.empty());
  EXPECT_EQ(none.format, 0u);
  EXPECT_EQ(none.width, 0u);
  // The mip count of the empty result is 1, not 0, so it can't be used to recognise a failure; the
  // format and the data can.
  EXPECT_EQ(none.mip_count, 1u);
  // A format that holds no indices gives the empty result too, whatever
  // its data: no lookup table is built and nothing is read.
  for (const uint32_t direct : {uint32_t{kVxI8}, uint32_t{kVxRGB565}, uint32_t{kVxRGBA8}, uint32_t{kVxCMPR}}) {
    // The image has its full size and the palette is valid, so the format is the only reason left
    // for the empty result.
    const std::vector<uint8_t> bytes(texture_data_size(direct, 8, 4, 1), 0x5A);
    const ConvertedTexture t = convert_indexed_to_rgba8(direct, 8, 4, 1, {bytes.data(), bytes.size()},
                                                        kVxTlutRGB565, 16, {pal.data(), pal.size()});
    EXPECT_TRUE(t.data.empty()) << vx_texture_format_name(direct);
    EXPECT_EQ(t.format, 0u) << vx_texture_format_name(direct);
  }
}

// Level 1 of a 64 x 64 chain (rows long enough for the vector kernels)
// as the exact reduction of level 0 plus d on every byte: the error is
// d / 2.56 percent, so 38 stays below the 15 percent line and 39 passes
// it.
TEST(TextureConvert, CustomMipsThresholdOnWideLevels) {
  constexpr uint32_t kSide = 64, kHalf = kSide / 2;
  std::vector<uint8_t> chain(size_t{kSide} * kSide * 4 + size_t{kHalf} * kHalf * 4);
  std::mt19937 rng(21);
  // Level 0 stays at 199 or less, and so does its reduction. Adding up to 39 gives at most 238, so
  // no byte wraps and the error is the same everywhere.
  for (size_t i = 0; i < size_t{kSide} * kSide * 4; ++i)
    chain[i] = static_cast<uint8_t>(rng() % 200);
  std::vector<uint8_t> reduced(size_t{kHalf} * kHalf * 4);
  for (uint32_t y = 0; y < kHalf; ++y) {
    for (uint32_t x = 0; x < kHalf; ++x) {
      for (uint32_t c = 0; c < 4; ++c) {
        const auto at = [&](uint32_t sx, uint32_t sy) {
          return uint32_t{chain[(size_t{sy} * kSide + sx) * 4 + c]};
        };
        // The four texels are averaged with halves rounded up: 10, 11, 12 and 13 sum to 46, and
        // (46 + 2) >> 2 is 12. The reduction has to match this rounding, or a delta of 0 would not
        // mean an error of 0.
        reduced[(size_t{y} * kHalf + x) * 4 + c] =
            static_cast<uint8_t>((at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                  at(2 * x + 1, 2 * y + 1) + 2) >>
                                 2);
      }
    }
  }
  // 38 / 2.56 is 14.8 percent and 39 / 2.56 is 15.2, one step on either side of the limit.
  for (const auto& [delta, custom] : {std::pair{0, false}, {38, false}, {39, true}}) {
    for (size_t i = 0; i < reduced.size(); ++i) {
      // Each round starts again from the untouched reduction, so the deltas don't add up from one
      // round to the next.
      chain[size_t{kSide} * kSide * 4 + i] = static_cast<uint8_t>(reduced[i] + delta);
    }
    EXPECT_EQ(detect_custom_mips(kSide, kSide, 2, chain.data(), chain.size()), custom) << delta;
  }
}

TEST(TextureConvert, CustomMipsAreLevelsThatAreNotReductions) {
  std::vector<uint8_t> chain(4 * 4 * 4 + 2 * 2 * 4);
  std::mt19937 rng(3);
  for (size_t i = 0; i < 64; ++i) chain[i] = static_cast<uint8_t>(rng());
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 2; ++x) {
      for (int c = 0; c < 4; ++c) {
        const auto at = [&](uint32_t sx, uint32_t sy) { return chain[(sy * 4 + sx) * 4 + c]; };
        chain[64 + (y * 2 + x) * 4 + c] =
            static_cast<uint8_t>((at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                  at(2 * x + 1, 2 * y + 1) + 2) >>
                                 2);
      }
    }
  }
  EXPECT_FALSE(detect_custom_mips(4, 4, 2, chain.data(), chain.size()));
  // Inverting moves a byte by |255 - 2v|: 200 becomes 55, while a value near 128 hardly moves. How
  // far the level strays thus depends on the random data, which the fixed seed keeps the same.
  for (size_t i = 64; i < chain.size(); ++i) chain[i] = static_cast<uint8_t>(255 - chain[i]);
  EXPECT_TRUE(detect_custom_mips(4, 4, 2, chain.data(), chain.size()));
  // One byte short of the two levels, the answer is false even though the level is a custom one.
  EXPECT_FALSE(detect_custom_mips(4, 4, 2, chain.data(), chain.size() - 1)) << "short chain";
  // With a single level there is nothing to compare.
  EXPECT_FALSE(detect_custom_mips(4, 4, 1, chain.data(), chain.size()));

  // Odd sizes clamp the second column and row: 5 x 3 -> 2 x 1 -> 1 x 1,
  // level 2 reduced from the generated level 1.
  std::vector<uint8_t> odd((15 + 2 + 1) * 4);
  for (size_t i = 0; i < 60; ++i) odd[i] = static_cast<uint8_t>(rng());
  // Texel (x, y) of the 5 x 3 level 0. Level 1 is 2 x 1 and uses columns 0 to 3 and rows 0 and 1;
  // the fifth column and third row play no part.
  const auto texel = [&](uint32_t x, uint32_t y, int c) { return odd[(y * 5 + x) * 4 + c]; };
  for (uint32_t x = 0; x < 2; ++x) {
    for (int c = 0; c < 4; ++c) {
      odd[60 + x * 4 + c] =
          static_cast<uint8_t>((texel(2 * x, 0, c) + texel(2 * x + 1, 0, c) + texel(2 * x, 1, c) +
                                texel(2 * x + 1, 1, c) + 2) >>
                               2);
    }
  }
  // Level 2 starts at byte 68, after 60 bytes of level 0 and 8 of level 1. With its row counted
  // twice, 10 and 13 give (20 + 26 + 2) >> 2 = 12.
  for (int c = 0; c < 4; ++c) {
    // Level 1 is 2 x 1: the second row clamps to the first.
    odd[68 + c] = static_cast<uint8_t>((2 * odd[60 + c] + 2 * odd[64 + c] + 2) >> 2);
  }
  EXPECT_FALSE(detect_custom_mips(5, 3, 3, odd.data(), odd.size()));

  // Wide levels (the reduction takes four texels at a time there): 2 x 2
  // blocks of one random colour reduce to that colour; level 1 of exactly
  // those colours is no custom level, while a shifted copy of it is.
  const uint32_t bw = 40, bh = 4;
  std::vector<uint8_t> wide((80 * 8 + 40 * 4) * 4);
  for (uint32_t by = 0; by < bh; ++by) {
    for (uint32_t bx = 0; bx < bw; ++bx) {
      // Four equal bytes c average to (4c + 2) >> 2 = c, so the same colour can be written to
      // level 1 without computing a reduction.
      const uint32_t colour = rng();
      for (uint32_t y = 2 * by; y < 2 * by + 2; ++y) {
        for (uint32_t x = 2 * bx; x < 2 * bx + 2; ++x)
          std::memcpy(&wide[(y * 80 + x) * 4], &colour, 4);
      }
      std::memcpy(&wide[(80 * 8 + by * bw + bx) * 4], &colour, 4);
    }
  }
  EXPECT_FALSE(detect_custom_mips(80, 8, 2, wide.data(), wide.size()));
  // Only level 1 is rotated, by one 4-byte texel. It keeps exactly the same colours, each one
  // place earlier, so the levels have to be compared texel by texel to notice.
  std::rotate(wide.begin() + 80 * 8 * 4, wide.begin() + 80 * 8 * 4 + 4, wide.end());
  EXPECT_TRUE(detect_custom_mips(80, 8, 2, wide.data(), wide.size()))
      << "level 1 shifted by a texel";
  // Each changed byte moves by at least 128, and alpha is left alone. Level 1 still matches its
  // reduction, so the true result can come only from level 2: the check must not stop at the first
  // level.
  for (int c = 0; c < 3; ++c) odd[68 + c] = odd[68 + c] < 128 ? 255 : 0;  // far from the reduction
  EXPECT_TRUE(detect_custom_mips(5, 3, 3, odd.data(), odd.size())) << "a last level of its own";
}

TEST(TextureFormats, GeometryAndSizes) {
  // Levels smaller than a block still take a whole one: 4 blocks for 8 x 8, then one each for 4 x
  // 4, 2 x 2 and 1 x 1, is 7 * 8 = 56 bytes.
  EXPECT_EQ(gpu_mip_chain_size(WGPUTextureFormat_BC1RGBAUnorm, 8, 8, 4), 56u);
  EXPECT_EQ(gpu_mip_chain_size(WGPUTextureFormat_RGBA8Unorm, 64, 32, 3), 10752u);
  EXPECT_FALSE(is_block_aligned(WGPUTextureFormat_BC1RGBAUnorm, 6, 8));
  EXPECT_TRUE(is_block_aligned(WGPUTextureFormat_RGBA8Unorm, 6, 8));
  // A zero side counts as unaligned, even with 1 x 1 blocks.
  EXPECT_FALSE(is_block_aligned(WGPUTextureFormat_RGBA8Unorm, 0, 8));
  const Extent3D e = align_to_blocks({6, 2, 1}, format_info(WGPUTextureFormat_BC1RGBAUnorm));
  EXPECT_EQ(e.width, 8u);
  EXPECT_EQ(e.height, 4u);
  EXPECT_EQ(format_info(WGPUTextureFormat_ASTC10x8UnormSrgb).block_width, 10);
  EXPECT_EQ(format_info(WGPUTextureFormat_ASTC10x8UnormSrgb).block_height, 8);
  EXPECT_EQ(texture_data_size(kVxRGB565, 64, 32, 3), 4096u + 1024 + 256);
  // An unknown format has size 0 here, whereas convert_texture ends the process on the same
  // number.
  EXPECT_EQ(texture_data_size(7, 8, 8, 1), 0u);
  EXPECT_EQ(texture_data_size(kVxI4, 8, 8, 0), 0u);
  // Level 0 alone would need about 2^66 bytes. A wrapped 64-bit product could pass for a small
  // size, so the result stays at the maximum.
  EXPECT_EQ(texture_data_size(kVxRGBA8PC, 0xFFFFFFFF, 0xFFFFFFFF, 2), UINT64_MAX) << "saturates";
  EXPECT_EQ(full_mip_count(16, 16), 5u);
  // The longer side decides: 1024 is 2^10, which gives 11 levels.
  EXPECT_EQ(full_mip_count(1024, 1), 11u);
  EXPECT_EQ(tlut_texture_format(1), 4u);
  EXPECT_EQ(vx_texture_format_name(0), "VX_TF_I4");
  EXPECT_EQ(vx_texture_format_name(78), "VX_TF_BC1_PC");
  EXPECT_EQ(vx_texture_format_name(8), "VXTexFmt(8)");
  EXPECT_EQ(vx_tlut_format_name(2), "VX_TL_RGB5A3");
  EXPECT_EQ(vx_tlut_format_name(5), "VXTlutFmt(5)");
}

TEST(TextureFormats, DeviceFeaturesDecideThePcFormats) {
  gpu::Capabilities& caps = gpu::state().caps;
  // The capabilities are global state, and other tests here depend on them, such as the BC1 block
  // that must be decoded. This is a copy, written back at the end.
  const gpu::Capabilities saved = caps;
  // Four 8-byte BC1 blocks, enough for 8 x 8 and also for 6 x 6, whose sides round up to two
  // blocks each.
  const std::vector<uint8_t> block(8 * 4, 0);
  caps.bc_compression = true;
  auto t = convert_texture(kVxBC1PC, 8, 8, 1, {block.data(), block.size()});
  ASSERT_TRUE(t);
  EXPECT_EQ(t->format, uint32_t{WGPUTextureFormat_BC1RGBAUnorm});
  EXPECT_TRUE(t->data.empty()) << "uploaded as it is";
  t = convert_texture(kVxBC1PC, 6, 6, 1, {block.data(), block.size()});
  ASSERT_TRUE(t);
  EXPECT_EQ(t->format, uint32_t{WGPUTextureFormat_RGBA8Unorm}) << "unaligned BC1 is decoded";
  EXPECT_EQ(t->data.size(), 6u * 6 * 4);
  caps.bc_compression = false;
  // Without component swizzle, one- and two-channel textures are widened to RGBA8 here: a pair (1,
  // 2) becomes colour 1 with alpha 2, and a single byte fills all four channels.
  caps.texture_component_swizzle = false;
  const std::vector<uint8_t> pairs = {1, 2, 3, 4};
  t = convert_texture(kVxRG8PC, 2, 1, 1, {pairs.data(), pairs.size()});
  ASSERT_TRUE(t);
  EXPECT_EQ(texels_of(*t), (std::vector<uint32_t>{rgba(1, 1, 1, 2), rgba(3, 3, 3, 4)}));
  t = convert_texture(kVxR8PC, 4, 1, 1, {pairs.data(), pairs.size()});
  ASSERT_TRUE(t);
  EXPECT_EQ(texels_of(*t)[3], rgba(4, 4, 4, 4));
  t = convert_texture(kVxRGBA8PC, 1, 1, 1, {pairs.data(), pairs.size()});
  ASSERT_TRUE(t);
  // RGBA8PC needs no conversion, so the result again carries no data and the source bytes are used
  // as they are.
  EXPECT_TRUE(t->data.empty());
  caps = saved;
}

// GoogleTest runs suites whose names end in DeathTest before the others, so the name is more than
// a label.
TEST(TextureFormatsDeathTest, FormatsWithoutAConversionAreFatal) {
  const std::vector<uint8_t> bytes(64);
  // The 64 bytes are not the problem here: a short source gives an empty optional, while an
  // unknown format ends the process with this message.
  EXPECT_DEATH(convert_texture(7, 4, 4, 1, {bytes.data(), bytes.size()}),
               "convert_texture: unknown texture format 7");
  EXPECT_DEATH(convert_tlut(6, 4, {bytes.data(), bytes.size()}),
               "convert_tlut: unsupported tlut format VX_TF_RGBA8");
  // The expected text is a regular expression, so the brackets in the name are escaped.
  EXPECT_DEATH(tlut_texture_format(3),
               "tlut_texture_format: unsupported tlut format VXTlutFmt\\(3\\)");
  EXPECT_DEATH(format_info(WGPUTextureFormat_RGBA16Float),
               "unimplemented texture format RGBA16Float");
}

}  // namespace
}  // namespace vesper::gfx
