// Texture handles on lavapipe: levels uploaded from console data read back
// (textureLoad in a compute pass) equal the CPU decode, level counts asked
// past the chain are capped, unaligned BC1 is decoded on the CPU, and the
// UI bind groups come from the cache. Any WebGPU validation error is fatal
// in the runtime, so a test that passes raised none.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "gfx/null/recording_renderer.h"
#include "gfx/renderer.h"
#include "gfx/texture/bind_group_cache.h"
#include "gfx/texture/convert.h"
#include "gfx/texture/sampler_state.h"
#include "gfx/texture/texture_cache.h"
#include "gfx/texture/texture_formats.h"
#include "gfx/texture/texture_handles.h"
#include "gfx/texture/texture_lifetime.h"
#include "gfx/texture/ui_bind_groups.h"
#include "support/texture_encoder.h"
#include "vesper/gpu/gpu_fixture.h"
#include "vx/fifo/command_processor.h"

namespace vesper::gfx {
namespace {

// Runs the upload path against a real WebGPU device while the recording renderer lists each level
// written, so a test can check both the recorded layout and the texels that arrived. GpuRuntime is
// set up first and torn down last, since the textures, samplers and bind groups made in between
// belong to its device.
class TextureUploadTest : public test::GpuRuntime {
 protected:
  void SetUp() override {
    GpuRuntime::SetUp();
    shutdown_texture_state();
    vx::cmd::set_host_memory_guard([](uint64_t, uint64_t) { return true; });
    set_renderer(&renderer_);
    renderer_.begin_frame();
  }
  // The texture state and the sampler and bind group caches are emptied before GpuRuntime goes
  // down, so that their WebGPU objects are released while the device still exists.
  void TearDown() override {
    renderer_.end_frame();
    set_renderer(nullptr);
    vx::cmd::set_host_memory_guard(nullptr);
    shutdown_texture_state();
    shutdown_caches();
    GpuRuntime::TearDown();
  }

  // Takes the size of level 0 together with the level number, not the size of the level itself.
  // The length of the result tells callers how far to step in the CPU data.
  std::vector<uint8_t> read_level(const TextureRef& t, uint32_t level) {
    return test::load_level_texels(t->texture, static_cast<WGPUTextureFormat>(t->format),
                                   t->size.width, t->size.height, level);
  }

  null::RecordingRenderer renderer_;
};

TEST_F(TextureUploadTest, Rgb565MipChainUploadsAndReadsBackAsTheCpuDecode) {
  std::mt19937 rng(565);
  std::vector<std::vector<uint32_t>> levels;
  for (uint32_t w = 64, h = 32, l = 0; l < 3; ++l, w /= 2, h /= 2) {
    std::vector<uint32_t> texels(size_t{w} * h);
    // RGB565 has no alpha, so the source texels are made opaque.
    for (uint32_t& t : texels) t = rng() | 0xFF000000u;
    levels.push_back(std::move(texels));
  }
  const std::vector<uint8_t> bytes = test_support::encode_mip_chain(kVxRGB565, 64, 32, levels);
  // The levels hold 2,048, 512 and 128 texels, 2,688 in all. At 2 bytes each that is 5,376 bytes
  // here, and at 4 bytes after decoding the 10,752 checked below.
  ASSERT_EQ(bytes.size(), 5376u);
  const TextureRef t = new_static_texture_2d(64, 32, 3, kVxRGB565, {bytes.data(), bytes.size()},
                                             false, "VX Static Texture");
  ASSERT_TRUE(t);
  ASSERT_NE(t->texture, nullptr);
  EXPECT_EQ(t->format, uint32_t{WGPUTextureFormat_RGBA8Unorm});
  // Static textures are only sampled and get no view for rendering into them.
  EXPECT_EQ(t->attachment_view, nullptr);
  const auto& uploads = renderer_.uploads();
  ASSERT_EQ(uploads.size(), 3u);
  uint64_t total = 0;
  const uint32_t rows[3] = {256, 128, 64};
  for (uint32_t l = 0; l < 3; ++l) {
    EXPECT_EQ(uploads[l].bytes_per_row, rows[l]);
    EXPECT_EQ(uploads[l].mip_level, l);
    total += uploads[l].size;
  }
  EXPECT_EQ(total, 10752u);

  const auto cpu = convert_texture(kVxRGB565, 64, 32, 3, {bytes.data(), bytes.size()});
  ASSERT_TRUE(cpu);
  // The CPU decode stores its levels one after another, so they start at bytes 0, 8,192 and
  // 10,240.
  size_t offset = 0;
  for (uint32_t l = 0; l < 3; ++l) {
    const std::vector<uint8_t> gpu = read_level(t, l);
    const std::vector<uint8_t> expected(cpu->data.begin() + offset,
                                        cpu->data.begin() + offset + gpu.size());
    EXPECT_EQ(gpu, expected) << "level " << l;
    offset += gpu.size();
  }
}

TEST_F(TextureUploadTest, MipmappedObjectAskingForTenLevelsOfSixteenGetsFive) {
  std::mt19937 rng(16);
  // The buffer holds just the five levels of the chain from 16 down to 1. The count has to be
  // capped before the image is hashed or decoded, as more levels would read past the end.
  std::vector<uint8_t> bytes(texture_data_size(kVxRGBA8, 16, 16, 5));
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  TexObj obj{};
  obj.image0 = 0xFFFFFFFF;
  obj.image_address = reinterpret_cast<uintptr_t>(bytes.data());
  obj.width = obj.height = 16;
  obj.format = kVxRGBA8;
  obj.mode1 = 160 << 8;  // maximum LOD 10
  obj.flags = 3;         // mipmapped, not indexed
  obj.id = 1;
  obj.revision = 1;
  const TextureRef t = get_static_texture(obj);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->mip_count, 5u);
  EXPECT_EQ(renderer_.uploads().size(), 5u);
  const auto cpu = convert_texture(kVxRGBA8, 16, 16, 5, {bytes.data(), bytes.size()});
  // The last level is a single texel, so its 4 bytes are the end of the CPU data.
  EXPECT_EQ(read_level(t, 4), std::vector<uint8_t>(cpu->data.end() - 4, cpu->data.end()));
}

TEST_F(TextureUploadTest, UnalignedBc1IsDecodedOnTheCpu) {
  std::mt19937 rng(1);
  // 6 x 6 texels touch 2 x 2 blocks. WebGPU wants the size of a BC texture to be a multiple of 4,
  // so this image can only be uploaded decoded.
  std::vector<uint8_t> blocks(texture_data_size(kVxBC1PC, 6, 6, 1));
  for (uint8_t& b : blocks) b = static_cast<uint8_t>(rng());
  const TextureRef t = new_static_texture_2d(6, 6, 1, kVxBC1PC, {blocks.data(), blocks.size()},
                                             false, "VX Static Texture");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->format, uint32_t{WGPUTextureFormat_RGBA8Unorm});
  const auto cpu = convert_texture(kVxBC1PC, 6, 6, 1, {blocks.data(), blocks.size()});
  EXPECT_EQ(read_level(t, 0), std::vector<uint8_t>(cpu->data.begin(), cpu->data.end()));
  if (gpu::capabilities().bc_compression) {
    // Only level 0 has to be aligned: levels 2 and 3 are 2 texels and 1 texel wide, and the
    // texture still stays BC1.
    std::vector<uint8_t> aligned(texture_data_size(kVxBC1PC, 8, 8, 4) + 8);
    const TextureRef bc = new_static_texture_2d(8, 8, 4, kVxBC1PC, {aligned.data(), aligned.size()},
                                                false, "VX Static Texture");
    ASSERT_TRUE(bc);
    EXPECT_EQ(bc->format, uint32_t{WGPUTextureFormat_BC1RGBAUnorm});
  }
}

