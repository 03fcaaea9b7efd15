// DDS replacement files: which headers are accepted and what they become,
// full and limited reads from memory and from files, and the dump writer.
#include "gfx/texture/replace/dds.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gfx/texture/texture_formats.h"
#include "support/scratch_dir.h"
#include "vesper/gfx/texture/replace/dds_builder.h"
#include "vesper/io/file_stream.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::texture {
namespace {

using test::dds_bytes;
using test::DdsSpec;
using test::fourcc;
using test::mipmapped;

uint64_t chain(uint32_t format, uint32_t w, uint32_t h, uint32_t m) {
  return gfx::gpu_mip_chain_size(format, w, h, m);
}

// Follows the header with exactly the bytes the mip chain needs in the given format, a count of 0
// being sized as one level. A positive extra appends bytes past the chain and a negative one cuts
// its end: -1 drops the last byte.
std::vector<uint8_t> with_chain(const DdsSpec& s, uint32_t format, int64_t extra = 0) {
  const uint64_t n = chain(format, s.width, s.height, s.mips == 0 ? 1 : s.mips);
  return dds_bytes(s, test::counting(static_cast<size_t>(static_cast<int64_t>(n) + extra)));
}

// pf_flags of 0x4 says that the four-character code names the format, so the default masks and bit
// count left in the spec do not describe the pixels.
DdsSpec four_cc_spec(const char* code, uint32_t w = 8, uint32_t h = 8) {
  DdsSpec s;
  s.width = w;
  s.height = h;
  s.pf_flags = 0x4;
  s.fourcc = fourcc(code);
  return s;
}

// Keeps the default dimension of 3 and array size of 1, the values that RefusedHeaders changes one
// at a time.
DdsSpec dx10_spec(uint32_t dxgi) {
  DdsSpec s;
  s.width = s.height = 8;
  s.dx10 = true;
  s.dxgi = dxgi;
  return s;
}

TEST(DdsFiles, AcceptedFormats) {
  // Exchanging the red and blue masks turns the default RGBA layout into BGRA; green and alpha
  // stay where they are.
  DdsSpec bgra;
  bgra.masks[0] = 0x00FF0000;
  bgra.masks[2] = 0x000000FF;
  const struct {
    const char* what;
    DdsSpec spec;
    uint32_t format;
  } cases[] = {
      {"DXT1", four_cc_spec("DXT1"), WGPUTextureFormat_BC1RGBAUnorm},
      {"DXT5", four_cc_spec("DXT5"), WGPUTextureFormat_BC3RGBAUnorm},
      {"ATI2", four_cc_spec("ATI2"), WGPUTextureFormat_BC5RGUnorm},
      {"RGBA masks", DdsSpec{}, WGPUTextureFormat_RGBA8Unorm},
      {"BGRA masks", bgra, WGPUTextureFormat_BGRA8Unorm},
      {"DXGI 28", dx10_spec(28), WGPUTextureFormat_RGBA8Unorm},
      {"DXGI 71", dx10_spec(71), WGPUTextureFormat_BC1RGBAUnorm},
      {"DXGI 77", dx10_spec(77), WGPUTextureFormat_BC3RGBAUnorm},
      {"DXGI 83", dx10_spec(83), WGPUTextureFormat_BC5RGUnorm},
      {"DXGI 87", dx10_spec(87), WGPUTextureFormat_BGRA8Unorm},
      {"DXGI 98", dx10_spec(98), WGPUTextureFormat_BC7RGBAUnorm},
      {"DXGI 134", dx10_spec(134), WGPUTextureFormat_ASTC4x4Unorm},
      {"DXGI 135", dx10_spec(135), WGPUTextureFormat_ASTC4x4UnormSrgb},
      {"DXGI 187", dx10_spec(187), WGPUTextureFormat_ASTC12x12UnormSrgb},
  };
  for (const auto& c : cases) {
    // The expected format also sizes the data, so a header read as a format with larger blocks or
    // texels would find too few bytes in parse_dds_image.
    const std::vector<uint8_t> bytes = with_chain(c.spec, c.format);
    const std::optional<DdsHeaderInfo> info = read_dds_header(bytes.data(), bytes.size());
    ASSERT_TRUE(info.has_value()) << c.what;
    EXPECT_EQ(info->format, c.format) << c.what;
    EXPECT_EQ(info->data_offset, c.spec.dx10 ? 148u : 128u) << c.what;
    const std::optional<ReplacementImage> image = parse_dds_image(bytes.data(), bytes.size());
    ASSERT_TRUE(image.has_value()) << c.what;
    EXPECT_EQ(image->pixels.size(), chain(c.format, c.spec.width, c.spec.height, 1)) << c.what;
    // The pattern starts with 3. Reading a DX10 file from offset 128 would give the low byte of
    // its DXGI number instead, and none of the numbers in the table is 3.
    EXPECT_EQ(image->pixels[0], test::counting(1)[0]) << c.what;
  }
  // This header's numbering: BC1 is 44, ASTC 4x4 68.
  EXPECT_EQ(uint32_t{WGPUTextureFormat_BC1RGBAUnorm}, 44u);
  EXPECT_EQ(uint32_t{WGPUTextureFormat_ASTC12x12UnormSrgb}, 95u);
}

TEST(DdsFiles, RefusedHeaders) {
  // Every spec below departs from an accepted one in a single respect, so a refusal can be traced
  // to that field.
  DdsSpec cube;
  cube.caps2 = 0x200;
  DdsSpec volume;
  volume.caps2 = 0x200000;
  DdsSpec array = dx10_spec(28);
  array.array_size = 2;
  DdsSpec dim2 = dx10_spec(28);
  dim2.dimension = 2;
  DdsSpec dim4 = dx10_spec(28);
  dim4.dimension = 4;
  DdsSpec no_alpha;
  no_alpha.masks[3] = 0;
  DdsSpec rgb24;
  rgb24.bits = 24;
  DdsSpec zero_width;
  zero_width.width = 0;
  DdsSpec huge;
  huge.width = huge.height = 60000;
  // A 4 x 4 image has exactly three levels (4, 2, 1), so the count itself is valid here and in
  // no_complex, and the cleared bit is the reason for the refusal.
  DdsSpec no_count_flag = mipmapped(DdsSpec{}, 3);
  no_count_flag.flags &= ~0x20000u;
  DdsSpec no_complex = mipmapped(DdsSpec{}, 3);
  no_complex.caps &= ~0x400000u;
  // 256 x 1 has nine levels, 256 down to 1, so ten is the smallest count that is too large.
  // MipCountsAndLengths accepts nine.
  DdsSpec too_many;
  too_many.width = 256;
  too_many.height = 1;
  too_many = mipmapped(too_many, 10);
  const struct {
    const char* what;
    DdsSpec spec;
  } cases[] = {
      {"cube map", cube},
      {"volume", volume},
      {"DX10 array", array},
      {"DX10 dimension 2", dim2},
      {"DX10 dimension 4", dim4},
      {"DXT3", four_cc_spec("DXT3")},
      {"BC1 sRGB", dx10_spec(72)},
      {"BC3 sRGB", dx10_spec(78)},
      {"BC7 sRGB", dx10_spec(99)},
      {"ASTC float", dx10_spec(136)},
      {"alpha mask 0", no_alpha},
      {"24-bit", rgb24},
      {"width 0", zero_width},
      {"60000 x 60000", huge},
      {"5 levels without 0x20000", no_count_flag},
      {"levels without caps 0x400000", no_complex},
      {"256 x 1 with 10 levels", too_many},
  };
  for (const auto& c : cases) {
    // 4096 bytes hold the whole chain of each case but the 60000 x 60000 one (the largest other is
    // 2044 bytes, for 256 x 1), so short data does not explain those refusals.
    const std::vector<uint8_t> bytes = dds_bytes(c.spec, test::counting(4096));
    EXPECT_FALSE(read_dds_header(bytes.data(), bytes.size()).has_value()) << c.what;
  }
}

TEST(DdsFiles, MipCountsAndLengths) {
  DdsSpec line;
  line.width = 256;
  line.height = 1;
  // The height stays at 1 while the width halves, so the nine levels hold 511 texels, or 2044
  // bytes of RGBA.
  const DdsSpec nine = mipmapped(line, 9);
  const std::vector<uint8_t> ok = with_chain(nine, WGPUTextureFormat_RGBA8Unorm);
  const auto image = parse_dds_image(ok.data(), ok.size());
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->mip_count, 9u);

