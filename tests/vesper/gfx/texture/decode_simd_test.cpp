// The vector texture decoders against the scalar ones: for every format
// with a vector decoder, random sources at sizes that are and are not
// whole tiles, and every 16-bit value of the 16-bit formats, decode to
// the same bytes, and neither writes outside the level.
#include "gfx/texture/decode_simd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <random>
#include <vector>

#include "gfx/texture/decode.h"
#include "gfx/texture/texture_formats.h"

namespace vesper::gfx::decode {
namespace {

struct Format {
  const char* name;
  uint32_t format;
};

constexpr Format kFormats[] = {
    {"I4", kVxI4},         {"I8", kVxI8},         {"IA4", kVxIA4},     {"IA8", kVxIA8},
    {"RGB565", kVxRGB565}, {"RGB5A3", kVxRGB5A3}, {"RGBA8", kVxRGBA8}, {"C4", kVxC4},
    {"C8", kVxC8},         {"C14X2", kVxC14X2},   {"CMPR", kVxCMPR},   {"BC1", kVxBC1PC},
};

constexpr size_t kGuard = 64;  // bytes past the level that must stay untouched

// Decodes with the scalar decoder and with each vector one the processor
// runs (SSSE3, and AVX2 where it has the format) into guarded buffers and
// compares them whole.
void expect_same(uint32_t format, uint32_t w, uint32_t h, const std::vector<uint8_t>& source,
                 const char* name) {
  const size_t level = size_t{w} * h * output_texel_bytes(format);
  std::vector<uint8_t> scalar(level + kGuard, 0xCD);
  decode_level_scalar(format, w, h, source.data(), scalar.data());
  using Decoder = bool (*)(uint32_t, uint32_t, uint32_t, const uint8_t*, uint8_t*);
  const struct {
    const char* what;
    Decoder decode;
    bool runs;
  } paths[] = {{"chosen", decode_level_simd, true},
               {"SSSE3", decode_level_ssse3, true},
               {"AVX2", decode_level_avx2, avx2_available()}};
  for (const auto& path : paths) {
    if (!path.runs) continue;
    std::vector<uint8_t> vector(level + kGuard, 0xCD);
    if (!path.decode(format, w, h, source.data(), vector.data())) {
      ASSERT_STREQ(path.what, "AVX2") << name << ": only the AVX2 decoders lack formats";
      continue;
    }
    for (size_t i = 0; i < scalar.size(); ++i) {
      ASSERT_EQ(vector[i], scalar[i])
          << path.what << " " << name << " " << w << "x" << h << " byte " << i << " (texel "
          << i / output_texel_bytes(format) << ")";
    }
  }
}

class DecodeSimdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!simd_available()) GTEST_SKIP() << "the processor has no SSSE3";
  }
};

TEST_F(DecodeSimdTest, RandomSourcesAtWholeAndPartTileSizes) {
  const struct {
    uint32_t w, h;
  } sizes[] = {{1, 1},  {2, 3},   {3, 5},   {4, 4},   {7, 9},   {8, 8},  {13, 4},
               {5, 16}, {17, 31}, {64, 32}, {33, 65}, {256, 8}, {1, 100}};
  std::mt19937 rng(17);
  for (const Format& f : kFormats) {
    for (const auto& size : sizes) {
      std::vector<uint8_t> source(texture_data_size(f.format, size.w, size.h, 1));
      for (uint8_t& b : source) b = static_cast<uint8_t>(rng());
      expect_same(f.format, size.w, size.h, source, f.name);
    }
  }
}