TEST_F(TextureUploadTest, SamplersOfEveryFilterAndAnisotropyAreAccepted) {
  ResolvedTextureBinding binding;
  binding.texture = new_render_texture_2d(4, 4, kVxRGBA8, "Sampled");
  for (uint32_t wrap = 0; wrap < 9; ++wrap) {
    for (uint32_t filter = 0; filter < 8; ++filter) {
      for (uint32_t aniso = 0; aniso < 4; ++aniso) {
        // wrap holds two digits to base 3, one for each axis, and the low bit of filter is used
        // again at bit 4. With wrap 5, filter 3 and aniso 1 the word is 2 | 1 << 2 | 1 << 4 | 3 <<
        // 5 | 1 << 19 = 0x80076.
        binding.object.mode0 = (wrap % 3) | (wrap / 3) << 2 | (filter & 1) << 4 | filter << 5 | aniso << 19;
        // Minimum LODs above, at and below the maximum.
        binding.object.mode1 = (wrap * 29 & 0xFF) | (filter * 37 & 0xFF) << 8;
        binding.texture->has_custom_mips = (filter & 2) != 0;
        binding.texture->is_replacement = aniso == 3;
        // WebGPU rejects a minimum LOD above the maximum, and anisotropy above 1 unless all
        // filters are linear. The words above ask for both, so the descriptor has to settle such
        // conflicts before the sampler is created.
        WGPUSampler sampler = get_sampler(make_sampler_descriptor(binding, 16));
        ASSERT_NE(sampler, nullptr);
        // get_sampler hands the caller a reference of its own, which has to be given back on each
        // round, even when the sampler came from the cache.
        wgpuSamplerRelease(sampler);
      }
    }
  }
  EXPECT_GT(sampler_count(), 1u);
}

TEST_F(TextureUploadTest, RenderTexturesShareOneViewAndUiBindGroupsComeFromTheCache) {
  const TextureRef render = new_render_texture_2d(32, 16, kVxRGBA8, "VX Dynamic Palette Texture");
  ASSERT_NE(render->view, nullptr);
  // A render texture has one level, so the same view serves for sampling and for drawing into it.
  EXPECT_EQ(render->attachment_view, render->view);
  const TextureRef efb = new_efb_texture_2d(32, 16, kVxRGBA8, "Resolved Texture");
  const uint32_t surface = gpu::surface_format();
  // The device's surface format decides here, not the VX format asked for; RGBA8 is used only when
  // no surface format is known.
  EXPECT_EQ(efb->format, surface != 0 ? surface : uint32_t{WGPUTextureFormat_RGBA8Unorm});

  ui_bind_groups::initialize();
  const uint64_t a = ui_texture_bind_group(render->view);
  EXPECT_EQ(ui_texture_bind_group(render->view), a);
  // The key follows the view: the same view gives the same key again, another view a different
  // one.
  EXPECT_NE(ui_texture_bind_group(efb->view), a);
  WGPUBindGroup group = lookup_bind_group(a);
  EXPECT_NE(group, nullptr);
  // The lookup returns a reference to release. The check is needed because EXPECT_NE lets the test
  // go on after a failure.
  if (group != nullptr) wgpuBindGroupRelease(group);
  ui_bind_groups::shutdown();
  EXPECT_EQ(ui_bind_groups::texture_layout(), nullptr);
}

}  // namespace
}  // namespace vesper::gfx