  // A count of 0 or 1 is one level whatever the flags.
  for (uint32_t count : {0u, 1u}) {
    DdsSpec s = line;
    s.mips = count;
    const auto bytes = with_chain(s, WGPUTextureFormat_RGBA8Unorm);
    const auto info = read_dds_header(bytes.data(), bytes.size());
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->mip_count, 1u);
  }

  // One byte less than the 128-byte header.
  const std::vector<uint8_t> short_file(ok.begin(), ok.begin() + 127);
  EXPECT_FALSE(read_dds_header(short_file.data(), short_file.size()).has_value());
  const std::vector<uint8_t> dx10 = with_chain(dx10_spec(28), WGPUTextureFormat_RGBA8Unorm);
  // The DX10 part ends at byte 148. The buffer is complete and just the length passed is cut, so
  // the reader has to go by that length.
  EXPECT_FALSE(read_dds_header(dx10.data(), 147).has_value());
  // A chain that lacks its last byte is refused whole, not shortened to the levels that fit. Bytes
  // after the chain are ignored and do not reach the pixels.
  const std::vector<uint8_t> one_short = with_chain(nine, WGPUTextureFormat_RGBA8Unorm, -1);
  EXPECT_FALSE(parse_dds_image(one_short.data(), one_short.size()).has_value());
  const std::vector<uint8_t> longer = with_chain(nine, WGPUTextureFormat_RGBA8Unorm, 100);
  ASSERT_TRUE(parse_dds_image(longer.data(), longer.size()).has_value());
  EXPECT_EQ(parse_dds_image(longer.data(), longer.size())->pixels, image->pixels);
}

