// PNG replacement decoding: every colour type, depth, palette with and
// without transparency and interlacing becomes RGBA8; truncated, foreign
// and oversized input and missing files fail with one error line.
#include "gfx/texture/replace/png.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "vesper/gfx/texture/replace/log_capture.h"
#include "vesper/gfx/texture/replace/png_builder.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::texture {
namespace {

using test::png_bytes;
using test::PngSpec;

// Builds PNG files in memory with png_bytes, decodes them and compares single texels with RGBA8
// values worked out from the samples. The interlacing test compares two decodes of the same
// samples. The failure test keeps a LogCapture alive, clears it before each attempt and expects
// exactly one line from the PNG module.
std::optional<ReplacementImage> decode(const std::vector<uint8_t>& bytes) {
  return decode_png(bytes.data(), bytes.size());
}

std::vector<uint8_t> texel(const ReplacementImage& image, uint32_t x, uint32_t y) {
  // Rows are tightly packed at 4 bytes per pixel. In the 3 x 2 grey image texel (2, 1) starts at
  // (1 * 3 + 2) * 4 = 20, the last 4 of its 24 bytes.
  const size_t at = (size_t{y} * image.width + x) * 4;
  return {image.pixels.begin() + at, image.pixels.begin() + at + 4};
}

TEST(PngDecoding, ColourTypesAndDepths) {
  PngSpec grey;
  grey.width = 3;
  grey.height = 2;
  grey.samples = {0, 100, 255, 7, 8, 9};
  auto image = decode(png_bytes(grey));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->format, uint32_t{WGPUTextureFormat_RGBA8Unorm});
  EXPECT_EQ(image->mip_count, 1u);
  EXPECT_EQ(image->pixels.size(), 24u);
  EXPECT_EQ(texel(*image, 1, 0), (std::vector<uint8_t>{100, 100, 100, 255}));
  EXPECT_EQ(texel(*image, 2, 1), (std::vector<uint8_t>{9, 9, 9, 255}));

  PngSpec palette;
  palette.width = 2;
  palette.color_type = 3;
  palette.palette = {10, 20, 30, 40, 50, 60};
  palette.samples = {0, 1};
  image = decode(png_bytes(palette));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(texel(*image, 1, 0), (std::vector<uint8_t>{40, 50, 60, 255}));
  // One tRNS byte covers palette entry 0 only; entry 1 has none and must stay opaque.
  palette.trns = {128};
  image = decode(png_bytes(palette));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(texel(*image, 0, 0), (std::vector<uint8_t>{10, 20, 30, 128}));
  EXPECT_EQ(texel(*image, 1, 0), (std::vector<uint8_t>{40, 50, 60, 255}));

  PngSpec deep;
  deep.color_type = 6;
  deep.bit_depth = 16;
  // Each channel must keep its high byte. 0xFF00 tells this apart from rounded division by 257,
  // which would give 0xFE.
  deep.samples = {0x1234, 0xABCD, 0xFF00, 0x8000};
  image = decode(png_bytes(deep));
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(texel(*image, 0, 0), (std::vector<uint8_t>{0x12, 0xAB, 0xFF, 0x80}));

  PngSpec bits;
  // Nine pixels at one bit each need a second byte per row, so the last sample checks the step
  // across the byte boundary.
  bits.width = 9;
  bits.bit_depth = 1;
  bits.samples = {1, 0, 1, 1, 0, 0, 0, 0, 1};
  image = decode(png_bytes(bits));
  ASSERT_TRUE(image.has_value());
  for (uint32_t x = 0; x < 9; ++x) {
    const uint8_t v = bits.samples[x] != 0 ? 255 : 0;
    EXPECT_EQ(texel(*image, x, 0), (std::vector<uint8_t>{v, v, v, 255})) << x;
  }
}

TEST(PngDecoding, InterlacedEqualsPlain) {
  PngSpec plain;
  // Neither side is a multiple of 8, so passes end in partial blocks, yet the image is large
  // enough for all seven to contain pixels.
  plain.width = 13;
  plain.height = 11;
  plain.color_type = 2;
  // 37 and 256 share no factor, so the 143 pixels all differ in colour and a misplaced one cannot
  // go unnoticed.
  for (uint32_t i = 0; i < 13 * 11 * 3; ++i)
    plain.samples.push_back(static_cast<uint16_t>(i * 37 % 256));
  PngSpec interlaced = plain;
  interlaced.interlaced = true;
  const auto a = decode(png_bytes(plain));
  const auto b = decode(png_bytes(interlaced));
  ASSERT_TRUE(a.has_value());
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(a->pixels, b->pixels);
  // Two decodes that were wrong in the same way would still be equal, so the last pixel is also
  // checked against its source sample, index 428 of 429.
  const size_t last = (10 * 13 + 12) * 3;
  EXPECT_EQ(texel(*b, 12, 10)[2], plain.samples[last + 2]);
}

TEST(PngDecoding, FailuresLogOneError) {
  test::LogCapture log;
  PngSpec grey;
  grey.width = grey.height = 16;
  grey.samples.assign(256, 200);
  const std::vector<uint8_t> whole = png_bytes(grey);
  // The 20 bytes are the whole IEND chunk (12), the CRC of IDAT (4) and the last 4 bytes of the
  // compressed stream.
  std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() - 20));
  std::vector<uint8_t> junk(100, 0x42);
  // 60000 x 60000: refused by the side limit before any image memory.
  PngSpec huge;
  huge.width = huge.height = 60000;
  std::vector<uint8_t> huge_bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The header is written by hand, with 0x0000EA60 for 60000, because png_bytes would need 3.6
  // billion samples.
  std::vector<uint8_t> ihdr = {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60, 8, 0, 0, 0, 0};
  test::png_chunk(huge_bytes, "IHDR", ihdr);
  test::png_chunk(huge_bytes, "IEND", {});
  for (const std::vector<uint8_t>* bytes : {&cut, &junk, &huge_bytes}) {
    log.clear();
    EXPECT_FALSE(decode(*bytes).has_value());
    EXPECT_EQ(log.messages("vesper::gfx::png"),
              std::vector<std::string>{"libpng encountered an error"});
  }
  log.clear();
  EXPECT_FALSE(decode_png(nullptr, 0).has_value());
  EXPECT_EQ(log.messages("vesper::gfx::png").size(), 1u);

  log.clear();
  const auto missing = std::filesystem::temp_directory_path() / "no_such_dir_18" / "rock.png";
  EXPECT_FALSE(read_png_file(missing).has_value());
  EXPECT_EQ(log.messages("vesper::gfx::png"),
            std::vector<std::string>{"failed to open file: " + missing.string()});
}

}  // namespace
}  // namespace vesper::texture