// A 256 x 256 level whose texels are the 65,536 values in turn, and for
// the block formats blocks whose colour pairs run through equal, ordered
// and reversed values (both colour modes).
TEST_F(DecodeSimdTest, EveryValueOfTheWideFormats) {
  for (uint32_t format : {kVxIA8, kVxRGB565, kVxRGB5A3, kVxC14X2}) {
    std::vector<uint8_t> source(texture_data_size(format, 256, 256, 1));
    for (size_t i = 0; i < source.size() / 2; ++i) {
      source[2 * i] = static_cast<uint8_t>(i >> 8);
      source[2 * i + 1] = static_cast<uint8_t>(i);
    }
    expect_same(format, 256, 256, source, vx_texture_format_name(format).c_str());
  }
  for (uint32_t format : {kVxI4, kVxI8, kVxIA4, kVxC4, kVxC8}) {
    std::vector<uint8_t> source(texture_data_size(format, 64, 64, 1));
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7);
    expect_same(format, 64, 64, source, vx_texture_format_name(format).c_str());
  }
  for (uint32_t format : {kVxCMPR, kVxBC1PC}) {
    std::vector<uint8_t> source(texture_data_size(format, 64, 64, 1));
    std::mt19937 rng(3);
    for (size_t block = 0; block < source.size() / 8; ++block) {
      uint8_t* b = &source[block * 8];
      const uint32_t c0 = rng() & 0xFFFF;
      const uint32_t c1 = block % 3 == 0 ? c0 : block % 3 == 1 ? c0 / 2 : c0 | 0x8000;
      b[0] = static_cast<uint8_t>(c0 >> 8);
      b[1] = static_cast<uint8_t>(c0);
      b[2] = static_cast<uint8_t>(c1 >> 8);
      b[3] = static_cast<uint8_t>(c1);
      for (int i = 4; i < 8; ++i) b[i] = static_cast<uint8_t>(rng());
    }
    expect_same(format, 64, 64, source, vx_texture_format_name(format).c_str());
  }
}

// The box-reduction row kernels: each written texel is the rounded mean
// of its 2 x 2 source texels, nothing past the texels they report is
// written, and the AVX2 kernel takes groups of eight, the SSSE3 one of four.
TEST_F(DecodeSimdTest, BoxReductionRowsMatchTheMean) {
  std::mt19937 rng(5);
  for (uint32_t count : {0u, 1u, 3u, 4u, 7u, 8u, 9u, 31u, 64u}) {
    std::vector<uint8_t> r0(size_t{count} * 8), r1(size_t{count} * 8);
    for (uint8_t& b : r0) b = static_cast<uint8_t>(rng());
    for (uint8_t& b : r1) b = static_cast<uint8_t>(rng() | (count % 2 ? 0xF0 : 0));
    const auto check = [&](uint32_t done, const std::vector<uint8_t>& out, uint32_t group,
                           const char* kernel) {
      EXPECT_EQ(done, count / group * group) << kernel << " " << count;
      for (uint32_t i = 0; i < done * 4; ++i) {
        const uint32_t x = i / 4, c = i % 4;
        const uint32_t mean =
            (r0[x * 8 + c] + r0[x * 8 + 4 + c] + r1[x * 8 + c] + r1[x * 8 + 4 + c] + 2) >> 2;
        ASSERT_EQ(out[i], mean) << kernel << " " << count << " texel " << x;
      }
      for (size_t i = size_t{done} * 4; i < out.size(); ++i) ASSERT_EQ(out[i], 0xCD) << kernel;
    };
    std::vector<uint8_t> out(size_t{count} * 4 + kGuard, 0xCD);
    check(box_reduce_row_ssse3(r0.data(), r1.data(), count, out.data()), out, 4, "SSSE3");
    if (avx2_available()) {
      std::fill(out.begin(), out.end(), 0xCD);
      check(box_reduce_row_avx2(r0.data(), r1.data(), count, out.data()), out, 8, "AVX2");
    }
  }
}