TEST(DdsFiles, LimitedReads) {
  DdsSpec big;
  big.width = big.height = 256;
  const DdsSpec big9 = mipmapped(big, 9);
  const std::vector<uint8_t> bytes = with_chain(big9, WGPUTextureFormat_RGBA8Unorm);
  // With a limit of 64 the 256 and 128 levels are skipped and 64 becomes the first, which leaves
  // seven of the nine levels. The second member of the result is false because the image is not
  // the whole file.
  const auto preview = parse_dds_image_limited(bytes.data(), bytes.size(), 64);
  ASSERT_TRUE(preview.has_value());
  EXPECT_EQ(preview->first.width, 64u);
  EXPECT_EQ(preview->first.mip_count, 7u);
  EXPECT_FALSE(preview->second);
  const uint64_t skipped = chain(WGPUTextureFormat_RGBA8Unorm, 256, 256, 2);
  EXPECT_EQ(preview->first.pixels.size(), chain(WGPUTextureFormat_RGBA8Unorm, 64, 64, 7));
  // The two skipped levels take (65,536 + 16,384) * 4 = 327,680 bytes, counted from the end of the
  // 128-byte header.
  EXPECT_EQ(preview->first.pixels[0], bytes[128 + skipped]);

  DdsSpec small;
  small.width = small.height = 64;
  const auto small_bytes = with_chain(small, WGPUTextureFormat_RGBA8Unorm);
  // A size equal to the limit fits, so level 0 is kept and the second member is true.
  const auto full = parse_dds_image_limited(small_bytes.data(), small_bytes.size(), 64);
  ASSERT_TRUE(full.has_value());
  EXPECT_TRUE(full->second);

  // There is no scaling down: a lone 256 x 256 level has no smaller one to fall back on, and a
  // limit of 0 admits no level.
  const auto single = with_chain(big, WGPUTextureFormat_RGBA8Unorm);
  EXPECT_FALSE(parse_dds_image_limited(single.data(), single.size(), 64).has_value());
  EXPECT_FALSE(parse_dds_image_limited(small_bytes.data(), small_bytes.size(), 0).has_value());

  // Both sides must fit. The levels run 300 x 200, 150 x 100, 75 x 50, 37 x 25, so the third is
  // still too wide at 75, and dropping three of nine leaves six.
  DdsSpec odd;
  odd.width = 300;
  odd.height = 200;
  const auto odd_bytes = with_chain(mipmapped(odd, 9), WGPUTextureFormat_RGBA8Unorm);
  const auto tail = parse_dds_image_limited(odd_bytes.data(), odd_bytes.size(), 64);
  ASSERT_TRUE(tail.has_value());
  EXPECT_EQ(tail->first.width, 37u);
  EXPECT_EQ(tail->first.height, 25u);
  EXPECT_EQ(tail->first.mip_count, 6u);
}

