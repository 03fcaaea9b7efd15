// Texture handles on the null renderer: the level uploads recorded for
// static textures (row pitch, rows, block-aligned extents), span length
// checks and re-uploads.
#include "gfx/texture/texture_handles.h"

#include <gtest/gtest.h>

#include "gfx/texture/texture_formats.h"
#include "gpu/gpu_state.h"
#include "texture_fixture.h"
#include "vesper/webgpu/webgpu.h"

namespace vesper::gfx::test {
namespace {

using TextureHandlesTest = TextureCacheTest;

// Runs an 8 x 8 BC1 image with four levels through the upload path and checks the recorded writes.
// The levels are 8, 4, 2 and 1 texels wide, but BC1 stores 4 x 4 blocks of 8 bytes, so the last
// two are written with an extent of 4. The sizes are 32, 8, 8 and 8 bytes, 56 in all, and the 64
// bytes given leave 8 unused.
TEST_F(TextureHandlesTest, Bc1LevelsUploadInWholeBlocks) {
  gpu::Capabilities& caps = gpu::state().caps;
  // The capabilities are global state, and BC1 is kept compressed only when they allow it, so the
  // test switches that on for the one call.
  const gpu::Capabilities saved = caps;
  caps.bc_compression = true;
  const std::vector<uint8_t> blocks(64);
  const TextureRef t = new_static_texture_2d(8, 8, 4, kVxBC1PC, {blocks.data(), blocks.size()},
                                             false, "VX Static Texture");
  // Restored before the first ASSERT, which leaves the test on failure and would otherwise carry
  // the setting into later tests.
  caps = saved;
  ASSERT_TRUE(t);
  EXPECT_EQ(t->format, uint32_t{WGPUTextureFormat_BC1RGBAUnorm});
  const auto& uploads = renderer_.uploads();
  ASSERT_EQ(uploads.size(), 4u);
  // Level 0 has two blocks in a row, 2 x 8 = 16 bytes; every smaller level has one block.
  const uint32_t widths[4] = {8, 4, 4, 4}, pitches[4] = {16, 8, 8, 8};
  uint64_t total = 0;
  for (uint32_t l = 0; l < 4; ++l) {
    EXPECT_EQ(uploads[l].extent.width, widths[l]) << l;
    EXPECT_EQ(uploads[l].extent.height, widths[l]) << l;
    EXPECT_EQ(uploads[l].bytes_per_row, pitches[l]) << l;
    total += uploads[l].size;
  }
  EXPECT_EQ(total, 56u);
  EXPECT_EQ(texture_gpu_bytes(t), 56u);
}

TEST_F(TextureHandlesTest, SpansAreCheckedAndTexturesCanBeWrittenAgain) {
  std::vector<uint8_t> texels(4 * 4 * 4, 9);
  // Already RGBA8: uploaded as given; a short span is refused.
  EXPECT_FALSE(new_static_texture_2d(4, 4, 1, kVxRGBA8PC, {texels.data(), 63}, false, "short"));
  EXPECT_FALSE(new_static_texture_2d(0, 4, 1, kVxRGBA8PC, {texels.data(), 64}, false, "empty"));
  // One texel wider than 8192, the default limit of WebGPU for 2D textures.
  EXPECT_FALSE(new_static_texture_2d(8193, 1, 1, kVxRGBA8PC, {texels.data(), 64}, false, "wide"));
  const TextureRef t =
      new_static_texture_2d(4, 4, 1, kVxRGBA8PC, {texels.data(), 64}, false, "exact");
  ASSERT_TRUE(t);
  EXPECT_EQ(renderer_.uploads().size(), 1u);
  // Resizing may move the vector's storage, so the span below is built from data() again.
  texels.resize(80);
  t->write_texture({texels.data(), texels.size()});  // warns: 64 used, 80 given
  EXPECT_EQ(renderer_.uploads().size(), 2u);
  // 10 bytes cannot fill the 64 of level 0. The write is dropped as a whole, so the upload count
  // stays at two.
  t->write_texture({texels.data(), 10});  // refused
  EXPECT_EQ(renderer_.uploads().size(), 2u);

  // A TLUT of 16 RGB565 entries becomes a 16 x 1 RGBA8 texture of 64 bytes.
  const std::vector<uint8_t> entries(32, 0xF8);
  const TextureRef tlut =
      new_static_texture_2d(16, 1, 1, tlut_texture_format(kVxTlutRGB565),
                            {entries.data(), entries.size()}, true, "Loaded TLUT");
  ASSERT_TRUE(tlut);
  EXPECT_EQ(tlut->format, uint32_t{WGPUTextureFormat_RGBA8Unorm});
  EXPECT_EQ(renderer_.uploads().back().size, 64u);
  EXPECT_EQ(renderer_.uploads().back().bytes_per_row, 64u);
}

TEST_F(TextureHandlesTest, ReplacementRegistrationsAreDroppedByTheirKey) {
  const std::vector<uint8_t> bytes(64, 3);
  const TexObj obj = object(11, 1, bytes, 4, 4, kVxRGBA8);
  // The last argument is the replacement key. Null and zeros do for the rest, because only the
  // links between the key and the id are checked.
  register_texture_object(obj, nullptr, 0, 0, 77);
  ASSERT_EQ(caches().replacement_key_index.at(77).count(11), 1u);
  invalidate_replacement_key(77);
  EXPECT_EQ(caches().texture_object_cache.count(11), 0u);
  EXPECT_EQ(caches().replacement_key_index.count(77), 0u);
  // A new registration under another key unlinks the old one.
  register_texture_object(obj, nullptr, 0, 0, 5);
  // Had key 5 kept its link, invalidating it later would drop the registration now held under key
  // 6. The emptied set is erased too, so no key without ids stays behind.
  register_texture_object(obj, nullptr, 0, 0, 6);
  EXPECT_EQ(caches().replacement_key_index.count(5), 0u);
  EXPECT_EQ(caches().replacement_key_index.at(6).count(11), 1u);
  register_texture_object(object(0, 1, bytes, 4, 4, kVxRGBA8), nullptr, 0, 0, 5);
  EXPECT_EQ(caches().texture_object_cache.count(0), 0u) << "id 0 is never registered";
}

}  // namespace
}  // namespace vesper::gfx::test