TEST_F(DecodeSimdTest, SquaredErrorMatchesTheScalarSum) {
  if (!avx2_available()) GTEST_SKIP() << "the processor has no AVX2";
  std::mt19937 rng(9);
  // 32 x 2049 + 5 bytes: more than one flush of the 32-bit lanes, and a tail.
  for (size_t n : {size_t{0}, size_t{31}, size_t{32}, size_t{100}, size_t{32} * 2049 + 5}) {
    std::vector<uint8_t> a(n), b(n);
    for (size_t i = 0; i < n; ++i) {
      a[i] = static_cast<uint8_t>(i % 3 == 0 ? 255 : rng());
      b[i] = static_cast<uint8_t>(i % 3 == 0 ? 0 : rng());
    }
    uint64_t sum = 7;
    const size_t done = squared_error_avx2(a.data(), b.data(), n, &sum);
    EXPECT_EQ(done, n / 32 * 32) << n;
    uint64_t expected = 7;
    for (size_t i = 0; i < done; ++i) {
      const int64_t d = int64_t{a[i]} - b[i];
      expected += static_cast<uint64_t>(d * d);
    }
    EXPECT_EQ(sum, expected) << n;
  }
}

// Colour-indexed levels decoded straight to RGBA through a palette of up
// to 16 colours: the scalar index decode looked up in the palette, indices
// past 15 (C8 and C14X2 reach them) transparent black, nothing written
// past the level.
TEST_F(DecodeSimdTest, SmallPaletteIndexedLevelsMatchTheScalarIndices) {
  std::mt19937 rng(11);
  uint8_t planes[64];
  for (uint8_t& p : planes) p = static_cast<uint8_t>(rng());
  const struct { uint32_t w, h; } sizes[] = {{1, 1}, {3, 5}, {8, 8}, {13, 4}, {17, 31}, {64, 32}};
  for (uint32_t format : {kVxC4, kVxC8, kVxC14X2}) {
    for (const auto& size : sizes) {
      std::vector<uint8_t> source(texture_data_size(format, size.w, size.h, 1));
      for (size_t i = 0; i < source.size(); ++i) {
        // Half the bytes small, so that indices below 16 are common.
        source[i] = static_cast<uint8_t>(i % 2 ? rng() % 16 : rng());
      }
      const size_t texels = size_t{size.w} * size.h;
      std::vector<uint8_t> indices(texels * 2);
      decode_level_scalar(format, size.w, size.h, source.data(), indices.data());
      std::vector<uint8_t> out(texels * 4 + kGuard, 0xCD);
      ASSERT_TRUE(
          decode_indexed16_ssse3(format, size.w, size.h, source.data(), planes, out.data()));
      for (size_t i = 0; i < texels; ++i) {
        const uint32_t index = indices[2 * i] | indices[2 * i + 1] << 8;
        for (int c = 0; c < 4; ++c) {
          const uint8_t want = index < 16 ? planes[16 * c + index] : 0;
          ASSERT_EQ(out[i * 4 + c], want) << vx_texture_format_name(format) << " " << size.w << "x"
                                          << size.h << " texel " << i << " index " << index;
        }
      }
      for (size_t i = texels * 4; i < out.size(); ++i) ASSERT_EQ(out[i], 0xCD);
    }
  }
  uint8_t source[64] = {}, out[64] = {};
  EXPECT_FALSE(decode_indexed16_ssse3(kVxI8, 4, 4, source, planes, out));
}