class DdsFileTest : public ::testing::Test {
 protected:
  // The stream is a temporary, closed at the end of the statement, so the bytes are in the file
  // before the path is returned to a reader.
  std::filesystem::path write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Must stay declared before dir_, which is initialised from its path; members are built in the
  // order of declaration.
  test_support::ScratchDir scratch_{"dds-test"};
  const std::filesystem::path& dir_ = scratch_.path();
};

TEST_F(DdsFileTest, DumpFilesRoundTrip) {
  const std::vector<uint8_t> pixels = test::counting(16 * 8 * 4);
  // Nothing in the test makes the "sub" folder, so write_dds_file has to create it.
  const auto path = dir_ / "sub" / "dump.dds";
  ASSERT_TRUE(write_dds_file(path, 16, 8, pixels.data(), pixels.size()));
  // 128 bytes of header and 16 * 8 * 4 = 512 of pixels.
  EXPECT_EQ(std::filesystem::file_size(path), 640u);
  const auto image = read_dds_file(path);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->format, uint32_t{WGPUTextureFormat_RGBA8Unorm});
  EXPECT_EQ(image->width, 16u);
  EXPECT_EQ(image->height, 8u);
  EXPECT_EQ(image->mip_count, 1u);
  EXPECT_EQ(image->pixels, pixels);
}

TEST_F(DdsFileTest, FileReadsStopAtTheDeclaredChain) {
  DdsSpec big;
  big.width = big.height = 256;
  const auto bytes = with_chain(mipmapped(big, 9), WGPUTextureFormat_RGBA8Unorm);
  const auto path = write("big.dds", bytes);
  const auto limited = read_dds_file_limited(path, 64);
  ASSERT_TRUE(limited.has_value());
  EXPECT_EQ(limited->first.mip_count, 7u);
  // The file reader and the memory reader must choose the same levels and return the same bytes.
  EXPECT_EQ(limited->first.pixels,
            parse_dds_image_limited(bytes.data(), bytes.size(), 64)->first.pixels);
  ASSERT_TRUE(read_dds_file(path).has_value());

  // A header promising 8192 x 8192 over a few bytes is refused without
  // reading (or allocating) the promised chain.
  DdsSpec liar;
  liar.width = liar.height = 8192;
  // The single declared level would take 8192 * 8192 * 4 bytes, 256 MiB, and 64 bytes follow the
  // header.
  const auto liar_path = write("liar.dds", dds_bytes(liar, test::counting(64)));
  EXPECT_FALSE(read_dds_file(liar_path).has_value());
  EXPECT_FALSE(read_dds_file_limited(liar_path, 64).has_value());
  // A missing file and one too short for a header both give an empty result; an exception would
  // fail the test.
  EXPECT_FALSE(read_dds_file(dir_ / "missing.dds").has_value());
  EXPECT_FALSE(read_dds_file(write("empty.dds", {})).has_value());
}

}  // namespace
}  // namespace vesper::texture