// The reduction kernel that also compares: the same texels as the plain
// one, and the squared differences from the stored texels added to the
// sum; a row long enough to pass a flush of the 32-bit lanes with the
// largest differences (all 255 against 0) adds them without overflow.
TEST_F(DecodeSimdTest, BoxReductionWithComparisonAddsTheSquaredDifferences) {
  if (!avx2_available()) GTEST_SKIP() << "the processor has no AVX2";
  std::mt19937 rng(13);
  for (uint32_t count : {0u, 7u, 8u, 9u, 61u, 8u * 2100u + 5u}) {
    const bool extreme = count > 1000;
    std::vector<uint8_t> r0(size_t{count} * 8), r1(size_t{count} * 8), stored(size_t{count} * 4);
    for (uint8_t& b : r0) b = extreme ? 255 : static_cast<uint8_t>(rng());
    for (uint8_t& b : r1) b = extreme ? 255 : static_cast<uint8_t>(rng());
    for (uint8_t& b : stored) b = extreme ? 0 : static_cast<uint8_t>(rng());
    std::vector<uint8_t> plain(size_t{count} * 4 + kGuard, 0xCD), out(plain.size(), 0xCD);
    const uint32_t done = box_reduce_row_avx2(r0.data(), r1.data(), count, plain.data());
    uint64_t sum = 11;
    ASSERT_EQ(
        box_reduce_compare_row_avx2(r0.data(), r1.data(), count, stored.data(), out.data(), &sum),
        done)
        << count;
    EXPECT_EQ(out, plain) << count;
    uint64_t expected = 11;
    for (size_t i = 0; i < size_t{done} * 4; ++i) {
      const int64_t d = int64_t{stored[i]} - plain[i];
      expected += static_cast<uint64_t>(d * d);
    }
    EXPECT_EQ(sum, expected) << count;
  }
}

// C8 straight to RGBA through a table of 256 colours, scalar and vector:
// every index byte's colour, nothing written past the level.
TEST_F(DecodeSimdTest, FullPaletteC8LevelsLookUpEveryIndex) {
  std::mt19937 rng(17);
  std::vector<uint32_t> table(256);
  for (uint32_t& c : table) c = rng();
  const struct { uint32_t w, h; } sizes[] = {{1, 1}, {3, 5}, {8, 4}, {13, 4}, {17, 31}, {64, 32}};
  for (const auto& size : sizes) {
    std::vector<uint8_t> source(texture_data_size(kVxC8, size.w, size.h, 1));
    for (uint8_t& b : source) b = static_cast<uint8_t>(rng());
    const size_t texels = size_t{size.w} * size.h;
    std::vector<uint8_t> indices(texels * 2);
    decode_level_scalar(kVxC8, size.w, size.h, source.data(), indices.data());
    std::vector<uint32_t> want(texels);
    for (size_t i = 0; i < texels; ++i) want[i] = table[indices[2 * i] | indices[2 * i + 1] << 8];
    for (bool vector : {false, true}) {
      if (vector && !avx2_available()) continue;
      std::vector<uint8_t> out(texels * 4 + kGuard, 0xCD);
      if (vector) {
        decode_c8_rgba_avx2(size.w, size.h, source.data(), table.data(), out.data());
      } else {
        decode_c8_rgba(size.w, size.h, source.data(), table.data(), out.data());
      }
      for (size_t i = 0; i < texels; ++i) {
        uint32_t texel;
        std::memcpy(&texel, &out[i * 4], 4);
        ASSERT_EQ(texel, want[i]) << (vector ? "AVX2 " : "scalar ") << size.w << "x" << size.h
                                  << " texel " << i;
      }
      for (size_t i = texels * 4; i < out.size(); ++i) ASSERT_EQ(out[i], 0xCD);
    }
  }
}

TEST(DecodeSimd, FormatsWithoutVectorDecoderAreLeftToTheScalarOne) {
  uint8_t source[64] = {}, out[64] = {};
  for (uint32_t format : std::initializer_list<uint32_t>{kVxR8PC, kVxRG8PC, kVxRGBA8PC, 0xFF}) {
    EXPECT_FALSE(decode_level_simd(format, 4, 4, source, out)) << format;
  }
  // The AVX2 decoders cover the formats that decode to RGBA.
  if (avx2_available()) {
    for (uint32_t format : std::initializer_list<uint32_t>{kVxI4, kVxI8, kVxIA4, kVxIA8, kVxRGB565,
                                                           kVxRGB5A3, kVxRGBA8, kVxCMPR}) {
      EXPECT_TRUE(decode_level_avx2(format, 4, 4, source, out)) << format;
    }
  }
}

}  // namespace
}  // namespace vesper::gfx::decode
